/*
 * Defines, opens and re-indexes two shared tables and one local working table, and builds the seek
 * keys of the shared two. An open call first refills the global field and tag lists and then hands
 * them to the file layer, so a list describes its table only after its definition procedure has
 * run. The key builders mirror the tag expressions: a width or date form changed in a tag must
 * change in its builder too. The working table has its own open path, which can rebuild the files
 * first.
 */
#include "data/T3_DBF_R.h"

#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4NAV.h"
#include "platform/engine/engine.h"
#include "platform/text/winpath.h"
#include "ui/MV_UTILS.h"

#include <QFileInfo>

dbFieldList dbfFieldsRozlicz, dbfFieldsTowRoz, dbfFieldsRozTmp;
dbTagList dbfTagsRozlicz, dbfTagsTowRoz, dbfTagsRozTmp;

namespace {

// The handle is overwritten even with 0, so after the call it tells the outcome of this open.
// Deleted records are hidden only when the table did open.
dbHndl openCommon(dbHndl& handle, const QString& file, const dbFieldList& fields, const dbTagList& tags, int mode)
{
    const dbHndl h = fl4open(file, fl4.dataFolder, fl4.indexFolder, fields, tags, mode);
    handle = h;
    if (h != 0) z4hideDeleted(h, -1);
    return h;
}

// Pads with zeros but never cuts: 42 in width 6 gives "000042", while 1234567 keeps its seven
// characters. A minus sign stands before the full width, so -42 becomes "-000042", one character
// longer. Widening to 64 bits lets the smallest 32-bit value be negated without overflow.
QString digits(int32 value, int width)
{
    if (value < 0) return QLatin1Char('-') + QString::number(-static_cast<qint64>(value)).rightJustified(width, '0');
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace

QString dbf4keyRzIDR(const QString& branch, int32 settlement) { return branch + digits(settlement, 6); }

QString dbf4keyRzIDD(const QString& branch, int32 supplier, const QString& date)
{
    QString key = branch + digits(supplier, 7);
    if (date.isEmpty()) return key;
    // The tag ends in DTOS(DATA), so both forms must come out as "yyyymmdd". "20240115" passes
    // unchanged; "15.01.24" also has eight characters, but its small leading number sends it to
    // the conversion.
    return key + ((date.size() == 8 && ut7val(date) > 1000) ? date : fm4dateFromText(date));
}

QString dbf4keyTrIDR(const QString& branch, int32 settlement, int32 line)
{
    QString key = branch + digits(settlement, 6);
    if (line > 0) key += QString::number(line).rightJustified(5, QLatin1Char(' '));
    return key;
}

QString dbf4keyTrIDT(const QString& branch, int32 goods, const QString& date)
{
    QString key = branch + digits(goods, 7);
    if (date.isEmpty()) return key;
    // CDATA holds a day number, so either date form becomes a date value first and then that
    // number. Unlike in dbf4keyRzIDD, the leading number alone decides, with no length test.
    return key + fm4dayNumber(ut7val(date) > 100 ? fm4dateValue(date) : fm4textDateValue(date));
}

void dbf4defFieldsRozlicz()
{
    dbf4::fill(dbfFieldsRozlicz,
               {{"IDLAN", "C", 1, 0},
                {"IDR", "C", 6, 0},
                {"DATA", "D", 8, 0},
                {"NUMER", "C", 20, 0},
                {"NUMWEW", "C", 7, 0},
                {"IDD", "C", 7, 0},
                {"GRUPA", "N", 3, 0},
                {"PLAT", "N", 3, 0},
                {"STATUS", "C", 5, 0},
                {"OPIS", "M", 10, 0},
                {"SUMBF", "N", 10, 2},
                {"SUMNF", "N", 10, 2},
                {"SUMBKW", "N", 10, 2},
                {"IDR2", "C", 6, 0},
                {"FLAGS", "C", 2, 0},
                {"KW", "C", 15, 0}});
}

void dbf4defTagsRozlicz()
{
    // RzCZAS and RzNUM leave out IDLAN, so they order the settlements of all branches together. A
    // seek on RzNUM needs the number in upper case.
    dbf4::fill(dbfTagsRozlicz,
               {{"RzIDR", "IDLAN+IDR", ""},
                {"RzCZAS", "DTOS(DATA)+NUMWEW", ""},
                {"RzIDD", "IDLAN+IDD+DTOS(DATA)", ""},
                {"RzNUM", "UPPER(NUMER)", ""}});
}

void dbf4defFieldsTowRoz()
{
    dbf4::fill(dbfFieldsTowRoz,
               {{"IDLAN", "C", 1, 0},
                {"IDR", "C", 6, 0},
                {"IDT", "C", 7, 0},
                {"CDATA", "C", 5, 0},
                {"IDF", "N", 7, 0},
                {"POZ", "N", 4, 0},
                {"STATUS", "C", 3, 0},
                {"ILOSC", "N", 10, 3},
                {"ILEDOST", "N", 10, 3},
                {"ILEROZ", "N", 10, 3},
                {"ILESPRZ", "N", 10, 3},
                {"CENA", "N", 9, 2},
                {"VAT", "N", 2, 0},
                {"LP", "N", 5, 0},
                {"KOR", "C", 1, 0}});
}

void dbf4defTagsTowRoz()
{
    dbf4::fill(dbfTagsTowRoz, {{"TrIDR", "IDLAN+IDR+STR(LP,5,0)", ""}, {"TrIDT", "IDLAN+IDT+CDATA", ""}});
}

void dbf4defFieldsRozTmp()
{
    // IDT is a number here but a seven-character text in TOW_ROZ, so a value moved between the two
    // tables has to be converted.
    dbf4::fill(dbfFieldsRozTmp,
               {{"IDLAN", "C", 1, 0},   {"IDF", "N", 7, 0},      {"POZ", "N", 4, 0},     {"IDT", "N", 7, 0},
                {"NAZWA", "C", 60, 0},  {"NUMER", "C", 7, 0},    {"DOK", "C", 25, 0},    {"ILEDOST", "N", 10, 3},
                {"ILEZWR", "N", 10, 3}, {"ILESPRZ", "N", 10, 3}, {"ILEROZ", "N", 10, 3}, {"ILEFAK", "N", 10, 3},
                {"DOZAM", "N", 10, 3},  {"DOKOR", "N", 10, 3},   {"CENA", "N", 9, 2},    {"VAT", "N", 2, 0},
                {"PZ", "C", 30, 0},     {"STATUS", "C", 5, 0},   {"CDATAPZ", "C", 5, 0}, {"JM", "N", 3, 0}});
}

void dbf4defTagsRozTmp()
{
    dbf4::fill(dbfTagsRozTmp, {{"TvNAZWA", "UPPER(NAZWA)+CDATAPZ", ""}, {"TvNUMER", "UPPER(NUMER)+CDATAPZ", ""}});
}

dbHndl dbf4openRozlicz(dbHndl& handle, int mode)
{
    dbf4defFieldsRozlicz();
    dbf4defTagsRozlicz();
    return openCommon(handle, QStringLiteral("ROZLICZ"), dbfFieldsRozlicz, dbfTagsRozlicz, mode);
}

dbHndl dbf4openTowRoz(dbHndl& handle, int mode)
{
    dbf4defFieldsTowRoz();
    dbf4defTagsTowRoz();
    return openCommon(handle, QStringLiteral("TOW_ROZ"), dbfFieldsTowRoz, dbfTagsTowRoz, mode);
}

// The rebuild takes no field list, so only the tags are refilled. The null index list selects the
// single index file named like the table.
int dbf4reindexRozl(const QString& tableName)
{
    if (tableName == QLatin1String("ROZLICZ")) {
        dbf4defTagsRozlicz();
        return dbf4rebuildTable(tableName, dbfTagsRozlicz, nullptr);
    }
    if (tableName == QLatin1String("TOW_ROZ")) {
        dbf4defTagsTowRoz();
        return dbf4rebuildTable(tableName, dbfTagsTowRoz, nullptr);
    }
    return -1;
}

dbHndl dbf4openRozTmp(dbHndl& handle, int flags)
{
    const QString name = QStringLiteral("ROZTMP");
    const QString local = fl4.localFolder;
    auto localFile = [&](const QString& file) { return winpath::resolve(local + file, fl4programFolder()); };
    auto removeIfThere = [](const QString& path) {
        if (QFileInfo(path).isFile()) engine::removeFile(path.toStdString());
    };
    const QString table = localFile(name + QStringLiteral(".DBF"));
    const QString index = localFile(name + QLatin1Char('.') + indexExtension);
    dbf4defFieldsRozTmp();
    dbf4defTagsRozTmp();
    if (!(flags & (ROZTMP_RECREATE | ROZTMP_REINDEX))) {
        handle = fl4open(name, local, local, dbfFieldsRozTmp, dbfTagsRozTmp, 1);
        return handle;
    }
    // The rebuilding paths run without boxes and notices; the option word is put back
    // afterwards, so later opens of the program show their boxes as before.
    const std::int32_t before = fl4optSet(FL4_NOBOX | FL4_QUIET);
    // Tested before the index flag, so with both flags set the list is recreated and its old rows
    // are lost.
    if (flags & ROZTMP_RECREATE) {
        // The program's own open list would keep its files from being replaced.
        if (handle != 0 && dbData(handle)) fl4close(handle);
        removeIfThere(table);
        removeIfThere(index);
        // Each step needs the one before: the index is built over the new table, and the open
        // expects both files.
        if (fl4create(name, local, dbfFieldsRozTmp, false) == 0 && fl4reindex(name, local, local, dbfTagsRozTmp) == 0)
            handle = fl4open(name, local, local, dbfFieldsRozTmp, dbfTagsRozTmp, 1);
    } else {
        // The table file and its rows stay; only the index is replaced, after the list is closed
        // so that this program no longer holds it.
        fl4close(handle);
        removeIfThere(index);
        if (fl4reindex(name, local, local, dbfTagsRozTmp) == 0)
            handle = fl4open(name, local, local, dbfFieldsRozTmp, dbfTagsRozTmp, 1);
    }
    // Clears only the bits that were off before: if FL4_QUIET was already set, FL4_NOBOX alone is
    // cleared.
    fl4optClear((FL4_NOBOX | FL4_QUIET) & ~before);
    return handle;
}
