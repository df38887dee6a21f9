/*
 * Describes the fields, tags and index files of the suite's tables, opens them, rebuilds their
 * indexes, makes local work tables and builds seek keys. An open procedure refills the shared
 * global lists, then hands them to openWith, which stores the handle and hides deleted records.
 * The key builders further down must repeat the order, widths and padding of the tag expressions,
 * so an expression and its builder change together. Opening and rebuilding use the same tag lists,
 * which keeps both in step. The last functions keep a version counter inside one field of a stored
 * document.
 */
#include "data/T3_DBF.h"
#include "data/T3_LOCAL.h"

#include "data/BQ_FMT.h"
#include "data/CB_FTEXT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_ENGINE.h"
#include "platform/engine/engine.h"
#include "platform/text/winpath.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include <QFileInfo>
#include <initializer_list>

// Zero means not open. The open procedures write to whichever handle the caller passes, so a table
// can also be opened into a handle other than these.
dbHndl hOsoby = 0, hDokument = 0, hKasa = 0, hMagazyny = 0, hNadplaty = 0, hRabaty = 0, hTowDok = 0, hTowHurt = 0,
       hTowMag = 0, hTowKpl = 0, hTowPz = 0, hThTmp = 0, hFirmy = 0;

// Shared by all callers and refilled on each definition call. A field's place in its list, counted
// from 1, is the number by which it is read and written, so a field inserted in the middle shifts
// those after it.
dbFieldList dbfFieldsDokument, dbfFieldsTowDok, dbfFieldsOsoby, dbfFieldsFirmy, dbfFieldsBanki, dbfFieldsTowHurt,
    dbfFieldsTowMag, dbfFieldsTowPz, dbfFieldsTowKpl, dbfFieldsMagazyny, dbfFieldsKasa, dbfFieldsNadplaty,
    dbfFieldsRabaty, dbfFieldsKpir, dbfFieldsThTmp;
dbTagList dbfTagsDokument, dbfTagsTowDok, dbfTagsOsoby, dbfTagsFirmy, dbfTagsBanki, dbfTagsTowHurt, dbfTagsTowMag,
    dbfTagsTowPz, dbfTagsTowKpl, dbfTagsMagazyny, dbfTagsKasa, dbfTagsNadplaty, dbfTagsRabaty, dbfTagsKpir,
    dbfTagsThTmp;
// Only these two tables pass an index list to openWith; the others pass nullptr.
dbIndexList dbfIndexDokument, dbfIndexTowDok;

void dbf4::fill(dbFieldList& list, std::initializer_list<FieldRow> rows)
{
    // The list is replaced, not extended, so repeated calls do not pile up. Fields pushed on after
    // an earlier fill, as for TOW_HURT, are gone and must be added again.
    list.assign(rows.size(), dbFieldDef{});
    std::size_t i = 0;
    for (const FieldRow& r : rows)
        fl4defField(list[i++], QString::fromUtf8(r.name), QString::fromUtf8(r.type), r.len, r.dec);
}

void dbf4::fill(dbTagList& list, std::initializer_list<TagRow> rows)
{
    // Replaces the whole list too; the tags that dbf4defTagsTowHurt adds afterwards have to follow
    // this call.
    list.assign(rows.size(), dbTagDef{});
    std::size_t i = 0;
    for (const TagRow& r : rows)
        fl4defTag(list[i++], QString::fromUtf8(r.name), QString::fromUtf8(r.key), QString::fromUtf8(r.filter));
}

namespace {

using dbf4::fill;

// The one index file named like the table, holding every tag.
void singleIndex(dbIndexList& list, const QString& file, const dbTagList& tags)
{
    // Only entry 0 is filled, and dbf4rebuildTable skips entries with no file name. Tags count
    // from 1, so the four tags of TOW_DOK give the span 1 to 4. The tag list must be complete
    // before this call.
    list = dbIndexList{};
    fl4defIndex(list[0], file, 1, static_cast<int>(tags.size()));
}

const QString kTowHurtDef = QStringLiteral("Tow_Hurt.def");
// Each section name in capitals becomes a field name of TOW_HURT. The order here is the order of
// those fields in the record, so it must not change for existing tables.
const char* const kExtraSections[] = {"Num2", "Nazwa2", "Pole1", "Pole2", "Pole3", "Pole4", "Pole5"};

// The common open: the worker, the handle stored, deleted records hidden.
dbHndl openWith(dbHndl& handle, const QString& file, const dbFieldList& fields, const dbTagList& tags,
                const dbIndexList* indexes, int mode)
{
    const dbHndl h = indexes ? fl4openIdx(file, fl4.dataFolder, fl4.indexFolder, fields, tags, *indexes, mode)
                             : fl4open(file, fl4.dataFolder, fl4.indexFolder, fields, tags, mode);
    // Stored even when the open failed, so the caller's handle becomes 0 and does not keep an
    // older value.
    handle = h;
    if (h != 0) z4hideDeleted(h, -1);
    return h;
}

// Switches option bits on around a call and puts back only those it switched on, so
// that what the call itself changes in the word (the open-failure box it showed)
// outlasts it.
template <class F> auto withOptions(std::int32_t bits, F&& call)
{
    // Worked through: with bits 6 and a word that already held 2, only 4 was switched on here, so
    // only 4 is cleared afterwards and 2 stays on.
    const std::int32_t before = fl4optSet(bits);
    auto result = call();
    fl4optClear(bits & ~before);
    return result;
}

// --- Key parts -----------------------------------------------------------------------------
QString digits(int32 value, int width)
{
    // Zero padding for character ID fields: 12 in width 7 gives 0000012. The sign goes in front of
    // the padding, so -5 gives -0000005, one character wider. The step to 64 bits lets the lowest
    // 32-bit value be negated without overflow.
    if (value < 0) return QLatin1Char('-') + QString::number(-static_cast<qint64>(value)).rightJustified(width, '0');
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}
// Blank padding for numeric fields, which the tags turn into text with STR(). Using digits() for
// such a field, or this for a zero-filled ID, builds a key that matches no record.
QString right(int32 value, int width) { return QString::number(value).rightJustified(width, QLatin1Char(' ')); }
// The last argument also cuts a longer text to the width, which the two number helpers do not do.
QString left(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' '), true); }

// Tells a stored date from a typed one by its numeric value: 20240131 is far above 100. A text
// whose value is 100 or less is converted as a date text by the callers.
bool storedForm(const QString& date) { return ut7val(date) > 100; }
// The "yyyymmdd" part of a DTOS key.
QString dtosPart(const QString& date)
{
    // An empty date adds nothing, so the key ends early and serves as a prefix for all dates.
    if (date.isEmpty()) return QString();
    return storedForm(date) ? date : fm4dateFromText(date);
}
// The day-number part of a key over a five-character date field.
QString dayPart(const QString& date)
{
    // Both date forms end as the same day number. An empty date again leaves a prefix, not a day
    // 0.
    if (date.isEmpty()) return QString();
    return fm4dayNumber(storedForm(date) ? fm4dateValue(date) : fm4textDateValue(date));
}

} // namespace

// =====================================================================================
// DOKUMENT and TOW_DOK
// =====================================================================================
void dbf4defFieldsDokument()
{
    // CHECK is the 30th field, and kDokCheckField near the end addresses it by that number. IDs
    // and KONTO are character fields here, so their key parts are filled with zeros.
    fill(dbfFieldsDokument,
         {
             {"IDLAN", "C", 1, 0},    {"IDF", "C", 7, 0},       {"IDF2", "C", 7, 0},   {"RES", "C", 1, 0},
             {"IDDK", "C", 7, 0},     {"IDDK2", "C", 7, 0},     {"IDM", "C", 3, 0},    {"RDOK", "C", 1, 0},
             {"TYP", "C", 7, 0},      {"FLAGS", "C", 5, 0},     {"NUMER", "C", 22, 0}, {"NUMER2", "C", 22, 0},
             {"NUMWEW", "C", 7, 0},   {"DATA", "D", 8, 0},      {"DATA2", "D", 8, 0},  {"SNETTO", "N", 11, 2},
             {"SBRUTTO", "N", 11, 2}, {"ILEPOZ", "N", 4, 0},    {"RABAT", "C", 7, 0},  {"PLATNOSC", "N", 3, 0},
             {"CDATAP", "C", 5, 0},   {"TRANSPORT", "N", 3, 0}, {"KONTO", "C", 3, 0},  {"SPLATA", "N", 11, 2},
             {"NALTYP", "C", 4, 0},   {"OPIS", "M", 10, 0},     {"CDE", "C", 5, 0},    {"KM", "C", 15, 0},
             {"KW", "C", 15, 0},      {"CHECK", "C", 4, 0},     {"GE", "C", 4, 0},
         });
}

