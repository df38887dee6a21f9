// Document kinds and their profiles: the profile table over its 54 keys, the switches
// its positions give and what the positions claim per kind; the stock-effect codes over
// every pattern and pair; captions, default states, the rights of each kind and the
// adjustments of a loaded profile.

#include "trade/dokkinds.h"
#include "trade/texts.h"

#include "platform/forms/testing/formtester.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

// The tests share one global open document, OpenDok: open() writes its kind, states and source,
// the load fills its profile OpenDok.prof, and the calls under test read or change it there.
// Fields that open() does not write, such as toReceipt and locked, keep what a test gave them from
// one open() to the next, and some tests count on that. Message boxes go to ib7seam, which answers
// them and keeps them for boxes().
class DokKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        a4setAllRights();
        dok__resetForTests();
        // The probe lives outside the fixture object, so a lambda set by one test would still
        // answer in the next. It is cleared before and after, since a failed ASSERT leaves a test
        // before its own clearing line.
        dok__setRepricingProbe(nullptr);
    }
    void TearDown() override
    {
        dok__setRepricingProbe(nullptr);
        ib7seam::disable();
    }
    // The open document of a kind in a state, its profile loaded.
    void open(const char* kind, const char* state = "S", const char* src = "-", const char* conn = "-")
    {
        // Kind, states and source go in before the load, because the load itself looks at the
        // source: invoice V with source "G" comes out with party mode 2 instead of the table's 1.
        OpenDok.RDOK = QString::fromLatin1(kind);
        OpenDok.dokState = QString::fromLatin1(state);
        OpenDok.srcKind = QString::fromLatin1(src);
        OpenDok.connState = QString::fromLatin1(conn);
        ASSERT_EQ(dok__LoadFlags(OpenDok.RDOK, OpenDok.dokState), 0) << kind << state;
    }
};

// The profile table as it stands, pairs sharing a string on one row.
const std::vector<std::pair<std::vector<const char*>, const char*>> kTable = {
    {{"SG"}, "1 Z0011001010100010002001102111010010000100002100000000"},
    {{"ZG"}, "1  0011001010000000000100102111010010100100012100000000"},
    {{"SR", "SV"}, "1 Z0011001011100010012001111111211011000100001100000000"},
    {{"ZR", "ZV"}, "1  0011001010100000110100111111211011100100011100000000"},
    {{"SI"}, "4 Z0071001011110010001000111020001011000000000000000000"},
    {{"ZI"}, "4  0071001010110000001000111020001011000000000000000000"},
    {{"SA", "SC"}, "1 Z0011000010100010011000011121231110000100001000000000"},
    {{"ZA", "ZC"}, "1  0011000010100000111100011121231110100100011000000000"},
    {{"SB"}, "1 Z0011000010100010001000002121030110000000002000000000"},
    {{"ZB"}, "1  0011000010100000101100002121030110100100012000000000"},
    {{"SD"}, "2 Z0011001111110010012001111021101011000010001010000000"},
    {{"ZD"}, "2  0011001110110000010100111021101011100010021010000000"},
    {{"ST"}, "2 Z0011000010110010011000011021101110000010001000000000"},
    {{"ZT"}, "2  0011000010110000011100011021101110100010021000000000"},
    {{"SU"}, "4 Z0041001111100010002001111100001011000000000000000000"},
    {{"ZU"}, "4  0041001110100000100000111100001011000100000000000000"},
    {{"SP", "SJ"}, "3 Z0011001111110010012001111121101001000011100000000000"},
    {{"ZP", "ZJ"}, "3  0011001110110000010000111121101001100111100000000000"},
    {{"SW"}, "3 Z0011001011100010012001111111211001000001000000000000"},
    {{"ZW"}, "3  0011001010100000110000111111211001100101000000000000"},
    {{"SN"}, "3 Z0020001111120010002001101121000001000011000000000000"},
    {{"ZN"}, "3  0020001110120000000000101121001001100111000000000000"},
    {{"SE"}, "3 Z0030001011100010002001101102001001000001000000000000"},
    {{"ZE"}, "3  0030001010100000000000101102001001100101000000000000"},
    {{"SL"}, "3 Z0030001110100010002001102102000001000001000000000000"},
    {{"ZL"}, "3  0030001110000000000000102102000001100101000000000000"},
    {{"SO"}, "3 Z0030001010100010002001100111001001000101000100000000"},
    {{"ZO"}, "3  0030001010100000100000100111001001100101000100000000"},
    {{"SY"}, "3 Z0020000110100010002001100111001001000001000000000000"},
    {{"ZY"}, "3  0020000110100000100000100111001001100101000010000000"},
    {{"SZ", "S9"}, "3 Z0051000010100010002000011121001101000001000000000000"},
    {{"ZZ", "Z9"}, "3  0051000010100000000000011121001101100101000000000000"},
    {{"SS"}, "3 Z0031001011100010002000011111001101000111000000000000"},
    {{"ZS", "ZF"}, "3  0031001010100000100000011111001101100111000000000000"},
    {{"SK"}, "3 Z0020001010100010002001102101000001100111000000000000"},
    {{"ZK"}, "3  0020001010100000000000102101000001100111000000000000"},
    {{"SH"}, "3 Z0032001011100010002001101102000001000001000000000000"},
    {{"ZH"}, "3  0032001010100000000000101102000001100101000000000000"},
    {{"SF"}, "3 Z0031001011100010002001011111001101000111000000000000"},
    {{"SQ"}, "4 Z0080001011100010001001111100000010000000000000000000"},
    {{"ZQ"}, "4  0080001010100000001001111100000010000100000000000000"},
    {{"SX"}, "4 Z0070001011100010001001111100001000000001000000000000"},
    {{"ZX"}, "4  0070001010100000001001111100001000000101000000000000"},
    {{"SM"}, "4 Z0011001010000010001001102100000000000100000000000000"},
    {{"ZM"}, "4  0011001010000010001000102100000000100100000000000000"},
};

