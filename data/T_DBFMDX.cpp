/*
 * Describes four dBASE-style tables as field and tag lists, opens and reindexes the tables with
 * them, and builds the search keys for their tags. The lists are globals that a define function
 * fills again just before each use here, so an open, copy or rebuild doesn't depend on an earlier
 * call. A key builder and its tag expression form a pair: the parts must agree in order, width and
 * padding, or a search misses records that are there. Change one only together with the other, and
 * rebuild the index files.
 */
#include "data/T_DBFMDX.h"

#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_FTEXT.h"
#include "data/CB_Z4NAV.h"
#include "data/T3_DBF.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

// Empty until the matching define function has run; code outside that reads them directly must
// call it first.
dbFieldList dbfFieldsKasaV2, dbfFieldsFaktury, dbfFieldsTowDost, dbfFieldsTowSprz;
dbTagList dbfTagsKasaV2, dbfTagsFaktury, dbfTagsTowDost, dbfTagsTowSprz;

namespace {

// STR(value, width, 0): right-aligned with blanks; a number too wide is all asterisks.
QString str(std::int32_t value, int width)
{
    // str(42, 7) gives five blanks and "42"; 12345678 in 7 gives seven asterisks. A minus sign
    // takes one of the places. The fixed width keeps the parts after it in their columns and makes
    // text order follow number order for values that aren't negative.
    const QString text = QString::number(value);
    if (text.size() > width) return QString(width, QLatin1Char('*'));
    return text.rightJustified(width, QLatin1Char(' '));
}

// The day part of an Nz key: STR of the day number in 5.
QString day(const QString& date)
{
    if (date.isEmpty()) return QString();
    // "20240131" has a value far over 100 and is read as a stored date, while "31.01.2024" begins
    // with 31 and is read as a display date. Both give the same day number.
    return str(ut7val(date) > 100 ? fm4dateValue(date) : fm4textDateValue(date), 5);
}

// The date part of a Pr key: "yyyymmdd".
QString dtos(const QString& date, double storedAbove = 100)
{
    if (date.isEmpty()) return QString();
    // A stored date already has the layout of DTOS() and goes into the key unchanged; a display
    // date is converted to it first.
    return ut7val(date) > storedAbove ? date : fm4dateFromText(date);
}

// Defines the table's lists anew and opens it with them.
dbHndl openTable(dbHndl& handle, const char* name, void (*defFields)(), void (*defTags)(), const dbFieldList& fields,
                 const dbTagList& tags, int option)
{
    // The define functions must run before fl4open: `fields` and `tags` are references to the very
    // globals they fill.
    defFields();
    defTags();
    handle = fl4open(QString::fromLatin1(name), fl4.dataFolder, fl4.indexFolder, fields, tags, option);
    return handle;
}

} // namespace

// --- Lists --------------------------------------------------------------------------------

void dbf4defFieldsKasaV2()
{
    // DATAP and DATAW are day numbers in five digits here, not date fields, which is why the Nz
    // keys carry STR of a day number.
    dbf4::fill(dbfFieldsKasaV2,
               {{"IDF", "N", 7, 0},
                {"IDLAN", "C", 1, 0},
                {"IDDK", "N", 7, 0},
                {"NAL", "N", 12, 2},
                {"DATAP", "N", 5, 0},
                {"NUMER", "C", 16, 0},
                {"TYP", "C", 3, 0},
                {"NUMWEW", "C", 7, 0},
                {"PLATNOSC", "N", 2, 0},
                {"DATAW", "N", 5, 0},
                {"INFO", "C", 25, 0},
                {"REJ", "N", 3, 0},
                {"KONTO", "N", 3, 0},
                {"FK", "C", 3, 0},
                {"GOT", "C", 1, 0},
                {"KW", "C", 15, 0},
                {"IDKP", "N", 7, 0},
                {"DOK", "C", 1, 0},
                {"RES", "C", 3, 0}});
}