// The criterion letter of a number and its date's period under it, the date an expression
// giving "yyyymmdd" (tags DokNum, DokMNum, KasTypNum).
#define NUMBER_PERIOD(DATE)                                                                                            \
    "RIGHT(NUMWEW,1)+IIF(RIGHT(NUMWEW,1)='D'," DATE ",IIF(RIGHT(NUMWEW,1)='M',LEFT(" DATE ",6)+'  ',"                  \
    "IIF(RIGHT(NUMWEW,1)='N',SPACE(8),LEFT(" DATE ",4)+'    ')))"
// Always 9 characters, so the counter after it starts at a fixed place. NUMWEW holds six
// characters of counter and then the criterion letter: 000012M dated 15 March 2024 gives M202403
// and two blanks, then 000012. dbf4keyNumPeriod builds the same text for seeking.
#define DOK_NUMBER_PERIOD NUMBER_PERIOD("DTOS(DATA)")
// Approved documents with a number (the unapproved are stored with 20991230).
#define DOK_NUMBERED ".NOT. DELETED() .AND. NUMER>'!' .AND. NUMWEW>' ' .AND. DTOS(DATA)<'20991230'"

// DokIDF, DokIDF2, DokCzas and DokNumer do not begin with IDLAN, so a seek on them is not confined
// to one branch by its first character. The other keys begin with it, and the builders for them
// put the branch first.
void dbf4defTagsDokument()
{
    fill(dbfTagsDokument,
         {
             {"DokIDF", "IDF+IDLAN+RDOK", ""},
             {"DokIDF2", "IDF2+IDLAN+RDOK", "IDF2>'0000000'"},
             {"DokTyp", "IDLAN+RDOK+DTOS(DATA)+NUMWEW", ".NOT. DELETED()"},
             {"DokMTyp", "IDLAN+IDM+RDOK+DTOS(DATA)+NUMWEW", ".NOT. DELETED()"},
             {"DokCzas", "DTOS(DATA)+NUMWEW", ".NOT. DELETED()"},
             {"DokNumer", "UPPER(NUMER)", ".NOT. DELETED()"},
             {"DokIddk", "IDLAN+IDDK2+RDOK+DTOS(DATA)", ".NOT. DELETED() .AND. IDDK2>'0000000'"},
             {"DokIddkNal", "IDLAN+IDDK2+KONTO+SUBSTR(NALTYP,3,1)+CDATAP", "NALTYP='N'"},
             {"DokIddkZal", "IDLAN+IDDK2+KONTO+SUBSTR(NALTYP,3,1)+CDATAP", "NALTYP='N' .AND. SBRUTTO#SPLATA"},
             {"DokNal", "IDLAN+KONTO+CDATAP", "NALTYP='N'"},
             {"DokZal", "IDLAN+KONTO+CDATAP", "NALTYP='N_'  .AND. SBRUTTO<>SPLATA"},
             // The numbered documents by numbering and period: the period of a document's
             // date under the criterion its number was made under (the day, the month, the
             // year, or none: 8 characters), then its counter, so that the highest counter of
             // a period is one seek away, however many years the table holds.
             {"DokNum", "IDLAN+RDOK+" DOK_NUMBER_PERIOD "+LEFT(NUMWEW,6)", DOK_NUMBERED},
             {"DokMNum", "IDLAN+IDM+RDOK+" DOK_NUMBER_PERIOD "+LEFT(NUMWEW,6)", DOK_NUMBERED},
             // The documents of a warehouse that may still hold goods reserved: the sales
             // documents whose goods issue is not approved and the issues not approved, so
             // that the reservation recount reads them, not the warehouse's whole history.
             {"DokRez", "IDLAN+IDM",
              ".NOT. DELETED() .AND. (RDOK$'VRG' .AND. (SUBSTR(TYP,3,1)<>'Z' .OR. LEFT(TYP,1)='-') .OR. "
              "RDOK$'WEOSFHL' .AND. LEFT(TYP,1)<>'Z')"},
         });
    // Comes after the fill because the index entry takes its last tag number from the size of the
    // list.
    singleIndex(dbfIndexDokument, QStringLiteral("DOKUMENT"), dbfTagsDokument);
}

void dbf4defFieldsTowDok()
{
    // A line is identified by IDF, POZ and EXPOZ together, as in the tag TDokIdf. CDATA keeps the
    // date as a five-character day number, unlike the date field DATA of DOKUMENT.
    fill(dbfFieldsTowDok,
         {
             {"IDLAN", "C", 1, 0},
             {"IDF", "C", 7, 0},
             {"POZ", "C", 4, 0},
             {"IDT", "C", 7, 0},
             {"IDM", "C", 3, 0},
             {"CDATA", "C", 5, 0},
             {"VAT", "N", 2, 0},
             {"ILOSC", "N", 10, 3},
             {"CENA", "N", 9, 2},
             {"EXVAL", "N", 10, 3},
             {"EXSTR", "C", 8, 0},
             {"FLAGS", "C", 2, 0},
             {"RDOK", "C", 1, 0},
             {"PM", "C", 2, 0},
             {"EXPOZ", "C", 1, 0},
             {"KOR", "C", 1, 0},
         });
}

void dbf4defTagsTowDok()
{
    // TDokHIdm and TDokIn share one key expression and differ only in their filters, so one
    // builder serves both. A line drops out of TDokIn as soon as EXVAL equals ILOSC, which keeps
    // that tag short.
    fill(dbfTagsTowDok,
         {
             {"TDokIdf", "IDLAN+IDF+POZ+EXPOZ", ""},
             {"TDokHIdm", "IDLAN+IDM+IDT+CDATA", "PM>'!'"},
             {"TDokH", "IDLAN+IDT+CDATA", "PM>'!'"},
             {"TDokIn", "IDLAN+IDM+IDT+CDATA", "PM='+H' .AND. ILOSC<>EXVAL"},
         });
    singleIndex(dbfIndexTowDok, QStringLiteral("TOW_DOK"), dbfTagsTowDok);
}

// =====================================================================================
// OSOBY, FIRMY, BANKI
// =====================================================================================
void dbf4defFieldsOsoby()
{
    // IDDK is a character field and INDEKS a numeric one, both 7 wide. Their keys therefore pad
    // differently: zeros for dbf4keyDkIDDK, blanks for dbf4keyDkINDEKS.
    fill(dbfFieldsOsoby,
         {
             {"IDLAN", "C", 1, 0},    {"IDDK", "C", 7, 0},   {"INDEKS", "N", 7, 0},     {"NAZWA", "C", 70, 0},
             {"NAZWASK", "C", 20, 0}, {"ULNR", "C", 35, 0},  {"KODMIASTO", "C", 30, 0}, {"TEL", "C", 40, 0},
             {"FAX", "C", 20, 0},     {"NIP", "C", 20, 0},   {"GRUPA", "N", 3, 0},      {"PODPIS", "C", 35, 0},
             {"BANK", "N", 5, 0},     {"KONTO", "C", 40, 0}, {"PLAT", "N", 3, 0},       {"MAXPLAT", "C", 3, 0},
             {"SEL", "C", 1, 0},      {"TYP", "C", 5, 0},    {"OLD", "C", 1, 0},        {"FLAGS", "C", 2, 0},
             {"OPIS", "M", 10, 0},    {"IDFPS", "N", 7, 0},  {"IDFPZ", "N", 7, 0},      {"RABAT1", "N", 6, 2},
             {"RABAT2", "N", 6, 2},   {"MARZA", "N", 6, 2},  {"KOD", "C", 20, 0},       {"EMAIL", "C", 50, 0},
             {"RES", "C", 10, 0},
         });
}

void dbf4defTagsOsoby()
{
    // A record with OLD set to X leaves every tag but DkIDDK and DkALLNAZWA. It can no longer be
    // picked from the usual lists, yet documents that hold its ID still find it.
    fill(dbfTagsOsoby,
         {
             {"DkIDDK", "IDLAN+IDDK", ""},
             {"DkNAZWA", "UPPER(SUBSTR(NAZWA,1,35))", "OLD<>'X'"},
             {"DkNAZWASK", "UPPER(NAZWASK)", "OLD<>'X' .AND. NAZWASK>'!'"},
             {"DkNIP", "NIP", "OLD<>'X' .AND. NIP>'!'"},
             {"DkINDEKS", "IDLAN+STR(INDEKS,7,0)", "OLD<>'X'"},
             {"DkADRES", "UPPER(ULNR+KODMIASTO)", "OLD<>'X' .AND. ULNR>'!'"},
             {"DkSEL", "UPPER(SEL + SUBSTR(NAZWA, 1, 15))", "OLD<>'X' .AND. SEL>'!'"},
             {"DkKOD", "UPPER(KOD)", "OLD<>'X' .AND. KOD>'!'"},
             {"DkALLNAZWA", "UPPER(SUBSTR(NAZWA,1,8))", ""},
             {"DkPRODNAZWA", "UPPER(SUBSTR(NAZWA,1,20))", "OLD<>'X' .AND. SUBSTR(TYP,3,1)>'-'"},
             {"DkPRODSKNAZWA", "UPPER(SUBSTR(NAZWASK,1,12))", "OLD<>'X' .AND. NAZWASK>'!' .AND. SUBSTR(TYP,3,1)>'-'"},
         });
}