// Each switch with its position.
struct Pos {
    const char* name;
    // Counted from 1, so the character is flags.at(pos - 1). Example: canNew at 10 reads index 9,
    // which is "1" in the row of SG and "0" in the row of SA.
    int pos;
    std::int16_t DokProfile::*sw;
};
// Position 3 is compared on its own as approveTo. Positions without an entry here, 2, 4 to 9, 16,
// 17, 19, 21, 38 to 40 and 49 to 55, are covered by the comparison of whole strings and by no
// switch. A new switch needs its row here, or the loop does not tie its member to its place in the
// string.
const Pos kPos[] = {
    {"kindClass", 1, &DokProfile::kindClass},        {"canNew", 10, &DokProfile::canNew},
    {"askNewGoods", 11, &DokProfile::askNewGoods},   {"editLines", 12, &DokProfile::editLines},
    {"editParty", 13, &DokProfile::editParty},       {"editHeader", 14, &DokProfile::editHeader},
    {"secondNumber", 15, &DokProfile::secondNumber}, {"canDelete", 18, &DokProfile::canDelete},
    {"canExport", 20, &DokProfile::canExport},       {"keepZeroQty", 22, &DokProfile::keepZeroQty},
    {"canCorrect", 23, &DokProfile::canCorrect},     {"allowRepeat", 24, &DokProfile::allowRepeat},
    {"loadGoods", 25, &DokProfile::loadGoods},       {"expandKits", 26, &DokProfile::expandKits},
    {"fullParty", 27, &DokProfile::fullParty},       {"partyMode", 28, &DokProfile::partyMode},
    {"ownNumber", 29, &DokProfile::ownNumber},       {"secondNumberView", 30, &DokProfile::secondNumberView},
    {"totalsMode", 31, &DokProfile::totalsMode},     {"paymentView", 32, &DokProfile::paymentView},
    {"discountMode", 33, &DokProfile::discountMode}, {"transportView", 34, &DokProfile::transportView},
    {"sourceLines", 35, &DokProfile::sourceLines},   {"allowServices", 36, &DokProfile::allowServices},
    {"weightView", 37, &DokProfile::weightView},     {"canPrint", 41, &DokProfile::canPrint},
    {"costPrices", 42, &DokProfile::costPrices},     {"renumberConnLines", 43, &DokProfile::renumberConnLines},
    {"receiptMode", 44, &DokProfile::receiptMode},   {"duesMode", 45, &DokProfile::duesMode},
    {"payMode", 46, &DokProfile::payMode},           {"issueSlip", 47, &DokProfile::issueSlip},
    {"receiptSlip", 48, &DokProfile::receiptSlip},
};