void dbf4defTagsKasaV2()
{
    // A due is outstanding while its amount NAL differs from the number held as text in NUMER and
    // GOT is blank: '!' is the first printable character after the blank, so a printable mark in
    // GOT takes the record out of the tag.
    static const char* const outstanding = "NAL<>VAL(NUMER) .AND. GOT<'!' .AND. TYP='N'";
    // NzIDDKZAL has the key of NzIDDKNAL, and NzZAL that of NzNAL; just the filter differs, so one
    // key text serves both tags of a pair. A record with IDF 0 is in neither NzIDF nor NzMIDF.
    dbf4::fill(dbfTagsKasaV2,
               {{"NzIDF", "IDLAN+STR(IDF,7,0)+SUBSTR(TYP,1,1)", "IDF>0"},
                {"NzMIDF", "IDLAN+STR(IDF,7,0)", "IDF<0"},
                {"NzIDKP", "IDLAN+STR(IDKP,7,0)+SUBSTR(TYP,1,1)", "IDKP>0"},
                {"NzIDDKNAL", "IDLAN+STR(IDDK,7,0)+STR(KONTO,3,0)+SUBSTR(TYP,2,1)+STR(DATAP,5,0)", "TYP='N'"},
                {"NzIDDKZAL", "IDLAN+STR(IDDK,7,0)+STR(KONTO,3,0)+SUBSTR(TYP,2,1)+STR(DATAP,5,0)", outstanding},
                {"NzZAL", "IDLAN+STR(KONTO,3,0)+STR(DATAP,5,0)", outstanding},
                {"NzNAL", "IDLAN+STR(KONTO,3,0)+STR(DATAP,5,0)", "TYP='N'"},
                {"NzKasIDDK", "IDLAN+STR(IDDK,7,0)+STR(KONTO,3,0)+STR(DATAP,5,0)", "TYP='K'"},
                {"NzKasNUM", "SUBSTR(UPPER(NUMER),1,8)", "TYP='K'"},
                {"NzKasDAT", "IDLAN+STR(REJ,3,0)+STR(DATAP,5,0)", "TYP='K'"},
                {"NzTyp", "SUBSTR(TYP,1,3)+STR(DATAP,5,0)+NUMWEW", "TYP='K'"},
                {"NzTypDat", "SUBSTR(TYP,1,2)+STR(KONTO,3,0)+STR(DATAP,5,0)", "TYP='K'"}});
}

void dbf4defFieldsFaktury()
{
    // DATA and DATAP are real date fields here, unlike DATAP in KASAV2, so the tags use DTOS and
    // their keys need "yyyymmdd".
    dbf4::fill(dbfFieldsFaktury,
               {{"IDF", "N", 7, 0},       {"IDFP", "N", 7, 0},      {"NUMER", "C", 20, 0},  {"IDDK", "N", 7, 0},
                {"DATA", "D", 8, 0},      {"SNETTO", "N", 9, 2},    {"SBRUTTO", "N", 9, 2}, {"PLATNOSC", "N", 2, 0},
                {"DATAP", "D", 8, 0},     {"RAB_KOSZT", "C", 9, 0}, {"TYP", "C", 7, 0},     {"IDF2", "N", 7, 0},
                {"NUMERDOK", "C", 20, 0}, {"DATADOK", "D", 8, 0},   {"CURR", "C", 1, 0},    {"PARAM", "C", 3, 0},
                {"TRANS", "N", 2, 0},     {"NUMWEW", "C", 6, 0},    {"IDM", "N", 3, 0},     {"DATAE", "N", 5, 0},
                {"KW", "C", 7, 0},        {"KM", "C", 7, 0},        {"IDLAN", "C", 1, 0},   {"OPIS", "M", 10, 0},
                {"GRUPAROZ", "N", 3, 0},  {"FK", "C", 4, 0},        {"IDDK2", "N", 7, 0}});
}

