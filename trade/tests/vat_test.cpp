// VAT: the rates loaded from the dictionary's default content, rounding on the money
// type, the four computations, finding a typed rate, the document totals in both modes
// and the conversion of the previous version's codes in a real table.

#include "trade_fixture.h"

using namespace tradetest;

namespace {

Money m(const char* text) { return Money::fromText(QString::fromLatin1(text)).value(); }

class Vat : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        if (HasFatalFailure()) return;
        seedDictionary();
        vat4Load();
    }
};

TEST_F(Vat, RatesComeFromTheDictionaryGroup)
{
    const char* names[] = {"7%", "22%", "(zw)", "0%", "4%"};
    const char* rates[] = {"0.07", "0.22", "0", "0", "0.04"};
    for (std::int16_t s = 1; s <= 5; ++s) {
        EXPECT_EQ(vat4RateText(true, s), names[s - 1]);
        EXPECT_EQ(vat4Rate(s), m(rates[s - 1]));
    }
    // The share of VAT in a gross amount, to four decimals.
    EXPECT_EQ(vat4Share(2), m("0.1803"));
    EXPECT_EQ(vat4Share(1), m("0.0654"));
    // The default is the marked entry (22 %).
    EXPECT_EQ(vat4DefaultName(), "22%");
    EXPECT_EQ(vat4Find(""), 2);
    // Slots beyond the group hold nothing; slots outside the table are bad.
    EXPECT_EQ(vat4RateText(true, 6), "");
    for (std::int16_t s : {0, -1, 11}) {
        EXPECT_TRUE(vat4BadSlot(s));
        EXPECT_EQ(vat4RateText(true, s), "");
        EXPECT_EQ(vat4Calc(1, s, m("100")), Money());
    }
    EXPECT_FALSE(vat4BadSlot(10));
    // Another default entry of the group becomes the default slot.
    ASSERT_EQ(slow4setDefault(fl4.branchId, vatGroup, 1, 0), 0);
    vat4Load();
    EXPECT_EQ(vat4DefaultName(), "7%");
    // Without the dictionary nothing is loaded; with no default set slot 2 serves.
    vat4resetForTests();
    dbHndl h = slow4handle();
    fl4close(h);
    slow4resetForTests();
    vat4Load();
    EXPECT_EQ(vat4RateText(true, 2), "");
    EXPECT_EQ(vat4Find("7"), 2);
}

TEST_F(Vat, RoundingIsHalfAwayFromZeroOnTheMoneyType)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2.345", "2.35"},   {"-2.345", "-2.35"},
        {"2.344", "2.34"},   {"-2.344", "-2.34"},
        {"0", "0"},          {"0.005", "0.01"},
        {"-0.005", "-0.01"}, {"0.0049", "0"},
        {"1.9999", "2"},     {"123456789.125", "123456789.13"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(vat4Round(m(in)), m(out)) << in;
}