std::map<QString, QString> tableByKey()
{
    // Gives each key its own entry: the row of "SR" and "SV" becomes two entries with the same
    // string. A key written twice in kTable would keep the string of its later row.
    std::map<QString, QString> out;
    for (const auto& [keys, flags] : kTable)
        for (const char* k : keys) out[QString::fromLatin1(k)] = QString::fromLatin1(flags);
    return out;
}

// One character per kind, 27 in number, which with the states S and Z make the 54 keys. The tests
// that list kinds in groups count them and compare with this size, so a kind added here must be
// put in a group there too.
const QString kKinds = QStringLiteral("VRGACBIDTUPJWNEOYZSFH9KLXQM");

// The expected strings are this test's own copy of the table, so a digit changed on one side alone
// fails here. Each key is then loaded as an open document, and the switches of kPos must equal the
// digits at their positions.
TEST_F(DokKinds, EveryKeyParsesIntoTheSwitchesItsDigitsGive)
{
    const auto table = tableByKey();
    ASSERT_EQ(table.size(), 54u);
    std::set<QString> distinct;
    for (const auto& [key, flags] : table) distinct.insert(flags);
    // 45 is the number of rows of kTable: no two rows hold the same string, so kinds with equal
    // profiles stand together on one row.
    EXPECT_EQ(distinct.size(), 45u);
    // The loop below asks for the test's own keys and would not notice a further one in the
    // program's table; the equal size rules that out.
    EXPECT_EQ(dok__FlagsTable().size(), 54u);
    // Every kind has a saved and an approved profile.
    for (QChar k : kKinds)
        for (const char* s : {"S", "Z"}) EXPECT_EQ(table.count(QString::fromLatin1(s) + k), 1u) << s << k.toLatin1();

    for (const auto& [key, flags] : table) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_EQ(flags.size(), 55);
        EXPECT_EQ(dok__FlagsOf(key), flags);
        // A fresh record for each key, since the load can override digits according to the source
        // and toReceipt of the open document. With values left from before, the profile might not
        // be the table's.
        OpenDok = OpenDokRecord{};
        // The key is state then kind, the arguments are kind then state: "ZG" is loaded as kind
        // "G" in state "Z".
        ASSERT_EQ(dok__LoadFlags(key.mid(1), key.left(1)), 0);
        for (const Pos& p : kPos) EXPECT_EQ(OpenDok.prof.*(p.sw), flags.at(p.pos - 1).digitValue()) << p.name;
        EXPECT_EQ(OpenDok.prof.approveTo, flags.at(2));
        // A saved document is approved to "Z"; an approved one never again.
        EXPECT_EQ(OpenDok.prof.approveTo, key.startsWith('S') ? QChar('Z') : QChar(' '));
    }
    // SF has its own profile, though ZF shares that of ZS.
    EXPECT_NE(dok__FlagsOf("SF"), dok__FlagsOf("SS"));
    EXPECT_EQ(dok__FlagsOf("ZF"), dok__FlagsOf("ZS"));
}

