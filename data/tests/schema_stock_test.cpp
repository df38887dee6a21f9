// The stock, delivery-lot, kit, warehouse, cash, overpayment, discount, settlement,
// ledger and temporary tables: their fields and tags (read back by the Perl XBase
// module), the membership of records in the filtered tags, and the procedures of the
// two working lists of the local folder.

#include "schema_fixture.h"

#include "data/CB_FTEXT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF_R.h"

#include <QCoreApplication>
#include <tuple>

using namespace schematest;

namespace {

// Empty on purpose: it gives the tests of this file a suite name of their own, while the folders,
// the option word and the helpers they use come from the shared fixture.
class SchemaStock : public SchemaFixture { };

// Turns an open procedure of the form fn(handle, options) into a call without arguments, the form
// checkCreated takes. The options are fixed at 0, so a table that needs another option word must
// be wrapped by hand, as ROZTMP is below.
template <class T> std::function<dbHndl()> opener(T fn, dbHndl& handle)
{
    // The function is copied, but the handle is captured by reference, so the open writes into the
    // caller's own variable. The reference stays good after opener returns because it refers to
    // that variable and not to the parameter; the variable itself has to outlive the returned
    // call.
    return [fn, &handle] { return fn(handle, 0); };
}

// One checkCreated call for each table, giving its folder, file name, way to open, expected fields
// (name, type, length, decimals), expected tags (name, key, filter) and way to close. Keys and
// filters are compared as text, so a change of spacing or operator in a definition must be made
// here too.
TEST_F(SchemaStock, EveryTableIsCreatedWithItsFieldsAndTags)
{
    // These three tables are opened into local handles, which is why their close calls capture by
    // reference while the calls for the global handles capture nothing.
    dbHndl hRozlicz = 0, hTowRoz = 0, hKpir = 0;
    // The filter LOKAL>'!' keeps empty locations out of TmLOC: a blank field holds spaces, and the
    // space sorts just below the exclamation mark. The same comparison stands for "not empty" in
    // many other filters of these tables.
    checkCreated(dataPath, "TOW_MAG", opener(dbf4openTowMag, hTowMag),
                 {{"IDLAN", 'C', 1, 0},
                  {"IDM", 'C', 3, 0},
                  {"IDT", 'C', 7, 0},
                  {"ILOSC", 'N', 11, 3},
                  {"DYSP", 'N', 11, 3},
                  {"MIN", 'N', 11, 3},
                  {"LOKAL", 'C', 7, 0},
                  {"BLOK", 'C', 2, 0},
                  {"FLAGS", 'C', 2, 0}},
                 {{"TmIDT", "IDLAN+IDT+IDM", ".NOT. DELETED()"},
                  {"TmIDM", "IDLAN+IDM", ".NOT. DELETED()"},
                  {"TmLOC", "IDLAN+IDM+UPPER(LOKAL)", "LOKAL>'!'"}},
                 [] { fl4close(hTowMag); });
    // TPzIDT, TPzIDTR and TPzDATW all run by goods within IDLAN. The first holds each lot with a
    // kind, the other two drop a lot once ILESPRZ has reached ILE, and they differ only in the day
    // they sort by, CDATA or CDATAW. TPzIDD drops a lot when ILEROZ equals ILE instead.
    checkCreated(dataPath, "TOW_PZ", opener(dbf4openTowPz, hTowPz),
                 {{"IDLAN", 'C', 1, 0},
                  {"IDF", 'C', 7, 0},
                  {"RDOK", 'C', 1, 0},
                  {"CDATA", 'C', 5, 0},
                  {"POZ", 'C', 4, 0},
                  {"EXPOZ", 'C', 1, 0},
                  {"IDT", 'C', 7, 0},
                  {"IDD", 'C', 7, 0},
                  {"GRUPA", 'N', 3, 0},
                  {"TYP", 'C', 2, 0},
                  {"ILE", 'N', 10, 3},
                  {"ILEROZ", 'N', 10, 3},
                  {"ILEFAK", 'N', 10, 3},
                  {"ILESPRZ", 'N', 10, 3},
                  {"CDATAW", 'C', 5, 0},
                  {"CCENA2", 'C', 5, 0}},
                 {{"TPzIDF", "IDLAN+IDF+POZ+EXPOZ", ""},
                  {"TPzIDD", "IDLAN+IDD+STR(GRUPA,3,0)", "ILE <> ILEROZ .AND. TYP>'!'"},
                  {"TPzIDT", "IDLAN+IDT+CDATA", "TYP>'!'"},
                  {"TPzIDTR", "IDLAN+IDT+CDATA", "ILE<>ILESPRZ .AND. TYP>'!'"},
                  {"TPzIDDT", "IDLAN+IDD+IDT", "TYP>'!'"},
                  {"TPzDATW", "IDLAN+IDT+CDATAW", "ILE<>ILESPRZ .AND. TYP>'!'"}},
                 [] { fl4close(hTowPz); });
    checkCreated(
        dataPath, "TOW_KPL", opener(dbf4openTowKpl, hTowKpl),
        {{"IDLAN", 'C', 1, 0}, {"IDT", 'C', 7, 0}, {"IDTK", 'C', 7, 0}, {"ILOSC", 'N', 10, 3}, {"FLAGS", 'C', 3, 0}},
        {{"KplIDT", "IDLAN+IDT", ".NOT. DELETED()"}, {"KplIDTK", "IDLAN+IDTK", ".NOT. DELETED()"}},
        [] { fl4close(hTowKpl); });
    // The filter IDM>'000' on two of the tags hides the record numbered 000 from the lists by
    // index and by name, while the unfiltered MgIDM still finds it by its id.
    checkCreated(dataPath, "MAGAZYNY", opener(dbf4openMagazyny, hMagazyny),
                 {{"IDLAN", 'C', 1, 0},
                  {"IDM", 'C', 3, 0},
                  {"INDEKS", 'N', 3, 0},
                  {"NAZWA", 'C', 50, 0},
                  {"ULNR", 'C', 40, 0},
                  {"KODMIASTO", 'C', 40, 0},
                  {"TEL", 'C', 40, 0},
                  {"FAX", 'C', 20, 0},
                  {"SEL", 'C', 1, 0},
                  {"RABAT", 'C', 7, 0},
                  {"FLAGS", 'C', 4, 0},
                  {"KONTO", 'N', 3, 0},
                  {"RES", 'C', 10, 0}},
                 {{"MgIDM", "IDLAN+IDM", ""},
                  {"MgINDEKS", "IDLAN+STR(INDEKS,3,0)", "IDM>'000'"},
                  {"MgNAZWA", "UPPER(NAZWA)", "IDM>'000'"}},
                 [] { fl4close(hMagazyny); });
    // The KasTypNum key is 18 characters: TYP (3), the last letter of NUMWEW (1), a period (8) and
    // the counter (6). Each branch of the IIF chain gives exactly eight characters, padded with
    // spaces, so the counter begins at the same place whatever the criterion. CDATA is a day
    // number counted from 1899-12-30: with 45301 and the letter D the period is 20240110, with M
    // it is 202401 and two spaces, with N eight spaces, and with another letter 2024 and four
    // spaces.
    checkCreated(dataPath, "KASA", opener(dbf4openKasa, hKasa),
                 {{"IDLAN", 'C', 1, 0},
                  {"IDKP", 'C', 7, 0},
                  {"IDDK", 'C', 7, 0},
                  {"CDATA", 'C', 5, 0},
                  {"NUMER", 'C', 20, 0},
                  {"NUMWEW", 'C', 7, 0},
                  {"IDF", 'C', 7, 0},
                  {"RDOK", 'C', 1, 0},
                  {"TYP", 'C', 3, 0},
                  {"KONTO", 'N', 3, 0},
                  {"STKAS", 'N', 3, 0},
                  {"KWOTA", 'N', 12, 2},
                  {"OPIS", 'C', 25, 0},
                  {"FLAGS", 'C', 3, 0},
                  {"KW", 'C', 15, 0},
                  {"CDATAW", 'C', 5, 0}},
                 {{"KasIdkp", "IDLAN+IDKP+SUBSTR(TYP,1,1)", "IDKP>'0000000'"},
                  {"KasIdf", "IDLAN+IDF+SUBSTR(TYP,1,1)", ""},
                  {"KasIddk", "IDLAN+IDDK+STR(KONTO,3,0)+CDATA", "TYP='K'"},
                  {"KasNum", "SUBSTR(UPPER(NUMER),1,12)", "TYP='K'"},
                  {"KasData", "IDLAN+STR(STKAS,3,0)+CDATA", "TYP='K' .OR. TYP='G'"},
                  {"KasTyp", "TYP+CDATA+NUMWEW", "TYP='K'"},
                  {"KasKonto", "SUBSTR(TYP,1,2)+STR(KONTO,3,0)+CDATA", "TYP='K'"},
                  {"KasTypNum",
                   "TYP+RIGHT(NUMWEW,1)+IIF(RIGHT(NUMWEW,1)='D',DTOS(STOD('18991230')+VAL(CDATA)),IIF(RIGHT(NUMWEW,1)="
                   "'M',LEFT(DTOS(STOD('18991230')+VAL(CDATA)),6)+'  ',IIF(RIGHT(NUMWEW,1)='N',SPACE(8),LEFT(DTOS("
                   "STOD('18991230')+VAL(CDATA)),4)+'    ')))+LEFT(NUMWEW,6)",
                   "TYP='K' .AND. NUMER>'!' .AND. NUMWEW>' '"}},
                 [] { fl4close(hKasa); });
    // IDDK is a number here, though it is text in KASA. STR pads it to seven places on the left,
    // so that keys of 1+7+3 characters sort in numeric order.
    checkCreated(
        dataPath, "NADPLATY", opener(dbf4openNadplaty, hNadplaty),
        {{"IDLAN", 'C', 1, 0}, {"IDDK", 'N', 7, 0}, {"KONTO", 'N', 3, 0}, {"KWOTA", 'N', 10, 2}, {"TYP", 'C', 3, 0}},
        {{"NaIDK", "IDLAN+STR(IDDK,7,0)+STR(KONTO,3,0)", ""}}, [] { fl4close(hNadplaty); });
    // Both tags hold the same two group numbers in opposite order, so discounts can be walked by
    // goods group or by contractor group.
    checkCreated(
        dataPath, "RABATY", opener(dbf4openRabaty, hRabaty),
        {{"IDLAN", 'C', 1, 0}, {"GTOW", 'N', 3, 0}, {"GOS", 'N', 3, 0}, {"RABAT", 'N', 6, 2}, {"INFO", 'C', 10, 0}},
        {{"RaTowOs", "IDLAN+STR(GTOW,3,0)+STR(GOS,3,0)", ""}, {"RaOsTow", "IDLAN+STR(GOS,3,0)+STR(GTOW,3,0)", ""}},
        [] { fl4close(hRabaty); });
    checkCreated(dataPath, "ROZLICZ", opener(dbf4openRozlicz, hRozlicz),
                 {{"IDLAN", 'C', 1, 0},
                  {"IDR", 'C', 6, 0},
                  {"DATA", 'D', 8, 0},
                  {"NUMER", 'C', 20, 0},
                  {"NUMWEW", 'C', 7, 0},
                  {"IDD", 'C', 7, 0},
                  {"GRUPA", 'N', 3, 0},
                  {"PLAT", 'N', 3, 0},
                  {"STATUS", 'C', 5, 0},
                  {"OPIS", 'M', 10, 0},
                  {"SUMBF", 'N', 10, 2},
                  {"SUMNF", 'N', 10, 2},
                  {"SUMBKW", 'N', 10, 2},
                  {"IDR2", 'C', 6, 0},
                  {"FLAGS", 'C', 2, 0},
                  {"KW", 'C', 15, 0}},
                 {{"RzIDR", "IDLAN+IDR", ""},
                  {"RzCZAS", "DTOS(DATA)+NUMWEW", ""},
                  {"RzIDD", "IDLAN+IDD+DTOS(DATA)", ""},
                  {"RzNUM", "UPPER(NUMER)", ""}},
                 [&] { fl4close(hRozlicz); });
    checkCreated(dataPath, "TOW_ROZ", opener(dbf4openTowRoz, hTowRoz),
                 {{"IDLAN", 'C', 1, 0},
                  {"IDR", 'C', 6, 0},
                  {"IDT", 'C', 7, 0},
                  {"CDATA", 'C', 5, 0},
                  {"IDF", 'N', 7, 0},
                  {"POZ", 'N', 4, 0},
                  {"STATUS", 'C', 3, 0},
                  {"ILOSC", 'N', 10, 3},
                  {"ILEDOST", 'N', 10, 3},
                  {"ILEROZ", 'N', 10, 3},
                  {"ILESPRZ", 'N', 10, 3},
                  {"CENA", 'N', 9, 2},
                  {"VAT", 'N', 2, 0},
                  {"LP", 'N', 5, 0},
                  {"KOR", 'C', 1, 0}},
                 {{"TrIDR", "IDLAN+IDR+STR(LP,5,0)", ""}, {"TrIDT", "IDLAN+IDT+CDATA", ""}},
                 [&] { fl4close(hTowRoz); });
    // The file name is written KPiR with a small i, which matters on a file system that tells the
    // cases apart. Two of its tags cut DTOS(DATA) to six characters, so that entry numbers and
    // registers are grouped by month and not by day.
    checkCreated(dataPath, "KPiR", opener(dbf4openKpir, hKpir),
                 {{"IDLAN", 'C', 1, 0},    {"FIRMA", 'C', 3, 0},      {"NR", 'C', 5, 0},       {"NRDOK", 'C', 25, 0},
                  {"IDF", 'C', 7, 0},      {"RDOK", 'C', 1, 0},       {"IDDK", 'C', 7, 0},     {"DATA", 'D', 8, 0},
                  {"DATA2", 'D', 8, 0},    {"GRUPA", 'N', 3, 0},      {"TYP", 'C', 3, 0},      {"FLAGS", 'C', 2, 0},
                  {"OPIS", 'C', 50, 0},    {"UWAGI", 'M', 10, 0},     {"PRZYCH1", 'N', 12, 2}, {"PRZYCH2", 'N', 12, 2},
                  {"ZAK", 'N', 12, 2},     {"KOSZTYZAK", 'N', 12, 2}, {"REKLAMA", 'N', 12, 2}, {"PLACE", 'N', 12, 2},
                  {"WYDATKI", 'N', 12, 2}, {"KE", 'C', 15, 0},        {"CDE", 'C', 5, 0},      {"REJ", 'C', 3, 0},
                  {"RES", 'C', 10, 0},     {"SUM_N22", 'N', 12, 2},   {"SUM_V22", 'N', 12, 2}, {"SUM_N7", 'N', 12, 2},
                  {"SUM_V7", 'N', 12, 2},  {"SUM_0", 'N', 12, 2},     {"SUM_ZW", 'N', 12, 2},  {"SUM_N4", 'N', 12, 2},
                  {"SUM_V4", 'N', 12, 2}},
                 {{"TaxbookNR", "IDLAN+SUBSTR(DTOS(DATA),1,6)+NR", ""},
                  {"TaxbookREJ", "IDLAN+SUBSTR(DTOS(DATA),1,6)+REJ", ""},
                  {"TaxbookTYP", "IDLAN+DTOS(DATA)+TYP+REJ", ""},
                  {"TaxbookIDF", "IDLAN+IDF", "IDF>'!'"}},
                 [&] { fl4close(hKpir); });
    // ROZTMP is opened with its own option, ROZTMP_RECREATE, so the opener helper with its fixed 0
    // does not fit and the call is written out. It also lives in the local folder and not in the
    // data folder.
    dbHndl roz = 0;
    checkCreated(
        localPath, "ROZTMP", [&] { return dbf4openRozTmp(roz, ROZTMP_RECREATE); },
        {{"IDLAN", 'C', 1, 0},   {"IDF", 'N', 7, 0},      {"POZ", 'N', 4, 0},     {"IDT", 'N', 7, 0},
         {"NAZWA", 'C', 60, 0},  {"NUMER", 'C', 7, 0},    {"DOK", 'C', 25, 0},    {"ILEDOST", 'N', 10, 3},
         {"ILEZWR", 'N', 10, 3}, {"ILESPRZ", 'N', 10, 3}, {"ILEROZ", 'N', 10, 3}, {"ILEFAK", 'N', 10, 3},
         {"DOZAM", 'N', 10, 3},  {"DOKOR", 'N', 10, 3},   {"CENA", 'N', 9, 2},    {"VAT", 'N', 2, 0},
         {"PZ", 'C', 30, 0},     {"STATUS", 'C', 5, 0},   {"CDATAPZ", 'C', 5, 0}, {"JM", 'N', 3, 0}},
        {{"TvNAZWA", "UPPER(NAZWA)+CDATAPZ", ""}, {"TvNUMER", "UPPER(NUMER)+CDATAPZ", ""}}, [&] { fl4close(roz); });
    // The create procedure takes only the table name and leaves its handle in the global hThTmp,
    // which is the one closed afterwards.
    checkCreated(
        localPath, "THTMP", [] { return dbf4createThTmp("THTMP"); },
        {{"IDLAN", 'C', 1, 0},
         {"IDT", 'C', 7, 0},
         {"THREC", 'N', 7, 0},
         {"NAZWA", 'C', 25, 0},
         {"JEST", 'N', 2, 0},
         {"ILOSC", 'N', 10, 3},
         {"CENA", 'N', 9, 2}},
        {{"TTNAZ", "UPPER(NAZWA)", ""}}, [] { fl4close(hThTmp); });
    // The two working lists have to stay out of the data folder. A wrong path would still give a
    // usable table, so their absence there is checked separately.
    EXPECT_FALSE(QFile::exists(dataPath + "ROZTMP.DBF"));
    EXPECT_FALSE(QFile::exists(dataPath + "THTMP.DBF"));
    // Everything above ran with the caller's option word left as it was.
    EXPECT_EQ(fileOptions, FL4_NOBOX | FL4_QUIET);
}

// The copy procedures fill lists that belong to the caller, and the lists must end with exactly
// the table's own number of entries, whatever size they had before.
TEST_F(SchemaStock, CopiesOfTheStockListsHaveTheirBounds)
{
    // One list starts too short and the other too long: the fields have to grow from 3 to 9 and
    // the tags to shrink from 12 to 3. The checks of the last elements, 8 and 2, also show that
    // the entries begin at index 0 with no unused first place.
    dbFieldList fields(3);
    dbTagList tags(12);
    dbf4copyTowMagFields(fields);
    dbf4copyTowMagTags(tags);
    ASSERT_EQ(fields.size(), 9u);
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(fields[8].name, "FLAGS");
    EXPECT_EQ(tags[2].name, "TmLOC");
}

// --- Membership ---------------------------------------------------------------------------

TEST_F(SchemaStock, WarehousesStockAndLots)
{
    // In an empty folder the first pass of the open only creates the table, so the call is
    // repeated until it gives a handle. The same start is used for each table of the membership
    // tests.
    const dbHndl mg = openInPasses([] { return dbf4openMagazyny(hMagazyny, 0); });
    ASSERT_NE(mg, 0);
    // Number 000 has a name and an index like a real warehouse, so only the IDM filter can keep it
    // out of the two filtered tags.
    add(mg, {{"IDLAN", "B"}, {"IDM", "000"}, {"INDEKS", "0"}, {"NAZWA", "Wszystkie"}});
    add(mg, {{"IDLAN", "B"}, {"IDM", "001"}, {"INDEKS", "1"}, {"NAZWA", "Główny"}});
    EXPECT_EQ(walk(mg, "MgIDM", "IDM"), QStringList({"000", "001"}));
    EXPECT_EQ(walk(mg, "MgINDEKS", "IDM"), QStringList({"001"}));
    EXPECT_EQ(walk(mg, "MgNAZWA", "IDM"), QStringList({"001"}));
    // A seek returns 0 when the key is found. This one also checks that the builder pads the index
    // as STR(INDEKS,3,0) does, with two spaces before the 1.
    EXPECT_EQ(z4seek(mg, "MgINDEKS", dbf4keyMgINDEKS("B", 1)), 0);

    const dbHndl tm = openInPasses([] { return dbf4openTowMag(hTowMag, 0); });
    ASSERT_NE(tm, 0);
    // The location is stored in small letters and sought below as A-2. That works because the
    // tag's key is in capitals, so a sought text has to be in capitals too.
    add(tm, {{"IDLAN", "B"}, {"IDM", "001"}, {"IDT", "0000005"}, {"LOKAL", "a-2"}});
    // The same goods in a second warehouse with an empty location: present in TmIDT, absent from
    // TmLOC.
    add(tm, {{"IDLAN", "B"}, {"IDM", "002"}, {"IDT", "0000005"}, {"LOKAL", ""}});
    EXPECT_EQ(walk(tm, "TmIDT", "IDM"), QStringList({"001", "002"}));
    EXPECT_EQ(walk(tm, "TmLOC", "IDM"), QStringList({"001"}));
    EXPECT_EQ(z4seek(tm, "TmLOC", dbf4keyTmLOC("B", 1, "A-2")), 0);
    // The two records differ only in the last part of the TmIDT key, B0000005001 and B0000005002,
    // so reading 002 from field 2 shows that the builder puts the warehouse after the goods.
    EXPECT_EQ(z4seek(tm, "TmIDT", dbf4keyTmIDT("B", 5, 2)), 0);
    EXPECT_EQ(z4readStr(tm, 2), "002");

    const dbHndl pz = openInPasses([] { return dbf4openTowPz(hTowPz, 0); });
    ASSERT_NE(pz, 0);
    // Lot 1 sold out; lot 2 settled with the supplier; lot 3 open; a line without a kind.
    add(pz,
        {{"IDLAN", "B"},
         {"IDF", "0000001"},
         {"POZ", "0001"},
         {"IDT", "0000005"},
         {"IDD", "0000009"},
         {"TYP", "G"},
         {"ILE", "5"},
         {"ILESPRZ", "5"},
         {"CDATA", "45300"},
         {"CDATAW", "45300"}});
    // ILEROZ equals ILE, so this lot leaves TPzIDD. Its ILESPRZ was never filled and counts as 0,
    // so with 5<>0 it stays in the tags of unsold lots.
    add(pz,
        {{"IDLAN", "B"},
         {"IDF", "0000002"},
         {"POZ", "0001"},
         {"IDT", "0000005"},
         {"IDD", "0000009"},
         {"TYP", "F"},
         {"ILE", "5"},
         {"ILEROZ", "5"},
         {"CDATA", "45301"},
         {"CDATAW", "45301"}});
    // Neither ILEROZ nor ILESPRZ is filled, so this lot meets each of the quantity conditions and
    // appears in all six tags.
    add(pz,
        {{"IDLAN", "B"},
         {"IDF", "0000003"},
         {"POZ", "0001"},
         {"IDT", "0000005"},
         {"IDD", "0000009"},
         {"TYP", "P"},
         {"ILE", "5"},
         {"CDATA", "45302"},
         {"CDATAW", "45302"}});
    // TYP is blank here, and five of the six tags require TYP>'!', so this record is reachable
    // through TPzIDF alone. Its IDLAN "@" sorts before "B", which puts it first in that walk.
    add(pz, {{"IDLAN", "@"}, {"IDF", "0000000"}, {"POZ", "0000"}, {"CDATA", "FL"}});
    EXPECT_EQ(walk(pz, "TPzIDF", "IDF"), QStringList({"0000000", "0000001", "0000002", "0000003"}));
    EXPECT_EQ(walk(pz, "TPzIDT", "IDF"), QStringList({"0000001", "0000002", "0000003"}));
    EXPECT_EQ(walk(pz, "TPzIDTR", "IDF"), QStringList({"0000002", "0000003"}));
    EXPECT_EQ(walk(pz, "TPzDATW", "IDF"), QStringList({"0000002", "0000003"}));
    // Lots 1 and 3 have the same IDD and the same empty GRUPA, so their keys are equal and they
    // come out in the order in which they were added.
    EXPECT_EQ(walk(pz, "TPzIDD", "IDF"), QStringList({"0000001", "0000003"}));
    EXPECT_EQ(walk(pz, "TPzIDDT", "IDF"), QStringList({"0000001", "0000002", "0000003"}));
    // The key builder of the document lines is used on the lot table as well: TPzIDF and TDokIdf
    // have the same expression, IDLAN+IDF+POZ+EXPOZ. A change of either key would break this
    // sharing.
    EXPECT_EQ(z4seek(pz, "TPzIDF", dbf4keyTDokIdf("@", 0, 0, "")), 0);
    EXPECT_EQ(z4readStr(pz, 4), "FL");
}

TEST_F(SchemaStock, CashRecordsAndDiscounts)
{
    // Four records differ in kind and in IDKP, so each filter of the cash table has something to
    // let in and something to leave out. OPIS serves only as the label by which the walks name the
    // records.
    const dbHndl k = openInPasses([] { return dbf4openKasa(hKasa, 0); });
    ASSERT_NE(k, 0);
    add(k,
        {{"IDLAN", "B"},
         {"IDKP", "0000001"},
         {"IDF", "0000010"},
         {"IDDK", "0000004"},
         {"TYP", "K+N"},
         {"STKAS", "1"},
         {"CDATA", "45300"},
         {"NUMER", "KP 1"},
         {"OPIS", "k"}});
    // A kind beginning with G is let in by KasData, KasIdf and KasIdkp, but by none of the tags
    // whose filter is TYP='K'.
    add(k,
        {{"IDLAN", "B"},
         {"IDKP", "0000002"},
         {"IDF", "0000011"},
         {"TYP", "G+"},
         {"STKAS", "1"},
         {"CDATA", "45301"},
         {"NUMER", "G 1"},
         {"OPIS", "g"}});
    // IDKP of all zeros fails IDKP>'0000000', and so does the blank one of the next record, since
    // a space sorts below a zero. Both records must still be found by contractor and by day.
    add(k,
        {{"IDLAN", "B"},
         {"IDKP", "0000000"},
         {"IDF", "0000012"},
         {"IDDK", "0000004"},
         {"TYP", "K-"},
         {"STKAS", "1"},
         {"CDATA", "45302"},
         {"NUMER", "BW 1"},
         {"OPIS", "zero"}});
    add(k,
        {{"IDLAN", "B"},
         {"IDKP", ""},
         {"IDF", "0000013"},
         {"TYP", "K+"},
         {"STKAS", "1"},
         {"CDATA", "45303"},
         {"NUMER", "BP 1"},
         {"OPIS", "pusty"}});
    EXPECT_EQ(walk(k, "KasIdkp", "OPIS"), QStringList({"k", "g"}));
    EXPECT_EQ(walk(k, "KasIdf", "OPIS"), QStringList({"k", "g", "zero", "pusty"}));
    EXPECT_EQ(walk(k, "KasData", "OPIS"), QStringList({"k", "g", "zero", "pusty"}));
    // The filter TYP='K' compares only the first character, which is how K+N, K- and K+ pass it
    // while G+ does not.
    for (const char* tag : {"KasIddk", "KasNum", "KasTyp", "KasKonto"})
        EXPECT_FALSE(walk(k, tag, "OPIS").contains("g")) << tag;
    // The kind comes before the day in this key, so the latest record stands first: "K+ " with day
    // 45303, then "K+N" with 45300, then "K- " with 45302. The space sorts before N, and the plus
    // before the minus.
    EXPECT_EQ(walk(k, "KasTyp", "OPIS"), QStringList({"pusty", "k", "zero"}));
    EXPECT_EQ(z4seek(k, "KasData", dbf4keyKasData("B", 1, "20240110")), 0); // day 45301
    EXPECT_EQ(z4readStr(k, 13), "g");
    // The first argument is Z although the records carry B, and the seek still succeeds: KasTyp
    // has no IDLAN in its key, so that argument plays no part in it.
    EXPECT_EQ(z4seek(k, "KasTyp", dbf4keyKasTyp("Z", "K-", "20240111")), 0);
    EXPECT_EQ(z4readStr(k, 13), "zero");
    // The numbered ones by kind, the period of their day number under their number's
    // criterion, then counter: the day, the month, the year (its last day beside the next
    // year's first), none; a deleted one keeps its number there.
    const auto numbered
        = [&](const char* type, const char* day, const char* numwew, const char* text, bool deleted = false) {
              // NUMER is filled along with NUMWEW because the tag asks for both. The four records
              // added earlier have no NUMWEW and so do not appear in KasTypNum.
              add(k,
                  {{"IDLAN", "B"},
                   {"TYP", type},
                   {"CDATA", day},
                   {"NUMER", QStringLiteral("K ") + numwew},
                   {"NUMWEW", numwew},
                   {"OPIS", text}},
                  deleted);
          };
    // Day 45657 is 2024-12-31 and day 45658 is 2025-01-01. The first gives the period 2024 under
    // R, the second 202501 under M, so a day number converted wrongly by one would move a record
    // into another year.
    numbered("K+N", "45657", "000007R", "rok");
    numbered("K+N", "45658", "000002M", "styczeń");
    numbered("K+N", "45302", "000003D", "dzień");
    numbered("K-N", "45301", "000004N", "bez okresu");
    numbered("K-N", "45301", "000005N", "usunięty", true);
    // Within K+N the criterion letter decides before the date does: D, then M, then R. The two K-N
    // records share a blank period and are ordered by their counters 000004 and 000005. The
    // deleted one is listed since this filter has no DELETED() test.
    EXPECT_EQ(walk(k, "KasTypNum", "OPIS"), QStringList({"dzień", "styczeń", "rok", "bez okresu", "usunięty"}));
    // The builder is given no counter, so the seek uses only the front of the key and stops at the
    // first record of that period. Any day of 2024 would do under R; the record itself is dated 31
    // December.
    EXPECT_EQ(z4seek(k, "KasTypNum", dbf4keyKasTypNum("K+N", "R", "20240101")), 0);
    EXPECT_EQ(z4readStr(k, 13), "rok");
    // The date may also be given as day.month.year; under M only 202501 of it goes into the key.
    EXPECT_EQ(z4seek(k, "KasTypNum", dbf4keyKasTypNum("K+N", "M", "15.01.2025")), 0);
    EXPECT_EQ(z4readStr(k, 13), "styczeń");
    EXPECT_EQ(z4seek(k, "KasTypNum", dbf4keyKasTypNum("K+N", "D", "20240111")), 0);
    EXPECT_EQ(z4readStr(k, 13), "dzień");
    // Under N the period is eight spaces, so the date passed here does not affect the result. The
    // hit is the lowest counter, 000004.
    EXPECT_EQ(z4seek(k, "KasTypNum", dbf4keyKasTypNum("K-N", "N", "20240111")), 0);
    EXPECT_EQ(z4readStr(k, 13), "bez okresu");

    const dbHndl r = openInPasses([] { return dbf4openRabaty(hRabaty, 0); });
    ASSERT_NE(r, 0);
    // With groups 10 and 3 the padding shows: "B 10  2" sorts after "B  3  4", while without the
    // leading spaces 10 would come before 3.
    add(r, {{"IDLAN", "B"}, {"GTOW", "10"}, {"GOS", "2"}, {"RABAT", "7.5"}, {"INFO", "a"}});
    add(r, {{"IDLAN", "B"}, {"GTOW", "3"}, {"GOS", "4"}, {"RABAT", "1"}, {"INFO", "b"}});
    EXPECT_EQ(walk(r, "RaTowOs", "INFO"), QStringList({"b", "a"}));
    EXPECT_EQ(walk(r, "RaOsTow", "INFO"), QStringList({"a", "b"}));
    EXPECT_EQ(z4seek(r, "RaTowOs", dbf4keyRaTowOs("B", 10, 2)), 0);
    EXPECT_DOUBLE_EQ(z4readDouble(r, 4), 7.5);
    // This key is typed out by hand, group 2 and then group 10 in three places each, which checks
    // the layout of RaOsTow without a builder.
    EXPECT_EQ(z4seek(r, "RaOsTow", "B  2 10"), 0);
    EXPECT_DOUBLE_EQ(z4readDouble(r, 4), 7.5);

    const dbHndl n = openInPasses([] { return dbf4openNadplaty(hNadplaty, 0); });
    ASSERT_NE(n, 0);
    add(n, {{"IDLAN", "B"}, {"IDDK", "77"}, {"KONTO", "3"}, {"KWOTA", "12.5"}});
    EXPECT_EQ(z4seek(n, "NaIDK", dbf4keyNaIDK("B", 77, 3)), 0);
    // Account 0 still finds the record stored under account 3, so for the builder 0 means that the
    // account is left out of the key and any account of that contractor matches.
    EXPECT_EQ(z4seek(n, "NaIDK", dbf4keyNaIDK("B", 77, 0)), 0);
}

TEST_F(SchemaStock, LedgerAndSettlementKeys)
{
    // The two entries differ in having a contractor: the second has a blank IDF, as an entry typed
    // in by hand would, and must be missing from TaxbookIDF only.
    dbHndl kpir = 0, towRoz = 0;
    ASSERT_NE(openInPasses([&] { return dbf4openKpir(kpir, 0); }), 0);
    add(kpir,
        {{"IDLAN", "B"},
         {"NR", "00001"},
         {"IDF", "0000010"},
         {"DATA", "20240315"},
         {"REJ", "001"},
         {"TYP", "Z"},
         {"OPIS", "z dokumentu"}});
    add(kpir,
        {{"IDLAN", "B"},
         {"NR", "00002"},
         {"IDF", ""},
         {"DATA", "20240316"},
         {"REJ", "002"},
         {"TYP", "Z"},
         {"OPIS", "wpisany"}});
    EXPECT_EQ(walk(kpir, "TaxbookNR", "OPIS"), QStringList({"z dokumentu", "wpisany"}));
    EXPECT_EQ(walk(kpir, "TaxbookREJ", "OPIS"), QStringList({"z dokumentu", "wpisany"}));
    EXPECT_EQ(walk(kpir, "TaxbookTYP", "OPIS"), QStringList({"z dokumentu", "wpisany"}));
    EXPECT_EQ(walk(kpir, "TaxbookIDF", "OPIS"), QStringList({"z dokumentu"}));
    // The date given is 1 March while the entry is of 16 March: the key holds just the month, so
    // B20240300002 finds it.
    EXPECT_EQ(z4seek(kpir, "TaxbookNR", dbf4keyTaxbookNR("B", "20240301", 2)), 0);
    EXPECT_EQ(z4readStr(kpir, 13), "wpisany");
    // Here the whole day counts, and the kind is padded to its three places before the register:
    // B20240316, then Z with two spaces, then 002.
    EXPECT_EQ(z4seek(kpir, "TaxbookTYP", dbf4keyTaxbookTYP("B", "20240316", "Z", 2)), 0);
    EXPECT_EQ(z4seek(kpir, "TaxbookIDF", dbf4keyTaxbookIDF("B", 10)), 0);

    ASSERT_NE(openInPasses([&] { return dbf4openTowRoz(towRoz, 0); }), 0);
    for (const auto& [idr, lp, note] :
         std::vector<std::tuple<const char*, const char*, const char*>>{{"000016", "1", "inny"},
                                                                        {"000017", "1", "pierwsza"},
                                                                        {"000017", "998", "ostatnia"},
                                                                        {"000017", "999", "poza"},
                                                                        {"000018", "1", "następny"}})
        add(towRoz, {{"IDLAN", "B"}, {"IDR", idr}, {"LP", lp}, {"STATUS", note}});
    QString tag = "TrIDR";
    ASSERT_EQ(z4setRange(towRoz, RANGE_KEYS, tag, dbf4keyTrIDR("B", 17, 0), dbf4keyTrIDR("B", 17, 998)), 0);
    QStringList lines;
    // The top and skip calls return 0 while they stand on a record inside the range, so the loop
    // ends by itself at its edge. Field 7 is STATUS, three characters wide, which is why the
    // labels come back cut to "pie" and "ost".
    for (std::int16_t r = z4top(towRoz); r == 0; r = z4skip(towRoz, 1)) lines << z4readStr(towRoz, 3 + 4);
    EXPECT_EQ(lines, QStringList({"pie", "ost"}));
}

// --- Re-index --------------------------------------------------------------------------------

TEST_F(SchemaStock, ReindexOfTheLedgerAndTheSettlements)
{
    // Without the ledger's file there is nothing to rebuild and nothing is made.
    EXPECT_EQ(dbf4reindex("KPIR"), 0);
    // The result 0 therefore does not prove that a ledger exists; a caller who needs one has to
    // look for the file.
    EXPECT_FALSE(QFile::exists(dataPath + "KPiR.DBF"));
    EXPECT_FALSE(QFile::exists(dataPath + "KPIR.CDX"));
    dbHndl kpir = 0;
    // The ledger is created, then closed before the rebuild, so this is the case of a table that
    // the procedure has to open for itself.
    ASSERT_NE(openInPasses([&] { return dbf4openKpir(kpir, 0); }), 0);
    fl4close(kpir);
    EXPECT_EQ(dbf4reindex("KPIR"), 0);
    // The procedure knows the ledger by its name in capitals only. The spelling of the file
    // itself, KPiR, is refused with -1.
    EXPECT_EQ(dbf4reindex("KPiR"), -1);
    dbHndl rozlicz = 0;
    ASSERT_NE(openInPasses([&] { return dbf4openRozlicz(rozlicz, 0); }), 0);
    EXPECT_EQ(dbf4reindexRozl("ROZLICZ"), 0); // open: rebuilt on the open table
    // The index is still attached to the same handle, so code that holds the handle can go on
    // seeking after the rebuild.
    EXPECT_NE(dbIndexPtr(rozlicz, 1), nullptr);
    // The settlement tables have a rebuild procedure of their own, which refuses tables served by
    // dbf4reindex and, like that one, takes names in exact capitals.
    EXPECT_EQ(dbf4reindexRozl("DOKUMENT"), -1);
    EXPECT_EQ(dbf4reindexRozl("rozlicz"), -1);
}

// --- The working lists of the local folder ------------------------------------------------------

// A second workstation holding a table open in a child process.
class Holder {
public:
    // Starts the helper program on the table and blocks until it has written its first line, so
    // that when the constructor returns the table is already held, or the answer tells that it is
    // not.
    explicit Holder(const QString& table)
    {
        p_.start(QCoreApplication::applicationDirPath() + "/table_holder", {table, "0"});
        p_.waitForStarted();
        // Each wait lasts at most ten seconds and gives false on a timeout or when the child has
        // ended, so the loop cannot hang. In that case the answer stays empty and the caller's
        // comparison with "open" fails.
        while (!p_.canReadLine() && p_.waitForReadyRead(10000)) { }
        answer_ = QString::fromLatin1(p_.readLine()).trimmed();
    }
    // The end of input is the sign for the child to finish, and the wait keeps the destructor from
    // returning while the table may still be held. Because of this a Holder is put in a block of
    // its own: what follows the block finds the table free again.
    ~Holder()
    {
        p_.closeWriteChannel();
        p_.waitForFinished(10000);
    }
    // The caller must compare this with "open" before relying on the lock; another text, or none,
    // means that the case under test was not set up.
    QString answer() const { return answer_; }

private:
    QProcess p_;
    QString answer_;
};

TEST_F(SchemaStock, SettlementWorkingList)
{
    // Takes the list through its three ways of opening, recreate, reindex and plain, each
    // following the last on the same handle variable, so a stale handle or a lost record would
    // show in the next step.
    dbHndl roz = 0;
    ASSERT_NE(dbf4openRozTmp(roz, ROZTMP_RECREATE), 0);
    // This record is there to be lost: without it, an empty table after the second recreate would
    // prove nothing. The handle is also left open, so the procedure has to deal with its own
    // earlier copy.
    add(roz, {{"IDLAN", "B"}, {"NAZWA", "Zeszyt"}, {"NUMER", "Z1"}});
    // Re-created: empty again.
    ASSERT_NE(dbf4openRozTmp(roz, ROZTMP_RECREATE), 0);
    EXPECT_EQ(z4recCount(roz), 0);
    add(roz, {{"IDLAN", "B"}, {"NAZWA", "Zeszyt"}, {"NUMER", "Z1"}});
    // Re-indexed, and plainly reopened.
    ASSERT_NE(dbf4openRozTmp(roz, ROZTMP_REINDEX), 0);
    // The sought text is shorter than the key, which goes on with the day, so this is a match on
    // the front part. It also shows that the record survived the rebuild.
    EXPECT_EQ(z4seek(roz, "TvNUMER", "Z1"), 0);
    fl4close(roz);
    // With options 0 the list is opened as it stands and keeps its one record.
    ASSERT_NE(dbf4openRozTmp(roz, 0), 0);
    EXPECT_EQ(z4recCount(roz), 1);
    fl4close(roz);
    // A rebuild that cannot run (another workstation holds the list) gives 0, closed.
    {
        Holder other(localPath + "ROZTMP.DBF");
        ASSERT_EQ(other.answer(), "open");
        // A question that appears is answered with yes at once, so the test does not wait for a
        // user and the procedure takes its repair path as far as it goes.
        ib7seam::setDefault(IB7_YES);
        EXPECT_EQ(dbf4openRozTmp(roz, ROZTMP_REINDEX), 0);
        // Failure has to leave nothing half open: the caller's handle is 0 and no table of that
        // name is registered any more.
        EXPECT_EQ(roz, 0);
        EXPECT_EQ(z4findTable("ROZTMP"), 0);
    }
    // The procedure changes the option word while it works; it has to be put back after the failed
    // rebuild just as after the good ones.
    EXPECT_EQ(fileOptions, FL4_NOBOX | FL4_QUIET);
}

TEST_F(SchemaStock, TemporaryGoodsList)
{
    // Never made: nothing opens and nothing is created.
    EXPECT_EQ(dbf4openThTmp("THTMP"), 0);
    // A missing list is an ordinary state here and not an error: the handle is 0, and no box is
    // shown either.
    EXPECT_EQ(hThTmp, 0);
    EXPECT_FALSE(QFile::exists(localPath + "THTMP.DBF"));
    EXPECT_TRUE(ib7seam::boxes().empty());
    // Made twice in a row while the program's own list is open.
    ASSERT_NE(dbf4createThTmp("THTMP"), 0);
    // The record goes in through the global handle, which the create procedure has set. It marks
    // the first list, so that the second one can be told from it by being empty.
    add(hThTmp, {{"IDLAN", "B"}, {"IDT", "0000001"}, {"NAZWA", "Młotek"}});
    const dbHndl second = dbf4createThTmp("THTMP");
    ASSERT_NE(second, 0);
    // The global handle has to follow the new list; code that uses hThTmp directly would otherwise
    // go on with a closed table.
    EXPECT_EQ(hThTmp, second);
    EXPECT_EQ(z4recCount(second), 0);
    add(second, {{"IDLAN", "B"}, {"IDT", "0000002"}, {"NAZWA", "Wkręt"}});
    // Opening, unlike creating, keeps the contents: the one record added to the second list is
    // still counted.
    EXPECT_NE(dbf4openThTmp("THTMP"), 0);
    EXPECT_EQ(z4recCount(hThTmp), 1);
    // The program's own copy is closed first, so the only hold on the file in the next step is
    // that of the other process.
    fl4close(hThTmp);
    // Held by another program: the notice, and 0.
    {
        Holder other(localPath + "THTMP.DBF");
        ASSERT_EQ(other.answer(), "open");
        ib7seam::answer(IB7_OK);
        EXPECT_EQ(dbf4createThTmp("THTMP"), 0);
        EXPECT_EQ(hThTmp, 0);
        // Exactly one box: the user is told once, however many attempts the procedure makes.
        ASSERT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith("Uwaga: Dopóki pozycje z ostatnio wyliczonego kryterium"));
    }
    EXPECT_TRUE(QFile::exists(localPath + "THTMP.DBF")); // the previous list stays
}