void dbf4defFieldsFirmy()
{
    fill(dbfFieldsFirmy,
         {
             {"IDLAN", "C", 1, 0},     {"IDFI", "C", 4, 0},     {"NAZWA", "C", 100, 0},   {"NAZWASK", "C", 25, 0},
             {"NAZWISKO", "C", 50, 0}, {"IMIE", "C", 30, 0},    {"IMIE2", "C", 30, 0},    {"IMIEOM", "C", 40, 0},
             {"DATAUR", "D", 8, 0},    {"KRAJ", "C", 30, 0},    {"WOJEW", "C", 30, 0},    {"GMINA", "C", 30, 0},
             {"POWIAT", "C", 30, 0},   {"ULICA", "C", 30, 0},   {"NRDOMU", "C", 7, 0},    {"NRLOKALU", "C", 7, 0},
             {"MIASTO", "C", 30, 0},   {"KOD", "C", 10, 0},     {"POCZTA", "C", 30, 0},   {"TEL", "C", 30, 0},
             {"FAX", "C", 20, 0},      {"EMAIL", "C", 50, 0},   {"MIASTO_F", "C", 50, 0}, {"ULICA_F", "C", 50, 0},
             {"TEL_F", "C", 40, 0},    {"KOD_F", "C", 10, 0},   {"USKARB", "C", 100, 0},  {"REGON", "C", 15, 0},
             {"NIP", "C", 15, 0},      {"NAGDOK", "C", 150, 0}, {"NAGRAP", "C", 150, 0},  {"BANK", "C", 50, 0},
             {"KONTO", "C", 30, 0},    {"BANK2", "C", 50, 0},   {"KONTO2", "C", 30, 0},   {"PODPIS", "C", 50, 0},
             {"FLAGS", "C", 2, 0},     {"OPIS", "M", 10, 0},
         });
}

// One unfiltered tag, so a company is reached by its four-digit ID whatever its other fields hold.
void dbf4defTagsFirmy() { fill(dbfTagsFirmy, {{"FiIdfi", "IDLAN+IDFI", ""}}); }

void dbf4defFieldsBanki() { fill(dbfFieldsBanki, {{"IDLAN", "C", 1, 0}, {"IDBK", "N", 5, 0}, {"NAZWA", "C", 60, 0}}); }

void dbf4defTagsBanki()
{
    // IDBK is numeric, so STR() pads it with blanks. Deleted banks are kept out of the name tag
    // only; the ID tag carries no filter of its own.
    fill(dbfTagsBanki, {{"BkIDBK", "IDLAN+STR(IDBK,5,0)", ""}, {"BkNAZWA", "IDLAN+UPPER(NAZWA)", ".NOT. DELETED()"}});
}

// =====================================================================================
// TOW_HURT
// =====================================================================================
void dbf4defTowHurtExtra(const QString& definitionFile)
{
    // The extra-field list is shared, so it is cleared before the sections are read and a second
    // call starts afresh.
    fl4extraClear();
    for (const char* section : kExtraSections) fl4readExtraDef(definitionFile, QString::fromLatin1(section));
}

void dbf4defFieldsTowHurt()
{
    // The definitions have to be read before the loop below asks for their lengths.
    // dbf4defTagsTowHurt depends on the same list and does not read it itself.
    dbf4defTowHurtExtra(kTowHurtDef);
    fill(dbfFieldsTowHurt,
         {
             {"IDLAN", "C", 1, 0},     {"IDT", "C", 7, 0},   {"NRT", "C", 14, 0},    {"NAZWA", "C", 70, 0},
             {"JEDNOSTKA", "N", 2, 0}, {"GRUPA", "N", 3, 0}, {"VAT", "N", 2, 0},     {"SWW", "C", 20, 0},
             {"CENA", "N", 8, 2},      {"CENAB", "N", 8, 2}, {"CENADET", "N", 8, 2}, {"CENADETB", "N", 8, 2},
             {"CENAKATB", "N", 8, 2},  {"PROD", "C", 7, 0},  {"ROK", "C", 4, 0},     {"SEL", "C", 1, 0},
             {"PICTURE", "G", 10, 0},  {"FLAGS", "C", 5, 0}, {"JMOP", "N", 5, 0},    {"MARZA", "C", 5, 0},
             {"KODPAS", "C", 20, 0},   {"CURR", "N", 3, 0},  {"WAGA", "N", 8, 3},    {"OPIS", "M", 10, 0},
             {"OLD", "C", 1, 0},       {"KSIEG", "N", 3, 0},
         });
    // The fixed part has 26 fields, so the seven extra ones are always numbers 27 to 33. They are
    // added even when the definition file says nothing about them, which keeps the numbers the
    // same on every installation.
    for (const char* section : kExtraSections) {
        const QString name = QString::fromLatin1(section).toUpper();
        int len = 1;
        // Zero means the section was not found; the length then stays 1.
        if (const int n = fl4extraFind(name)) {
            QString caption;
            std::int16_t l = 0, index = 0;
            fl4extraField(n, caption, l, index);
            // A section that never gave a usable length keeps the field one character wide.
            if (l >= 1 && l <= fl4fieldMaxLen) len = l;
        }
        dbFieldDef f;
        fl4defField(f, name, QStringLiteral("C"), len, 0);
        dbfFieldsTowHurt.push_back(f);
    }
}

// Needs the extra definitions already loaded, by dbf4defFieldsTowHurt or dbf4defTowHurtExtra;
// without them only the fixed tags are listed.
void dbf4defTagsTowHurt()
{
    fill(dbfTagsTowHurt,
         {
             {"ThIDT", "IDLAN+IDT", ""},
             {"ThNAZWA", "UPPER(SUBSTR(NAZWA,1,40))", "OLD<'!'"},
             {"ThNRT", "UPPER(NRT)", "OLD<'!'"},
             {"ThGRUPA", "IDLAN+STR(GRUPA,3,0)+UPPER(SUBSTR(NAZWA,1,12))", "OLD<'!'"},
             {"ThPROD", "IDLAN+PROD+UPPER(SUBSTR(NAZWA,1,12))", "PROD>'0000000' .AND. OLD<'!'"},
             {"ThKODPAS", "UPPER(KODPAS)", "UPPER(KODPAS)>'!' .AND. OLD<'!'"},
             {"ThSEL", "UPPER(SEL + SUBSTR(NAZWA, 1, 15))", "SEL>'!'  .AND. OLD<'!'"},
             {"ThNAZWAOLD", "UPPER(SUBSTR(NAZWA,1,40))", "OLD>'!'"},
         });
    // Extra fields are numbered from 1, hence the bounds of the loop.
    const int count = fl4extraCount();
    for (int n = 1; n <= count; ++n) {
        QString caption;
        std::int16_t len = 0, index = 0;
        fl4extraField(n, caption, len, index);
        // index is how many leading characters of the field the tag covers. With 0 or less, or
        // without a caption, the field exists in the table but gets no tag.
        if (index <= 0 || caption.isEmpty()) continue;
        if (len < 1 || len > fl4fieldMaxLen) len = 1; // as the field list has it
        const QString f = fl4extraName(n);
        dbTagDef t;
        // A tag over the whole field needs no SUBSTR. For POLE1 of length 20, index 20 gives
        // UPPER(POLE1) and index 10 gives UPPER(SUBSTR(POLE1,1,10)); both are named ThPOLE1.
        if (index == len)
            fl4defTag(t, QStringLiteral("Th") + f, QStringLiteral("UPPER(") + f + QLatin1Char(')'),
                      f + QStringLiteral(">'!' .AND. OLD<'!'"));
        else
            fl4defTag(t, QStringLiteral("Th") + f,
                      QStringLiteral("UPPER(SUBSTR(") + f + QStringLiteral(",1,") + QString::number(index)
                          + QStringLiteral("))"),
                      f + QStringLiteral(">'!'  .AND. OLD<'!'"));
        dbfTagsTowHurt.push_back(t);
    }
}

// =====================================================================================
// TOW_MAG, TOW_PZ, TOW_KPL, MAGAZYNY
// =====================================================================================
void dbf4defFieldsTowMag()
{
    fill(dbfFieldsTowMag,
         {{"IDLAN", "C", 1, 0},
          {"IDM", "C", 3, 0},
          {"IDT", "C", 7, 0},
          {"ILOSC", "N", 11, 3},
          {"DYSP", "N", 11, 3},
          {"MIN", "N", 11, 3},
          {"LOKAL", "C", 7, 0},
          {"BLOK", "C", 2, 0},
          {"FLAGS", "C", 2, 0}});
}