// Here the expected values come from rules over state and kind, not from the digits, and are
// compared with the parsed strings. A digit changed by mistake in both copies of the table still
// fails if it breaks its rule.
TEST_F(DokKinds, WhatThePositionsClaimHoldsForEveryProfile)
{
    // Per switch: the value each pair (state, kind) must carry.
    using Rule = std::function<int(QChar state, QChar kind)>;
    const auto in
        = [](const char* kinds) { return [kinds](QChar k) { return QString::fromLatin1(kinds).contains(k); }; };
    const auto approved = [](QChar s) { return s == 'Z'; };
    // Member and rule stand side by side, and a failure names the rule by its index from 0.
    // Example: editHeader is 0 for "ZG", for "ZL" and for M in both states, and 1 otherwise, so
    // "SG" gives 1. The switches editParty, canDelete, keepZeroQty, loadGoods, fullParty,
    // secondNumberView, transportView, weightView and canPrint have no rule in this list; their
    // digits are held by the table alone.
    const std::vector<std::pair<std::int16_t DokProfile::*, Rule>> claims = {
        {&DokProfile::kindClass,
         [&](QChar, QChar k) {
             return in("GRVACB")(k) ? 1 : in("DT")(k) ? 2 : in("IUQXM")(k) ? 4 : 3;
         }},
        {&DokProfile::canNew, [&](QChar, QChar k) { return in("ACBTYZ9")(k) ? 0 : 1; }},
        {&DokProfile::askNewGoods, [&](QChar, QChar k) { return in("DUPNLYJ")(k) ? 1 : 0; }},
        {&DokProfile::editLines, [](QChar, QChar) { return 1; }},
        {&DokProfile::editHeader, [&](QChar s, QChar k) { return (s == 'Z' && in("GL")(k)) || k == 'M' ? 0 : 1; }},
        {&DokProfile::secondNumber, [&](QChar, QChar k) { return in("IDTPJ")(k) ? 1
                                                              : k == 'N'        ? 2
                                                                                : 0; }},
        {&DokProfile::canExport, [&](QChar s, QChar k) { return approved(s) && in("RVACBUWOYSF")(k) ? 1 : 0; }},
        {&DokProfile::canCorrect, [&](QChar s, QChar k) { return approved(s) && in("GRVACBDT")(k) ? 1 : 0; }},
        {&DokProfile::allowRepeat, [](QChar, QChar) { return 0; }},
        {&DokProfile::expandKits, [&](QChar, QChar k) { return in("ACBTZSF9")(k) ? 0 : 1; }},
        {&DokProfile::partyMode, [&](QChar, QChar k) { return in("OY")(k)   ? 0
                                                           : in("GBLKM")(k) ? 2
                                                                            : 1; }},
        {&DokProfile::ownNumber, [&](QChar, QChar k) { return in("IDT")(k) ? 0 : 1; }},
        {&DokProfile::totalsMode, [&](QChar, QChar k) { return in("IUQXM")(k) ? 0
                                                            : in("ELH")(k)    ? 2
                                                                              : 1; }},
        {&DokProfile::paymentView, [&](QChar, QChar k) { return in("DTPJ")(k) ? 1
                                                             : in("RVACW")(k) ? 2
                                                                              : 0; }},
        {&DokProfile::discountMode, [&](QChar, QChar k) { return in("GRVW")(k) ? 1
                                                              : in("ACB")(k)   ? 3
                                                                               : 0; }},
        {&DokProfile::sourceLines, [&](QChar, QChar k) { return in("ACBTZSF9")(k) ? 1 : 0; }},
        {&DokProfile::allowServices, [&](QChar, QChar k) { return in("GRVIACBDTUQ")(k) ? 1 : 0; }},
        {&DokProfile::costPrices, [&](QChar, QChar k) { return in("DTPNSKJF")(k) ? 1 : 0; }},
        // The warehouse kinds and X.
        {&DokProfile::renumberConnLines, [&](QChar, QChar k) { return in("PJWNEOYZSFH9KLX")(k) ? 1 : 0; }},
        {&DokProfile::receiptMode, [&](QChar, QChar k) { return in("PJ")(k) ? 1 : 0; }},
        {&DokProfile::duesMode,
         [&](QChar s, QChar k) {
             // The state is asked first, so a saved document gives 0 whatever its kind; then "ZG"
             // gives 1, "ZD" 2 and "ZW" 0.
             return !approved(s) ? 0 : in("GRVACB")(k) ? 1 : in("DT")(k) ? 2 : 0;
         }},
        {&DokProfile::payMode, [&](QChar, QChar k) { return in("RVACDT")(k) ? 1
                                                         : in("GB")(k)      ? 2
                                                                            : 0; }},
        {&DokProfile::issueSlip, [&](QChar, QChar k) { return in("GRVO")(k) ? 1 : 0; }},
        {&DokProfile::receiptSlip, [&](QChar s, QChar k) { return k == 'D' || (s == 'Z' && k == 'Y') ? 1 : 0; }},
    };
    for (const auto& [key, flags] : tableByKey()) {
        const DokProfile p = dok__ParseFlags(flags);
        for (std::size_t i = 0; i < claims.size(); ++i)
            EXPECT_EQ(p.*(claims[i].first), claims[i].second(key.at(0), key.at(1))) << key.toStdString() << " #" << i;
    }
}

