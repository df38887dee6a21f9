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

void field(dbFieldList& list, const char* name, const char* type, int len, int dec)
{
    dbFieldDef f;
    fl4defField(f, QString::fromLatin1(name), QString::fromLatin1(type), len, dec);
    list.push_back(f);
}

void tag(dbTagList& list, const char* name, const char* key)
{
    dbTagDef t;
    fl4defTag(t, QString::fromLatin1(name), QString::fromLatin1(key), QString());
    list.push_back(t);
}

dbHndl openCommon(dbHndl& handle, const QString& file, const dbFieldList& fields, const dbTagList& tags, int mode)
{
    const dbHndl h = fl4open(file, fl4.dataFolder, fl4.indexFolder, fields, tags, mode);
    handle = h;
    if (h != 0) z4hideDeleted(h, -1);
    return h;
}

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
    return key + fm4dayNumber(ut7val(date) > 100 ? fm4dateValue(date) : fm4textDateValue(date));
}

void dbf4defFieldsRozlicz()
{
    dbfFieldsRozlicz.clear();
    auto& f = dbfFieldsRozlicz;
    field(f, "IDLAN", "C", 1, 0);
    field(f, "IDR", "C", 6, 0);
    field(f, "DATA", "D", 8, 0);
    field(f, "NUMER", "C", 20, 0);
    field(f, "NUMWEW", "C", 7, 0);
    field(f, "IDD", "C", 7, 0);
    field(f, "GRUPA", "N", 3, 0);
    field(f, "PLAT", "N", 3, 0);
    field(f, "STATUS", "C", 5, 0);
    field(f, "OPIS", "M", 10, 0);
    field(f, "SUMBF", "N", 10, 2);
    field(f, "SUMNF", "N", 10, 2);
    field(f, "SUMBKW", "N", 10, 2);
    field(f, "IDR2", "C", 6, 0);
    field(f, "FLAGS", "C", 2, 0);
    field(f, "KW", "C", 15, 0);
}

void dbf4defTagsRozlicz()
{
    dbfTagsRozlicz.clear();
    tag(dbfTagsRozlicz, "RzIDR", "IDLAN+IDR");
    tag(dbfTagsRozlicz, "RzCZAS", "DTOS(DATA)+NUMWEW");
    tag(dbfTagsRozlicz, "RzIDD", "IDLAN+IDD+DTOS(DATA)");
    tag(dbfTagsRozlicz, "RzNUM", "UPPER(NUMER)");
}

void dbf4defFieldsTowRoz()
{
    dbfFieldsTowRoz.clear();
    auto& f = dbfFieldsTowRoz;
    field(f, "IDLAN", "C", 1, 0);
    field(f, "IDR", "C", 6, 0);
    field(f, "IDT", "C", 7, 0);
    field(f, "CDATA", "C", 5, 0);
    field(f, "IDF", "N", 7, 0);
    field(f, "POZ", "N", 4, 0);
    field(f, "STATUS", "C", 3, 0);
    field(f, "ILOSC", "N", 10, 3);
    field(f, "ILEDOST", "N", 10, 3);
    field(f, "ILEROZ", "N", 10, 3);
    field(f, "ILESPRZ", "N", 10, 3);
    field(f, "CENA", "N", 9, 2);
    field(f, "VAT", "N", 2, 0);
    field(f, "LP", "N", 5, 0);
    field(f, "KOR", "C", 1, 0);
}

void dbf4defTagsTowRoz()
{
    dbfTagsTowRoz.clear();
    tag(dbfTagsTowRoz, "TrIDR", "IDLAN+IDR+STR(LP,5,0)");
    tag(dbfTagsTowRoz, "TrIDT", "IDLAN+IDT+CDATA");
}

void dbf4defFieldsRozTmp()
{
    dbfFieldsRozTmp.clear();
    auto& f = dbfFieldsRozTmp;
    field(f, "IDLAN", "C", 1, 0);
    field(f, "IDF", "N", 7, 0);
    field(f, "POZ", "N", 4, 0);
    field(f, "IDT", "N", 7, 0);
    field(f, "NAZWA", "C", 60, 0);
    field(f, "NUMER", "C", 7, 0);
    field(f, "DOK", "C", 25, 0);
    field(f, "ILEDOST", "N", 10, 3);
    field(f, "ILEZWR", "N", 10, 3);
    field(f, "ILESPRZ", "N", 10, 3);
    field(f, "ILEROZ", "N", 10, 3);
    field(f, "ILEFAK", "N", 10, 3);
    field(f, "DOZAM", "N", 10, 3);
    field(f, "DOKOR", "N", 10, 3);
    field(f, "CENA", "N", 9, 2);
    field(f, "VAT", "N", 2, 0);
    field(f, "PZ", "C", 30, 0);
    field(f, "STATUS", "C", 5, 0);
    field(f, "CDATAPZ", "C", 5, 0);
    field(f, "JM", "N", 3, 0);
}

void dbf4defTagsRozTmp()
{
    dbfTagsRozTmp.clear();
    tag(dbfTagsRozTmp, "TvNAZWA", "UPPER(NAZWA)+CDATAPZ");
    tag(dbfTagsRozTmp, "TvNUMER", "UPPER(NUMER)+CDATAPZ");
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
    if (flags & ROZTMP_RECREATE) {
        // The program's own open list would keep its files from being replaced.
        if (handle != 0 && dbData(handle)) fl4close(handle);
        removeIfThere(table);
        removeIfThere(index);
        if (fl4create(name, local, dbfFieldsRozTmp, false) == 0 && fl4reindex(name, local, local, dbfTagsRozTmp) == 0)
            handle = fl4open(name, local, local, dbfFieldsRozTmp, dbfTagsRozTmp, 1);
    } else {
        fl4close(handle);
        removeIfThere(index);
        if (fl4reindex(name, local, local, dbfTagsRozTmp) == 0)
            handle = fl4open(name, local, local, dbfFieldsRozTmp, dbfTagsRozTmp, 1);
    }
    fl4optClear((FL4_NOBOX | FL4_QUIET) & ~before);
    return handle;
}