void dbf4defTagsTowMag()
{
    // The first two tags hold the same pairs from either side: TmIDT lists the warehouses of one
    // item, TmIDM the items of one warehouse. TmLOC leaves out records with a blank LOKAL.
    fill(dbfTagsTowMag,
         {{"TmIDT", "IDLAN+IDT+IDM", ".NOT. DELETED()"},
          {"TmIDM", "IDLAN+IDM", ".NOT. DELETED()"},
          {"TmLOC", "IDLAN+IDM+UPPER(LOKAL)", "LOKAL>'!'"}});
}

void dbf4copyTowMagFields(dbFieldList& list)
{
    // Refills the shared list as a side effect and then hands out a copy, so the caller can change
    // its own list without touching the one the open procedure uses.
    dbf4defFieldsTowMag();
    list = dbfFieldsTowMag;
}

void dbf4copyTowMagTags(dbTagList& list)
{
    // The tag list is copied in the same way, for a table built on the TOW_MAG layout.
    dbf4defTagsTowMag();
    list = dbfTagsTowMag;
}

void dbf4defFieldsTowPz()
{
    fill(dbfFieldsTowPz,
         {{"IDLAN", "C", 1, 0},
          {"IDF", "C", 7, 0},
          {"RDOK", "C", 1, 0},
          {"CDATA", "C", 5, 0},
          {"POZ", "C", 4, 0},
          {"EXPOZ", "C", 1, 0},
          {"IDT", "C", 7, 0},
          {"IDD", "C", 7, 0},
          {"GRUPA", "N", 3, 0},
          {"TYP", "C", 2, 0},
          {"ILE", "N", 10, 3},
          {"ILEROZ", "N", 10, 3},
          {"ILEFAK", "N", 10, 3},
          {"ILESPRZ", "N", 10, 3},
          {"CDATAW", "C", 5, 0},
          {"CCENA2", "C", 5, 0}});
}

void dbf4defTagsTowPz()
{
    // The filters compare quantities, so records leave a tag as they are used up: TPzIDD once
    // ILEROZ equals ILE, TPzIDTR and TPzDATW once ILESPRZ does. TPzIDT and TPzIDDT keep them.
    // Changing one of these quantities therefore also changes which tags hold the record.
    fill(dbfTagsTowPz,
         {{"TPzIDF", "IDLAN+IDF+POZ+EXPOZ", ""},
          {"TPzIDD", "IDLAN+IDD+STR(GRUPA,3,0)", "ILE <> ILEROZ .AND. TYP>'!'"},
          {"TPzIDT", "IDLAN+IDT+CDATA", "TYP>'!'"},
          {"TPzIDTR", "IDLAN+IDT+CDATA", "ILE<>ILESPRZ .AND. TYP>'!'"},
          {"TPzIDDT", "IDLAN+IDD+IDT", "TYP>'!'"},
          {"TPzDATW", "IDLAN+IDT+CDATAW", "ILE<>ILESPRZ .AND. TYP>'!'"}});
}

void dbf4defFieldsTowKpl()
{
    fill(dbfFieldsTowKpl,
         {{"IDLAN", "C", 1, 0}, {"IDT", "C", 7, 0}, {"IDTK", "C", 7, 0}, {"ILOSC", "N", 10, 3}, {"FLAGS", "C", 3, 0}});
}

void dbf4defTagsTowKpl()
{
    // Each record joins two goods IDs, and the two tags let it be found from either one.
    fill(dbfTagsTowKpl, {{"KplIDT", "IDLAN+IDT", ".NOT. DELETED()"}, {"KplIDTK", "IDLAN+IDTK", ".NOT. DELETED()"}});
}

void dbf4defFieldsMagazyny()
{
    fill(dbfFieldsMagazyny,
         {{"IDLAN", "C", 1, 0},
          {"IDM", "C", 3, 0},
          {"INDEKS", "N", 3, 0},
          {"NAZWA", "C", 50, 0},
          {"ULNR", "C", 40, 0},
          {"KODMIASTO", "C", 40, 0},
          {"TEL", "C", 40, 0},
          {"FAX", "C", 20, 0},
          {"SEL", "C", 1, 0},
          {"RABAT", "C", 7, 0},
          {"FLAGS", "C", 4, 0},
          {"KONTO", "N", 3, 0},
          {"RES", "C", 10, 0}});
}

void dbf4defTagsMagazyny()
{
    // The record with IDM 000 is left out of the number and name tags, so lists over them do not
    // show it. MgIDM has no filter and still finds it.
    fill(dbfTagsMagazyny,
         {{"MgIDM", "IDLAN+IDM", ""},
          {"MgINDEKS", "IDLAN+STR(INDEKS,3,0)", "IDM>'000'"},
          {"MgNAZWA", "UPPER(NAZWA)", "IDM>'000'"}});
}

// =====================================================================================
// KASA, NADPLATY, RABATY
// =====================================================================================
void dbf4defFieldsKasa()
{
    // KONTO is numeric here but a character field in DOKUMENT. The account part of a cash key is
    // therefore padded with blanks, that of a document key with zeros.
    fill(dbfFieldsKasa,
         {{"IDLAN", "C", 1, 0},
          {"IDKP", "C", 7, 0},
          {"IDDK", "C", 7, 0},
          {"CDATA", "C", 5, 0},
          {"NUMER", "C", 20, 0},
          {"NUMWEW", "C", 7, 0},
          {"IDF", "C", 7, 0},
          {"RDOK", "C", 1, 0},
          {"TYP", "C", 3, 0},
          {"KONTO", "N", 3, 0},
          {"STKAS", "N", 3, 0},
          {"KWOTA", "N", 12, 2},
          {"OPIS", "C", 25, 0},
          {"FLAGS", "C", 3, 0},
          {"KW", "C", 15, 0},
          {"CDATAW", "C", 5, 0}});
}

// A cash document's date as "yyyymmdd": its day number counts the days from 30 December
// 1899. Over it the criterion letter of the number and the date's period under it (tag
// KasTypNum), as for the documents over DTOS(DATA).
#define KAS_DATE "DTOS(STOD('18991230')+VAL(CDATA))"
// For CDATA 45000 the date expression gives 20230315, so a number with the letter D has the period
// D20230315 and one with M has M202303 and two blanks.
#define KAS_NUMBER_PERIOD NUMBER_PERIOD(KAS_DATE)

void dbf4defTagsKasa()
{
    fill(dbfTagsKasa,
         {{"KasIdkp", "IDLAN+IDKP+SUBSTR(TYP,1,1)", "IDKP>'0000000'"},
          {"KasIdf", "IDLAN+IDF+SUBSTR(TYP,1,1)", ""},
          {"KasIddk", "IDLAN+IDDK+STR(KONTO,3,0)+CDATA", "TYP='K'"},
          {"KasNum", "SUBSTR(UPPER(NUMER),1,12)", "TYP='K'"},
          {"KasData", "IDLAN+STR(STKAS,3,0)+CDATA", "TYP='K' .OR. TYP='G'"},
          {"KasTyp", "TYP+CDATA+NUMWEW", "TYP='K'"},
          {"KasKonto", "SUBSTR(TYP,1,2)+STR(KONTO,3,0)+CDATA", "TYP='K'"},
          // The numbered cash documents by kind and period, then counter, so that the highest
          // counter of a period is one seek away. Deleted ones stay: a removed record keeps
          // the number it was given, as it does on KasTyp.
          {"KasTypNum", "TYP+" KAS_NUMBER_PERIOD "+LEFT(NUMWEW,6)", "TYP='K' .AND. NUMER>'!' .AND. NUMWEW>' '"}});
}

void dbf4defFieldsNadplaty()
{
    fill(dbfFieldsNadplaty,
         {{"IDLAN", "C", 1, 0}, {"IDDK", "N", 7, 0}, {"KONTO", "N", 3, 0}, {"KWOTA", "N", 10, 2}, {"TYP", "C", 3, 0}});
}

// IDDK is numeric in this table, unlike in OSOBY, so contractor 12 stands in the key as five
// blanks and 12, not as 0000012.
void dbf4defTagsNadplaty() { fill(dbfTagsNadplaty, {{"NaIDK", "IDLAN+STR(IDDK,7,0)+STR(KONTO,3,0)", ""}}); }

void dbf4defFieldsRabaty()
{
    fill(dbfFieldsRabaty,
         {{"IDLAN", "C", 1, 0}, {"GTOW", "N", 3, 0}, {"GOS", "N", 3, 0}, {"RABAT", "N", 6, 2}, {"INFO", "C", 10, 0}});
}

void dbf4defTagsRabaty()
{
    // The same pair of groups in both orders, so the discounts can be walked by goods group or by
    // contractor group.
    fill(dbfTagsRabaty,
         {{"RaTowOs", "IDLAN+STR(GTOW,3,0)+STR(GOS,3,0)", ""}, {"RaOsTow", "IDLAN+STR(GOS,3,0)+STR(GTOW,3,0)", ""}});
}