TEST_F(DokKinds, ABlankStateIsSavedAndAnUnknownPairKeepsTheProfile)
{
    open("V", " ");
    EXPECT_EQ(OpenDok.prof, dok__ParseFlags(dok__FlagsOf("SV")));
    const DokProfile before = OpenDok.prof;
    // Set to true by hand because V is no correction: a load that reached its derived switches
    // before failing would turn it false, and the check below would show it.
    OpenDok.isCorrection = true;
    // The pairs fail for different reasons: a known kind in a state that is neither S nor Z, a
    // kind without a profile, and an empty kind. The title is the text followed by kind and state,
    // so the first one ends in "VX".
    for (const auto& [kind, state] : {std::pair{"V", "X"}, {"?", "S"}, {"", "Z"}}) {
        ib7seam::clearBoxes();
        EXPECT_EQ(dok__LoadFlags(kind, state), -1);
        ASSERT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_EQ(ib7seam::boxes()[0].title, trtext::unknownDokState + kind + state);
        EXPECT_EQ(OpenDok.prof, before);
        EXPECT_TRUE(OpenDok.isCorrection);
    }
    // The expected titles above are built from the constant itself, so its wording is pinned here
    // as a literal.
    EXPECT_EQ(trtext::unknownDokState, "dok__LoadFlags: Dokument o niezanym stanie: ");
}

TEST_F(DokKinds, TheLoadSetsTheDerivedSwitchesAndTheReceiptRule)
{
    for (QChar k : kKinds) {
        // Raised before each load, so that the false expected below proves that the load lowers
        // it; dok__AdjustFlags is what raises it for a return.
        OpenDok.returnMode = true;
        ASSERT_EQ(dok__LoadFlags(QString(k), "Z"), 0);
        EXPECT_EQ(OpenDok.isCorrection, QStringLiteral("ACBT").contains(k)) << k.toLatin1();
        EXPECT_EQ(OpenDok.isReturn, QStringLiteral("Z9SF").contains(k)) << k.toLatin1();
        EXPECT_FALSE(OpenDok.returnMode);
    }
    // An invoice made from a receipt: no party, payment or transport unless it is the
    // receipt's own invoice.
    open("V", "S", "G");
    // The table gives "SV" the values 1, 2 and 1 for party mode, payment and transport. With
    // source "G" the load makes them 2, 0 and 0; with toReceipt set, as below, the table's values
    // stand.
    EXPECT_EQ(OpenDok.prof.partyMode, 2);
    EXPECT_EQ(OpenDok.prof.paymentView, 0);
    EXPECT_EQ(OpenDok.prof.transportView, 0);
    OpenDok.toReceipt = 1;
    open("V", "S", "G");
    EXPECT_EQ(OpenDok.prof.partyMode, 1);
    EXPECT_EQ(OpenDok.prof.paymentView, 2);
    EXPECT_EQ(OpenDok.prof.transportView, 1);
}

// --- Stock effect ----------------------------------------------------------------------------
TEST_F(DokKinds, StockEffectOverEveryPatternAndPair)
{
    // The key lists the kinds that share a pattern. A pattern is a row of triples, two characters
    // of code and a blank, and the pair of states picks the triple to read. An empty pattern leads
    // to the code "##".
    const std::map<QString, QString> patterns = {
        {"VRG", "-# -# -# -- -# -- "},     {"D", "## ## ## ++ ## ++ "},       {"PJNYZ9", "## ++ ## ## ++ ++ "},
        {"WHEOSFL", "-# -- -# -# -- -- "}, {"K", "## -- ## ## -- -- ## ++ "}, {"ACBITUXQM", ""},
    };
    // A pair of states and the triple it selects, counted from 1. The spellings "S", "S-", "-",
    // "-S" and "-Z" share the first triple, "Z" and "Z-" the second. "S+" and "Z+" reach for the
    // 7th and 8th, which of these patterns K alone has.
    const std::vector<std::pair<const char*, int>> pairs = {
        {"S", 1},  {"S-", 1}, {"-", 1},  {"-S", 1}, {"-Z", 1}, {"Z", 2},  {"Z-", 2},
        {"SS", 3}, {"SZ", 4}, {"ZS", 5}, {"ZZ", 6}, {"S+", 7}, {"Z+", 8},
    };
    int kinds = 0;
    for (const auto& [letters, pattern] : patterns)
        for (QChar k : letters) {
            ++kinds;
            EXPECT_EQ(dok__ModMagPattern(QString(k)), pattern);
            for (const auto& [pair, triple] : pairs) {
                // Triple n starts at (n - 1) * 3. For W and "ZS" n is 5, so the offset is 12 and
                // the code "-- ". For W and "S+" the offset is 18, the pattern's whole length, and
                // mid() gives an empty string. The "##" of a kind without a pattern has no
                // trailing blank, unlike a code cut from a pattern.
                const QString expected = pattern.isEmpty() ? QStringLiteral("##") : pattern.mid((triple - 1) * 3, 3);
                EXPECT_EQ(dok__LoadModMag(QString(k), pair), expected) << k.toLatin1() << " " << pair;
            }
        }
    EXPECT_EQ(kinds, kKinds.size());
    EXPECT_TRUE(ib7seam::boxes().empty());
    // A stock correction by its direction: "+" while saved and approved, "-" likewise.
    EXPECT_EQ(dok__LoadModMag("K", "S+"), "## ");
    EXPECT_EQ(dok__LoadModMag("K", "Z+"), "++ ");
    EXPECT_EQ(dok__LoadModMag("K", "S-"), "## ");
    EXPECT_EQ(dok__LoadModMag("K", "Z-"), "-- ");
    // A pattern without a 7th or 8th triple gives an empty code.
    EXPECT_EQ(dok__LoadModMag("V", "S+"), "");
    EXPECT_EQ(dok__LoadModMag("W", "Z+"), "");
}

