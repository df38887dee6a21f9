// The document, contractor, company, bank and goods tables: created in an empty data
// folder with exactly their fields and tags (read back by the Perl XBase module), the
// membership of records in the filtered tags, the goods table's optional fields, the
// index rebuild and the open procedures' failures and repairs.

#include "schema_fixture.h"

#include "data/CB_FTEXT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"

using namespace schematest;

namespace {

// One expected table: its file, its open procedure, its global handle and its layout. The two
// lists only refer to arrays made for the braces that initialise them, so entries belong in the
// initialiser of kTables; a list assigned later from a temporary would refer to memory already
// gone.
struct TableCase {
    const char* file;
    dbHndl (*open)(dbHndl&, int);
    // Null for a table without a global handle, here BANKI; the test then supplies a local one.
    dbHndl* handle;
    std::initializer_list<FieldRow> fields;
    std::initializer_list<TagRow> tags;
};

// The expected layouts, used both against the files on disk and against the definition lists in
// memory. Order counts: fields are also addressed by number elsewhere, so a new field in the
// middle would shift those numbers. Keys and filters are compared letter by letter, including
// double spaces such as the one after 'N_' in DokZal. In the two numbering tags each branch of the
// period gives eight characters, and documents dated 2099-12-30 or later are left out.
const TableCase kTables[] = {
    {"DOKUMENT",
     dbf4openDokument,
     &hDokument,
     {{"IDLAN", 'C', 1, 0},    {"IDF", 'C', 7, 0},       {"IDF2", 'C', 7, 0},   {"RES", 'C', 1, 0},
      {"IDDK", 'C', 7, 0},     {"IDDK2", 'C', 7, 0},     {"IDM", 'C', 3, 0},    {"RDOK", 'C', 1, 0},
      {"TYP", 'C', 7, 0},      {"FLAGS", 'C', 5, 0},     {"NUMER", 'C', 22, 0}, {"NUMER2", 'C', 22, 0},
      {"NUMWEW", 'C', 7, 0},   {"DATA", 'D', 8, 0},      {"DATA2", 'D', 8, 0},  {"SNETTO", 'N', 11, 2},
      {"SBRUTTO", 'N', 11, 2}, {"ILEPOZ", 'N', 4, 0},    {"RABAT", 'C', 7, 0},  {"PLATNOSC", 'N', 3, 0},
      {"CDATAP", 'C', 5, 0},   {"TRANSPORT", 'N', 3, 0}, {"KONTO", 'C', 3, 0},  {"SPLATA", 'N', 11, 2},
      {"NALTYP", 'C', 4, 0},   {"OPIS", 'M', 10, 0},     {"CDE", 'C', 5, 0},    {"KM", 'C', 15, 0},
      {"KW", 'C', 15, 0},      {"CHECK", 'C', 4, 0},     {"GE", 'C', 4, 0}},
     {{"DokIDF", "IDF+IDLAN+RDOK", ""},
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
      {"DokNum",
       "IDLAN+RDOK+RIGHT(NUMWEW,1)+IIF(RIGHT(NUMWEW,1)='D',DTOS(DATA),IIF(RIGHT(NUMWEW,1)='M',LEFT(DTOS(DATA),6)+'  ',"
       "IIF(RIGHT(NUMWEW,1)='N',SPACE(8),LEFT(DTOS(DATA),4)+'    ')))+LEFT(NUMWEW,6)",
       ".NOT. DELETED() .AND. NUMER>'!' .AND. NUMWEW>' ' .AND. DTOS(DATA)<'20991230'"},
      {"DokMNum",
       "IDLAN+IDM+RDOK+RIGHT(NUMWEW,1)+IIF(RIGHT(NUMWEW,1)='D',DTOS(DATA),IIF(RIGHT(NUMWEW,1)='M',LEFT(DTOS(DATA),6)+' "
       " "
       "',IIF(RIGHT(NUMWEW,1)='N',SPACE(8),LEFT(DTOS(DATA),4)+'    ')))+LEFT(NUMWEW,6)",
       ".NOT. DELETED() .AND. NUMER>'!' .AND. NUMWEW>' ' .AND. DTOS(DATA)<'20991230'"},
      {"DokRez", "IDLAN+IDM",
       ".NOT. DELETED() .AND. (RDOK$'VRG' .AND. (SUBSTR(TYP,3,1)<>'Z' .OR. LEFT(TYP,1)='-') .OR. "
       "RDOK$'WEOSFHL' .AND. LEFT(TYP,1)<>'Z')"}}},
    {"TOW_DOK",
     dbf4openTowDok,
     &hTowDok,
     {{"IDLAN", 'C', 1, 0},
      {"IDF", 'C', 7, 0},
      {"POZ", 'C', 4, 0},
      {"IDT", 'C', 7, 0},
      {"IDM", 'C', 3, 0},
      {"CDATA", 'C', 5, 0},
      {"VAT", 'N', 2, 0},
      {"ILOSC", 'N', 10, 3},
      {"CENA", 'N', 9, 2},
      {"EXVAL", 'N', 10, 3},
      {"EXSTR", 'C', 8, 0},
      {"FLAGS", 'C', 2, 0},
      {"RDOK", 'C', 1, 0},
      {"PM", 'C', 2, 0},
      {"EXPOZ", 'C', 1, 0},
      {"KOR", 'C', 1, 0}},
     {{"TDokIdf", "IDLAN+IDF+POZ+EXPOZ", ""},
      {"TDokHIdm", "IDLAN+IDM+IDT+CDATA", "PM>'!'"},
      {"TDokH", "IDLAN+IDT+CDATA", "PM>'!'"},
      {"TDokIn", "IDLAN+IDM+IDT+CDATA", "PM='+H' .AND. ILOSC<>EXVAL"}}},
    {"OSOBY",
     dbf4openOsoby,
     &hOsoby,
     {{"IDLAN", 'C', 1, 0},    {"IDDK", 'C', 7, 0},   {"INDEKS", 'N', 7, 0},     {"NAZWA", 'C', 70, 0},
      {"NAZWASK", 'C', 20, 0}, {"ULNR", 'C', 35, 0},  {"KODMIASTO", 'C', 30, 0}, {"TEL", 'C', 40, 0},
      {"FAX", 'C', 20, 0},     {"NIP", 'C', 20, 0},   {"GRUPA", 'N', 3, 0},      {"PODPIS", 'C', 35, 0},
      {"BANK", 'N', 5, 0},     {"KONTO", 'C', 40, 0}, {"PLAT", 'N', 3, 0},       {"MAXPLAT", 'C', 3, 0},
      {"SEL", 'C', 1, 0},      {"TYP", 'C', 5, 0},    {"OLD", 'C', 1, 0},        {"FLAGS", 'C', 2, 0},
      {"OPIS", 'M', 10, 0},    {"IDFPS", 'N', 7, 0},  {"IDFPZ", 'N', 7, 0},      {"RABAT1", 'N', 6, 2},
      {"RABAT2", 'N', 6, 2},   {"MARZA", 'N', 6, 2},  {"KOD", 'C', 20, 0},       {"EMAIL", 'C', 50, 0},
      {"RES", 'C', 10, 0}},
     {{"DkIDDK", "IDLAN+IDDK", ""},
      {"DkNAZWA", "UPPER(SUBSTR(NAZWA,1,35))", "OLD<>'X'"},
      {"DkNAZWASK", "UPPER(NAZWASK)", "OLD<>'X' .AND. NAZWASK>'!'"},
      {"DkNIP", "NIP", "OLD<>'X' .AND. NIP>'!'"},
      {"DkINDEKS", "IDLAN+STR(INDEKS,7,0)", "OLD<>'X'"},
      {"DkADRES", "UPPER(ULNR+KODMIASTO)", "OLD<>'X' .AND. ULNR>'!'"},
      {"DkSEL", "UPPER(SEL + SUBSTR(NAZWA, 1, 15))", "OLD<>'X' .AND. SEL>'!'"},
      {"DkKOD", "UPPER(KOD)", "OLD<>'X' .AND. KOD>'!'"},
      {"DkALLNAZWA", "UPPER(SUBSTR(NAZWA,1,8))", ""},
      {"DkPRODNAZWA", "UPPER(SUBSTR(NAZWA,1,20))", "OLD<>'X' .AND. SUBSTR(TYP,3,1)>'-'"},
      {"DkPRODSKNAZWA", "UPPER(SUBSTR(NAZWASK,1,12))", "OLD<>'X' .AND. NAZWASK>'!' .AND. SUBSTR(TYP,3,1)>'-'"}}},
    {"FIRMY",
     dbf4openFirmy,
     &hFirmy,
     {{"IDLAN", 'C', 1, 0},     {"IDFI", 'C', 4, 0},     {"NAZWA", 'C', 100, 0},   {"NAZWASK", 'C', 25, 0},
      {"NAZWISKO", 'C', 50, 0}, {"IMIE", 'C', 30, 0},    {"IMIE2", 'C', 30, 0},    {"IMIEOM", 'C', 40, 0},
      {"DATAUR", 'D', 8, 0},    {"KRAJ", 'C', 30, 0},    {"WOJEW", 'C', 30, 0},    {"GMINA", 'C', 30, 0},
      {"POWIAT", 'C', 30, 0},   {"ULICA", 'C', 30, 0},   {"NRDOMU", 'C', 7, 0},    {"NRLOKALU", 'C', 7, 0},
      {"MIASTO", 'C', 30, 0},   {"KOD", 'C', 10, 0},     {"POCZTA", 'C', 30, 0},   {"TEL", 'C', 30, 0},
      {"FAX", 'C', 20, 0},      {"EMAIL", 'C', 50, 0},   {"MIASTO_F", 'C', 50, 0}, {"ULICA_F", 'C', 50, 0},
      {"TEL_F", 'C', 40, 0},    {"KOD_F", 'C', 10, 0},   {"USKARB", 'C', 100, 0},  {"REGON", 'C', 15, 0},
      {"NIP", 'C', 15, 0},      {"NAGDOK", 'C', 150, 0}, {"NAGRAP", 'C', 150, 0},  {"BANK", 'C', 50, 0},
      {"KONTO", 'C', 30, 0},    {"BANK2", 'C', 50, 0},   {"KONTO2", 'C', 30, 0},   {"PODPIS", 'C', 50, 0},
      {"FLAGS", 'C', 2, 0},     {"OPIS", 'M', 10, 0}},
     {{"FiIdfi", "IDLAN+IDFI", ""}}},
    {"BANKI",
     dbf4openBanki,
     nullptr,
     {{"IDLAN", 'C', 1, 0}, {"IDBK", 'N', 5, 0}, {"NAZWA", 'C', 60, 0}},
     {{"BkIDBK", "IDLAN+STR(IDBK,5,0)", ""}, {"BkNAZWA", "IDLAN+UPPER(NAZWA)", ".NOT. DELETED()"}}},
    {"TOW_HURT",
     dbf4openTowHurt,
     &hTowHurt,
     {{"IDLAN", 'C', 1, 0},     {"IDT", 'C', 7, 0},   {"NRT", 'C', 14, 0},    {"NAZWA", 'C', 70, 0},
      {"JEDNOSTKA", 'N', 2, 0}, {"GRUPA", 'N', 3, 0}, {"VAT", 'N', 2, 0},     {"SWW", 'C', 20, 0},
      {"CENA", 'N', 8, 2},      {"CENAB", 'N', 8, 2}, {"CENADET", 'N', 8, 2}, {"CENADETB", 'N', 8, 2},
      {"CENAKATB", 'N', 8, 2},  {"PROD", 'C', 7, 0},  {"ROK", 'C', 4, 0},     {"SEL", 'C', 1, 0},
      {"PICTURE", 'G', 10, 0},  {"FLAGS", 'C', 5, 0}, {"JMOP", 'N', 5, 0},    {"MARZA", 'C', 5, 0},
      {"KODPAS", 'C', 20, 0},   {"CURR", 'N', 3, 0},  {"WAGA", 'N', 8, 3},    {"OPIS", 'M', 10, 0},
      {"OLD", 'C', 1, 0},       {"KSIEG", 'N', 3, 0}, {"NUM2", 'C', 1, 0},    {"NAZWA2", 'C', 1, 0},
      {"POLE1", 'C', 1, 0},     {"POLE2", 'C', 1, 0}, {"POLE3", 'C', 1, 0},   {"POLE4", 'C', 1, 0},
      {"POLE5", 'C', 1, 0}},
     {{"ThIDT", "IDLAN+IDT", ""},
      {"ThNAZWA", "UPPER(SUBSTR(NAZWA,1,40))", "OLD<'!'"},
      {"ThNRT", "UPPER(NRT)", "OLD<'!'"},
      {"ThGRUPA", "IDLAN+STR(GRUPA,3,0)+UPPER(SUBSTR(NAZWA,1,12))", "OLD<'!'"},
      {"ThPROD", "IDLAN+PROD+UPPER(SUBSTR(NAZWA,1,12))", "PROD>'0000000' .AND. OLD<'!'"},
      {"ThKODPAS", "UPPER(KODPAS)", "UPPER(KODPAS)>'!' .AND. OLD<'!'"},
      {"ThSEL", "UPPER(SEL + SUBSTR(NAZWA, 1, 15))", "SEL>'!'  .AND. OLD<'!'"},
      {"ThNAZWAOLD", "UPPER(SUBSTR(NAZWA,1,40))", "OLD>'!'"}}},
};

// Declared inside the unnamed namespace, yet also used by the tests placed after it, which works
// because they are in the same source file.
class Schema : public SchemaFixture { };

// Checks each table from two sides: an outside reader compares the closed files with the expected
// rows, then the engine itself is asked for the order of the tags.
TEST_F(Schema, EveryTableIsCreatedWithItsFieldsAndTags)
{
    for (const TableCase& c : kTables) {
        SCOPED_TRACE(c.file);
        dbHndl local = 0;
        // A table without a global handle gets the local one, so the rest of the loop can treat
        // all tables alike.
        dbHndl* handle = c.handle ? c.handle : &local;
        int passes = 0;
        const dbHndl h = openInPasses([&] { return c.open(*handle, 0); }, &passes);
        ASSERT_NE(h, 0);
        // The open procedure reports its result twice, as return value and through the reference.
        // Callers use either, so the two must agree.
        EXPECT_EQ(*handle, h);
        EXPECT_GT(passes, 1); // the first pass created the table
        // The argument -5 only asks for the state of the switch; the answer must not be 0, since
        // the open procedure is the one that turns on the hiding of deleted records.
        EXPECT_NE(z4hideDeleted(h, -5), 0);
        EXPECT_EQ(z4numFields(h), static_cast<int>(c.fields.size()));
        const QStringList expected = expectedLines(c.fields, c.tags);
        // Closed before the Perl module reads the files, so that everything is written out and the
        // reader does not see a table still in use.
        fl4close(*handle);
        // Tags are sorted on both sides here, so this comparison says nothing about their order;
        // the next part does that.
        const QStringList read = sortedTags(perlRead(dataPath + c.file + ".DBF", dataPath + c.file + ".CDX"));
        EXPECT_EQ(read, expected);
        // The engine's own order of the tags is the list's order.
        DATA4* d = d4open(dbEngine, QFile::encodeName(dataPath + c.file).constData());
        ASSERT_NE(d, nullptr);
        // The index is attached explicitly by its full name, since the tag list of the table is
        // filled from the index files opened with it.
        ASSERT_NE(i4open(d, QFile::encodeName(dataPath + c.file + ".CDX").constData()), nullptr);
        QStringList order, want;
        // Passing null asks for the first tag, and passing a tag asks for the one after it; null
        // comes back at the end.
        for (TAG4* t = d4tagNext(d, nullptr); t; t = d4tagNext(d, t)) order << QString(t4alias(t)).toUpper();
        // The index file keeps at most ten characters of a tag name, in capitals, so DkPRODSKNAZWA
        // is expected as DKPRODSKNA. New names must differ within their first ten characters, as
        // DkPRODNAZWA and DkPRODSKNAZWA just do.
        for (const TagRow& r : c.tags) want << QString(r.name).toUpper().left(10);
        EXPECT_EQ(order, want);
        d4close(d);
    }
    // DOKUMENT has a memo field, OPIS, so a third file must have been made next to the table and
    // its index.
    EXPECT_TRUE(QFile::exists(dataPath + "DOKUMENT.FPT"));
}

TEST_F(Schema, DefinitionListsMatchTheTables)
{
    // The lists the definition procedures fill are what the tables are made of, also
    // for a caller that runs them without opening anything.
    for (const TableCase& c : kTables) {
        SCOPED_TRACE(c.file);
        const QString f = c.file;
        // Both pointers start as null so that a table added to kTables without a branch below
        // stops at the assertion and is not silently passed over.
        const dbFieldList* fields = nullptr;
        const dbTagList* tags = nullptr;
        // The commas make one statement of the calls and the two assignments. The definition
        // procedures run first; the pointers then refer to the global lists they have filled.
        if (f == "DOKUMENT")
            dbf4defFieldsDokument(), dbf4defTagsDokument(), fields = &dbfFieldsDokument, tags = &dbfTagsDokument;
        if (f == "TOW_DOK")
            dbf4defFieldsTowDok(), dbf4defTagsTowDok(), fields = &dbfFieldsTowDok, tags = &dbfTagsTowDok;
        if (f == "OSOBY") dbf4defFieldsOsoby(), dbf4defTagsOsoby(), fields = &dbfFieldsOsoby, tags = &dbfTagsOsoby;
        if (f == "FIRMY") dbf4defFieldsFirmy(), dbf4defTagsFirmy(), fields = &dbfFieldsFirmy, tags = &dbfTagsFirmy;
        if (f == "BANKI") dbf4defFieldsBanki(), dbf4defTagsBanki(), fields = &dbfFieldsBanki, tags = &dbfTagsBanki;
        if (f == "TOW_HURT")
            dbf4defFieldsTowHurt(), dbf4defTagsTowHurt(), fields = &dbfFieldsTowHurt, tags = &dbfTagsTowHurt;
        ASSERT_NE(fields, nullptr);
        EXPECT_EQ(listLines(*fields, *tags), expectedLines(c.fields, c.tags, 100));
        // Rebuilt from scratch: a second run gives the same lists, not longer ones.
        const std::size_t n = fields->size(), t = tags->size();
        // The pointers still refer to the same global lists, so a second run shows up in their
        // sizes. A procedure that appended without clearing would double them, 33 goods fields
        // becoming 66.
        if (f == "TOW_HURT") dbf4defFieldsTowHurt(), dbf4defTagsTowHurt();
        if (f == "OSOBY") dbf4defFieldsOsoby(), dbf4defTagsOsoby();
        EXPECT_EQ(fields->size(), n);
        EXPECT_EQ(tags->size(), t);
    }
    EXPECT_EQ(dbfIndexDokument[0].fileName, "DOKUMENT");
    // The tag numbers of an index entry count from 1 and include both ends, so 1 to 14 covers all
    // the tags of DOKUMENT.
    EXPECT_EQ(dbfIndexDokument[0].firstTag, 1);
    EXPECT_EQ(dbfIndexDokument[0].lastTag, 14);
    // An entry with an empty file name marks the end of the list; code that walks it has to stop
    // there.
    EXPECT_TRUE(dbfIndexDokument[1].fileName.isEmpty());
    EXPECT_EQ(dbfIndexTowDok[0].fileName, "TOW_DOK");
    EXPECT_EQ(dbfIndexTowDok[0].lastTag, 4);
}

// --- Membership ---------------------------------------------------------------------------

TEST_F(Schema, DocumentTagsHoldTheirDocuments)
{
    // Four documents, each made to fail a different condition: the first is fully paid, the second
    // has the placeholder date, the third has no contractor or receivable mark, and the fourth is
    // deleted. IDF is the label by which the walks name them.
    const dbHndl h = openInPasses([] { return dbf4openDokument(hDokument, 0); });
    ASSERT_NE(h, 0);
    // IDF, RDOK, DATA, NUMWEW, IDDK2, KONTO, NALTYP, SBRUTTO, SPLATA, CDATAP
    add(h,
        {{"IDLAN", "B"},
         {"IDF", "0000001"},
         {"RDOK", "V"},
         {"DATA", "20240105"},
         {"NUMWEW", "000001M"},
         {"IDDK2", "0000010"},
         {"KONTO", "001"},
         {"NALTYP", "N Z"},
         {"SBRUTTO", "100"},
         {"SPLATA", "100"},
         {"CDATAP", "45300"},
         {"NUMER", "FV 1"}});
    // The underscore in the second place of NALTYP is what DokZal asks for, and 50 against 0
    // leaves an amount open, so this is the one document in both tags of unpaid receivables.
    add(h,
        {{"IDLAN", "B"},
         {"IDF", "0000002"},
         {"RDOK", "V"},
         {"DATA", "20991230"},
         {"NUMWEW", "000002M"},
         {"IDDK2", "0000010"},
         {"KONTO", "001"},
         {"NALTYP", "N_Z"},
         {"SBRUTTO", "50"},
         {"SPLATA", "0"},
         {"CDATAP", "45310"},
         {"NUMER", "FV 2"}});
    // IDDK2 of all zeros does not pass IDDK2>'0000000', so the document is missing from DokIddk.
    // It is also the only one with IDF2 filled, and so the only one in DokIDF2.
    add(h,
        {{"IDLAN", "B"},
         {"IDF", "0000003"},
         {"RDOK", "V"},
         {"DATA", "20241231"},
         {"NUMWEW", "000003M"},
         {"IDDK2", "0000000"},
         {"KONTO", "001"},
         {"NALTYP", "X"},
         {"SBRUTTO", "70"},
         {"SPLATA", "0"},
         {"CDATAP", "45320"},
         {"NUMER", "FV 3"},
         {"IDF2", "0000001"}});
    // The last argument marks the record as deleted. KONTO, CDATAP and the amounts are left empty,
    // which decides its place in the receivable tags below.
    add(h,
        {{"IDLAN", "B"},
         {"IDF", "0000004"},
         {"RDOK", "V"},
         {"DATA", "20240601"},
         {"NUMWEW", "000004M"},
         {"IDDK2", "0000010"},
         {"NALTYP", "N Z"},
         {"NUMER", "FV 4"}},
        true);
    // The unapproved document's date sorts after every real date.
    EXPECT_EQ(walk(h, "DokTyp", "IDF"), QStringList({"0000001", "0000003", "0000002"}));
    // IDM is empty in all four, so this key orders them just as DokTyp does.
    EXPECT_EQ(walk(h, "DokMTyp", "IDF"), QStringList({"0000001", "0000003", "0000002"}));
    EXPECT_EQ(walk(h, "DokCzas", "IDF"), QStringList({"0000001", "0000003", "0000002"}));
    // A NALTYP not beginning with "N" is in none of the four receivable tags.
    EXPECT_EQ(walk(h, "DokIddkNal", "IDF"), QStringList({"0000004", "0000001", "0000002"}));
    // Only the second document has SBRUTTO and SPLATA apart. The first has 100 in both, and the
    // deleted one has both empty, which compares as 0 with 0.
    EXPECT_EQ(walk(h, "DokIddkZal", "IDF"), QStringList({"0000002"}));
    // The deleted document is listed because these filters have no DELETED() test, and it comes
    // first because its blank KONTO sorts before 001.
    EXPECT_EQ(walk(h, "DokNal", "IDF"), QStringList({"0000004", "0000001", "0000002"}));
    EXPECT_EQ(walk(h, "DokZal", "IDF"), QStringList({"0000002"}));
    // Two documents are missing for different reasons: the third for its contractor of zeros, the
    // fourth for being deleted.
    EXPECT_EQ(walk(h, "DokIddk", "IDF"), QStringList({"0000001", "0000002"}));
    EXPECT_EQ(walk(h, "DokIDF2", "IDF"), QStringList({"0000003"}));
    // The numbered approved documents by period of their criterion, then counter.
    EXPECT_EQ(walk(h, "DokNum", "IDF"), QStringList({"0000001", "0000003"}));
    // The keys end in M202401 and M202412, each with two spaces and the counter. The second
    // document is numbered too, but its date of 2099-12-30 is not below the limit in the filter.
    EXPECT_EQ(walk(h, "DokMNum", "IDF"), QStringList({"0000001", "0000003"}));
    // The key builders find what the tags hold.
    EXPECT_EQ(z4seek(h, "DokNum", dbf4keyDokNum("B", "V", "M", "20241231")), 0);
    // The seek was given 31 December and the criterion M, so only 202412 entered the key; without
    // a counter it stops at the first number of that month.
    EXPECT_EQ(z4readStr(h, 2), "0000003");
    QString tag = "DokTyp";
    // The builder turns a date written as 31.12.2024 into the 20241231 that DTOS gives, so both
    // ways of writing a date can be passed.
    EXPECT_EQ(z4seek(h, tag, dbf4keyDokTyp("B", "V", "31.12.2024")), 0);
    EXPECT_EQ(z4readStr(h, 2), "0000003");
    // This key is built from five values: B, contractor 0000010, account 001, the third character
    // of NALTYP and the day number. 19.01.2024 is day 45310, the CDATAP of the second document.
    EXPECT_EQ(z4seek(h, "DokIddkNal", dbf4keyDokIddkNal("B", 10, 1, "Z", "19.01.2024")), 0);
    EXPECT_EQ(z4readStr(h, 2), "0000002");
    // The tag's expression begins with IDF and has IDLAN after it, although the builder takes
    // IDLAN first. The key is 0000003BV.
    EXPECT_EQ(z4seek(h, "DokIDF", dbf4keyDokIDF("B", 3, "V")), 0);
    // The deleted document is hidden by the open procedure's switch.
    EXPECT_NE(z4seek(h, "DokIDF", dbf4keyDokIDF("B", 4, "V")), 0);
}

TEST_F(Schema, LineTagsHoldOnlyStockMovesInOrder)
{
    // Two stock moves of one line, a line without a stock mark and a settings record share the
    // table. EXSTR carries a label for each, so the walks can be read directly.
    const dbHndl h = openInPasses([] { return dbf4openTowDok(hTowDok, 0); });
    ASSERT_NE(h, 0);
    // Added before its sister line "a" but with the later letter and the earlier day, so an order
    // by record number, by letter or by date can each be told apart.
    add(h,
        {{"IDLAN", "B"},
         {"IDF", "0000001"},
         {"POZ", "0001"},
         {"EXPOZ", "b"},
         {"IDT", "0000005"},
         {"IDM", "001"},
         {"CDATA", "45300"},
         {"PM", "+H"},
         {"ILOSC", "2"},
         {"EXVAL", "2"},
         {"EXSTR", "1b"}});
    // EXVAL is 1 against ILOSC 2, so part of the quantity is still open; this is what admits the
    // line to TDokIn and not the previous one, where both are 2.
    add(h,
        {{"IDLAN", "B"},
         {"IDF", "0000001"},
         {"POZ", "0001"},
         {"EXPOZ", "a"},
         {"IDT", "0000005"},
         {"IDM", "001"},
         {"CDATA", "45301"},
         {"PM", "+H"},
         {"ILOSC", "2"},
         {"EXVAL", "1"},
         {"EXSTR", "1a"}});
    // PM is empty, so the line is missing from the three stock tags although its goods and
    // warehouse are the same.
    add(h,
        {{"IDLAN", "B"},
         {"IDF", "0000002"},
         {"POZ", "0001"},
         {"IDT", "0000005"},
         {"IDM", "001"},
         {"CDATA", "45302"},
         {"PM", ""},
         {"EXSTR", "2"}});
    // A settings record kept among the lines under IDLAN X. Its blank PM keeps it out of the stock
    // tags, and X sorts after B, so it comes last in TDokIdf.
    add(h,
        {{"IDLAN", "X"},
         {"IDF", "0000000"},
         {"POZ", "0000"},
         {"IDT", "0000000"},
         {"IDM", "000"},
         {"CDATA", "SET"},
         {"EXSTR", "FifoLifo"}});
    EXPECT_EQ(walk(h, "TDokIdf", "EXSTR"), QStringList({"1a", "1b", "2", "FifoLifo"}));
    // The stock tags have the day at the end of the key and no EXPOZ, so the order turns round:
    // 45300 before 45301.
    EXPECT_EQ(walk(h, "TDokH", "EXSTR"), QStringList({"1b", "1a"}));
    EXPECT_EQ(walk(h, "TDokHIdm", "EXSTR"), QStringList({"1b", "1a"}));
    EXPECT_EQ(walk(h, "TDokIn", "EXSTR"), QStringList({"1a"}));
    // The settings record is found with document and position 0, which the builder writes as
    // zeros, and an empty last part. Field 11 is EXSTR, where its value is kept.
    EXPECT_EQ(z4seek(h, "TDokIdf", dbf4keyTDokIdf("X", 0, 0, "")), 0);
    EXPECT_EQ(z4readStr(h, 11), "FifoLifo");
    // This builder takes the day as a number, as it is stored in CDATA, and not as a date.
    EXPECT_EQ(z4seek(h, "TDokH", dbf4keyTDokH("B", 5, 45301)), 0);
    EXPECT_EQ(z4readStr(h, 11), "1a");
}

TEST_F(Schema, ArchivedAndIncompleteContractorsLeaveTheirTags)
{
    // Three contractors: one archived, one complete producer and one with only a name. Each tag
    // has to drop the right ones, and IDDK serves as the label.
    const dbHndl h = openInPasses([] { return dbf4openOsoby(hOsoby, 0); });
    ASSERT_NE(h, 0);
    // Everything a filter could ask for is filled, so OLD alone can be the reason why this
    // contractor is missing from a tag.
    add(h,
        {{"IDLAN", "B"},
         {"IDDK", "0000001"},
         {"INDEKS", "1"},
         {"NAZWA", "Archiwalny"},
         {"NAZWASK", "Arch"},
         {"NIP", "111"},
         {"ULNR", "Długa 1"},
         {"SEL", "*"},
         {"KOD", "A1"},
         {"TYP", "KDP"},
         {"OLD", "X"}});
    // The third character of TYP is what marks a producer, so the two spaces before the P are
    // needed; "P" alone would stand in the first place and leave the third blank.
    add(h,
        {{"IDLAN", "B"},
         {"IDDK", "0000002"},
         {"INDEKS", "2"},
         {"NAZWA", "Producent"},
         {"NAZWASK", "Prod"},
         {"NIP", "222"},
         {"ULNR", "Krótka 2"},
         {"SEL", "*"},
         {"KOD", "P2"},
         {"TYP", "  P"}});
    // The minus in the third place is not greater than '-', so this is no producer, and the empty
    // short name, tax number, address, mark and code keep the record out of the tags over those
    // fields.
    add(h, {{"IDLAN", "B"}, {"IDDK", "0000003"}, {"INDEKS", "3"}, {"NAZWA", "Odbiorca"}, {"TYP", "K -"}});
    EXPECT_EQ(walk(h, "DkIDDK", "IDDK"), QStringList({"0000001", "0000002", "0000003"}));
    // This tag has no filter, so the archived contractor is listed too, and the order is that of
    // the names: Archiwalny, Odbiorca, Producent.
    EXPECT_EQ(walk(h, "DkALLNAZWA", "IDDK"), QStringList({"0000001", "0000003", "0000002"}));
    EXPECT_EQ(walk(h, "DkNAZWA", "IDDK"), QStringList({"0000003", "0000002"}));
    EXPECT_EQ(walk(h, "DkINDEKS", "IDDK"), QStringList({"0000002", "0000003"}));
    // The archived contractor is kept out by OLD, the third by the empty field itself; one record
    // is left in each of the five.
    for (const char* tag : {"DkNAZWASK", "DkNIP", "DkADRES", "DkSEL", "DkKOD"})
        EXPECT_EQ(walk(h, tag, "IDDK"), QStringList({"0000002"})) << tag;
    // A "-" producer mark (or none) leaves both producer tags.
    EXPECT_EQ(walk(h, "DkPRODNAZWA", "IDDK"), QStringList({"0000002"}));
    // This tag needs a short name as well as the producer mark, and the second contractor is the
    // only one with both.
    EXPECT_EQ(walk(h, "DkPRODSKNAZWA", "IDDK"), QStringList({"0000002"}));
    // An archived contractor must still be found by its id, since older documents refer to it.
    EXPECT_EQ(z4seek(h, "DkIDDK", dbf4keyDkIDDK("B", 1)), 0);
    // The index number is padded to seven places, so 3 is sought as B, six spaces and the digit.
    EXPECT_EQ(z4seek(h, "DkINDEKS", dbf4keyDkINDEKS("B", 3)), 0);
    EXPECT_EQ(z4readStr(h, 2), "0000003");
}

TEST_F(Schema, ArchivedGoodsAreOnlyInTheIdAndArchiveTags)
{
    const dbHndl h = openInPasses([] { return dbf4openTowHurt(hTowHurt, 0); });
    ASSERT_NE(h, 0);
    // The archived article has the same group, producer and mark as the next one, so a tag that
    // forgot the OLD condition would return two records instead of one.
    add(h,
        {{"IDLAN", "B"},
         {"IDT", "0000001"},
         {"NRT", "T1"},
         {"NAZWA", "Stary"},
         {"GRUPA", "1"},
         {"PROD", "0000009"},
         {"KODPAS", "590"},
         {"SEL", "*"},
         {"OLD", "X"}});
    add(h,
        {{"IDLAN", "B"},
         {"IDT", "0000002"},
         {"NRT", "T2"},
         {"NAZWA", "Nowy"},
         {"GRUPA", "1"},
         {"PROD", "0000009"},
         {"KODPAS", "591"},
         {"SEL", "*"}});
    // PROD of all zeros means no producer and fails PROD>'0000000'. The group is left empty and
    // counts as 0.
    add(h, {{"IDLAN", "B"}, {"IDT", "0000003"}, {"NRT", "T3"}, {"NAZWA", "Bez producenta"}, {"PROD", "0000000"}});
    EXPECT_EQ(walk(h, "ThIDT", "IDT"), QStringList({"0000001", "0000002", "0000003"}));
    EXPECT_EQ(walk(h, "ThNAZWAOLD", "IDT"), QStringList({"0000001"}));
    EXPECT_EQ(walk(h, "ThNAZWA", "IDT"), QStringList({"0000003", "0000002"}));
    EXPECT_EQ(walk(h, "ThNRT", "IDT"), QStringList({"0000002", "0000003"}));
    // The group comes before the name: the article without a group sorts as "  0" and stands
    // before group 1.
    EXPECT_EQ(walk(h, "ThGRUPA", "IDT"), QStringList({"0000003", "0000002"}));
    // The third article is missing from each of these for its own reason: a producer of zeros, an
    // empty bar code field and an empty mark.
    for (const char* tag : {"ThPROD", "ThKODPAS", "ThSEL"})
        EXPECT_EQ(walk(h, tag, "IDT"), QStringList({"0000002"})) << tag;
    // The name part may be only the beginning: B0000009NO matches the stored key, which goes on
    // with WY.
    EXPECT_EQ(z4seek(h, "ThPROD", dbf4keyThPROD("B", 9, "NO").toString()), 0);
    // The name is left out, so the seek stops at the first article of group 1. The archived one
    // belongs to that group as well but is not in this tag, hence 0000002.
    EXPECT_EQ(z4seek(h, "ThGRUPA", dbf4keyThGRUPA("B", 1)), 0);
    EXPECT_EQ(z4readStr(h, 2), "0000002");
}

// --- Optional goods fields ----------------------------------------------------------------

struct ExtraLayout {
    QStringList widths; // NUM2 .. POLE5 as "NAME:len"
    QStringList extraTags; // "ThX|key|filter" after the eight fixed ones
};

// Copies the optional part of the goods definition into plain text that can be compared. It reads
// the global lists as they are, so the definition procedures must have run for the current
// definition file before it is called.
ExtraLayout layoutOf()
{
    ExtraLayout l;
    // The 26 fixed goods fields hold the places 0 to 25, so the optional ones start at 26. Adding
    // or removing a fixed field means changing this number.
    for (std::size_t i = 26; i < dbfFieldsTowHurt.size(); ++i)
        l.widths << dbfFieldsTowHurt[i].name + ":" + QString::number(dbfFieldsTowHurt[i].len);
    // The first eight tags are always there; what follows exists only when the definition file
    // asks for it.
    for (std::size_t i = 8; i < dbfTagsTowHurt.size(); ++i)
        l.extraTags << dbfTagsTowHurt[i].name + "|" + dbfTagsTowHurt[i].expression + "|" + dbfTagsTowHurt[i].filter;
    // The lists can be empty or of different lengths: each optional field exists with a width of 1
    // even when unused, but an unused one has no tag.
    return l;
}

TEST_F(Schema, OptionalGoodsFieldsFollowTheDefinitionFile)
{
    // The rules these rows pin down: a section counts only with a caption; a missing length, 0 or
    // 300 gives the width 1; a missing index or 0 gives no tag. An index equal to the width takes
    // the whole field as key, any other one takes SUBSTR with the index as length, limited to 240
    // but not to the field: index 10 on a field of 6 stays 10.
    struct Case {
        const char* what;
        const char* def; // nullptr: no file
        // The names and widths of the seven optional fields in table order, joined by spaces in
        // the way the test joins the result.
        const char* widths;
        QStringList tags;
    } cases[] = {
        {"no file", nullptr, "NUM2:1 NAZWA2:1 POLE1:1 POLE2:1 POLE3:1 POLE4:1 POLE5:1", {}},
        {"only Pole3",
         "[Pole3]\nNazwa=Kolor\nDługość=12\nIndeks=12\n",
         "NUM2:1 NAZWA2:1 POLE1:1 POLE2:1 POLE3:12 POLE4:1 POLE5:1",
         {"ThPOLE3|UPPER(POLE3)|POLE3>'!' .AND. OLD<'!'"}},
        {"index 0",
         "[Pole1]\nNazwa=Rozmiar\nDługość=10\nIndeks=0\n",
         "NUM2:1 NAZWA2:1 POLE1:10 POLE2:1 POLE3:1 POLE4:1 POLE5:1",
         {}},
        {"index 5 of 20",
         "[Num2]\nNazwa=Numer 2\nDługość=20\nIndeks=5\n",
         "NUM2:20 NAZWA2:1 POLE1:1 POLE2:1 POLE3:1 POLE4:1 POLE5:1",
         {"ThNUM2|UPPER(SUBSTR(NUM2,1,5))|NUM2>'!'  .AND. OLD<'!'"}},
        {"index above the length",
         "[Pole4]\nNazwa=Kod\nDługość=6\nIndeks=10\n",
         "NUM2:1 NAZWA2:1 POLE1:1 POLE2:1 POLE3:1 POLE4:6 POLE5:1",
         {"ThPOLE4|UPPER(SUBSTR(POLE4,1,10))|POLE4>'!'  .AND. OLD<'!'"}},
        {"length 300",
         "[Pole5]\nNazwa=Długi\nDługość=300\nIndeks=300\n",
         "NUM2:1 NAZWA2:1 POLE1:1 POLE2:1 POLE3:1 POLE4:1 POLE5:1",
         {"ThPOLE5|UPPER(SUBSTR(POLE5,1,240))|POLE5>'!'  .AND. OLD<'!'"}},
        {"length 0 and no length",
         "[Pole1]\nNazwa=Zero\nDługość=0\nIndeks=1\n[Pole2]\nNazwa=Bez\n",
         "NUM2:1 NAZWA2:1 POLE1:1 POLE2:1 POLE3:1 POLE4:1 POLE5:1",
         {"ThPOLE1|UPPER(POLE1)|POLE1>'!' .AND. OLD<'!'"}},
        {"section without caption",
         "[Nazwa2]\nDługość=30\nIndeks=30\n[Pole2]\nNazwa=Opis\nDługość=30\nIndeks=30\n",
         "NUM2:1 NAZWA2:1 POLE1:1 POLE2:30 POLE3:1 POLE4:1 POLE5:1",
         {"ThPOLE2|UPPER(POLE2)|POLE2>'!' .AND. OLD<'!'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the old definition and the old table must go. A definition left behind would feed
        // the case without a file, and a table left behind would keep the widths of the previous
        // case, since the open does not compare the structure.
        QFile::remove(dataPath + "Tow_Hurt.def");
        QFile::remove(dataPath + "TOW_HURT.DBF");
        QFile::remove(dataPath + "TOW_HURT.CDX");
        QFile::remove(dataPath + "TOW_HURT.FPT");
        if (c.def) writeDef(c.def);
        // Run here by hand so that the lists can be checked before any table exists. The fields
        // come first, as in the open.
        dbf4defFieldsTowHurt();
        dbf4defTagsTowHurt();
        // The number of fields does not depend on the file, only their widths do, so field numbers
        // remain valid for every definition.
        EXPECT_EQ(dbfFieldsTowHurt.size(), 33u);
        const ExtraLayout l = layoutOf();
        EXPECT_EQ(l.widths.join(' '), c.widths);
        EXPECT_EQ(l.extraTags, c.tags);
        // The table and its index are created from it, whatever the file says.
        const dbHndl h = openInPasses([] { return dbf4openTowHurt(hTowHurt, 0); });
        ASSERT_NE(h, 0);
        // The table counts its fields from 1 and the list from 0, so 31 and 30 are the same field,
        // POLE3.
        EXPECT_EQ(dbFldLen(h, 31), dbfFieldsTowHurt[30].len);
        // The text before the first bar is the tag name; the rest, key and filter, was compared
        // above.
        for (const QString& t : c.tags) EXPECT_TRUE(z4tagExists(h, t.section("|", 0, 0))) << t.toStdString();
        // The table has to be closed before the next round deletes its files.
        fl4close(hTowHurt);
    }
}

TEST_F(Schema, OptionalTagCoversItsLeadingCharacters)
{
    // The definition must be written before the first open, because that is when the width and the
    // tag are fixed.
    writeDef("[Num2]\nNazwa=Numer 2\nDługość=20\nIndeks=5\n");
    const dbHndl h = openInPasses([] { return dbf4openTowHurt(hTowHurt, 0); });
    ASSERT_NE(h, 0);
    // Both texts give the key ABCDE, so the records come out as they were added. Were the whole
    // field indexed, ABCDEAAA of the second would come before ABCDEZZZ of the first and the walk
    // below would show them the other way round.
    add(h, {{"IDLAN", "B"}, {"IDT", "0000001"}, {"NUM2", "abcdeZZZ"}});
    add(h, {{"IDLAN", "B"}, {"IDT", "0000002"}, {"NUM2", "ABCDEaaa"}});
    add(h, {{"IDLAN", "B"}, {"IDT", "0000003"}, {"NUM2", ""}});
    // The text would match, but the record is archived, so it must not appear.
    add(h, {{"IDLAN", "B"}, {"IDT", "0000004"}, {"NUM2", "abcde"}, {"OLD", "X"}});
    EXPECT_EQ(walk(h, "ThNUM2", "IDT"), QStringList({"0000001", "0000002"}));
    EXPECT_EQ(z4seek(h, "ThNUM2", "ABCDE"), 0);
    EXPECT_EQ(z4keyValue(h), "ABCDE"); // the key ends after five characters
}

TEST_F(Schema, ChangedDefinitionIsAppliedByTheCheck)
{
    // Begins without a definition file, so the table is made with POLE1 one character wide; the
    // definition changes only after a record is stored.
    const dbHndl first = openInPasses([] { return dbf4openTowHurt(hTowHurt, 0); });
    ASSERT_NE(first, 0);
    add(first, {{"IDLAN", "B"}, {"IDT", "0000001"}, {"NAZWA", "Młotek"}, {"POLE1", "x"}});
    // With nothing changed the check returns 0 and leaves the table open, so it can be called at
    // any time on a working handle.
    EXPECT_EQ(dbf4checkTowHurtDef(hTowHurt), 0); // nothing changed
    EXPECT_NE(hTowHurt, 0);
    // From here on the definition asks for 15 characters while the file on disk still has 1.
    writeDef("[Pole1]\nNazwa=Kolor\nDługość=15\nIndeks=15\n");
    // The open skips the structure check: the stored widths stay until the check.
    fl4close(hTowHurt);
    const dbHndl again = dbf4openTowHurt(hTowHurt, 0);
    ASSERT_NE(again, 0);
    // Field 29 is POLE1. The old width shows that a program may run with the changed definition
    // and still have the narrow field until the check is called.
    EXPECT_EQ(dbFldLen(again, 29), 1);
    // The check needs its own setting of the two repair options, so the word is saved to see that
    // both bits come back as they were.
    const std::int32_t before = fileOptions;
    ib7seam::setDefault(IB7_YES);
    // The result 100 tells that the table was rebuilt. It is then closed and the handle is 0, so
    // the caller has to open it again before using it.
    EXPECT_EQ(dbf4checkTowHurtDef(hTowHurt), 100);
    EXPECT_EQ(hTowHurt, 0);
    EXPECT_EQ(fileOptions & (FL4_FORCEREPAIR | FL4_NOCHECK), before & (FL4_FORCEREPAIR | FL4_NOCHECK));
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("Wrong structure of 'TOW_HURT'"));
    // The index is removed so that the next open has to build it anew from the changed definition;
    // only then does the tag of POLE1 appear.
    QFile::remove(dataPath + "TOW_HURT.CDX");
    const dbHndl repaired = openInPasses([] { return dbf4openTowHurt(hTowHurt, 0); });
    ASSERT_NE(repaired, 0);
    EXPECT_EQ(dbFldLen(repaired, 29), 15);
    EXPECT_TRUE(z4tagExists(repaired, "ThPOLE1"));
    // The remaining checks show that the rebuild carried the data over: the article is found by
    // its id, its name is whole, and the old content of POLE1 now stands in the wider field.
    EXPECT_EQ(z4seek(repaired, "ThIDT", dbf4keyThIDT("B", 1)), 0);
    EXPECT_EQ(z4readStr(repaired, 4), "Młotek");
    EXPECT_EQ(z4readStr(repaired, 29), "x");
}

// --- Re-index, failures and repairs ---------------------------------------------------------

TEST_F(Schema, ReindexKnowsItsTablesByTheirExactNames)
{
    // The table is created with one record and closed again, so that the rebuild has something to
    // index and nobody holds the file.
    ASSERT_NE(openInPasses([] { return dbf4openOsoby(hOsoby, 0); }), 0);
    add(hOsoby, {{"IDLAN", "B"}, {"IDDK", "0000001"}, {"NAZWA", "Nowak"}});
    fl4close(hOsoby);
    // Names in small or mixed letters are refused, as are the settlement tables, an unknown name
    // and an empty one. A refusal is -1 and so differs from a rebuild that was done.
    for (const char* name : {"osoby", "Osoby", "ROZLICZ", "TOW_ROZ", "NIC", ""})
        EXPECT_EQ(dbf4reindex(name), -1) << name;
    // With the index gone, the file found afterwards can only come from the rebuild.
    QFile::remove(dataPath + "OSOBY.CDX");
    EXPECT_EQ(dbf4reindex("OSOBY"), 0);
    EXPECT_TRUE(QFile::exists(dataPath + "OSOBY.CDX"));
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(ends, 0);
    // A single plain open is enough here, without repeated passes, so the rebuilt index is
    // accepted as complete.
    const dbHndl h = dbf4openOsoby(hOsoby, 0);
    ASSERT_NE(h, 0);
    EXPECT_EQ(walk(h, "DkNAZWA", "IDDK"), QStringList({"0000001"}));
}

TEST_F(Schema, ReindexOfAnOpenTableKeepsItOpen)
{
    // A rebuild needs the table for itself, but other code may hold the handle. The test follows
    // the handle through the rebuild to see that it stays usable.
    const dbHndl h = openInPasses([] { return dbf4openDokument(hDokument, 0); });
    ASSERT_NE(h, 0);
    // The record with NUMER b goes in first, so the order by number below differs from the order
    // of adding and can come only from the index.
    add(h, {{"IDLAN", "B"}, {"IDF", "0000002"}, {"RDOK", "V"}, {"NUMER", "b"}});
    add(h, {{"IDLAN", "B"}, {"IDF", "0000001"}, {"RDOK", "V"}, {"NUMER", "a"}});
    EXPECT_EQ(dbf4reindex("DOKUMENT"), 0);
    EXPECT_EQ(ends, 0);
    // The table is registered under the same handle as before; a new number would leave the
    // holders of the old one with nothing.
    EXPECT_EQ(z4findTable("DOKUMENT"), h);
    ASSERT_NE(dbIndexPtr(h, 1), nullptr);
    EXPECT_EQ(walk(h, "DokNumer", "IDF"), QStringList({"0000001", "0000002"}));
    // A seek in a second tag shows that the index is attached to the table and not merely present
    // on disk.
    EXPECT_EQ(z4seek(h, "DokIDF", dbf4keyDokIDF("B", 2, "V")), 0);
    // The new file holds every tag and is the one the next open finds.
    fl4close(hDokument);
    // The outside reader prints one line beginning with T| for each tag, so counting these lines
    // counts the tags really stored in the file.
    int tags = 0;
    for (const QString& line : perlRead(dataPath + "DOKUMENT.DBF", dataPath + "DOKUMENT.CDX"))
        if (line.startsWith("T|")) ++tags;
    EXPECT_EQ(tags, 14);
}

TEST_F(Schema, FailedOpenLeavesZeroAndTheHiddenDeletedFlag)
{
    // A missing table with "never create" and no box: nothing opens.
    fl4optSet(FL4_NOCREATE);
    // The switch is cleared for each possible handle first. Without this, a state left by an
    // earlier open could not be told from one set by the failing opens below.
    for (dbHndl h = 1; h <= maxDatabases; ++h) z4hideDeleted(h, 0);
    EXPECT_EQ(dbf4openDokument(hDokument, 0), 0);
    EXPECT_EQ(hDokument, 0);
    // Any number but 0 would do: it stands for an old handle, which a failed open must overwrite,
    // or the caller would take it for an open table.
    dbHndl banks = 5;
    EXPECT_EQ(dbf4openBanki(banks, 0), 0);
    EXPECT_EQ(banks, 0);
    // The argument -5 reads the switch without changing it. A failed open has no table to set it
    // for, so it must be off everywhere.
    for (dbHndl h = 1; h <= maxDatabases; ++h) EXPECT_EQ(z4hideDeleted(h, -5), 0) << h;
    EXPECT_FALSE(QFile::exists(dataPath + "DOKUMENT.DBF"));
}

TEST_F(Schema, DocumentTableMissingAFieldIsReportedAndRepaired)
{
    // An older DOKUMENT without its last field, with one document in it.
    dbf4defFieldsDokument();
    // A copy is shortened, so the global list keeps its 31 fields and the old table gets 30,
    // without GE.
    dbFieldList old = dbfFieldsDokument;
    old.pop_back();
    ASSERT_EQ(fl4create("DOKUMENT", data, old, false), 0);
    // The record is written through the engine directly, because the program's own open would
    // notice the missing field and repair the table before anything could be stored in it.
    DATA4* d = d4open(dbEngine, QFile::encodeName(dataPath + "DOKUMENT").constData());
    ASSERT_NE(d, nullptr);
    d4appendStartVB(d, 0);
    d4blank(d);
    f4assign(d4fieldJVB(d, 1), "B");
    // Fields are given by number: 1 is IDLAN, 2 is IDF and 8 is RDOK. Together they make the key
    // 0000042BV sought after the repair.
    f4assign(d4fieldJVB(d, 2), "0000042");
    f4assign(d4fieldJVB(d, 8), "V");
    ASSERT_EQ(d4append(d), 0);
    // The file must be closed, or the repair could not replace it.
    d4close(d);
    // The option word normally suppresses boxes; it is cleared so that the report about the
    // structure is shown and can be checked.
    fileOptions = 0;
    ib7seam::setDefault(IB7_YES);
    int passes = 0;
    const dbHndl h = openInPasses([] { return dbf4openDokument(hDokument, 0); }, &passes);
    ASSERT_NE(h, 0);
    // The pass that repairs the table gives no handle, so at least one more is needed to open it.
    EXPECT_GT(passes, 1);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("Wrong structure of 'DOKUMENT'"));
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("less fields"));
    // The missing field is back, and the seek below shows that the document survived the change.
    EXPECT_EQ(z4numFields(h), 31);
    EXPECT_EQ(z4seek(h, "DokIDF", dbf4keyDokIDF("B", 42, "V")), 0);
    // The repair leaves the former table beside the new one under this extension, so the earlier
    // data can still be reached.
    EXPECT_TRUE(QFile::exists(dataPath + "DOKUMENT.BCK"));
}

} // namespace