// =====================================================================================
// KPiR
// =====================================================================================
void dbf4defFieldsKpir()
{
    fill(dbfFieldsKpir,
         {{"IDLAN", "C", 1, 0},    {"FIRMA", "C", 3, 0},      {"NR", "C", 5, 0},       {"NRDOK", "C", 25, 0},
          {"IDF", "C", 7, 0},      {"RDOK", "C", 1, 0},       {"IDDK", "C", 7, 0},     {"DATA", "D", 8, 0},
          {"DATA2", "D", 8, 0},    {"GRUPA", "N", 3, 0},      {"TYP", "C", 3, 0},      {"FLAGS", "C", 2, 0},
          {"OPIS", "C", 50, 0},    {"UWAGI", "M", 10, 0},     {"PRZYCH1", "N", 12, 2}, {"PRZYCH2", "N", 12, 2},
          {"ZAK", "N", 12, 2},     {"KOSZTYZAK", "N", 12, 2}, {"REKLAMA", "N", 12, 2}, {"PLACE", "N", 12, 2},
          {"WYDATKI", "N", 12, 2}, {"KE", "C", 15, 0},        {"CDE", "C", 5, 0},      {"REJ", "C", 3, 0},
          {"RES", "C", 10, 0},     {"SUM_N22", "N", 12, 2},   {"SUM_V22", "N", 12, 2}, {"SUM_N7", "N", 12, 2},
          {"SUM_V7", "N", 12, 2},  {"SUM_0", "N", 12, 2},     {"SUM_ZW", "N", 12, 2},  {"SUM_N4", "N", 12, 2},
          {"SUM_V4", "N", 12, 2}});
}

void dbf4defTagsKpir()
{
    // The first two tags use only the year and month of DATA, so NR and REJ order the entries
    // within one month. TaxbookTYP uses the full date. The seek keys must cut the date at the same
    // six characters.
    fill(dbfTagsKpir,
         {{"TaxbookNR", "IDLAN+SUBSTR(DTOS(DATA),1,6)+NR", ""},
          {"TaxbookREJ", "IDLAN+SUBSTR(DTOS(DATA),1,6)+REJ", ""},
          {"TaxbookTYP", "IDLAN+DTOS(DATA)+TYP+REJ", ""},
          {"TaxbookIDF", "IDLAN+IDF", "IDF>'!'"}});
}

// =====================================================================================
// THTMP
// =====================================================================================
void dbf4defFieldsThTmp()
{
    fill(dbfFieldsThTmp,
         {{"IDLAN", "C", 1, 0},
          {"IDT", "C", 7, 0},
          {"THREC", "N", 7, 0},
          {"NAZWA", "C", 25, 0},
          {"JEST", "N", 2, 0},
          {"ILOSC", "N", 10, 3},
          {"CENA", "N", 9, 2}});
}

void dbf4defTagsThTmp() { fill(dbfTagsThTmp, {{"TTNAZ", "UPPER(NAZWA)", ""}}); }

// =====================================================================================
// Open procedures
// =====================================================================================
dbHndl dbf4openDokument(dbHndl& handle, int mode)
{
    // Both definitions run before the open because the lists are empty until then. The tag
    // procedure also fills dbfIndexDokument, which the call below passes on.
    dbf4defFieldsDokument();
    dbf4defTagsDokument();
    return openWith(handle, QStringLiteral("DOKUMENT"), dbfFieldsDokument, dbfTagsDokument, &dbfIndexDokument, mode);
}

dbHndl dbf4openTowDok(dbHndl& handle, int mode)
{
    dbf4defFieldsTowDok();
    dbf4defTagsTowDok();
    return openWith(handle, QStringLiteral("TOW_DOK"), dbfFieldsTowDok, dbfTagsTowDok, &dbfIndexTowDok, mode);
}

dbHndl dbf4openOsoby(dbHndl& handle, int mode)
{
    dbf4defFieldsOsoby();
    dbf4defTagsOsoby();
    return openWith(handle, QStringLiteral("OSOBY"), dbfFieldsOsoby, dbfTagsOsoby, nullptr, mode);
}

dbHndl dbf4openFirmy(dbHndl& handle, int mode)
{
    dbf4defFieldsFirmy();
    dbf4defTagsFirmy();
    return openWith(handle, QStringLiteral("FIRMY"), dbfFieldsFirmy, dbfTagsFirmy, nullptr, mode);
}

dbHndl dbf4openBanki(dbHndl& handle, int mode)
{
    dbf4defFieldsBanki();
    dbf4defTagsBanki();
    return openWith(handle, QStringLiteral("BANKI"), dbfFieldsBanki, dbfTagsBanki, nullptr, mode);
}

dbHndl dbf4openTowHurt(dbHndl& handle, int mode)
{
    // The order matters here: the field procedure reads the extra definitions, and the tag
    // procedure then builds tags from them.
    dbf4defFieldsTowHurt();
    dbf4defTagsTowHurt();
    // FL4_NOCHECK is on for this one open only. Comparing the table with Tow_Hurt.def is left to
    // dbf4checkTowHurtDef, which the caller runs on the open handle.
    return withOptions(FL4_NOCHECK, [&] {
        return openWith(handle, QStringLiteral("TOW_HURT"), dbfFieldsTowHurt, dbfTagsTowHurt, nullptr, mode);
    });
}

std::int16_t dbf4checkTowHurtDef(dbHndl& handle)
{
    // A table that is not open is not an error: there is nothing to compare and the result is 0.
    if (handle == 0 || !dbData(handle)) return 0;
    // The definition file is read again, so a change made to it since the table was opened is
    // taken into account.
    dbf4defFieldsTowHurt();
    dbf4defTagsTowHurt();
    // FL4_FORCEREPAIR holds only during this check. The result of the check is returned as it is,
    // and the caller has to look at its handle afterwards.
    const std::int16_t r = withOptions(FL4_FORCEREPAIR, [&] {
        return fl4checkStructure(handle, QStringLiteral("TOW_HURT"), dbfFieldsTowHurt, dbfTagsTowHurt, 3);
    });
    // A repair closes the table it rebuilt.
    if (!dbData(handle)) handle = 0;
    return r;
}

dbHndl dbf4openTowMag(dbHndl& handle, int mode)
{
    dbf4defFieldsTowMag();
    dbf4defTagsTowMag();
    return openWith(handle, QStringLiteral("TOW_MAG"), dbfFieldsTowMag, dbfTagsTowMag, nullptr, mode);
}

dbHndl dbf4openTowPz(dbHndl& handle, int mode)
{
    dbf4defFieldsTowPz();
    dbf4defTagsTowPz();
    return openWith(handle, QStringLiteral("TOW_PZ"), dbfFieldsTowPz, dbfTagsTowPz, nullptr, mode);
}

dbHndl dbf4openTowKpl(dbHndl& handle, int mode)
{
    dbf4defFieldsTowKpl();
    dbf4defTagsTowKpl();
    return openWith(handle, QStringLiteral("TOW_KPL"), dbfFieldsTowKpl, dbfTagsTowKpl, nullptr, mode);
}

dbHndl dbf4openMagazyny(dbHndl& handle, int mode)
{
    dbf4defFieldsMagazyny();
    dbf4defTagsMagazyny();
    return openWith(handle, QStringLiteral("MAGAZYNY"), dbfFieldsMagazyny, dbfTagsMagazyny, nullptr, mode);
}

dbHndl dbf4openKasa(dbHndl& handle, int mode)
{
    dbf4defFieldsKasa();
    dbf4defTagsKasa();
    return openWith(handle, QStringLiteral("KASA"), dbfFieldsKasa, dbfTagsKasa, nullptr, mode);
}

dbHndl dbf4openNadplaty(dbHndl& handle, int mode)
{
    dbf4defFieldsNadplaty();
    dbf4defTagsNadplaty();
    return openWith(handle, QStringLiteral("NADPLATY"), dbfFieldsNadplaty, dbfTagsNadplaty, nullptr, mode);
}

dbHndl dbf4openRabaty(dbHndl& handle, int mode)
{
    dbf4defFieldsRabaty();
    dbf4defTagsRabaty();
    return openWith(handle, QStringLiteral("RABATY"), dbfFieldsRabaty, dbfTagsRabaty, nullptr, mode);
}

// A separate group for the IMPORT table, which follows the same pattern of lists, definitions and
// open procedure.
dbHndl hImport = 0;
dbFieldList dbfFieldsImport;
dbTagList dbfTagsImport;

void dbf4defFieldsImport()
{
    fill(dbfFieldsImport,
         {{"ID", "N", 7, 0}, {"IDDK", "N", 7, 0}, {"TYP", "C", 2, 0}, {"DATA", "N", 5, 0}, {"RES", "C", 2, 0}});
}