TEST_F(SchemaStock, CriteriaOfTheGoodsList)
{
    // The settings file does not exist yet, so the first read shows the defaults, and the later
    // existence check shows that reading does not create it.
    const QString ini = dir.path() + "/Solvshell.ini";
    QString description, order;
    // Started at 9 so that the 0 expected below can come only from the read itself and not from a
    // value left untouched.
    std::int32_t flags = 9;
    dbf4readThCriteria(description, order, flags);
    EXPECT_EQ(description, "(brak danych)");
    EXPECT_EQ(order, "(brak danych)");
    EXPECT_EQ(flags, 0);
    EXPECT_FALSE(QFile::exists(ini));
    // A redirect of the settings file does not apply to these keys.
    fl4.iniPath = dir.path() + "/Inny.ini";
    // Written and read back through the same pair of procedures, which alone would not tell which
    // file was used; the raw file is opened below for that.
    dbf4writeThCriteria("Grupa 5, cena > 10", "według nazwy", 3);
    dbf4readThCriteria(description, order, flags);
    EXPECT_EQ(description, "Grupa 5, cena > 10");
    EXPECT_EQ(order, "według nazwy");
    EXPECT_EQ(flags, 3);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is decoded as Windows-1250 because the section and key names contain Polish
    // letters. Read as UTF-8 they would not match the texts looked for.
    const QString text = cp1250::toUnicode(f.readAll());
    EXPECT_TRUE(text.contains("[Menedżer raportów]"));
    EXPECT_TRUE(text.contains("FlagiWyliczonychTowarów=3"));
}

} // namespace
