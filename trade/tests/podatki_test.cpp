// The income-tax advance and the VAT settlement of a month from the ledger's sums rows
// and the year's tax scale, worked out by hand from the rules of the advance.
#include "trade/tests/taxbook_fixture.h"

#include "trade/T3_Podatki.h"

#include "data/CB_STATE.h"
#include "data/dictionary.h"

using namespace tradetest;
using namespace taxtest;

namespace {

Money m(const char* text) { return Money::fromText(QString::fromLatin1(text)).value(); }

class PodatkiTest : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        pod4resetForTests();
        pod4Hndl = hKpir;
    }
    void TearDown() override
    {
        pod4resetForTests();
        LedgerFixture::TearDown();
    }
    // The month's sums row with its figures (field, amount).
    void monthRow(const char* month, std::initializer_list<std::pair<int, double>> values, int reg = 0)
    {
        const std::int32_t rec = tb4SumsRow(tb4Company, QString::fromLatin1(month), reg, true);
        ASSERT_GT(rec, 0);
        ASSERT_EQ(z4go(hKpir, rec), 0);
        std::int32_t locked = rec;
        ASSERT_EQ(z4lockWait(hKpir, locked, 0), 0);
        for (const auto& [field, amount] : values) z4writeDouble(amount, hKpir, field);
        ASSERT_EQ(z4flush(hKpir), 0);
    }
    int rowsOf(const char* typ)
    {
        int n = 0;
        for (std::int32_t r = 1; r <= z4recCount(hKpir); ++r) {
            z4go(hKpir, r);
            if (!z4deleted(hKpir) && z4readStr(hKpir, F_KP_TYP) == QLatin1String(typ)) ++n;
        }
        return n;
    }
};

TEST_F(PodatkiTest, TaxByTheScaleOfTheYear)
{
    struct Case {
        const char* month;
        const char* base;
        const char* tax;
    } cases[] = {
        {"19990101", "2077", "0"},        {"19990101", "2078", "0.02"},      {"19990101", "29624", "5233.76"},
        {"19990101", "40000", "8346.56"}, {"19990101", "59248", "14120.96"}, {"19990101", "100000", "30421.76"},
        {"19980101", "1771", "0"},        {"19980101", "60000", "15835.28"}, {"19990101", "0", "0"},
        {"19990101", "-500", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.month) + " " + c.base);
        EXPECT_EQ(pod4ScaleTax(m(c.base), QString::fromLatin1(c.month)), m(c.tax));
    }
    // Each year has its built-in row, made once.
    EXPECT_EQ(rowsOf("-P"), 2);
    ASSERT_GT(pod4YearRow(0, "1999", false), 0);
    EXPECT_EQ(z4readDouble(hKpir, F_KP_PRZYCH1), 2077.90);
    EXPECT_EQ(z4readDouble(hKpir, F_KP_PRZYCH2), 0.19);
    EXPECT_EQ(z4readDouble(hKpir, F_KP_PLACE), 0.40);
    EXPECT_EQ(z4readDouble(hKpir, F_KP_SUM_N22), 0.0);
}