// Both numbers are numeric fields and are padded with blanks; dbf4keyImID does the same. There is
// no branch in this table.
void dbf4defTagsImport() { fill(dbfTagsImport, {{"ImID", "STR(ID,7,0)+STR(IDDK,7,0)+TYP", ""}}); }

dbHndl dbf4openImport(dbHndl& handle, int mode)
{
    dbf4defFieldsImport();
    dbf4defTagsImport();
    return openWith(handle, QStringLiteral("IMPORT"), dbfFieldsImport, dbfTagsImport, nullptr, mode);
}

dbHndl dbf4openKpir(dbHndl& handle, int mode)
{
    dbf4defFieldsKpir();
    dbf4defTagsKpir();
    // The file is spelled KPiR here, while dbf4reindex expects KPIR from its caller and planFor
    // translates it.
    return openWith(handle, QStringLiteral("KPiR"), dbfFieldsKpir, dbfTagsKpir, nullptr, mode);
}

// =====================================================================================
// Index rebuild
// =====================================================================================
namespace {

// Says how to rebuild one table. The pointers lead to the shared global lists and own nothing, so
// the plan has to be used before those lists are filled for something else.
struct RebuildPlan {
    QString file; // the table's file name
    const dbTagList* tags = nullptr;
    const dbIndexList* indexes = nullptr; // nullptr: one file named like the table
};

// Finds the table by its exact, case-sensitive name, fills its tag list and points the plan at it.
// False means the name is unknown and the plan is untouched.
bool planFor(const QString& name, RebuildPlan& plan)
{
    struct Entry {
        const char* name;
        void (*defTags)();
        const dbTagList* tags;
        const dbIndexList* indexes;
    };
    // Static data with addresses only: the lists behind them may still be empty, which is why each
    // entry also carries the procedure that fills its list.
    static const Entry entries[] = {
        {"DOKUMENT", dbf4defTagsDokument, &dbfTagsDokument, &dbfIndexDokument},
        {"TOW_DOK", dbf4defTagsTowDok, &dbfTagsTowDok, &dbfIndexTowDok},
        {"OSOBY", dbf4defTagsOsoby, &dbfTagsOsoby, nullptr},
        {"BANKI", dbf4defTagsBanki, &dbfTagsBanki, nullptr},
        {"FIRMY", dbf4defTagsFirmy, &dbfTagsFirmy, nullptr},
        {"MAGAZYNY", dbf4defTagsMagazyny, &dbfTagsMagazyny, nullptr},
        {"RABATY", dbf4defTagsRabaty, &dbfTagsRabaty, nullptr},
        {"TOW_MAG", dbf4defTagsTowMag, &dbfTagsTowMag, nullptr},
        {"TOW_PZ", dbf4defTagsTowPz, &dbfTagsTowPz, nullptr},
        {"KASA", dbf4defTagsKasa, &dbfTagsKasa, nullptr},
        {"NADPLATY", dbf4defTagsNadplaty, &dbfTagsNadplaty, nullptr},
        {"TOW_KPL", dbf4defTagsTowKpl, &dbfTagsTowKpl, nullptr},
    };
    for (const Entry& e : entries) {
        if (name != QLatin1String(e.name)) continue;
        // Must run before the plan is used, or the rebuild would work with an empty or outdated
        // tag list.
        e.defTags();
        plan = RebuildPlan{name, e.tags, e.indexes};
        return true;
    }
    // Kept out of the array because its tags need the extra definitions read first, a step the
    // other tables do not have.
    if (name == QLatin1String("TOW_HURT")) {
        dbf4defTowHurtExtra(kTowHurtDef);
        dbf4defTagsTowHurt();
        plan = RebuildPlan{name, &dbfTagsTowHurt, nullptr};
        return true;
    }
    // Kept apart because the name asked for and the file name are spelled differently.
    if (name == QLatin1String("KPIR")) {
        dbf4defTagsKpir();
        plan = RebuildPlan{QStringLiteral("KPiR"), &dbfTagsKpir, nullptr};
        return true;
    }
    return false;
}

} // namespace

// Rebuilds the indexes of a table whether or not this program has it open. Without an index list
// it assumes one index file, named like the table, that holds all the tags.
int dbf4rebuildTable(const QString& file, const dbTagList& tags, const dbIndexList* indexes)
{
    dbIndexList list{};
    if (indexes)
        list = *indexes;
    else
        fl4defIndex(list[0], file, 1, static_cast<int>(tags.size()));
    const dbHndl open = z4findTable(file);
    // A closed table is rebuilt through its files. The two calls differ in whether the caller gave
    // its own division into index files.
    if (open == 0) {
        if (indexes) return fl4reindexAll(file, fl4.dataFolder, fl4.indexFolder, tags, list);
        return fl4reindex(file, fl4.dataFolder, fl4.indexFolder, tags);
    }
    // For an open table the indexes are closed first and then rebuilt one by one under the same
    // handle, so the callers that hold this handle keep it.
    fl4closeIndexes(open, nullptr, true);
    int result = 0;
    // Blank entries of the list are skipped. The results are joined bit by bit, so one failure
    // makes the total non-zero and the remaining files are still rebuilt. The total is no single
    // error code: 1 and 2 would give 3.
    for (const dbIndexDef& x : list)
        if (!x.fileName.isEmpty())
            result |= fl4rebuildOpenIndex(open, x.fileName, fl4.indexFolder, tags, x.firstTag, x.lastTag);
    return result;
}

int dbf4reindex(const QString& tableName)
{
    RebuildPlan plan;
    // The answer -1 stands for a name that planFor does not know, so a wrong table name can be
    // told from a ledger that does not exist, which gives 0.
    if (!planFor(tableName, plan)) return -1;
    // Only the ledger programs make the ledger: without its file there is nothing to do.
    if (tableName == QLatin1String("KPIR") && !fl4tableExists(fl4.dataFolder, QStringLiteral("KPIR"))) return 0;
    return dbf4rebuildTable(plan.file, *plan.tags, plan.indexes);
}

// =====================================================================================
// The temporary goods list
// =====================================================================================
namespace {

const QString kCriteriaSection = QStringLiteral("Menedżer raportów");
QString criteriaFile() { return fl4programFolder() + QStringLiteral("Solvshell.ini"); }
// Joins the local folder and the file name, then resolves the path with the program folder as its
// base.
QString localPath(const QString& file) { return winpath::resolve(fl4.localFolder + file, fl4programFolder()); }

// Deletes the local table's file and index (failures ignored): true when the file is gone.
bool removeLocal(const QString& name)
{
    // Only the table file decides the result: an index that could not be removed still gives true.
    // A table that never existed gives true as well, so a first run passes.
    const QString table = localPath(name + QStringLiteral(".DBF"));
    const QString index = localPath(name + QLatin1Char('.') + indexExtension);
    if (QFileInfo(table).isFile()) engine::removeFile(table.toStdString());
    if (QFileInfo(index).isFile()) engine::removeFile(index.toStdString());
    return !QFileInfo(table).isFile();
}

// Creates, indexes and opens the local table without boxes: its handle, 0 on failure.
dbHndl makeLocal(const QString& name, const dbFieldList& fields, const dbTagList& tags)
{
    // Create, index and open run in this order and stop at the first failure with 0. Files made by
    // the earlier steps then stay on disk until the next removeLocal. The options keep all three
    // steps from showing boxes, so the caller has to report a failure.
    return withOptions(FL4_NOBOX | FL4_QUIET, [&]() -> dbHndl {
        if (fl4create(name, fl4.localFolder, fields, false) != 0) return 0;
        if (fl4reindex(name, fl4.localFolder, fl4.localFolder, tags) != 0) return 0;
        return fl4open(name, fl4.localFolder, fl4.localFolder, fields, tags, 1);
    });
}

void closeOpenList(const QString& name)
{
    dbHndl open = z4findTable(name);
    if (open == 0) return;
    // Cleared before the close so that hThTmp is not left holding the handle of a closed table.
    if (open == hThTmp) hThTmp = 0;
    fl4close(open);
}

} // namespace

dbHndl dbf4createThTmp(const QString& tableName)
{
    dbf4defFieldsThTmp();
    dbf4defTagsThTmp();
    // This program's own use of the list has to end before the removal. What still keeps the file
    // after that is another program, as the message below tells the user.
    closeOpenList(tableName);
    if (!removeLocal(tableName)) {
        // Another program of the workstation still uses the previous list.
        suiteBeep();
        ib7msgSized(QStringLiteral("Uwaga: Dopóki pozycje z ostatnio wyliczonego kryterium są używane przez jakiś "
                                   "program (np. Kartotekę towarową) wyliczenie nowego kryterium nie jest możliwe. "
                                   "Można skorzystać z opcji 'Poprzednie dane'..."),
                    64, 0, 1800);
        hThTmp = 0;
        return 0;
    }
    // The new list is built only after the old file is gone. On failure the handle is 0, the same
    // answer as for a list still in use.
    hThTmp = makeLocal(tableName, dbfFieldsThTmp, dbfTagsThTmp);
    return hThTmp;
}

