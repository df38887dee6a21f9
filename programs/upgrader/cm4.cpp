/*
 * Puts the notes that the first stage took out into side tables back into the memo fields of four
 * old tables. cm4ConvertMemos points the global data and index folders at the old data, rebuilds
 * each table with the layout and tags listed here, and then has cm4MoveNotes copy the notes over
 * by record number. Record numbers are the only link between a side table and its table, so the
 * rebuild must not renumber anything. The global folders and open options are changed for the work
 * and put back afterwards.
 */
#include "programs/upgrader/cm4.h"

#include "programs/upgrader/LogForm.h"

#include "data/killpoint.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

namespace {

// One column of a table: its name, its type letter, its length and its decimal places. The order
// of the rows matters, since fields are written by their position counted from 1.
struct FieldSpec {
    const char* name;
    const char* type;
    int len;
    int dec;
};

// The previous version's layouts; a length of 0 is one of the goods' optional fields.
const FieldSpec kFaktury[] = {
    {"IDF", "N", 7, 0},       {"IDFP", "N", 7, 0},      {"NUMER", "C", 20, 0},  {"IDDK", "N", 7, 0},
    {"DATA", "D", 8, 0},      {"SNETTO", "N", 9, 2},    {"SBRUTTO", "N", 9, 2}, {"PLATNOSC", "N", 2, 0},
    {"DATAP", "D", 8, 0},     {"RAB_KOSZT", "C", 9, 0}, {"TYP", "C", 7, 0},     {"IDF2", "N", 7, 0},
    {"NUMERDOK", "C", 20, 0}, {"DATADOK", "D", 8, 0},   {"CURR", "C", 1, 0},    {"PARAM", "C", 3, 0},
    {"TRANS", "N", 2, 0},     {"NUMWEW", "C", 6, 0},    {"IDM", "N", 3, 0},     {"DATAE", "N", 5, 0},
    {"KW", "C", 7, 0},        {"KM", "C", 7, 0},        {"IDLAN", "C", 1, 0},   {"OPIS", "M", 10, 0},
    {"GRUPAROZ", "N", 3, 0},  {"FK", "C", 4, 0},        {"IDDK2", "N", 7, 0},
};
// OPIS is the tenth row here, which is the memoField given for this table in kTables.
const FieldSpec kRozlicz[] = {
    {"IDR", "N", 6, 0},     {"IDLAN", "C", 1, 0}, {"DATA", "D", 8, 0},   {"NUMER", "C", 18, 0},
    {"NUMWEW", "C", 6, 0},  {"IDD", "N", 7, 0},   {"GRUPA", "N", 3, 0},  {"PLAT", "N", 3, 0},
    {"STATUS", "C", 5, 0},  {"OPIS", "M", 10, 0}, {"SUMBF", "N", 10, 2}, {"SUMNF", "N", 10, 2},
    {"SUMBKW", "N", 10, 2}, {"IDR2", "N", 6, 0},  {"RES", "C", 1, 0},    {"KW", "C", 7, 0},
};
const FieldSpec kOsoby[] = {
    {"IDDK", "N", 7, 0},       {"NAZWA", "C", 70, 0}, {"NAZWASK", "C", 20, 0}, {"ULNR", "C", 32, 0},
    {"KODMIASTO", "C", 30, 0}, {"TEL", "C", 40, 0},   {"FAX", "C", 20, 0},     {"BANK", "N", 4, 0},
    {"NIP", "C", 20, 0},       {"TYP", "C", 5, 0},    {"GRUPA", "N", 3, 0},    {"IDFPS", "N", 7, 0},
    {"IDFPZ", "N", 7, 0},      {"KOR", "C", 1, 0},    {"OLD", "C", 1, 0},      {"IDLAN", "C", 1, 0},
    {"NADZ", "N", 9, 2},       {"NADS", "N", 9, 2},   {"KONTO", "C", 32, 0},   {"PODPIS", "C", 35, 0},
    {"INDEKS", "N", 6, 0},     {"RABAT1", "N", 6, 2}, {"RABAT2", "N", 6, 2},   {"MARZA", "N", 6, 2},
    {"SEL", "C", 1, 0},        {"OPIS", "M", 10, 0},  {"RES", "C", 1, 0},
};
// NUM2, NAZWA2 and POLE1 to POLE5 have length 0 here and get their real length in cm4Fields. They
// stay in the list even when not in use, so the positions of the other fields do not move.
const FieldSpec kTowHurt[] = {
    {"IDT", "N", 7, 0},     {"NRT", "C", 14, 0},  {"NAZWA", "C", 60, 0},  {"JEDNOSTKA", "N", 2, 0},
    {"VAT", "N", 2, 0},     {"SWW", "C", 20, 0},  {"CENA", "N", 8, 2},    {"CENAB", "N", 8, 2},
    {"GRUPA", "N", 3, 0},   {"CURR", "C", 1, 0},  {"CENADET", "N", 8, 2}, {"CENADETB", "N", 8, 2},
    {"SZTUKI", "N", 5, 0},  {"MARZA", "C", 5, 0}, {"SEL", "C", 1, 0},     {"SELOP", "N", 2, 0},
    {"BLOK", "C", 3, 0},    {"IDLAN", "C", 1, 0}, {"KODPAS", "C", 20, 0}, {"PROD", "N", 7, 0},
    {"CENAKAT", "N", 8, 2}, {"OPIS", "M", 10, 0}, {"OLD", "C", 1, 0},     {"NUM2", "C", 0, 0},
    {"NAZWA2", "C", 0, 0},  {"ROK", "C", 4, 0},   {"RES", "C", 1, 0},     {"POLE1", "C", 0, 0},
    {"POLE2", "C", 0, 0},   {"POLE3", "C", 0, 0}, {"POLE4", "C", 0, 0},   {"POLE5", "C", 0, 0},
};

// The tags of the previous version's tables: name, key expression, filter.
struct TagSpec {
    const char* name;
    const char* expression;
    const char* filter;
};
// Numbers go into the keys through STR with a fixed width, so that they sort as text in numeric
// order: 42 in STR(IDF,7,0) is five blanks and 42. DTOS gives year, month and day in that order,
// so dates sort by time as well.
const TagSpec kFakturyTags[] = {
    {"PrIDF", "IDLAN+STR(IDF,7,0)+SUBSTR(TYP,2,1)", ""},
    {"PrIDFP", "IDLAN+STR(IDFP,7,0)+SUBSTR(TYP,2,1)", "IDFP>2"},
    {"PrNumer", "UPPER(NUMER)", ".NOT. DELETED()"},
    {"PrTYP", "SUBSTR(TYP,1,2)+DTOS(DATA)+NUMWEW", ".NOT. DELETED()"},
    {"PrMTYP", "IDLAN+STR(IDM,3,0)+SUBSTR(TYP,1,2)+DTOS(DATA)+NUMWEW", ".NOT. DELETED()"},
    {"PrCzas", "DTOS(DATA)+NUMWEW", ".NOT. DELETED()"},
    {"PrIDDK", "IDLAN+STR(IDDK2,7,0)+SUBSTR(TYP,1,2)+DTOS(DATA)", ".NOT. DELETED()"},
};
const TagSpec kRozliczTags[] = {
    {"RzIDR", "IDLAN+STR(IDR,6,0)", ""},
    {"RzCZAS", "DTOS(DATA)+NUMWEW", ""},
    {"RzIDD", "IDLAN+STR(IDD,7,0)+DTOS(DATA)", ""},
    {"RzNUM", "UPPER(NUMER)", ""},
};
const TagSpec kOsobyTags[] = {
    {"DkIDDK", "IDLAN+STR(IDDK,7,0)", ""},
    {"DkNAZWA", "UPPER(SUBSTR(NAZWA,1,35))", "OLD<>'X'"},
    {"DkNAZWASK", "UPPER(NAZWASK)", "OLD<>'X' .AND. NAZWASK>'!'"},
    {"DkNIP", "NIP", "OLD<>'X' .AND. NIP>'!'"},
    {"DkINDEKS", "IDLAN+STR(INDEKS,6,0)", "OLD<>'X'"},
    {"DkADRES", "UPPER(ULNR+SUBSTR(KODMIASTO,1,12))", "OLD<>'X' .AND. ULNR>'!'"},
    {"DkSEL", "UPPER(SEL + SUBSTR(NAZWA, 1, 15))", ""},
    {"DkNAZALL", "UPPER(SUBSTR(NAZWA,1,8))", ""},
    {"DkPRODNAZWA", "UPPER(SUBSTR(NAZWA,1,20))", "OLD<>'X' .AND. SUBSTR(TYP,3,1)>'-'"},
    {"DkPRODSKNAZWA", "UPPER(SUBSTR(NAZWASK,1,12))", "OLD<>'X' .AND. SUBSTR(TYP,3,1)>'-'"},
};
const TagSpec kTowHurtTags[] = {
    {"ThIDT", "IDLAN+STR(IDT,7,0)", ""},
    {"ThNAZWA", "UPPER(SUBSTR(NAZWA,1,40))", ""},
    {"ThNRT", "UPPER(NRT)", ""},
    {"ThGRUPA", "STR(GRUPA,3,0)+UPPER(SUBSTR(NAZWA,1,12))", ""},
    {"ThPROD", "IDLAN+STR(PROD,7,0)+UPPER(SUBSTR(NAZWA,1,12))", "PROD>0"},
    {"ThKODPAS", "KODPAS", "KODPAS>'!'"},
    {"ThSEL", "UPPER(SEL + SUBSTR(NAZWA, 1, 15))", ""},
    {"ThLOCK", "UPPER(SUBSTR(NAZWA, 1, 15))", "BLOK>='A' .AND. BLOK<'Z'"},
};

// Ties together what one table needs for both passes. memoField is the position of OPIS in fields,
// counted from 1, and must be changed if a row is added or removed before OPIS.
struct Table {
    const char* name;
    const FieldSpec* fields;
    std::size_t count;
    const TagSpec* tags;
    std::size_t tagCount;
    int memoField;
    const char* notice;
};
// The tables are handled in this order in both passes. Tow_hurt has to stay fourth, because
// cm4Fields recognises the goods by the address of kTables[3].
const Table kTables[] = {
    {"Faktury", kFaktury, std::size(kFaktury), kFakturyTags, std::size(kFakturyTags), 24,
     "Trwa przenoszenie notatek do dokumentów..."},
    {"Rozlicz", kRozlicz, std::size(kRozlicz), kRozliczTags, std::size(kRozliczTags), 10,
     "Trwa przenoszenie notatek do rozliczeń..."},
    {"Osoby", kOsoby, std::size(kOsoby), kOsobyTags, std::size(kOsobyTags), 26,
     "Trwa przenoszenie notatek do kontrahentów..."},
    {"Tow_hurt", kTowHurt, std::size(kTowHurt), kTowHurtTags, std::size(kTowHurtTags), 22,
     "Trwa przenoszenie notatek do towarów..."},
};

// Letter case is ignored. An unknown name gives null, which cm4Fields and cm4Tags turn into an
// empty list.
const Table* tableNamed(const QString& name)
{
    for (const Table& t : kTables)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// Character fields are padded with blanks to their full width. Only blanks at the end go, and a
// field of nothing but blanks becomes an empty string.
QString rightTrimmed(QString s)
{
    while (!s.isEmpty() && s.back() == QLatin1Char(' ')) s.chop(1);
    return s;
}

} // namespace

// Builds the field list used both for the rebuild and for opening the table for its notes, so the
// two agree on the layout. For the goods, the definitions of the optional fields are loaded first
// and cleared again at the end, so they do not stay behind in the shared list.
dbFieldList cm4Fields(const QString& table)
{
    dbFieldList fields;
    const Table* t = tableNamed(table);
    if (!t) return fields;
    const bool goods = t == &kTables[3];
    if (goods) dbf4defTowHurtExtra(QStringLiteral("Tow_Hurt.def"));
    for (std::size_t i = 0; i < t->count; ++i) {
        const FieldSpec& f = t->fields[i];
        int len = f.len;
        if (len == 0) {
            // An optional field that is not defined, or is defined with a width below 1, still
            // becomes a field one character wide. A defined width of 30 gives a length of 30.
            len = 1;
            QString caption;
            std::int16_t width = 0, index = 0;
            if (const int n = fl4extraFind(QLatin1String(f.name)); n > 0) {
                fl4extraField(n, caption, width, index);
                if (width >= 1) len = width;
            }
        }
        fields.emplace_back();
        fl4defField(fields.back(), QLatin1String(f.name), QLatin1String(f.type), len, f.dec);
    }
    if (goods) fl4extraClear();
    return fields;
}

dbTagList cm4Tags(const QString& table)
{
    dbTagList tags;
    const Table* t = tableNamed(table);
    if (!t) return tags;
    for (std::size_t i = 0; i < t->tagCount; ++i) {
        tags.emplace_back();
        fl4defTag(tags.back(), QLatin1String(t->tags[i].name), QLatin1String(t->tags[i].expression),
                  QLatin1String(t->tags[i].filter));
    }
    return tags;
}

// The side name is the table name in capitals with M added, cut to 8 characters: Faktury gives
// FAKTURYM and Osoby gives OSOBYM. Tow_hurt has 8 letters already, so the cut would drop the M and
// leave the table's own name; it therefore has a fixed name.
QString cm4SideName(const QString& table)
{
    if (table.compare(QLatin1String("Tow_hurt"), Qt::CaseInsensitive) == 0) return QStringLiteral("TOW_HURM");
    return (table.toUpper() + QLatin1Char('M')).left(8);
}

dbHndl cm4OpenForNotes(const QString& name)
{
    // Read and written by record number only: no structure check, no index files, no box
    // for a table that does not open, and none is made.
    const std::int32_t opts = fl4optSet(FL4_NOCHECK | FL4_NOINDEX | FL4_NOBOX | FL4_NOCREATE);
    const dbHndl h = fl4open(name, fl4.dataFolder, fl4.dataFolder, cm4Fields(name), {}, 0);
    // The earlier options are put back whether or not the open worked; a handle of 0 tells the
    // caller that it did not.
    fl4optPut(opts);
    return h;
}

// Copies the notes of one side table into the given memo field. The table's handle is passed by
// reference because it may be closed and opened again here, so the caller must use the new value
// afterwards and expect 0 if the second open failed. False means that the side table could not be
// opened.
bool cm4MoveNotes(dbHndl& table, const QString& name, int field)
{
    const QString side = cm4SideName(name);
    dbFieldList fields(4);
    fl4defField(fields[0], QStringLiteral("REC"), QStringLiteral("N"), 7, 0);
    fl4defField(fields[1], QStringLiteral("M1"), QStringLiteral("C"), 200, 0);
    fl4defField(fields[2], QStringLiteral("M2"), QStringLiteral("C"), 200, 0);
    fl4defField(fields[3], QStringLiteral("M3"), QStringLiteral("C"), 200, 0);
    // A missing side table is not created: no notes were taken out of that table.
    const auto openSide = [&] {
        // FL4_NOCHECK is left out on purpose of this set: the side table's structure may be
        // checked against the four fields, which is how the repair handled below can come about.
        const std::int32_t word = fl4optPut(FL4_NOINDEX | FL4_NOBOX | FL4_NOCREATE);
        const dbHndl h
            = fl4tableExists(fl4.dataFolder, side) ? fl4open(side, fl4.dataFolder, fl4.dataFolder, fields, {}, 0) : 0;
        fl4optPut(word);
        return h;
    };
    dbHndl h = openSide();
    if (h == 0) {
        // An open that repaired the side table's structure (or failed on the way) has
        // closed every table: the table is opened again and the side table tried once more.
        z4closeAll();
        table = cm4OpenForNotes(name);
        // Without an open table there is nowhere to put the notes, so the side table is tried
        // again only when the table came back.
        if (table != 0) h = openSide();
    }
    if (h == 0) {
        ib7msg(QStringLiteral("Problem z otwarciem ") + side, 0);
        return false;
    }
    const std::int32_t records = z4recCount(table);
    const std::int32_t count = z4recCount(h);
    for (std::int32_t r = 1; r <= count; ++r) {
        if (z4go(h, r) != 0) continue;
        const std::int32_t rec = z4readLong(h, 1);
        // REC must name an existing record of the table. With 500 records, a REC of 0 or 501 is
        // passed over and the loop goes on with the next note.
        if (rec < 1 || rec > records || z4go(table, rec) != 0) continue;
        // The three parts are joined in order after their padding is cut. With M1 and M2 full and
        // 50 characters in M3, the memo gets 200 + 200 + 50 = 450 characters.
        z4writeText(rightTrimmed(z4readChars(h, 2)) + rightTrimmed(z4readChars(h, 3)) + rightTrimmed(z4readChars(h, 4)),
                    table, field);
        z4flush(table);
    }
    // Only the side table is closed here; the table itself stays open for the caller to close.
    fl4close(h);
    return true;
}

// Works in two passes, all rebuilds first and the notes after them. The folder is used as given
// for both data and index, and upgStartConversion passes it with its closing slash. There is no
// return between the change of the global folders and their restoring; one added there would have
// to put them back, and the options as well.
void cm4ConvertMemos(const QString& folder)
{
    // 1. The previous version's folder is the data folder of the whole stage, the index
    // folder too: the rebuild deletes the index files of the tables it rebuilds.
    const QString data = fl4.dataFolder, index = fl4.indexFolder;
    fl4.dataFolder = folder;
    fl4.indexFolder = folder;
    z4closeAll();
    // 2.-4. Every record keeps its number through the rebuild, deleted ones too.
    const std::int32_t word = fl4optSet(FL4_KEEPDELETED);
    int rebuilt = 0;
    for (const Table& t : kTables) {
        const QString name = QLatin1String(t.name);
        // A table whose repair was stopped between its steps waits as its backup: it is
        // put back (and rebuilt) rather than passed over, or its notes would go into the
        // unrebuilt table.
        if (fl4tableExists(folder, name)) {
            const dbFieldList fields = cm4Fields(name);
            fl4repair(0, name, fields);
            // The rebuild drops the old index file; the table opened with its tags gets
            // its index anew, so the conversion after this stage can seek by them.
            const std::int32_t opts = fl4optSet(FL4_NOCHECK | FL4_NOBOX | FL4_NOCREATE);
            // Opened only to have the index made, then closed at once, since the second pass opens
            // the table again without index files.
            dbHndl h = fl4open(name, folder, folder, fields, cm4Tags(name), 0);
            fl4optPut(opts);
            if (h != 0) fl4close(h);
        }
        // Reached once for each table in the list, including one that does not exist, so the
        // number runs from 1 to 4.
        killpoint::reached("memo-rebuilt", ++rebuilt);
    }
    fl4optPut(word);
    // 5.-6.
    for (const Table& t : kTables) {
        const QString name = QLatin1String(t.name);
        dbHndl h = cm4OpenForNotes(name);
        if (h == 0) continue;
        ib7showWait(QString::fromUtf8(t.notice));
        cm4MoveNotes(h, name, t.memoField);
        ib7close();
        // cm4MoveNotes may have replaced the handle or left it at 0, hence the second test.
        if (h != 0) fl4close(h);
    }
    // 7.
    z4closeAll();
    fl4.dataFolder = data;
    fl4.indexFolder = index;
}