TEST_F(PodatkiTest, TheBaseAndTheAdvanceFromTheYearsFigures)
{
    struct Case {
        const char* name;
        const char* revenue;
        const char* costs;
        const char* increase;
        const char* deductions; // social insurance
        const char* health; // this month's health insurance
        const char* prev; // advances before
        const char* income;
        const char* base;
        const char* advance;
    } cases[] = {
        {"no revenue: no base whatever the increase", "0", "0", "3000", "0", "0", "0", "0", "0", "0"},
        {"a loss of 1000 covered by 1500", "5000", "6000", "1500", "0", "0", "0", "0", "500", "0"},
        {"a loss of 1000 beyond 900", "5000", "6000", "900", "0", "0", "0", "0", "0", "0"},
        {"an income rounded to whole units", "10000.50", "4000", "0", "500", "0", "0", "5500.50", "5501", "650.40"},
        {"123.45 up to 123.50", "12000", "4000", "0", "0", "0", "1001.75", "8000", "8000", "123.50"},
        {"123.44 down to 123.40", "12000", "4000", "0", "0", "0", "1001.76", "8000", "8000", "123.40"},
        {"never negative", "12000", "4000", "0", "0", "2000", "0", "8000", "8000", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pod4Clear(true);
        pod4Data.yearRevenue = m(c.revenue);
        pod4Data.yearCosts = m(c.costs);
        pod4Data.yearBaseIncrease = m(c.increase);
        pod4Data.yearSocialIns = m(c.deductions);
        pod4Data.monthHealthIns = m(c.health);
        pod4Data.advancesPrev = m(c.prev);
        pod4CalcTax(QStringLiteral("19990301"));
        EXPECT_EQ(pod4Data.incomeAfterDeductions, m(c.income));
        EXPECT_EQ(pod4Data.taxBase, m(c.base));
        EXPECT_EQ(pod4Data.advanceDue, m(c.advance));
    }
}

// January 10000 revenue, 4000 costs, 500 social and 200 health insurance; February 12000,
// 5000, 500 and 200; March without a sums row; April 1000 of revenue.
TEST_F(PodatkiTest, TheMonthsOfAYearFromTheirSumsRows)
{
    monthRow("19990101",
             {{F_KP_PRZYCH1, 9000},
              {F_KP_PRZYCH2, 1000},
              {F_KP_ZAK, 3000},
              {F_KP_WYDATKI, 1000},
              {F_KP_SUM_V22, 500},
              {F_KP_SUM_ZW, 200},
              {F_KP_SUM_V4, 40}});
    monthRow("19990201", {{F_KP_PRZYCH1, 12000}, {F_KP_PLACE, 5000}, {F_KP_SUM_V22, 500}, {F_KP_SUM_ZW, 200}});
    monthRow("19990401", {{F_KP_PRZYCH1, 1000}});

    ASSERT_EQ(pod4CalcMonth(tb4Company, "19990101", true), 0);
    EXPECT_EQ(pod4Data.monthRevenue, m("10000"));
    EXPECT_EQ(pod4Data.monthCosts, m("4000"));
    EXPECT_EQ(pod4Data.advanceDue, m("450.20"));
    EXPECT_EQ(pod4Data.advancesPrev, Money());
    EXPECT_EQ(pod4Data.healthInsPrev, Money());
    EXPECT_EQ(pod4Data.vatCarriedIn, Money());

    ASSERT_EQ(pod4CalcMonth(tb4Company, "19990201", true), 0);
    EXPECT_EQ(pod4Data.yearRevenue, m("22000"));
    EXPECT_EQ(pod4Data.yearCosts, m("9000"));
    EXPECT_EQ(pod4Data.yearSocialIns, m("1000"));
    EXPECT_EQ(pod4Data.healthInsPrev, m("200"));
    EXPECT_EQ(pod4Data.advancesPrev, m("450.20"));
    EXPECT_EQ(pod4Data.taxOnBase, m("1885.20"));
    EXPECT_EQ(pod4Data.advanceDue, m("1035.00"));
    EXPECT_EQ(pod4Data.vatCarriedIn, m("40")); // January's surplus

    // March has no row: its advance counts nothing, the figures of February stay.
    ASSERT_EQ(pod4CalcMonth(tb4Company, "19990301", true), 0);
    EXPECT_EQ(pod4Data.monthRevenue, Money());
    EXPECT_EQ(pod4Data.advanceDue, Money());
    EXPECT_EQ(pod4Data.advancesPrev, m("1485.20"));
    EXPECT_EQ(pod4Data.taxOnBase, m("1885.20"));
    EXPECT_EQ(pod4Data.healthInsPrev, m("400"));
    EXPECT_EQ(pod4Data.vatCarriedIn, Money());

    // April: the skipped month adds nothing to the year.
    ASSERT_EQ(pod4CalcMonth(tb4Company, "19990401", true), 0);
    EXPECT_EQ(pod4Data.yearRevenue, m("23000"));
    EXPECT_EQ(pod4Data.advancesPrev, m("1485.20"));
    // 0.19 x (13000 - 2077.90) = 2075.20, less 400 health and 1485.20 before.
    EXPECT_EQ(pod4Data.advanceDue, m("190.00"));

    // A figure edited by hand: only members 15-18 move.
    const PodatkiRec before = pod4Data;
    pod4Data.monthHealthIns = m("100");
    ASSERT_EQ(pod4CalcMonth(tb4Company, "19990401", false), 0);
    EXPECT_EQ(pod4Data.advanceDue, m("90.00"));
    for (int n = 1; n <= pod4Members; ++n) {
        if (n == 14 || (n >= 15 && n <= 18)) continue;
        EXPECT_EQ(pod4Member(pod4Data, n), pod4Member(const_cast<PodatkiRec&>(before), n)) << n;
    }
}

TEST_F(PodatkiTest, TheScaleOfAYearWithoutItsRowAndAnEditedScale)
{
    EXPECT_EQ(pod4ScaleTax(m("50000"), "20240301"), Money());
    ASSERT_EQ(rowsOf("-P"), 1);
    const std::int32_t rec = pod4YearRow(0, "2024", false);
    ASSERT_GT(rec, 0);
    for (int f : {F_KP_PRZYCH1, F_KP_PRZYCH2, F_KP_ZAK, F_KP_KOSZTYZAK, F_KP_SUM_N7, F_KP_SUM_V7})
        EXPECT_EQ(z4readDouble(hKpir, f), 0.0) << f;

    // Edited in place: 30 % above 30000; then stored and read back by a fresh start.
    pod4Scale.threshold[0] = m("30000");
    pod4Scale.rate[0] = m("0.30");
    EXPECT_EQ(pod4ScaleTax(m("40000"), "20240301"), m("3000"));
    z4go(hKpir, rec);
    EXPECT_EQ(pod4SaveThresholds(), 0);
    pod4resetForTests();
    pod4Hndl = hKpir;
    EXPECT_EQ(pod4ScaleTax(m("40000"), "20240301"), m("3000"));

    // Only a thresholds row of company 0 takes a scale.
    z4go(hKpir, tb4YearRow(tb4Company, "2024", true));
    EXPECT_EQ(pod4SaveThresholds(), -1);
}

// The month row with a blank register is the month's own: the VAT sums of a register's
// row are never read as the month's annuities.
TEST_F(PodatkiTest, TheVatSettlementOfTheMonth)
{
    // Register 1 sells, 2 and 3 buy (text 5 of group 17).
    ASSERT_EQ(slow4getText(fl4.branchId, 17, 2, 5).trimmed(), QStringLiteral("+"));
    monthRow("20240301", {{F_KP_SUM_N22, 1000.99}, {F_KP_SUM_V22, 220.00}}, 1);
    monthRow("20240301", {{F_KP_SUM_N22, 500.00}, {F_KP_SUM_V22, 110.40}}, 2);
    monthRow("20240301", {{F_KP_SUM_N22, -800.50}, {F_KP_SUM_V7, -21.70}}, 3); // corrections
    monthRow("20240301", {{F_KP_PRZYCH1, 1000}, {F_KP_SUM_V4, 75}});
    monthRow("20240201", {{F_KP_SUM_V4, 10}});

    ASSERT_EQ(pod4CalcMonth(tb4Company, "20240301", true), 0);
    EXPECT_EQ(pod4Data.monthAnnuities, Money());
    EXPECT_EQ(pod4Data.salesNet, m("1000"));
    EXPECT_EQ(pod4Data.vatDue, m("220"));
    // -300.50 of net and 88.70 of VAT: a negative amount drops its fraction toward 0.
    EXPECT_EQ(pod4Data.purchaseNet, m("-300"));
    EXPECT_EQ(pod4Data.vatInput, m("88"));
    EXPECT_EQ(pod4Data.vatCarriedIn, m("10"));
    EXPECT_EQ(pod4Data.vatCarriedOut, Money()); // 88 + 10 < 220

    // Enough input VAT: the month's own surplus stays.
    monthRow("20240301", {{F_KP_SUM_V22, 300}}, 2);
    ASSERT_EQ(pod4CalcMonth(tb4Company, "20240301", true), 0);
    EXPECT_EQ(pod4Data.vatInput, m("278"));
    EXPECT_EQ(pod4Data.vatCarriedOut, m("75"));

    // A gap in the registers' numbers (4 added and deleted again, 5 a purchase register):
    // the settlement and the month's recomputation reach register 5. The program keeps
    // the group in its cache, whose size counts the entries only.
    slow4cacheGroup(fl4.branchId, 17);
    slow4addEntry(fl4.branchId, 17, QStringLiteral("Chwilowy"), QString(), QString(), QStringLiteral("-"), false,
                  QString(), QString());
    slow4addEntry(fl4.branchId, 17, QStringLiteral("Zakupów usług"), QString(), QString(), QStringLiteral("+"), false,
                  QString(), QString());
    ASSERT_EQ(slow4seekNr(fl4.branchId, 17, 4), 0);
    z4delete(slow4handle());
    z4flush(slow4handle());
    slow4touch();
    slow4reload();
    ASSERT_EQ(slow4groupSize(fl4.branchId, 17), 4);
    monthRow("20240301", {{F_KP_SUM_N22, 100.00}, {F_KP_SUM_V22, 22.00}}, 5);
    ASSERT_EQ(pod4CalcMonth(tb4Company, "20240301", true), 0);
    EXPECT_EQ(pod4Data.vatInput, m("300"));
    ASSERT_EQ(tb4RecalcMonthSums(tb4Company, "20240301"), 0);
    const std::int32_t reg5 = tb4SumsRow(tb4Company, "20240301", 5, false);
    ASSERT_GT(reg5, 0);
    z4go(hKpir, reg5);
    // No register rows of March: the recomputation empties register 5's sums as it does 1 to 3.
    EXPECT_EQ(z4readDouble(hKpir, F_KP_SUM_N22), 0.0);
}

} // namespace
