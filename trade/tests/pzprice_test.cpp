// The sale prices of goods receipt lines: the receipt parameters, margins and their default
// sources, the recomputation after each entry with and without automatic recalculation,
// rounding, and a new line's first prices.

#include "trade/AP_PZCENA.h"

#include "lines_fixture.h"

using namespace tradetest;

namespace {

class PzPriceTest : public LinesFixture {
protected:
    void SetUp() override
    {
        LinesFixture::SetUp();
        ASSERT_EQ(dok__New(QStringLiteral("P"), 0), 0);
        OpenDok.prof.receiptMode = 1;
        OpenDok.netSalePrices = -1;
    }
    // The receipt parameters t6 and t7 into TYP characters 6 and 7.
    void params(int input, bool automatic, bool overWholesale, int rounding = 0, int source = 0)
    {
        const int t6 = (OpenDok.netSalePrices != 0 ? 0 : 1) + input * 2 + source * 8;
        const int t7 = rounding + (automatic ? 4 : 0) + (overWholesale ? 8 : 0);
        OpenDok.rozlCode = QStringLiteral("G") + QChar(48 + t6) + QChar(48 + t7);
    }
    // A receipt line with purchase, wholesale and retail prices.
    std::int32_t receiptLine(const char* p, const char* s, const char* r)
    {
        const std::int32_t row = tow__NewLine(cardRec(ids::goodsA), 0, m(p));
        dokLines[row].EXSTR = (m(s) * 100).toText();
        dokLines[row].price2 = m(r);
        return row;
    }
    Money sale(std::int32_t row)
    {
        return Money::fromUnits(m(dokLines[row].EXSTR.toLatin1().constData()).units() / 100);
    }
};

TEST_F(PzPriceTest, ParametersFromTheStateField)
{
    OpenDok.rozlCode = QStringLiteral("G") + QChar(48 + 29) + QChar(48 + 30);
    const PzParams p = tow__PzParams();
    EXPECT_TRUE(p.grossSale);
    EXPECT_EQ(p.input, 2);
    EXPECT_EQ(p.marginSource, 3);
    EXPECT_EQ(p.rounding, 2);
    EXPECT_TRUE(p.automatic);
    EXPECT_TRUE(p.overWholesale);
    EXPECT_TRUE(p.noRetail);
    OpenDok.rozlCode = QStringLiteral("G");
    const PzParams none = tow__PzParams();
    EXPECT_EQ(none.input, 0);
    EXPECT_FALSE(none.automatic);
}

// Each entry on a line of purchase 80, wholesale 100 and retail 125 (net): before it the
// wholesale margin is 20, the retail margin 36 over the purchase price and 20 over the
// wholesale price.
TEST_F(PzPriceTest, EveryEntryByParameters)
{
    struct Case {
        bool automatic;
        int input; // 0 purchase, 1 wholesale, 2 retail
        bool overWholesale;
        int entry;
        const char* value;
        const char *p, *s, *r;
    };
    const Case cases[] = {
        // Without automatic recalculation.
        {false, 0, false, 1, "90", "90", "100", "125"},
        {false, 1, false, 2, "90", "80", "90", "125"},
        {false, 2, false, 4, "90", "80", "100", "90"},
        {false, 0, false, 3, "50", "80", "160", "125"},
        {false, 0, false, 3, "100", "80", "100", "125"}, // a margin of 100 leaves the price
        {false, 1, false, 3, "50", "50", "100", "125"},
        {false, 2, false, 3, "60", "50", "100", "125"},
        {false, 2, true, 3, "60", "40", "100", "125"},
        {false, 2, false, 5, "150", "80", "50", "125"},
        {false, 0, false, 5, "50", "80", "100", "160"},
        {false, 1, true, 5, "50", "80", "100", "150"},
        // With it.
        {true, 0, false, 1, "60", "60", "75", "93.75"},
        {true, 0, true, 1, "60", "60", "75", "93.75"},
        {true, 1, false, 1, "60", "60", "100", "125"},
        {true, 1, false, 2, "200", "160", "200", "250"},
        {true, 1, true, 2, "200", "160", "200", "250"},
        {true, 2, true, 2, "200", "160", "200", "125"},
        {true, 2, false, 2, "200", "80", "200", "125"},
        {true, 0, true, 2, "200", "80", "200", "250"},
        {true, 0, false, 2, "200", "80", "200", "125"},
        {true, 0, false, 3, "50", "80", "160", "125"},
        {true, 0, true, 3, "50", "80", "160", "200"},
        {true, 0, false, 3, "100", "80", "100", "125"},
        {true, 1, false, 3, "50", "50", "100", "125"},
        {true, 2, false, 3, "60", "50", "100", "125"},
        {true, 2, true, 3, "60", "40", "100", "125"},
        {true, 2, false, 4, "250", "160", "200", "250"},
        {true, 2, true, 4, "250", "160", "200", "250"},
        {true, 0, false, 4, "250", "80", "100", "250"},
        {true, 2, false, 5, "50", "80", "62.5", "125"},
        {true, 2, true, 5, "50", "50", "62.5", "125"},
        {true, 0, false, 5, "50", "80", "100", "160"},
        {true, 0, true, 5, "50", "80", "100", "200"},
    };
    for (const Case& c : cases) {
        tow__Clear();
        params(c.input, c.automatic, c.overWholesale);
        const std::int32_t row = receiptLine("80", "100", "125");
        tow__PzPrice(row, c.entry, m(c.value));
        const std::string what = std::to_string(c.automatic) + " input " + std::to_string(c.input) + " over "
            + std::to_string(c.overWholesale) + " entry " + std::to_string(c.entry) + " " + c.value;
        EXPECT_EQ(dokLines[row].price, m(c.p)) << what;
        EXPECT_EQ(sale(row), m(c.s)) << what;
        EXPECT_EQ(dokLines[row].price2, m(c.r)) << what;
    }
}

TEST_F(PzPriceTest, NothingWithoutReceiptPricing)
{
    OpenDok.prof.receiptMode = 0;
    params(0, true, false);
    const std::int32_t row = receiptLine("80", "100", "125");
    tow__PzPrice(row, 1, m("60"));
    EXPECT_EQ(dokLines[row].price, m("80"));
}

TEST_F(PzPriceTest, SalePricesRounded)
{
    const struct {
        int rounding;
        const char* s;
    } cases[] = {{0, "12.46"}, {1, "12.5"}, {2, "12"}, {3, "12.46"}};
    for (const auto& c : cases) {
        tow__Clear();
        params(0, false, false, c.rounding);
        const std::int32_t row = receiptLine("9.968", "0", "0");
        tow__PzPrice(row, 3, m("20")); // 9.968 x 100 / 80 = 12.46
        EXPECT_EQ(sale(row), m(c.s)) << c.rounding;
        EXPECT_EQ(dokLines[row].price, m("9.97")); // the purchase price to 0.01
    }
    tow__Clear();
    params(0, false, false, 2);
    const std::int32_t row = receiptLine("9.92", "0", "0");
    tow__PzPrice(row, 3, m("20")); // 12.40 by whole units
    EXPECT_EQ(sale(row), m("12"));
}

TEST_F(PzPriceTest, GrossSalePricesFromTheirNetValues)
{
    OpenDok.netSalePrices = 0;
    OpenDok.RABAT = m("20");
    params(0, true, false, 0, 0);
    // A new line without sale prices: purchase 80 with a fixed margin of 20.
    const std::int32_t row = tow__NewLine(cardRec(ids::goodsA), 0, m("80"));
    tow__PzFirstPrices(row);
    EXPECT_EQ(sale(row), m("122")); // 100 net at 22 %
    EXPECT_EQ(vat4Calc(3, 2, sale(row)), m("100"));
    EXPECT_EQ(dokLines[row].price, m("80"));
    EXPECT_EQ(dokLines[row].price2, m("97.6")); // no retail margin anywhere: the purchase price
}

TEST_F(PzPriceTest, MarginsAndTheirDefaults)
{
    const std::int32_t row = receiptLine("80", "0", "0");
    params(0, false, false);
    EXPECT_EQ(tow__PzMargin(m("80"), m("100"), row, 0), m("20"));
    EXPECT_EQ(tow__PzMargin(Money(), m("100"), row, 0), Money()); // price 0, no recalculation: 0
    EXPECT_EQ(tow__MarginOf(m("2"), m("3")), m("33.33"));

    z4go(hTowHurt, cardRec(ids::goodsA));
    z4lockCurrent(hTowHurt);
    z4writeStr(QStringLiteral("25"), hTowHurt, 20);
    z4flush(hTowHurt);
    ASSERT_EQ(dok__SetOsoba(ids::supplier), 0);
    z4go(hOsoby, OpenDok.partyRecNo);
    z4lockCurrent(hOsoby);
    z4writeDouble(30, hOsoby, 26);
    z4flush(hOsoby);
    OpenDok.RABAT = m("15");
    const struct {
        int source;
        const char* margin;
    } cases[] = {{0, "15"}, {1, "25"}, {2, "30"}, {3, "0"}};
    for (const auto& c : cases) {
        params(0, true, false, 0, c.source);
        EXPECT_EQ(tow__PzMargin(m("80"), Money(), row, 0), m(c.margin)) << c.source;
    }
    // A default source asked for takes the last delivery, of which there is none yet.
    params(0, true, false, 0, 1);
    EXPECT_EQ(tow__PzMargin(m("80"), Money(), row, 1), Money());
    // A receipt of net sale prices: purchase 80, wholesale 100, retail 125.
    delivery(90, ids::goodsA, 10, 80, "10000", 12500, "08000");
    params(0, true, false, 0, 3);
    EXPECT_EQ(tow__PzMargin(m("80"), Money(), row, 0), m("20")); // its wholesale price over its purchase
    EXPECT_EQ(tow__PzMargin(m("80"), Money(), row, 1), m("36")); // its retail price
    EXPECT_EQ(tow__PzMargin(m("80"), Money(), row, 2), m("20")); // its retail over its wholesale

    params(0, false, false);
    EXPECT_EQ(tow__PzMargin2(m("80"), m("100"), m("125"), row), m("36"));
    params(0, false, true);
    EXPECT_EQ(tow__PzMargin2(m("80"), m("100"), m("125"), row), m("20"));
    params(2, false, false);
    EXPECT_EQ(tow__PzMargin2(m("80"), m("100"), m("125"), row), m("20"));
    fl4.tradingProfile = 8; // the retail profile keeps no retail margin
    EXPECT_EQ(tow__PzMargin2(m("80"), m("100"), m("125"), row), Money());
    fl4.tradingProfile = 0;
}

// The goods card's margin as cards carry it: typed in the goods window, or converted from
// the old program's files with its per cent sign and decimal comma.
TEST_F(PzPriceTest, TheCardMarginAsCardsCarryIt)
{
    const std::int32_t row = receiptLine("80", "0", "0");
    params(0, true, false, 0, 1);
    const struct {
        const char* stored;
        const char* margin;
    } cases[] = {{"25", "25"}, {"12,5%", "12.5"}, {"12.5%", "12.5"}, {" 7 %", "7"}, {"%", "0"}, {"x", "0"}};
    for (const auto& c : cases) {
        z4go(hTowHurt, cardRec(ids::goodsA));
        z4lockCurrent(hTowHurt);
        z4writeStr(QString::fromLatin1(c.stored), hTowHurt, 20);
        z4flush(hTowHurt);
        EXPECT_EQ(tow__PzMargin(m("80"), Money(), row, 0), m(c.margin)) << c.stored;
    }
}

TEST_F(PzPriceTest, FirstPricesOfANewLine)
{
    // The card: wholesale 0.50, retail 0.50 net.
    struct Case {
        bool automatic;
        int input;
        bool overWholesale;
        const char *p, *s, *r;
    };
    const Case cases[] = {
        {false, 0, false, "0.4", "0.5", "0.5"}, // the card's prices
        // From the card's wholesale price by the fixed margin 20; no retail margin without a delivery.
        {true, 1, false, "0.4", "0.5", "0.4"},
        {true, 2, false, "0.4", "0.5", "0.5"}, // from the card's retail price
    };
    OpenDok.RABAT = m("20");
    for (const Case& c : cases) {
        tow__Clear();
        params(c.input, c.automatic, c.overWholesale);
        const std::int32_t row = tow__NewLine(cardRec(ids::goodsA), 0, m("0.4"));
        tow__PzFirstPrices(row);
        const std::string what = std::to_string(c.automatic) + " input " + std::to_string(c.input);
        EXPECT_EQ(dokLines[row].price, m(c.p)) << what;
        EXPECT_EQ(sale(row), m(c.s)) << what;
        EXPECT_EQ(dokLines[row].price2, m(c.r)) << what;
    }
}

} // namespace