TEST_F(DokKinds, TheOpenDocumentsPairAndTheSwitchesThatStopTheStockEffect)
{
    OpenDok.RDOK = "W";
    OpenDok.dokState = "Z";
    OpenDok.connState = "S";
    EXPECT_EQ(dok__LoadModMag(), "-- ");
    // A blank own state counts as S, so the pair becomes "SZ" and the fourth triple, "-# ", is
    // read instead of the fifth.
    OpenDok.dokState = " "; // saved
    OpenDok.connState = "Z";
    EXPECT_EQ(dok__LoadModMag(), "-# ");
    OpenDok.connState = " ";
    EXPECT_EQ(dok__LoadModMag("", ""), "-# ");
    EXPECT_EQ(dok__LoadModMag("", " Z"), "-# "); // a blank state in a given pair is saved too
    // Sets both the current code and the previous one from the open document, so right after it
    // the two are equal.
    dok__InitModMag();
    EXPECT_EQ(OpenDok.modMag, "-# ");
    EXPECT_EQ(OpenDok.modMagPrev, "-# ");
    // Either switch alone is enough, so each is raised and lowered in turn. Without it K with "Z+"
    // gives "++ ". The pair "nonsense" gives "##" without a box, which shows that the switch is
    // looked at before the pair.
    for (std::int16_t OpenDokRecord::*sw : {&OpenDokRecord::noStockControl, &OpenDokRecord::toReceipt}) {
        OpenDok.*sw = 1;
        EXPECT_EQ(dok__LoadModMag("K", "Z+"), "##");
        EXPECT_EQ(dok__LoadModMag("V", "nonsense"), "##");
        OpenDok.*sw = 0;
    }
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(DokKinds, AnUnknownStatePairIsReportedAndChangesNoStock)
{
    EXPECT_EQ(dok__LoadModMag("P", "SX"), "##");
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, "dok__LoadModMag: podano nieznaną kombinację stanów: 'SX'");
    // A kind without a pattern never looks at the pair.
    ib7seam::clearBoxes();
    EXPECT_EQ(dok__LoadModMag("A", "SX"), "##");
    EXPECT_TRUE(ib7seam::boxes().empty());
}