void dbf4defTagsFaktury()
{
    // Keeps records marked as deleted out of a tag. PrIDF and PrIDFP don't use it, so a search by
    // id can still land on a deleted invoice.
    static const char* const live = ".NOT. DELETED()";
    // PrIDDK is built on IDDK2, not on IDDK, despite its name. GetTags cuts its copy to seven
    // entries, so a tag added here needs that number raised too.
    dbf4::fill(dbfTagsFaktury,
               {{"PrIDF", "IDLAN+STR(IDF,7,0)+SUBSTR(TYP,2,1)", ""},
                {"PrIDFP", "IDLAN+STR(IDFP,7,0)+SUBSTR(TYP,2,1)", "IDFP>2"},
                {"DokNumer", "UPPER(NUMER)", live},
                {"PrTYP", "SUBSTR(TYP,1,2)+DTOS(DATA)+NUMWEW", live},
                {"PrMTYP", "IDLAN+STR(IDM,3,0)+SUBSTR(TYP,1,2)+DTOS(DATA)+NUMWEW", live},
                {"PrCzas", "DTOS(DATA)+NUMWEW", live},
                {"PrIDDK", "IDLAN+STR(IDDK2,7,0)+SUBSTR(TYP,1,2)+DTOS(DATA)", live}});
}

void dbf4defFieldsTowDost()
{
    // CENAZ has two decimals here and three in TOW_SPRZ, so the two lists can't stand in for each
    // other.
    dbf4::fill(dbfFieldsTowDost,
               {{"IDF", "N", 7, 0},
                {"IDFP", "N", 7, 0},
                {"POZ", "N", 3, 0},
                {"IDT", "N", 7, 0},
                {"ILOSC", "N", 9, 3},
                {"VAT", "N", 2, 0},
                {"CENAZ", "N", 8, 2},
                {"CENAZ2", "N", 8, 2},
                {"KOREKTA", "C", 1, 0},
                {"DOKCLASS", "C", 2, 0},
                {"IDLAN", "C", 1, 0},
                {"DATAW", "C", 1, 0},
                {"CURR", "C", 1, 0},
                {"ILOSC2", "N", 8, 3},
                {"STATUS", "C", 3, 0},
                {"RAB1", "C", 5, 0},
                {"RAB2", "C", 5, 0}});
}

void dbf4defTagsTowDost()
{
    dbf4::fill(
        dbfTagsTowDost,
        {{"TdIDF", "IDLAN+STR(IDF,7,0)+STR(POZ,3,0)", ""}, {"TdIDFT", "IDLAN+STR(IDFP,7,0)+STR(IDT,7,0)", "IDFP>2"}});
}

void dbf4defFieldsTowSprz()
{
    dbf4::fill(dbfFieldsTowSprz,
               {{"IDF", "N", 7, 0},
                {"IDFP", "N", 7, 0},
                {"POZ", "N", 3, 0},
                {"IDT", "N", 7, 0},
                {"ILOSC", "N", 9, 3},
                {"VAT", "N", 2, 0},
                {"CENAS", "N", 8, 2},
                {"CENAZ", "N", 9, 3},
                {"KOREKTA", "C", 1, 0},
                {"DOKCLASS", "C", 2, 0},
                {"IDLAN", "C", 1, 0},
                {"RABAT", "C", 9, 0},
                {"CURR", "C", 1, 0},
                {"IDT2", "N", 7, 0}});
}

void dbf4defTagsTowSprz()
{
    // The same key shapes as TdIDF and TdIDFT, so dbf4keyIdfPoz and dbf4keyIdfpIdt serve both
    // tables.
    dbf4::fill(
        dbfTagsTowSprz,
        {{"TsIDF", "IDLAN+STR(IDF,7,0)+STR(POZ,3,0)", ""}, {"TsIDFT", "IDLAN+STR(IDFP,7,0)+STR(IDT,7,0)", "IDFP>2"}});
}

// --- Opens and copies --------------------------------------------------------------------