dbHndl hTowImp = 0;
dbFieldList dbfFieldsTowImp;
dbTagList dbfTagsTowImp;

dbHndl dbf4createTowImp()
{
    fill(dbfFieldsTowImp,
         {{"IDT", "C", 7, 0},
          {"NRT", "C", 14, 0},
          {"NAZWA", "C", 60, 0},
          {"CENA", "N", 13, 2},
          {"ILOSC", "N", 13, 3},
          {"VAT", "N", 2, 0},
          {"DILOSC", "N", 13, 3},
          {"THREC", "N", 7, 0}});
    fill(dbfTagsTowImp, {{"TiIDT", "IDT", ""}, {"TiNAZWA", "UPPER(NAZWA)", ""}, {"TiNRT", "UPPER(NRT)", ""}});
    const QString name = QStringLiteral("TOW_IMP");
    // The table has one fixed name, so an earlier import list is closed before its files are
    // removed and made again.
    if (hTowImp != 0) fl4close(hTowImp);
    hTowImp = 0;
    removeLocal(name);
    hTowImp = makeLocal(name, dbfFieldsTowImp, dbfTagsTowImp);
    return hTowImp;
}

dbHndl dbf4openThTmp(const QString& tableName)
{
    dbf4defFieldsThTmp();
    dbf4defTagsThTmp();
    closeOpenList(tableName);
    // Meant for a list that was made earlier: FL4_NOCREATE is on, so a missing list gives handle 0
    // without a question or a box.
    const std::int32_t before = fl4optSet(FL4_NOCREATE | FL4_QUIET | FL4_NOBOX);
    hThTmp = fl4open(tableName, fl4.localFolder, fl4.localFolder, dbfFieldsThTmp, dbfTagsThTmp, 0);
    // Puts the whole option word back. Unlike withOptions, this also drops bits that the open
    // itself changed.
    fl4optPut(before);
    return hThTmp;
}

void dbf4readThCriteria(QString& description, QString& order, std::int32_t& flags)
{
    const QString file = criteriaFile();
    const QString none = QStringLiteral("(brak danych)");
    // An entry that is missing gives the text of none, which can be shown to the user as it is.
    description = ut7iniGet(kCriteriaSection, QStringLiteral("WyliczoneTowary"), none, file, false);
    order = ut7iniGet(kCriteriaSection, QStringLiteral("PorządekWyliczonychTowarów"), none, file, false);
    // Missing flags are read as 0.
    flags = static_cast<std::int32_t>(ut7val(
        ut7iniGet(kCriteriaSection, QStringLiteral("FlagiWyliczonychTowarów"), QStringLiteral("0"), file, false)));
}

void dbf4writeThCriteria(const QString& description, const QString& order, std::int32_t flags)
{
    // Section, entry names and file must stay the same as in dbf4readThCriteria. The programs of a
    // workstation share the last list's description through this file.
    const QString file = criteriaFile();
    ut7iniPut(kCriteriaSection, QStringLiteral("WyliczoneTowary"), description, file);
    ut7iniPut(kCriteriaSection, QStringLiteral("PorządekWyliczonychTowarów"), order, file);
    ut7iniPut(kCriteriaSection, QStringLiteral("FlagiWyliczonychTowarów"), QString::number(flags), file);
}

// =====================================================================================
// Dates and keys
// =====================================================================================
QString dbf4normDate(const QString& date)
{
    if (date.isEmpty()) return date;
    // Stricter than storedForm: the text must also have exactly 8 characters. So 20240131 is
    // returned untouched, and anything else goes through the text conversion.
    if (date.size() == 8 && ut7val(date) > 100) return date;
    return fm4dateFromText(date);
}

// Bank 12 of branch A gives A, three blanks and 12, as STR(IDBK,5,0) writes it.
QString dbf4keyBkIDBK(const QString& branch, int32 bank) { return branch + right(bank, 5); }
// Contractor 12 of branch A gives A0000012.
QString dbf4keyDkIDDK(const QString& branch, int32 contractor) { return branch + digits(contractor, 7); }
QString dbf4keyDkINDEKS(const QString& branch, int32 index) { return branch + right(index, 7); }

QString dbf4keyDokIDF(const QString& branch, int32 document, const QString& kind)
{
    // The document number comes before the branch, as in the tag: document 123 of branch A and
    // kind V gives 0000123AV.
    return digits(document, 7) + branch + kind;
}

QString dbf4keyDokTyp(const QString& branch, const QString& kind, const QString& date)
{
    // Without a date the key is only branch and kind, a prefix that finds the first document of
    // that kind. With 20240131 it is AV20240131.
    return branch + kind + dtosPart(date);
}

QString dbf4keyDokMTyp(const QString& branch, int32 warehouse, const QString& kind, const QString& date)
{
    return branch + digits(warehouse, 3) + kind + dtosPart(date);
}

QString dbf4keyNumPeriod(const QString& criterion, const QString& date)
{
    // Only the first letter counts, in either case. Any letter other than D, M and N means yearly
    // numbering, as the last branch of the tag expression has it.
    const QString c = criterion.left(1).toUpper();
    // Padded to 8 characters even for an empty date, so the cuts below always have enough text and
    // the period keeps its width.
    const QString day = dtosPart(date).leftJustified(8, QLatin1Char(' '), true);
    if (c == QLatin1String("D")) return c + day;
    if (c == QLatin1String("M")) return c + day.left(6) + QStringLiteral("  ");
    if (c == QLatin1String("N")) return c + QString(8, QLatin1Char(' '));
    // For Y and 20240315 this gives Y2024 and four blanks. The counter is not part of the result:
    // the key covers all numbers of the period.
    return c + day.left(4) + QStringLiteral("    ");
}

QString dbf4keyDokNum(const QString& branch, const QString& kind, const QString& criterion, const QString& date)
{
    // Stops before the counter, so the key spans one numbering period, from which the highest
    // counter can be looked up.
    return branch + kind + dbf4keyNumPeriod(criterion, date);
}

QString dbf4keyDokMNum(const QString& branch, int32 warehouse, const QString& kind, const QString& criterion,
                       const QString& date)
{
    // The warehouse goes between branch and kind, as in DokMNum, for numbers that run separately
    // in each warehouse.
    return branch + digits(warehouse, 3) + kind + dbf4keyNumPeriod(criterion, date);
}

QString dbf4keyDokIddk(const QString& branch, int32 contractor, const QString& kind, const QString& date)
{
    return branch + digits(contractor, 7) + kind + dtosPart(date);
}

QString dbf4keyDokIddkNal(const QString& branch, int32 contractor, int32 account, const QString& letter,
                          const QString& date)
{
    // Grows only as far as the arguments allow. Contractor 12 alone gives A0000012; account 5 adds
    // 005; the letter, the third character of NALTYP, and the date follow only after an account. A
    // date without a letter is ignored, since it would land in the letter's place.
    QString key = branch + digits(contractor, 7);
    if (account == 0) return key;
    key += digits(account, 3);
    if (letter.isEmpty()) return key;
    return key + letter + dayPart(date);
}

QString dbf4keyNrDate(const QString& branch, int32 account, const QString& date)
{
    // Fits both DokNal and DokZal, whose keys are the same. Account 0 is written as 000 here, not
    // left out as in dbf4keyDokIddkNal.
    return branch + digits(account, 3) + dayPart(date);
}

QString dbf4keyFiIdfi(const QString& branch, int32 company) { return branch + digits(company, 4); }

QString dbf4keyKasIdkp(const QString& branch, int32 cashDocument, const QString& type)
{
    // Only the first letter of the type is in the tag, so a longer type is cut. An empty type
    // leaves a prefix for all types of this cash document.
    return branch + digits(cashDocument, 7) + type.left(1);
}

QString dbf4keyKasIdf(const QString& branch, int32 document, const QString& type)
{
    return branch + digits(document, 7) + type.left(1);
}

QString dbf4keyKasIddk(const QString& branch, int32 contractor, int32 account, const QString& date)
{
    QString key = branch + digits(contractor, 7);
    // The date is used only together with an account. Contractor 12 with account 5 and day 45000
    // gives A0000012, two blanks, 5 and 45000.
    if (account > 0) key += right(account, 3) + dayPart(date);
    return key;
}

QString dbf4keyKasData(const QString& branch, int32 cashDesk, const QString& date)
{
    // Cash desk 0 is a value like any other here, written as two blanks and 0.
    return branch + right(cashDesk, 3) + dayPart(date);
}