// --- Captions, default states, rights ------------------------------------------------------
TEST_F(DokKinds, CaptionsByKindAndSource)
{
    struct Case {
        const char* kind;
        const char* src;
        // Picks the caption: in these rows 1 is the document's own title, 2 the line for the
        // related document's number, 3 the party or the other warehouse and 4 the date. Selectors
        // 5 and 0 give an empty text, as do an unknown kind and a kind of two letters.
        int selector;
        const char* text;
    };
    const Case cases[] = {
        {"V", "-", 1, "Faktura VAT numer"},
        {"V", "G", 2, " Numer paragonu"},
        {"V", "W", 2, " Numer dokumentu WZ"},
        {"R", "G", 2, " Numer paragonu"},
        {"R", "-", 2, " Numer dokumentu WZ"},
        {"V", "-", 3, " Kupujący"},
        {"G", "-", 3, "?"},
        {"A", "V", 2, " do faktury VAT numer"},
        {"A", "A", 2, " do faktury koryg. nr"},
        {"C", "R", 2, " do rachunku upr. nr"},
        {"C", "C", 2, " do rachunku koryg. nr"},
        {"B", "G", 2, " do paragonu numer"},
        {"B", "B", 2, " do korekty par. nr"},
        {"W", "V", 2, " Numer faktury VAT"},
        {"W", "R", 2, " Numer rachunku upr."},
        {"W", "G", 2, " Numer paragonu"},
        {"W", "-", 2, " Numer paragonu"},
        {"Y", "-", 3, " Magazyn źródłowy"},
        {"O", "-", 3, " Magazyn docelowy"},
        {"K", "-", 1, " Dokument KM numer"},
        {"L", "-", 1, " Protokół likwidacji nr"},
        {"X", "-", 1, "Żądanie zwrotu numer"},
        {"9", "-", 2, " Numer rozchodu RO"},
        {"E", "-", 2, ""},
        {"M", "-", 4, " Data wyst."},
        {"Q", "-", 5, ""},
        {"Q", "-", 0, ""},
        {"?", "-", 1, ""},
        {"VV", "-", 1, ""},
    };
    for (const Case& c : cases) {
        // The kind is an argument but the source is read from the open document, so it must be set
        // before the call. W with selector 2 gives an invoice, a bill or a receipt caption for
        // source "V", "R" or "G".
        OpenDok.srcKind = QString::fromLatin1(c.src);
        EXPECT_EQ(dok__KindText(c.selector, QString::fromUtf8(c.kind)), QString::fromUtf8(c.text))
            << c.kind << " " << c.src << " " << c.selector;
    }
    OpenDok.srcKind = "R";
    dok__SetKind("W");
    EXPECT_EQ(OpenDok.RDOK, "W");
    dok__LoadKindNames();
    EXPECT_EQ(OpenDok.titleCaption, "Dokument WZ numer");
    EXPECT_EQ(OpenDok.secondCaption, " Numer rachunku upr.");
    EXPECT_EQ(OpenDok.partyCaption, " Odbiorca");
    EXPECT_EQ(OpenDok.dateCaption, " Data wyst.");

    for (QChar k : kKinds)
        EXPECT_EQ(dok__DefaultTyp(QString(k)), QStringLiteral("PJD").contains(k) ? "S---G0" : "S---") << k.toLatin1();
}

TEST_F(DokKinds, EachKindAsksItsOwnRights)
{
    struct Rights {
        const char* kinds;
        // Issuing a document and editing an approved one are two separate rights, and the kinds of
        // a group share both numbers.
        int issue, approvedEdit;
    };
    const Rights rights[] = {{"VRGACBI", 21, 34}, {"DTPJ", 24, 37}, {"UXQM", 27, 40}, {"W", 22, 35},
                             {"NEKL", 26, 39},    {"OY", 25, 38},   {"Z", 23, 36},    {"SFH9", 112, 111}};
    // Grants everything and then takes one right away, so a refusal can come from that right
    // alone. Rights count from 1 and USERACCESS from 0: right 21 is the character at index 20.
    const auto refuse = [](int right) {
        a4setAllRights();
        a4User.USERACCESS[right - 1] = '0';
    };
    int kinds = 0;
    for (const Rights& r : rights)
        for (const char* k = r.kinds; *k; ++k) {
            ++kinds;
            const QString kind = QString(QLatin1Char(*k));
            SCOPED_TRACE(*k);
            refuse(r.issue);
            ib7seam::clearBoxes();
            EXPECT_FALSE(dok__RightIssue(kind));
            ASSERT_EQ(ib7seam::boxes().size(), 1u);
            EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith("Operacja "));
            // The other right is still granted, so the edit must pass; after the second refuse()
            // the roles are swapped. A function that asked for the wrong number of the two would
            // fail in one of the halves.
            EXPECT_TRUE(dok__RightEditApproved(kind));
            refuse(r.approvedEdit);
            EXPECT_TRUE(dok__RightIssue(kind));
            EXPECT_FALSE(dok__RightEditApproved(kind));
            // The open document's kind when none is given.
            OpenDok.RDOK = kind;
            EXPECT_FALSE(dok__RightEditApproved());
        }
    EXPECT_EQ(kinds, kKinds.size());
    a4setAllRights();
    // With all rights granted, a kind that belongs to no group is still refused, and the box ends
    // with that kind.
    for (auto [right, text] : {std::pair{&dok__RightIssue, trtext::noIssueRight},
                               std::pair{&dok__RightEditApproved, trtext::noApprovedEditRight}}) {
        ib7seam::clearBoxes();
        EXPECT_FALSE(right("?"));
        ASSERT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_EQ(ib7seam::boxes()[0].title, text + "?");
    }
    EXPECT_EQ(trtext::noIssueRight + "?", "Nie przypisane prawo dostępu do wystawiania dokumentu ?");
    EXPECT_EQ(trtext::noApprovedEditRight + "?", "Nie przypisane prawo dostępu do edycji zatwierdzonego dokumentu ?");
}