dbHndl dbf4openKasaV2(dbHndl& handle, int option)
{
    return openTable(handle, "KASAV2", dbf4defFieldsKasaV2, dbf4defTagsKasaV2, dbfFieldsKasaV2, dbfTagsKasaV2, option);
}

dbHndl dbf4openFaktury(dbHndl& handle, int option)
{
    return openTable(handle, "FAKTURY", dbf4defFieldsFaktury, dbf4defTagsFaktury, dbfFieldsFaktury, dbfTagsFaktury,
                     option);
}

dbHndl dbf4openTowDost(dbHndl& handle, int option)
{
    return openTable(handle, "TOW_DOST", dbf4defFieldsTowDost, dbf4defTagsTowDost, dbfFieldsTowDost, dbfTagsTowDost,
                     option);
}

dbHndl dbf4openTowSprz(dbHndl& handle, int option)
{
    return openTable(handle, "TOW_SPRZ", dbf4defFieldsTowSprz, dbf4defTagsTowSprz, dbfFieldsTowSprz, dbfTagsTowSprz,
                     option);
}

void dbf4copyKasaV2Fields(dbFieldList& out)
{
    // Defining the list first makes the copy complete even if the table was never opened.
    dbf4defFieldsKasaV2();
    out = dbfFieldsKasaV2;
}

void dbf4copyTowDostFields(dbFieldList& out)
{
    dbf4defFieldsTowDost();
    out = dbfFieldsTowDost;
}

void dbf4copyTowSprzFields(dbFieldList& out)
{
    dbf4defFieldsTowSprz();
    out = dbfFieldsTowSprz;
}

int GetTags(const QString& tableName, dbTagList& out)
{
    if (tableName == QLatin1String("FAKTURY")) {
        dbf4defTagsFaktury();
        out = dbfTagsFaktury;
        out.resize(7);
        return 0;
    }
    if (tableName == QLatin1String("TOW_HURT") || tableName == QLatin1String("TOW_MAG")) {
        const QString which = tableName == QLatin1String("TOW_HURT") ? QStringLiteral("TH") : QStringLiteral("TM");
        ib7msg(QStringLiteral("GetTags(") + which + QString::fromUtf8("): Opcja niedostępna w V3..."), 0);
        return 1;
    }
    // The 0 here means a known name, not a filled list: `out` keeps what the caller had in it. The
    // names are compared whole, so "KASAV2" doesn't pass as "KASA" and gives 1.
    for (const char* kept :
         {"TOW_SPRZ", "TOW_DOST", "KASA", "NADPLATY", "BANKI", "SLOWNIK", "OSOBY", "MAGAZYNY", "RABATY"})
        if (tableName == QLatin1String(kept)) return 0;
    return 1;
}

int dbf4reindexDues(const QString& tableName)
{
    // An open table's index files go first, whoever's table it is.
    if (const dbHndl open = z4findTable(tableName); open != 0) fl4closeIndexes(open, nullptr, true);
    // Points at one of the global lists, which the define function must have filled before the
    // rebuild; it stays null for a name that has no list here.
    const dbTagList* tags = nullptr;
    if (tableName == QLatin1String("FAKTURY")) {
        dbf4defTagsFaktury();
        tags = &dbfTagsFaktury;
    } else if (tableName == QLatin1String("TOW_SPRZ")) {
        dbf4defTagsTowSprz();
        tags = &dbfTagsTowSprz;
    } else if (tableName == QLatin1String("TOW_DOST")) {
        dbf4defTagsTowDost();
        tags = &dbfTagsTowDost;
    } else if (tableName == QLatin1String("KASAV2")) {
        dbf4defTagsKasaV2();
        tags = &dbfTagsKasaV2;
    }
    if (!tags) return -1;
    // A table this program has open is rebuilt in place (the exclusive rebuild would find
    // the program's own open in its way and end it).
    return dbf4rebuildTable(tableName, *tags, nullptr);
}

