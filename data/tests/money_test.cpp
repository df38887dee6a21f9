/*
 * Checks a fixed-point amount held as a 64-bit count of ten-thousandths, so 12.34 is 123400 units.
 * Texts and doubles are converted first, then arithmetic and printing work on those units. Digits
 * beyond the fourth decimal are rounded, with exact halves going to the even unit. Conversions
 * report bad input by an empty result, whereas arithmetic out of range throws std::overflow_error.
 */
#include "data/Money.h"
#include "data/tests/money_print.h"

#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace {
} // namespace

TEST(Money, ReadsTextsExactly)
{
    struct Case {
        const char* text;
        long long units;
    };
    const Case cases[] = {
        {"0", 0},
        {"12.34", 123400},
        {"-12,34", -123400},
        {" 7 ", 70000},
        {".5", 5000},
        {"1.00005", 10000}, // an exact half goes to the even neighbour
        {"1.00015", 10002},
        {"1.000051", 10001},
        {"-1.00005", -10000},
        {"1.5E3", 15000000},
        {"2e-4", 2},
        {"922337203685477.5807", std::numeric_limits<long long>::max()},
    };
    for (const Case& c : cases) {
        auto v = Money::fromText(QString::fromLatin1(c.text));
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->units(), c.units) << c.text;
    }
    // The number ending in .5808 is one unit above the largest value. Blanks are accepted around a
    // number but not inside it.
    for (const char* bad : {"", "-", "1.2.3", "12a", "1e", "922337203685477.5808", "1e400", "1 2"})
        EXPECT_FALSE(Money::fromText(QString::fromLatin1(bad))) << bad;
}

TEST(Money, DoublesGoThroughTheirDecimalDigits)
{
    // The binary values of these lie just below the decimals written; the decimal digits decide.
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2)->units(), 3000);
    EXPECT_EQ(Money::fromDouble(1.00005)->units(), 10000);
    EXPECT_EQ(Money::fromDouble(1.00015)->units(), 10002);
    EXPECT_EQ(Money::fromDouble(-2.675)->units(), -26750);
    // NaN and values out of range give no amount instead of throwing.
    EXPECT_FALSE(Money::fromDouble(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(Money::fromDouble(1e300));
    EXPECT_DOUBLE_EQ(m("-1234.5678").toDouble(), -1234.5678);
}

TEST(Money, ArithmeticIsExactAndChecked)
{
    EXPECT_EQ(m("0.1") + m("0.2"), m("0.3"));
    EXPECT_EQ(m("10") - m("0.0001"), m("9.9999"));
    EXPECT_EQ(m("1.2345") * 3, m("3.7035"));
    // In units, 15000 * 15000 / 10000 = 22500.
    EXPECT_EQ(m("1.5") * m("1.5"), m("2.25"));
    EXPECT_EQ(m("0.0001") * m("0.5"), Money()); // 0.00005: half to even 0
    EXPECT_EQ(m("0.0003") * m("0.5"), m("0.0002")); // 0.00015: half to even 0.0002
    EXPECT_EQ(-m("5"), m("-5"));
    EXPECT_LT(m("-0.0001"), Money());
    EXPECT_TRUE(m("12").isWhole());
    EXPECT_FALSE(m("12.01").isWhole());
    EXPECT_EQ(Money::fromWhole(42).units(), 420000);

    const Money top = Money::fromUnits(std::numeric_limits<long long>::max());
    EXPECT_THROW(top + m("0.0001"), std::overflow_error);
    EXPECT_THROW(Money::fromUnits(std::numeric_limits<long long>::min()) - m("0.0001"), std::overflow_error);
    EXPECT_THROW(top * 2, std::overflow_error);
    EXPECT_THROW(top * m("2"), std::overflow_error);
    // The lowest value has no positive counterpart, since the maximum is one unit smaller in size.
    EXPECT_THROW(-Money::fromUnits(std::numeric_limits<long long>::min()), std::overflow_error);
    // The argument fits 64 bits, but times 10000 it is 10^19, above the limit of about 9.22 *
    // 10^18.
    EXPECT_THROW(Money::fromWhole(1000000000000000LL), std::overflow_error);
}

TEST(Money, PlainText)
{
    EXPECT_EQ(m("-1234.5").toText(), "-1234.5");
    EXPECT_EQ(m("0").toText(), "0");
    EXPECT_EQ(m("0.0001").toText(), "0.0001");
    EXPECT_EQ(m("1200").toText(), "1200");
    // Negating the units before printing would overflow for this value.
    EXPECT_EQ(Money::fromUnits(std::numeric_limits<long long>::min()).toText(), "-922337203685477.5808");
}