// --- Adjustments ------------------------------------------------------------------------------
TEST_F(DokKinds, EachAdjustmentRuleWithItsCase)
{
    // 1. Source lines only on a connected document.
    open("A");
    // dok__AdjustFlags changes the loaded profile in place, so the document is opened again before
    // the next case to start from the table's values. "SA" begins with sourceLines 1, and connMode
    // 2 takes it away.
    OpenDok.connMode = 1;
    dok__AdjustFlags();
    EXPECT_EQ(OpenDok.prof.sourceLines, 1);
    open("A");
    OpenDok.connMode = 2;
    dok__AdjustFlags();
    EXPECT_EQ(OpenDok.prof.sourceLines, 0);

    // 2. and 3. A return to a supplier or head office not connected: return mode.
    for (const char* kind : {"S", "F"})
        for (std::int16_t conn : {0, 3, 1}) {
            // The table gives "SS" and "SF" allowRepeat 0 and sourceLines 1. For connMode 0 and 3
            // the adjustment turns both round and raises returnMode; for 1 it leaves them.
            open(kind);
            OpenDok.connMode = conn;
            dok__AdjustFlags();
            EXPECT_EQ(OpenDok.returnMode, conn != 1) << kind << conn;
            EXPECT_EQ(OpenDok.prof.allowRepeat, conn != 1 ? 1 : 0);
            EXPECT_EQ(OpenDok.prof.sourceLines, conn != 1 ? 0 : 1);
        }
    // A stock correction downwards shows totals without the price rules.
    OpenDok.connMode = 0;
    // connState carries the direction of K: "-" is downwards and gives totalsMode 2, "+" keeps the
    // table's 1.
    open("K", "S", "-", "-");
    dok__AdjustFlags();
    EXPECT_EQ(OpenDok.prof.totalsMode, 2);
    open("K", "S", "-", "+");
    dok__AdjustFlags();
    EXPECT_EQ(OpenDok.prof.totalsMode, 1);
    // A transfer out with sale prices (option 128).
    open("O");
    dok__AdjustFlags();
    EXPECT_EQ(OpenDok.prof.totalsMode, 1);
    EXPECT_EQ(OpenDok.prof.discountMode, 0);
    // Another bit is set beside 128, so the option must be tested as a bit; a comparison of the
    // whole number with 128 would miss it.
    dokSettings.paramRobocze = 128 | 1;
    open("O");
    dok__AdjustFlags();
    EXPECT_EQ(OpenDok.prof.totalsMode, 2);
    EXPECT_EQ(OpenDok.prof.discountMode, 1);
    EXPECT_FALSE(OpenDok.returnMode);

    // 4. No remembered goods while a global re-pricing runs.
    open("V");
    dok__AdjustFlags();
    EXPECT_EQ(OpenDok.prof.loadGoods, 1);
    // The probe stands for a running re-pricing. It is set before the profile is loaded again, and
    // loadGoods, 1 without it, becomes 0.
    dok__setRepricingProbe([] { return true; });
    open("V");
    dok__AdjustFlags();
    EXPECT_EQ(OpenDok.prof.loadGoods, 0);
    dok__setRepricingProbe(nullptr);

    // 5. An approved invoice or bill issued to a receipt may be deleted while not locked.
    for (const char* kind : {"V", "R", "W"})
        for (std::int16_t locked : {0, 1}) {
            // toReceipt and locked are set before open(), which leaves them alone. The profiles of
            // "ZV", "ZR" and "ZW" say canDelete 0; the adjustment raises it to 1 for V and R while
            // locked is 0, and W stays at 0 either way.
            OpenDok.toReceipt = 1;
            OpenDok.locked = locked;
            open(kind, "Z");
            EXPECT_EQ(OpenDok.prof.canDelete, 0);
            dok__AdjustFlags();
            EXPECT_EQ(OpenDok.prof.canDelete, *kind != 'W' && locked == 0 ? 1 : 0) << kind << locked;
        }
}

} // namespace