// --- Keys -----------------------------------------------------------------------------------

QString dbf4keyNzIDF(const QString& branch, std::int32_t id, const QString& kind)
{
    // Branch "A", id 42 and kind "NZ" give "A", five blanks, "42" and "N". The branch is used as
    // it stands and must be one character to line up with IDLAN. An empty kind leaves the shape of
    // NzMIDF.
    return branch + str(id, 7) + kind.left(1);
}

// The same layout as the document's: a cash document's id in place of the document's.
QString dbf4keyNzIDKP(const QString& branch, std::int32_t id, const QString& kind)
{
    return dbf4keyNzIDF(branch, id, kind);
}

QString dbf4keyNzIddk(const QString& branch, std::int32_t contractor, std::int32_t account, const QString& kind,
                      const QString& date)
{
    QString key = branch + str(contractor, 7);
    if (account > 0) key += str(account, 3);
    // The tag holds the second character of TYP. A longer kind gives its second character; a
    // single letter is taken as being that character already.
    key += kind.size() < 2 ? kind.left(1) : kind.mid(1, 1);
    return key + day(date);
}

QString dbf4keyNzKonto(const QString& branch, std::int16_t number, const QString& date)
{
    // KONTO and REJ both take three places after the branch, so the NzNAL and NzZAL keys have the
    // layout of NzKasDAT.
    return dbf4keyNzKasDAT(branch, number, date);
}

QString dbf4keyNzKasDAT(const QString& branch, std::int32_t number, const QString& date)
{
    return branch + str(number, 3) + day(date);
}

QString dbf4keyNzTyp(const QString& kind, const QString& date)
{
    // A short kind is filled up to the width of TYP, so the day number keeps its column. The key
    // ends before NUMWEW and so covers all the numbers of that day.
    return kind.left(3).leftJustified(3, QLatin1Char(' ')) + day(date);
}

QString dbf4keyNzTypDat(const QString& kind, std::int32_t account, const QString& date)
{
    const QString key = kind.left(2).leftJustified(2, QLatin1Char(' '));
    // Without an account the date is left out too.
    if (account <= 0) return key;
    return key + str(account, 3) + day(date);
}

QString dbf4keyPrIDF(const QString& branch, std::int32_t id, const QString& letter)
{
    return branch + str(id, 7) + letter;
}

QString dbf4keyPrIDFP(const QString& branch, std::int32_t id, const QString& letter)
{
    // Same layout with IDFP in place of IDF. The tag leaves out records with IDFP of 2 or less.
    return dbf4keyPrIDF(branch, id, letter);
}

// The kind is cut to two letters but not padded, so a date lines up with the tag just when both
// letters are given.
QString dbf4keyPrTYP(const QString& kind, const QString& date) { return kind.left(2) + dtos(date); }

QString dbf4keyPrMTYP(const QString& branch, std::int32_t warehouse, const QString& kind, const QString& date)
{
    // The higher limit matters for leading values from 101 to 1000, which count as a display date
    // here and as a stored one in the other Pr keys.
    return branch + str(warehouse, 3) + kind.left(2) + dtos(date, 1000);
}

QString dbf4keyPrIDDK(const QString& branch, std::int32_t contractor, const QString& kind, const QString& date)
{
    // The contractor is matched against IDDK2, the field the tag is built on.
    return branch + str(contractor, 7) + kind.left(2) + dtos(date);
}

QString dbf4keyIdfPoz(const QString& branch, std::int32_t document, std::int32_t line)
{
    QString key = branch + str(document, 7);
    if (line > 0) key += str(line, 3);
    return key;
}

QString dbf4keyIdfpIdt(const QString& branch, std::int32_t id, std::int32_t goods)
{
    QString key = branch + str(id, 7);
    // Goods 0 leaves a prefix that covers every goods line with this IDFP.
    if (goods > 0) key += str(goods, 7);
    return key;
}