QString dbf4keyKasTyp(const QString&, const QString& type, const QString& date)
{
    // The branch is accepted but not used, because KasTyp does not begin with IDLAN. The type must
    // fill its three characters: K becomes K and two blanks, otherwise the day number would start
    // too early.
    return left(type.left(3), 3) + dayPart(date);
}

QString dbf4keyKasTypNum(const QString& type, const QString& criterion, const QString& date)
{
    // The period part matches KAS_NUMBER_PERIOD, although the table stores a day number: both
    // sides turn it into a yyyymmdd text first.
    return left(type.left(3), 3) + dbf4keyNumPeriod(criterion, date);
}

QString dbf4keyKasKonto(const QString& type, int32 account, const QString& date)
{
    // Two characters of the type are in this tag, against three in KasTyp, so the padding differs.
    QString key = left(type.left(2), 2);
    if (account > 0) key += right(account, 3) + dayPart(date);
    return key;
}

QString dbf4keyMgIDM(const QString& branch, int32 warehouse) { return branch + digits(warehouse, 3); }
QString dbf4keyMgINDEKS(const QString& branch, int32 index) { return branch + right(index, 3); }

QString dbf4keyNaIDK(const QString& branch, int32 contractor, int32 account)
{
    // Blanks, not zeros, because IDDK is numeric in NADPLATY. Without an account the key covers
    // all accounts of the contractor.
    QString key = branch + right(contractor, 7);
    if (account > 0) key += right(account, 3);
    return key;
}

QString dbf4keyRaTowOs(const QString& branch, int32 goodsGroup, int32 contractorGroup)
{
    // For the tag RaTowOs only; RaOsTow has the two groups the other way round. A contractor group
    // of 0 gives the prefix for the whole goods group.
    QString key = branch + right(goodsGroup, 3);
    if (contractorGroup > 0) key += right(contractorGroup, 3);
    return key;
}

QString dbf4keyTDokIdf(const QString& branch, int32 document, int32 line, const QString& subLine)
{
    QString key = branch + digits(document, 7);
    if (line > 0) key += digits(line, 4) + subLine;
    return key;
}

QString dbf4keyTDokH(const QString& branch, int32 goods, int32 dayNumber)
{
    // The day is passed as a number and written with five digits, the form CDATA has in the table.
    // Day 0 leaves it out and covers the item's whole history.
    QString key = branch + digits(goods, 7);
    if (dayNumber > 0) key += digits(dayNumber, 5);
    return key;
}

QString dbf4keyTDokHIdm(const QString& branch, int32 warehouse, int32 goods, int32 dayNumber)
{
    QString key = branch + digits(warehouse, 3);
    // The day counts only when an item is given, since it follows the item in the key. With
    // neither, the key spans the whole warehouse.
    if (goods > 0) {
        key += digits(goods, 7);
        if (dayNumber > 0) key += digits(dayNumber, 5);
    }
    return key;
}

QString dbf4keyTDokIn(const QString& branch, int32 warehouse, int32 goods, int32 dayNumber)
{
    // The tag has the same key expression as TDokHIdm; only its filter is narrower.
    return dbf4keyTDokHIdm(branch, warehouse, goods, dayNumber);
}

QString dbf4keyThIDT(const QString& branch, int32 goods) { return branch + digits(goods, 7); }
QString dbf4keyThGRUPA(const QString& branch, int32 group) { return branch + right(group, 3); }

QVariant dbf4keyThPROD(const QString& branch, int32 producer, const QString& namePart)
{
    // The name part is added as given, while the tag holds it in capitals and 12 characters long,
    // so the caller passes capitals. The result is a QVariant, unlike that of the other builders.
    return QVariant(branch + digits(producer, 7) + namePart);
}

QString dbf4keyTmIDT(const QString& branch, int32 goods, int32 warehouse)
{
    // Warehouse 0 gives the item in all warehouses; otherwise the key points at one stock record.
    QString key = branch + digits(goods, 7);
    if (warehouse > 0) key += digits(warehouse, 3);
    return key;
}

QString dbf4keyTmIDM(const QString& branch, int32 warehouse) { return branch + digits(warehouse, 3); }

QString dbf4keyTmLOC(const QString& branch, int32 warehouse, const QString& location)
{
    // LOKAL is in capitals in the tag and location is added unchanged, so it has to come in
    // capitals. A beginning of a location works as a prefix.
    return branch + digits(warehouse, 3) + location;
}

QString dbf4keyTPzIDD(const QString& branch, int32 supplier, int32 group)
{
    QString key = branch + digits(supplier, 7);
    // GRUPA is numeric and therefore padded with blanks after the zero-filled supplier. For
    // supplier 0 the group is ignored.
    if (supplier > 0 && group > 0) key += right(group, 3);
    return key;
}

QString dbf4keyTPzIDDT(const QString& branch, int32 supplier, int32 goods)
{
    QString key = branch + digits(supplier, 7);
    if (goods > 0) key += digits(goods, 7);
    return key;
}

QString dbf4keyTPzIDT(const QString& branch, int32 goods, const QString& date)
{
    // An empty date gives the item's prefix, which suits TPzIDTR as well, whose key expression is
    // the same.
    return branch + digits(goods, 7) + dayPart(date);
}

QString dbf4keyTaxbookIDF(const QString& branch, int32 document) { return branch + digits(document, 7); }

QString dbf4keyTaxbookNR(const QString& branch, const QString& date, int32 number)
{
    // Takes the first six characters as they are, so the date must already be in the yyyymmdd
    // form; dbf4normDate gives it. Entry 12 of March 2024 gives A20240300012, and number 0 covers
    // the whole month.
    QString key = branch + date.left(6);
    if (number > 0) key += digits(number, 5);
    return key;
}

QString dbf4keyTaxbookREJ(const QString& branch, const QString& date, int32 registerNo)
{
    QString key = branch + date.left(6);
    // REJ is three characters wide, so register 7 is written as 007.
    if (registerNo > 0) key += digits(registerNo, 3);
    return key;
}

QString dbf4keyImID(int32 number, int32 contractor, const QString& kindText)
{
    // The kind follows the contractor in the key, so without a contractor it is dropped too.
    if (contractor <= 0) return right(number, 7);
    return right(number, 7) + right(contractor, 7) + kindText;
}

QString dbf4keyTaxbookTYP(const QString& branch, const QString& date, const QString& kind, int32 registerNo)
{
    // Without a register the kind is not padded, so a part of it, or nothing, still works as a
    // prefix. With one it must fill its three characters so that the register lands in its place.
    // The date has to be yyyymmdd already.
    if (registerNo <= 0) return branch + date + kind;
    return branch + date + left(kind, 3) + digits(registerNo, 3);
}

// Opens the helper of this unit to other code; the caller has to close the table first.
bool dbf4removeLocal(const QString& name) { return removeLocal(name); }

dbHndl dbf4makeLocal(const QString& name, const dbFieldList& fields, const dbTagList& tags)
{
    return makeLocal(name, fields, tags);
}

// --- A stored document's version ----------------------------------------------------
namespace {
// The place of CHECK in dbf4defFieldsDokument, counted from 1. A field added before it there would
// make the version functions read and write a different field.
constexpr int kDokCheckField = 30; // DOKUMENT.CHECK
}

std::int16_t dbf4dokVersion(dbHndl h)
{
    if (h == 0) return 0;
    bool ok = false;
    // CHECK holds one letter and three digits, so the first character is skipped: Z012 gives 12.
    // Blanks or other text do not convert and give 0, the mark of a document without a version
    // yet.
    const int v = z4readChars(h, kDokCheckField).mid(1).trimmed().toInt(&ok);
    return ok ? static_cast<std::int16_t>(v) : std::int16_t(0);
}

std::int16_t dbf4nextDokVersion(std::int32_t counter)
{
    const std::int32_t next = counter + 1;
    // Keeps the counter within 1 to 999, the most three digits can hold: 999 is followed by 1.
    // Zero is never given out, so it stays free to mean no version.
    return next >= 1000 || next < 1 ? std::int16_t(1) : static_cast<std::int16_t>(next);
}

std::int16_t dbf4raiseDokVersion(dbHndl h, QChar phase)
{
    // Works on the current record of h. It only sets the field: taking the record's lock before
    // and flushing afterwards are up to the caller.
    if (h == 0) return 0;
    const QString check = z4readChars(h, kDokCheckField);
    const std::int16_t counter = dbf4nextDokVersion(dbf4dokVersion(h));
    // The letter as it stands (a blank one too: a document no save has written yet keeps
    // it), unless the writer names its phase.
    const QChar letter = !phase.isNull() ? phase : check.isEmpty() ? QLatin1Char(' ') : check.at(0);
    // Writes the letter and the counter filled with zeros, so Z012 becomes Z013. The four
    // characters fill the field exactly, and dbf4dokVersion relies on that layout.
    z4writeStr(QString(letter) + QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0')), h, kDokCheckField);
    return counter;
}