// Every numeric field of the document, line, goods and stock tables takes the widest value
// that fits on each road into it (typed text, a computed number, a whole number) and
// reads it back; one digit more is refused on each road with a box naming the field and
// the value, the field keeping its value. A field another program stored as asterisks
// reads as 0, reported once.
TEST_F(Schema, ANumberTooWideForItsFieldIsRefusedOnEveryRoadAndNeverStored)
{
    // Four tables are enough to meet the different number formats: with and without decimals, from
    // 2 to 11 places wide.
    const struct {
        const char* table;
        dbHndl (*open)(dbHndl&, int);
        dbHndl* handle;
    } tables[] = {{"DOKUMENT", dbf4openDokument, &hDokument},
                  {"TOW_DOK", dbf4openTowDok, &hTowDok},
                  {"TOW_HURT", dbf4openTowHurt, &hTowHurt},
                  {"TOW_MAG", dbf4openTowMag, &hTowMag}};
    // The three ways a number gets into a field: text with a decimal comma, a double, and a whole
    // number. Each has its own write procedure, so each has to refuse by itself.
    enum Road { Typed, Computed, Whole };
    ib7seam::setDefault(IB7_OK);
    for (const auto& t : tables) {
        SCOPED_TRACE(t.table);
        const dbHndl h = openInPasses([&] { return t.open(*t.handle, 0); });
        ASSERT_NE(h, 0);
        std::int32_t rec = 0;
        ASSERT_EQ(z4prepareWrite(h, rec), 0);
        int numeric = 0;
        for (int n = 1; n <= z4numFields(h); ++n) {
            FIELD4* f = dbFldPtr(h, n);
            // Only numeric fields are tried, and of these not the ones whose kind has xx in its
            // second and third places.
            if (f4type(f) != 'N' || dbFldKind(h, n).mid(1, 2) == "xx") continue;
            ++numeric;
            const int len = f4len(f), dec = f4decimals(f);
            const QString name = dbFldName(h, n);
            // The widest: nines in every place, the point taking one; one more: a digit more.
            const QString whole(dec > 0 ? len - dec - 1 : len, '9');
            // For a field of 10 places with 3 decimals this gives six nines, a point and three
            // nines, which fills it exactly; the wider value is 1999999.999 with 11 characters.
            // For a field of 3 places without decimals they are 999 and 1999.
            const QString widest = whole + (dec > 0 ? "." + QString(dec, '9') : QString());
            const QString wider = "1" + widest;
            for (Road road : {Typed, Computed, Whole}) {
                // A whole number cannot carry decimals, and nine places is the most that can be
                // tried: the wider value is then 1999999999, which still fits a 32-bit integer,
                // while a further digit would not.
                if (road == Whole && (dec > 0 || len > 9)) continue;
                SCOPED_TRACE(testing::Message() << name.toStdString() << " road " << road);
                // The typed road gets a comma in place of the point, as a user would enter it; the
                // other two convert the same text to a number first.
                const auto put = [&](const QString& v) {
                    if (road == Typed)
                        z4writeText(QString(v).replace('.', ','), h, n);
                    else if (road == Computed)
                        z4writeDouble(v.toDouble(), h, n);
                    else
                        z4writeLong(v.toInt(), h, n);
                };
                ib7seam::clearBoxes();
                // The counter of refusals runs on through the whole program, so only its growth by
                // one can be checked.
                const std::int32_t refused = z4refusedWrites();
                put(widest);
                // The bytes of the record are read directly, because a value read through the
                // number functions might look right although the field holds something else. The
                // field has no ending zero, so its length must be given.
                EXPECT_EQ(QString::fromLatin1(QByteArray(f4ptr(f), f4len(f))).trimmed(), widest);
                EXPECT_DOUBLE_EQ(z4readDouble(h, n), widest.toDouble());
                EXPECT_TRUE(ib7seam::boxes().empty());
                put(wider);
                // The refused value must leave the earlier one in place: neither cut to its last
                // digits nor replaced by asterisks or blanks.
                EXPECT_EQ(QString::fromLatin1(QByteArray(f4ptr(f), f4len(f))).trimmed(), widest);
                EXPECT_EQ(z4refusedWrites(), refused + 1);
                ASSERT_EQ(ib7seam::boxes().size(), 1u);
                const auto& box = ib7seam::boxes()[0];
                EXPECT_TRUE(box.title.contains(QString(t.table) + "." + name)) << box.title.toStdString();
                // The box shows the value with a decimal comma on each road, also when it came in
                // as a double.
                EXPECT_TRUE(box.title.contains(QString(wider).replace('.', ','))) << box.title.toStdString();
            }
        }
        // Guards against a table in which the conditions above skipped each field, so that the
        // loop would pass without testing anything.
        EXPECT_GT(numeric, 0);
        // Asterisks stored by another program: 0 in every sum, told once.
        int first = 0;
        // The search stops at the first numeric field under the same conditions as above; one is
        // certain to exist, since at least one was just counted.
        for (int n = 1; n <= z4numFields(h) && first == 0; ++n)
            if (f4type(dbFldPtr(h, n)) == 'N' && dbFldKind(h, n).mid(1, 2) != "xx") first = n;
        FIELD4* f = dbFldPtr(h, first);
        // Written with the engine's own assign, which bypasses the checks of the program's write
        // procedures and so can store what they would refuse.
        f4assign(f, QByteArray(f4len(f), '*').constData());
        ib7seam::clearBoxes();
        // The program remembers which fields it has already reported. That memory is cleared so
        // that the box is due again in this round.
        z4forgetUnreadable();
        EXPECT_EQ(z4readDouble(h, first), 0.0);
        EXPECT_EQ(z4readDouble(h, first), 0.0);
        // Reading as text counts too: after two reads as number and two as text there must still
        // be one box.
        EXPECT_EQ(z4readText(h, first), z4readText(h, first));
        ASSERT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_TRUE(ib7seam::boxes()[0].title.contains(dbFldName(h, first)));
        EXPECT_TRUE(ib7seam::boxes()[0].title.contains(t.table));
        // The record is emptied before it is written out, so neither the nines nor the asterisks
        // get into the table.
        z4blank(h);
        z4flush(h);
    }
}

