// The key builders of the schema and the date normaliser: pure functions, as tables of
// cases. Display dates follow the suite's regional format (dd.MM.yyyy); 15.03.2024 is
// day number 45366.

#include "data/BQ_FMT.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// No engine or table is needed, but display dates are read through the format settings. They are
// loaded before each test and reset after it, so that no test inherits the formats of another.
class SchemaKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        fm4resetForTests();
        fm4initFormats();
    }
    void TearDown() override { fm4resetForTests(); }
};

// Eight characters are taken as a stored date and other lengths as a display date, which is then
// converted. Length alone is not enough: "nonsense" has eight characters too and gives empty text.
// An unusable date thus looks the same to the caller as a missing one.
TEST_F(SchemaKeys, NormDate)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"20240315", "20240315"},
        {"15.03.2024", "20240315"},
        {"15-03-2024", "20240315"},
        {"2024-03-15", "20240315"}, // ten characters: read as a display date, year first
        {"00000100", ""}, // eight characters of value 100 are no stored date
        {"nonsense", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(dbf4normDate(c.in), QString(c.out)) << c.in;
}

// A key is its parts joined at fixed widths, numbers filled with zeros or blanks depending on the
// key: 42 is 0000042 in DkIDDK but "     42" in DkINDEKS. Both have to be kept, since a key is
// compared with the index character by character and another width or filler would miss the
// records.
TEST_F(SchemaKeys, Builders)
{
    const QString B = QStringLiteral("B");
    // Many builders stop at the first optional part that is zero or empty, leaving a shorter key
    // that matches the start of the longer ones. DokIddkNal with account 0 gives B0000007 although
    // a letter and a date are passed as well. Not every zero stops a key: MgIDM with 0 is B000.
    struct Case {
        const char* what;
        // The call is kept as a function and runs in the loop below. Dates enter a key either as
        // eight digits or as a day number, and the stored and display forms give the same key.
        // DokTyp passes 2024-03-15 on unchanged, though dbf4normDate would convert it.
        std::function<QString()> key;
        // Letter codes are cut or padded to the width of their key: K+N gives K in KasIdkp, K+NX
        // gives K+N in KasTyp, and K-N gives K- in KasKonto. There K, account 5 and day 45366 join
        // as "K ", "  5" and "45366".
        const char* expected;
    } cases[] = {
        {"BkIDBK", [&] { return dbf4keyBkIDBK(B, 12); }, "B   12"},
        {"DkIDDK", [&] { return dbf4keyDkIDDK(B, 42); }, "B0000042"},
        {"DkINDEKS", [&] { return dbf4keyDkINDEKS(B, 42); }, "B     42"},
        {"DokIDF", [&] { return dbf4keyDokIDF(B, 5, "V"); }, "0000005BV"},
        {"DokTyp stored", [&] { return dbf4keyDokTyp(B, "V", "20240315"); }, "BV20240315"},
        {"DokTyp display", [&] { return dbf4keyDokTyp(B, "V", "15.03.2024"); }, "BV20240315"},
        {"DokTyp no date", [&] { return dbf4keyDokTyp(B, "V", ""); }, "BV"},
        {"DokTyp year-first", [&] { return dbf4keyDokTyp(B, "V", "2024-03-15"); }, "BV2024-03-15"},
        {"DokMTyp", [&] { return dbf4keyDokMTyp(B, 1, "W", "20240315"); }, "B001W20240315"},
        {"DokIddk", [&] { return dbf4keyDokIddk(B, 7, "V", "15.03.2024"); }, "B0000007V20240315"},
        {"DokIddkNal account 0", [&] { return dbf4keyDokIddkNal(B, 7, 0, "Z", "20240315"); }, "B0000007"},
        {"DokIddkNal no letter", [&] { return dbf4keyDokIddkNal(B, 7, 1, "", "20240315"); }, "B0000007001"},
        {"DokIddkNal no date", [&] { return dbf4keyDokIddkNal(B, 7, 1, "Z", ""); }, "B0000007001Z"},
        {"DokIddkNal all", [&] { return dbf4keyDokIddkNal(B, 7, 1, "Z", "20240315"); }, "B0000007001Z45366"},
        {"DokIddkNal display", [&] { return dbf4keyDokIddkNal(B, 7, 1, "Z", "15.03.2024"); }, "B0000007001Z45366"},
        {"NrDate", [&] { return dbf4keyNrDate(B, 2, "20240315"); }, "B00245366"},
        {"NrDate no date", [&] { return dbf4keyNrDate(B, 2, ""); }, "B002"},
        {"FiIdfi", [&] { return dbf4keyFiIdfi(B, 1); }, "B0001"},
        {"KasIdkp", [&] { return dbf4keyKasIdkp(B, 3, "K+N"); }, "B0000003K"},
        {"KasIdf", [&] { return dbf4keyKasIdf(B, 3, "G-"); }, "B0000003G"},
        {"KasIddk account 0", [&] { return dbf4keyKasIddk(B, 9, 0, "20240315"); }, "B0000009"},
        {"KasIddk", [&] { return dbf4keyKasIddk(B, 9, 12, "20240315"); }, "B0000009 1245366"},
        {"KasData", [&] { return dbf4keyKasData(B, 2, "15.03.2024"); }, "B  245366"},
        {"KasTyp ignores the branch", [&] { return dbf4keyKasTyp(B, "K+", "20240315"); }, "K+ 45366"},
        {"KasTyp long type", [&] { return dbf4keyKasTyp(B, "K+NX", ""); }, "K+N"},
        {"KasTypNum", [&] { return dbf4keyKasTypNum("K+NX", "M", "15.03.2024"); }, "K+NM202403  "},
        {"KasKonto account 0", [&] { return dbf4keyKasKonto("K-N", 0, "20240315"); }, "K-"},
        {"KasKonto", [&] { return dbf4keyKasKonto("K", 5, "20240315"); }, "K   545366"},
        {"MgIDM", [&] { return dbf4keyMgIDM(B, 0); }, "B000"},
        {"MgINDEKS", [&] { return dbf4keyMgINDEKS(B, 4); }, "B  4"},
        {"NaIDK account 0", [&] { return dbf4keyNaIDK(B, 77, 0); }, "B     77"},
        {"NaIDK account 3", [&] { return dbf4keyNaIDK(B, 77, 3); }, "B     77  3"},
        {"RaTowOs", [&] { return dbf4keyRaTowOs(B, 10, 2); }, "B 10  2"},
        {"RaTowOs group 0", [&] { return dbf4keyRaTowOs(B, 10, 0); }, "B 10"},
        {"TDokIdf", [&] { return dbf4keyTDokIdf(B, 12, 3, "a"); }, "B00000120003a"},
        {"TDokIdf line 0", [&] { return dbf4keyTDokIdf("X", 0, 0, "a"); }, "X0000000"},
        {"TDokH", [&] { return dbf4keyTDokH(B, 5, 45366); }, "B000000545366"},
        {"TDokH day 0", [&] { return dbf4keyTDokH(B, 5, 0); }, "B0000005"},
        {"TDokHIdm goods 0", [&] { return dbf4keyTDokHIdm(B, 1, 0, 45366); }, "B001"},
        {"TDokHIdm", [&] { return dbf4keyTDokHIdm(B, 1, 5, 45366); }, "B001000000545366"},
        {"TDokIn", [&] { return dbf4keyTDokIn(B, 1, 5, 0); }, "B0010000005"},
        {"ThIDT", [&] { return dbf4keyThIDT(B, 123); }, "B0000123"},
        {"ThGRUPA", [&] { return dbf4keyThGRUPA(B, 5); }, "B  5"},
        {"ThPROD", [&] { return dbf4keyThPROD(B, 8, "Młot").toString(); }, "B0000008Młot"},
        {"TmIDT", [&] { return dbf4keyTmIDT(B, 5, 2); }, "B0000005002"},
        {"TmIDT warehouse 0", [&] { return dbf4keyTmIDT(B, 5, 0); }, "B0000005"},
        {"TmIDM", [&] { return dbf4keyTmIDM(B, 2); }, "B002"},
        {"TmLOC", [&] { return dbf4keyTmLOC(B, 2, "a-1"); }, "B002a-1"},
        {"TPzIDD", [&] { return dbf4keyTPzIDD(B, 4, 7); }, "B0000004  7"},
        {"TPzIDD group 0", [&] { return dbf4keyTPzIDD(B, 4, 0); }, "B0000004"},
        {"TPzIDD supplier 0", [&] { return dbf4keyTPzIDD(B, 0, 7); }, "B0000000"},
        {"TPzIDDT", [&] { return dbf4keyTPzIDDT(B, 4, 5); }, "B00000040000005"},
        {"TPzIDT", [&] { return dbf4keyTPzIDT(B, 5, "15.03.2024"); }, "B000000545366"},
        {"TaxbookIDF", [&] { return dbf4keyTaxbookIDF(B, 5); }, "B0000005"},
        {"TaxbookNR month", [&] { return dbf4keyTaxbookNR(B, "20240315", 0); }, "B202403"},
        {"TaxbookNR", [&] { return dbf4keyTaxbookNR(B, "20240315", 12); }, "B20240300012"},
        {"TaxbookREJ", [&] { return dbf4keyTaxbookREJ(B, "20240315", 2); }, "B202403002"},
        {"TaxbookTYP register 0", [&] { return dbf4keyTaxbookTYP(B, "20240315", "Z", 0); }, "B20240315Z"},
        {"TaxbookTYP", [&] { return dbf4keyTaxbookTYP(B, "20240315", "Z", 2); }, "B20240315Z  002"},
        {"RzIDR", [&] { return dbf4keyRzIDR(B, 17); }, "B000017"},
        {"RzIDD", [&] { return dbf4keyRzIDD(B, 4, "20240315"); }, "B000000420240315"},
        {"RzIDD display", [&] { return dbf4keyRzIDD(B, 4, "15.03.2024"); }, "B000000420240315"},
        {"RzIDD small value", [&] { return dbf4keyRzIDD(B, 4, "00000999"); }, "B0000004"},
        {"TrIDR line 0", [&] { return dbf4keyTrIDR(B, 17, 0); }, "B000017"},
        {"TrIDR line 998", [&] { return dbf4keyTrIDR(B, 17, 998); }, "B000017  998"},
        {"TrIDT", [&] { return dbf4keyTrIDT(B, 5, "20240315"); }, "B000000545366"},
    };
    // The expected text is read as UTF-8 because the ThPROD row holds a Polish letter; the label
    // tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(c.key(), QString::fromUtf8(c.expected)) << c.what;
    // dbf4keyThPROD returns a variant, and toString() in the table would also convert other types,
    // so the type it holds is checked here by itself.
    EXPECT_EQ(dbf4keyThPROD(B, 8, "x").typeId(), QMetaType::QString);
}

} // namespace