TEST_F(Vat, TheFourComputations)
{
    struct Case {
        std::int16_t mode, slot;
        const char* amount;
        const char* result;
    };
    const Case cases[] = {
        {1, 2, "100", "22"},     {2, 2, "122", "22"},     {3, 2, "122", "100"},     {4, 2, "100", "122"},
        {1, 2, "10.05", "2.21"}, {2, 2, "12.26", "2.21"}, {3, 2, "12.26", "10.05"}, {4, 2, "10.05", "12.26"},
        {1, 1, "0.5", "0.04"},   {4, 1, "0.5", "0.54"},   {1, 2, "-100", "-22"},    {3, 2, "-122", "-100"},
        {1, 3, "100", "0"},      {4, 4, "100", "100"},    {0, 2, "100", "0"},       {5, 2, "100", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vat4Calc(c.mode, c.slot, m(c.amount)), m(c.result)) << c.mode << " " << c.slot << " " << c.amount;
}

TEST_F(Vat, FindingATypedRate)
{
    const std::pair<const char*, std::int16_t> cases[] = {
        {"7", 1}, {"22", 2}, {"2", 2},   {"  22%  ", 2}, {"zw", 3}, {"(ZW)", 3}, {"0", 4},
        {"4", 5}, {"", 2},   {"   ", 2}, {"99", 2},      {"w", 3},  {"%", 1},
    };
    for (const auto& [text, slot] : cases) EXPECT_EQ(vat4Find(QString::fromLatin1(text)), slot) << text;
}

TEST_F(Vat, TotalsInBothModes)
{
    // Slot 3's rate is set to 8 % here: its own VAT answers stay 0, the total VAT counts it.
    vat4SetRate(3, "(zw)", m("8"), false);
    const auto fill = [](std::int16_t code) {
        vat4Sum(1002, 0, Money());
        vat4Sum(code, 1, m("100"));
        vat4Sum(code, 51, m("0.004")); // slot 51 is slot 1; the amount is rounded first
        vat4Sum(code, 2, m("200.005"));
        vat4Sum(code, 3, m("50"));
        vat4Sum(code, 4, m("30"));
        vat4Sum(code, 5, m("10"));
        vat4Sum(code, 11, m("999")); // outside the ten totals: not counted
    };
    struct Case {
        std::int16_t code;
        const char* net; // the answer after net amounts (1003)
        const char* gross; // the answer after gross amounts (1004)
    };
    const Case cases[] = {
        {1, "100", "93.46"},
        {2, "200.01", "163.94"},
        {5, "10", "9.62"},
        {3, "50", "50"},
        {4, "30", "30"},
        {19, "50", "50"},
        {20, "30", "30"},
        {17, "107", "100"},
        {18, "244.01", "200.01"},
        {21, "10.4", "10"},
        {33, "7", "6.54"},
        {34, "44", "36.07"},
        {37, "0.4", "0.38"},
        {35, "0", "0"},
        {36, "0", "0"},
        {1011, "445.41", "390.01"},
        {1012, "390.01", "343.32"},
        {1013, "55.4", "46.69"},
        {6, "0", "0"},
        {22, "0", "0"},
        {1017, "100", "0"},
        {9999, "0", "0"},
    };
    fill(1003);
    for (const Case& c : cases) EXPECT_EQ(vat4Sum(c.code, 0, Money()), m(c.net)) << "net " << c.code;
    fill(1004);
    for (const Case& c : cases) EXPECT_EQ(vat4Sum(c.code, 0, Money()), m(c.gross)) << "gross " << c.code;
    // Answers change nothing; a reset empties every total and goes back to net amounts.
    EXPECT_EQ(vat4Sum(17, 0, Money()), m("100"));
    vat4Sum(1002, 0, Money());
    EXPECT_EQ(vat4Sum(1011, 0, Money()), Money());
    vat4Sum(1003, 2, m("100"));
    EXPECT_EQ(vat4Sum(18, 0, Money()), m("122"));
}

TEST_F(Vat, OldCodesAreConvertedInATable)
{
    ASSERT_NE(hTowDok, 0);
    const int vatField = z4fieldNumber(hTowDok, "VAT");
    const std::pair<int, int> codes[]
        = {{0, 4}, {50, 4}, {49, 3}, {-1, 3}, {51, 1}, {52, 2}, {53, 3}, {5, 5}, {1, 1}, {4, 4}, {2, 2}};
    for (const auto& [from, to] : codes) append(hTowDok, {{"IDLAN", fl4.branchId}, {"IDF", 1}, {"VAT", from}});
    ib7seam::clearBoxes();
    EXPECT_EQ(vat4ConvertCodes(hTowDok, vatField), 7);
    for (std::int32_t rec = 1; rec <= z4recCount(hTowDok); ++rec) {
        ASSERT_EQ(z4go(hTowDok, rec), 0);
        EXPECT_EQ(z4readLong(hTowDok, vatField), codes[rec - 1].second) << codes[rec - 1].first;
    }
    // The progress box titled for the conversion, closed at the end.
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().front().title, trtext::vatConversion);
    EXPECT_EQ(ib7seam::boxes().front().percent, 0);
    EXPECT_EQ(trtext::vatConversion, "Konwersja stawek Vat.");
    EXPECT_EQ(ib7seam::boxes().back().percent, 100);
    // Run again, nothing is left to convert.
    EXPECT_EQ(vat4ConvertCodes(hTowDok, vatField), 0);
}

} // namespace