// A typed amount keeps its value in a money field, or is refused with a box and the field
// keeps what it held; a blank text is 0.
TEST_F(Schema, ATypedAmountKeepsItsValueOrIsRefused)
{
    // Only the buffer of one new record is used; each case overwrites the same field, and the
    // field is read back from the buffer.
    const dbHndl h = openInPasses([&] { return dbf4openDokument(hDokument, 0); });
    ASSERT_NE(h, 0);
    std::int32_t rec = 0;
    ASSERT_EQ(z4prepareWrite(h, rec), 0);
    const int n = z4fieldNumber(h, "SNETTO");
    ASSERT_GT(n, 0);
    ib7seam::setDefault(IB7_OK);
    // What the rows show: a unit or a full stop after the amount is ignored, and so is a minus
    // behind it, while one in front counts. Points or commas between groups of three digits are
    // dropped, so 1.234.567 is a whole number and 1,234.56 has two decimals. In 1.234.56 and
    // 1.23.4 the last group is not three digits long, so the meaning is unclear and the text is
    // refused.
    const struct {
        const char* typed;
        const char* stored; // nullptr: refused
    } cases[] = {
        {"12,5.", "12.50"},         {"12,50 zł.", "12.50"},  {"12,50 (zł.)", "12.50"}, {"1.234.567", "1234567.00"},
        {"1 234,56 zł", "1234.56"}, {"1,234.56", "1234.56"}, {"-12,50", "-12.50"},     {"12-", "12.00"},
        {"1.234.56", nullptr},      {"abc", nullptr},        {"1.23.4", nullptr},      {"  ", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A known amount is put in before each case, so a refused text can be recognised by 77.70
        // still being there, and a blank text by its having changed to 0.00.
        z4writeText("77,70", h, n);
        ib7seam::clearBoxes();
        z4writeText(QString::fromUtf8(c.typed), h, n);
        // SNETTO is 11 characters wide; the number stands at the right, so the spaces before it
        // are trimmed.
        const QString stored = QString::fromLatin1(QByteArray(f4ptr(dbFldPtr(h, n)), 11)).trimmed();
        EXPECT_EQ(stored, c.stored ? QString(c.stored) : QString("77.70"));
        // An accepted text must not disturb the user at all, and a refused one must give exactly
        // one box.
        EXPECT_EQ(ib7seam::boxes().size(), c.stored ? 0u : 1u);
    }
    // Emptied before the flush, so no trial amount is left in the stored record.
    z4blank(h);
    z4flush(h);
}
