/*
 * Exercises vq_number, a fixed-point value kept as a 64-bit integer with a decimal factor: the
 * value is GetNumber() / GetFactor(), and a digit count travels with it. The tests cover rounding
 * on the way in, arithmetic between different factors, comparison, and the two output paths,
 * conversion to vq_string and GetStr. Both paths read the process-wide format string, while
 * separators, mode and number or currency settings shape the conversion. These settings outlive a
 * test, so the fixture restores them afterwards. Tests that change them print only after the
 * change.
 */
#include "report/values/vq_number.h"
#include "report/values/tests/test_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// Every case starts from the initial process-wide settings and leaves them so.
class VqNumber : public ::testing::Test {
protected:
    void TearDown() override { reset(); }
    static void reset()
    {
        // This sets the stored separator pair as well as the format; SetNumberFormatChars alone is
        // not relied on to restore that pair.
        vq_number::SetFormatString(vq_string(""), vq_string(" ."));
        vq_number::SetFormatMode(-2);
        vq_number::SetNumberFormatChars(' ', '.', 3, 2);
        vq_number::SetCurrencyFormatChars(' ', ',', 3, 2);
    }
};

// The value is raw: scaled(12345, 100) stands for 123.45.
vq_number scaled(long long value, long factor) { return vq_number(value, factor, 4); }

std::string printed(const vq_number& n) { return str(static_cast<vq_string>(n)); }

} // namespace

TEST_F(VqNumber, ConstructionAndDefaults)
{
    const vq_number d;
    EXPECT_EQ(d.GetNumber(), 0);
    EXPECT_EQ(d.GetFactor(), 10000);
    EXPECT_EQ(d.GetDigits(), 4);
    EXPECT_EQ(vq_number(300000L).GetNumber(), 3000000000LL); // no 32-bit overflow
    // A long is a whole number and is multiplied by the default factor 10000. A long long with a
    // factor, as in the next lines, is stored as it is.
    EXPECT_EQ(vq_number(-7L).GetNumber(), -70000);
    const vq_number raw(123456LL, 10000, 2);
    EXPECT_EQ(raw.GetNumber(), 123456);
    EXPECT_EQ(raw.GetDigits(), 2);
    vq_number i(5L);
    // InitData clears the value as well as setting the factor.
    i.InitData(100, 2);
    EXPECT_EQ(i.GetNumber(), 0);
    EXPECT_EQ(i.GetFactor(), 100);
}

TEST_F(VqNumber, DoublesRoundHalfAwayFromZeroAtTheFirstDecimalBeyond)
{
    // The value is multiplied by the factor and rounded on one extra decimal: 0.125 * 100 = 12.5
    // gives 13. For 1e30 that scaled number is held at LLONG_MAX, which ends in 7, so dropping the
    // last digit rounds up to LLONG_MAX / 10 + 1. NaN becomes 0.
    struct Case {
        double x;
        long factor;
        long long value;
    } cases[] = {
        {2.5, 1, 3},
        {-2.5, 1, -3},
        {2.4, 1, 2},
        {-2.4, 1, -2},
        {1.23456, 10000, 12346},
        {-1.23454, 10000, -12345},
        {0.125, 100, 13},
        {1e30, 10000, LLONG_MAX / 10 + 1},
        {NAN, 100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vq_number(c.x, c.factor, 4).GetNumber(), c.value) << c.x;
        // Assigning a double keeps the factor of the target and must round exactly as construction
        // does.
        vq_number n(0.0, c.factor, 4);
        n = c.x;
        EXPECT_EQ(n.GetNumber(), c.value) << c.x;
    }
}

TEST_F(VqNumber, RescalingRoundsOneDecimalAtATime)
{
    struct Case {
        long long value;
        long from;
        long to;
        long long expected;
    } cases[] = {
        {1449, 1000, 10, 15}, // 1.449 -> 1.45 -> 1.5
        {-1449, 1000, 10, -15}, {1449, 1000, 100, 145}, {1444, 1000, 10, 14}, {15, 10, 10000, 15000},
        {25, 10, 1, 3},         {-25, 10, 1, -3},       {7, 0, 100, 7}, // a factor below 1 leaves the value
    };
    for (const Case& c : cases) {
        vq_number target(0LL, c.to, 2);
        // Set before the assignment, to show that the target keeps its own factor, digits and
        // currency flag and takes only the value.
        target.FormatAsCurrency(1);
        target = scaled(c.value, c.from);
        EXPECT_EQ(target.GetNumber(), c.expected) << c.value << "/" << c.from << " to " << c.to;
        EXPECT_EQ(target.GetFactor(), c.to);
        EXPECT_EQ(target.GetDigits(), 2);
        // The comma is the currency decimal symbol; standing third from the end, it proves both
        // the flag and two decimals.
        EXPECT_EQ(printed(target).find(','), printed(target).size() - 3); // still currency
    }
}

TEST_F(VqNumber, ReadingTheValue)
{
    // GetInteger rounds toward minus infinity and the cast to long toward zero, so they differ for
    // negative fractions: -2.5 gives -3 and -2.
    EXPECT_EQ(vq_number(-0.5, 10000, 4).GetInteger(), -1);
    EXPECT_EQ(static_cast<long>(vq_number(-0.5, 10000, 4)), 0);
    EXPECT_EQ(vq_number(-2.5, 10, 1).GetInteger(), -3);
    EXPECT_EQ(vq_number(2.5, 10, 1).GetInteger(), 2);
    EXPECT_EQ(static_cast<long>(vq_number(-2.5, 10, 1)), -2);
    EXPECT_DOUBLE_EQ(static_cast<double>(scaled(12345, 100)), 123.45);
    EXPECT_DOUBLE_EQ(scaled(12345, 100).GetDouble(), 123.45);
}

TEST_F(VqNumber, AdditionTakesTheLargerFactorAndDropsTheCurrencyFlag)
{
    vq_number a(125LL, 100, 2);
    vq_number b(1125LL, 1000, 3);
    a.FormatAsCurrency(1);
    b.FormatAsCurrency(1);
    // 1.25 is first brought to the larger factor: 1250 + 1125 = 2375. The digit count comes from
    // the operand with that factor.
    const vq_number sum = a + b;
    EXPECT_EQ(sum.GetNumber(), 2375);
    EXPECT_EQ(sum.GetFactor(), 1000);
    EXPECT_EQ(sum.GetDigits(), 3);
    // The point in place of a comma shows that the flag is gone, although both operands had it.
    EXPECT_EQ(printed(sum), "2.38"); // printed as a plain number
    EXPECT_EQ(printed(a), "1,25");
    const vq_number diff = b - a;
    EXPECT_EQ(diff.GetNumber(), -125);
    EXPECT_EQ(diff.GetFactor(), 1000);
    vq_number c(125LL, 100, 2);
    c += b; // the other is rescaled to this factor: 1.125 -> 1.13
    EXPECT_EQ(c.GetNumber(), 238);
    EXPECT_EQ(c.GetFactor(), 100);
    c -= vq_number(1L);
    EXPECT_EQ(c.GetNumber(), 138);
    // With equal factors the left operand's digit count is kept.
    const vq_number sameFactor = vq_number(1LL, 100, 7) + vq_number(2LL, 100, 3);
    EXPECT_EQ(sameFactor.GetDigits(), 7);
}

TEST_F(VqNumber, MultiplicationAndDivision)
{
    // Quotients are rounded: 20 / 3 gives 667, not 666. Products are cut instead: 15 * 15 / 10 =
    // 22.5 gives 22. Dividing by zero gives 0, and the result takes the larger factor, so dividing
    // by a default number yields factor 10000. A double operand is rounded to the number's factor
    // in addition, where 0.005 counts as 0.01.
    const vq_number ten(1000LL, 100, 2), twenty(2000LL, 100, 2), three(300LL, 100, 2);
    struct Case {
        vq_number result;
        long long value;
        long factor;
    } cases[] = {
        {ten / three, 333, 100},
        {twenty / three, 667, 100},
        {ten / vq_number(), 0, 10000},
        {ten / vq_number(0LL, 100, 2), 0, 100},
        {vq_number(-2000LL, 100, 2) / three, -667, 100},
        {ten * three, 3000, 100},
        {vq_number(15LL, 10, 1) * vq_number(15LL, 10, 1), 22, 10},
        {ten / 3.0, 333, 100},
        {ten / 0.0, 0, 100},
        {ten * 0.5, 500, 100},
        {ten + 0.005, 1001, 100},
        {ten - 0.25, 975, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.GetNumber(), c.value);
        EXPECT_EQ(c.result.GetFactor(), c.factor);
    }
    vq_number x(ten);
    // The compound forms must agree with the binary ones, including 0 after division by zero.
    x /= three;
    EXPECT_EQ(x.GetNumber(), 333);
    x /= vq_number();
    EXPECT_EQ(x.GetNumber(), 0);
    vq_number y(ten);
    y *= three;
    EXPECT_EQ(y.GetNumber(), 3000);
    y /= 0.0;
    EXPECT_EQ(y.GetNumber(), 0);
    vq_number z(ten);
    z *= 2.0;
    z += 1.0;
    z -= 0.5;
    // 10 * 2 + 1 - 0.5 = 20.5, stored as 2050 at factor 100.
    EXPECT_EQ(z.GetNumber(), 2050);
}

TEST_F(VqNumber, RemainderOfTheIntegerParts)
{
    // 7.9 % 2.5 is worked out as 7 % 2 = 1 and stored as 10000. The sign follows the left operand.
    // A divisor such as 0.5 has integer part 0 and gives 0, the same as a zero divisor.
    struct Case {
        double a, b;
        long long value;
    } cases[] = {
        {7.9, 2.5, 10000}, {-7, 2, -10000}, {7, -2, 10000}, {9, 3, 0}, {5, 0.5, 0}, {5, 0, 0},
    };
    for (const Case& c : cases) {
        const vq_number a(c.a, 10000, 4), b(c.b, 10000, 4);
        EXPECT_EQ((a % b).GetNumber(), c.value) << c.a << " % " << c.b;
        vq_number in(a);
        in %= b;
        EXPECT_EQ(in.GetNumber(), c.value) << c.a << " % " << c.b;
    }
    // The smallest value divided by -1 has no trap either.
    EXPECT_EQ((vq_number(LLONG_MIN, 1, 0) % vq_number(-1LL, 1, 0)).GetNumber(), 0);
}

TEST_F(VqNumber, Comparisons)
{
    const vq_number a(1449LL, 1000, 3); // 1.449
    const vq_number b(145LL, 100, 2); // 1.45
    // The right operand is rescaled to the left one's factor, so equality is not symmetric when
    // factors differ; swapping operands can change the answer.
    EXPECT_EQ(b == a, 1); // a rescaled to b's factor is 1.45
    EXPECT_EQ(a == b, 0); // b rescaled to a's factor is 1.450
    EXPECT_EQ(a < b, 1);
    EXPECT_EQ(a <= b, 1);
    EXPECT_EQ(a > b, 0);
    EXPECT_EQ(a >= b, 0);
    EXPECT_EQ(a != b, 1);
    EXPECT_EQ(vq_number(2L) == 2L, 1);
    EXPECT_EQ(vq_number(-3L) < vq_number(-2L), 1);
}

TEST_F(VqNumber, NamedFormatsAndPictures)
{
    // In a picture, 0 forces a digit and # drops one that is not needed, so 2 prints as "2.0"
    // under "0.0#" and 0.5 as ".5" under "#.##". A percent sign ahead of the digits multiplies by
    // 100. "000" pads the finished text to three characters, sign included, hence "0-5". A
    // backslash copies the next character as it is.
    struct Case {
        const char* format;
        double value;
        int currency;
        const char* expected;
    } cases[] = {
        {"", 1234.5, 0, "1 234.50"},
        {"", 1234.5, 1, "1 234,50"},
        {"", -1234.5, 0, "-1 234.50"},
        {"", 1234567.891, 0, "1 234 567.89"},
        {"", 0.004, 0, "0.00"},
        {"Fixed", 12.3456, 0, "12.35"},
        {"Standard", 999.999, 0, "1 000.00"},
        {"Currency", 1234.5, 0, "1 234,50"},
        {"Percent", 0.125, 0, "12.50%"},
        {"Percent", 12.5, 0, "1 250.00%"},
        {"Scientific", 1234.5, 0, "1.234500E+03"},
        {"Scientific", -0.0012, 0, "-1.200000E-03"},
        {"GeneralNumber", 1.5, 0, "1.5000"},
        {"Yes/No", 0, 0, "No"},
        {"Yes/No", -0.01, 0, "Yes"},
        {"True/False", 0, 0, "False"},
        {"True/False", 3, 0, "True"},
        {"On/Off", 0, 0, "Off"},
        {"On/Off", 1, 0, "On"},
        {"fixed", 12.5, 0, "0"}, // names are case-sensitive: a picture without digits
        {"#,##0.00", 1234.5, 0, "1 234.50"},
        {"0.0#", 2, 0, "2.0"},
        {"0.0#", 2.126, 0, "2.13"},
        {"#,##0", 1234, 0, "1234"}, // no decimal point, so no groups
        {"$ 0.00", 3.5, 0, "$ 3.50"},
        {"000", 5, 0, "005"},
        {"000", -5, 0, "0-5"},
        {"#.##", 0.5, 0, ".5"},
        {"#.##", 1.5, 0, "1.5"},
        {"0.00%", 0.5, 0, "0.50"}, // the character after the digit run goes with it
        {"% 0.0", 0.5, 0, "% 50.0"},
        {"(0.00)", 2, 0, "(2.00"},
        {"0.00 zl", 1, 0, "1.00"},
        {"\\#0.0", 1, 0, "#1.0"},
        {"0.0\\", 1, 0, "1.0"}, // a closing escape has nothing to copy and ends
        {"\\", 1, 0, "0"},
        {"#0.00 x 0.0", 1234.5, 0, "1 234.50000000"}, // a second run starts the suffix afresh
    };
    for (const Case& c : cases) {
        vq_number::SetFormatString(vq_string(c.format), vq_string(""));
        vq_number n(c.value, 10000, 4);
        n.FormatAsCurrency(c.currency);
        EXPECT_EQ(printed(n), c.expected) << "'" << c.format << "' " << c.value;
    }
}

TEST_F(VqNumber, RawModePrintsSixDecimals)
{
    // Raw mode bypasses grouping and the currency symbols, so the flag makes no difference below.
    vq_number::SetFormatMode(-1);
    EXPECT_EQ(vq_number::GetFormatMode(), -1);
    vq_number n(1234.5, 10000, 4);
    EXPECT_EQ(printed(n), "1234.500000");
    n.FormatAsCurrency(1);
    EXPECT_EQ(printed(n), "1234.500000");
}

TEST_F(VqNumber, SeparatorsAndFormatChars)
{
    // The first character is the group symbol and the second the decimal one; set this way, both
    // also reach the printed number.
    vq_number::SetFormatString(vq_string(""), vq_string(".,"));
    EXPECT_EQ(printed(vq_number(1234.5, 10000, 4)), "1.234,50");
    vq_number::SetFormatSeparators(vq_string(";")); // too short: nothing changes
    EXPECT_EQ(str(vq_number::GetFormatSeparators()), ".,");
    EXPECT_EQ(vq_number::GetDecimalSep(), ',');
    vq_number::SetDecimalSep('!'); // the stored pair only, printing keeps its symbol
    EXPECT_EQ(str(vq_number::GetFormatSeparators()), ".!");
    EXPECT_EQ(printed(vq_number(1234.5, 10000, 4)), "1.234,50");

    char g = 0, d = 0;
    int gd = 0, fd = 0;
    // The sizes 4 and 3 are stored and read back, yet plain numbers still print with two decimals;
    // only the symbols take effect.
    vq_number::SetNumberFormatChars('\'', ',', 4, 3);
    vq_number::GetNumberFormatChars(g, d, gd, fd);
    EXPECT_EQ(g, '\'');
    EXPECT_EQ(d, ',');
    EXPECT_EQ(gd, 4);
    EXPECT_EQ(fd, 3);
    EXPECT_EQ(printed(vq_number(1234567.5, 10000, 4)), "1'234'567,50"); // groups stay by 3

    vq_number money(1234567.126, 10000, 4);
    money.FormatAsCurrency(1);
    // Currency output does follow its sizes: groups of four counted left from the decimal symbol,
    // and three decimals.
    vq_number::SetCurrencyFormatChars('.', ',', 4, 3);
    EXPECT_EQ(printed(money), "123.4567,126");
    vq_number::GetCurrencyFormatChars(g, d, gd, fd);
    EXPECT_EQ(gd, 4);
    // With no decimals the fraction .126 is rounded away along with its symbol.
    vq_number::SetCurrencyFormatChars('.', ',', 0, 0); // no group size: no groups
    EXPECT_EQ(printed(money), "1234567");
    vq_number::SetCurrencyFormatChars('.', ',', 3, 2);
    EXPECT_EQ(printed(money), "1.234.567,13");
}

TEST_F(VqNumber, InsertRangeSeparatorsCases)
{
    // Groups are counted left from the decimal point, so text without one is returned unchanged. A
    // sign or a prefix such as "$ " is not counted as a digit.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"1234.5", "1 234.5"},
        {"-1234567.00", "-1 234 567.00"},
        {"$ 1234.5", "$ 1 234.5"},
        {"123.45", "123.45"},
        {"1234", "1234"},
        {".1234", ".1234"},
        {"", ""},
    };
    const vq_number n;
    for (const Case& c : cases) {
        // The method takes a writable char*, so each row is copied out of its literal first.
        std::string in(c.text);
        EXPECT_STREQ(n.InsertRangeSeparators(in.data()), c.expected) << c.text;
    }
    EXPECT_EQ(n.InsertRangeSeparators(nullptr), nullptr);
}

TEST_F(VqNumber, GetStrInterpretsTheFormatItself)
{
    const vq_number n(1234.5, 10000, 4);
    // An empty format falls back to the number's own digit count, four here. Otherwise the first
    // floating conversion is replaced by the value and a later one stays as text. A star for width
    // or precision is not accepted, and an unfinished conversion at the end is copied.
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"", "1234.5000"},
        {"%.2f", "1234.50"},
        {"%10.1f|", "    1234.5|"},
        {"%-10.1f|", "1234.5    |"},
        {"%010.1f", "00001234.5"},
        {"%+.0f", "+1234"}, // an exact tie goes to the even digit, as in C,
        {"%e", "1.234500e+03"},
        {"%G", "1234.5"},
        {"Sum: %.1f%%", "Sum: 1234.5%"},
        // Conversions other than one floating value are text, never read from a stack.
        {"%s %n %d %p", "%s %n %d %p"},
        {"%f and %f", "1234.500000 and %f"},
        {"%*.*f", "%*.*f"},
        {"100%", "100%"},
        {"%.", "%."},
    };
    for (const Case& c : cases) {
        vq_number::SetFormatString(vq_string(c.format), vq_string(""));
        EXPECT_EQ(str(n.GetStr()), c.expected) << c.format;
    }
    // The huge width must not size the result; its length stays within 2048.
    vq_number::SetFormatString(vq_string("%999999999.999999999f"), vq_string(""));
    EXPECT_LE(n.GetStr().Len(), 2048); // widths and precisions are bounded
    vq_number::SetFormatString(vq_string(""), vq_string(""));
    // The digit count 0 decides here, not the factor 100, so no decimals appear.
    EXPECT_EQ(str(vq_number(2.0, 100, 0).GetStr()), "2");
}

TEST_F(VqNumber, FormatStringRoundTrip)
{
    // The name is stored even though the separator text beside it is too short to be used.
    vq_number::SetFormatString(vq_string("Standard"), vq_string("x"));
    EXPECT_EQ(str(vq_number::GetFormatString()), "Standard");
    EXPECT_EQ(str(vq_number::GetFormatSeparators()), " ."); // one character: kept
}

TEST_F(VqNumber, ZeroFactorNeverTraps)
{
    // A factor of 0 must not be divided by: the stored 5 is read back as 5 by both conversions.
    vq_number n(5LL, 0, 0);
    EXPECT_EQ(static_cast<long>(n), 5);
    EXPECT_EQ(n.GetInteger(), 5);
    EXPECT_EQ((n % vq_number(2L)).GetNumber(), 0);
    vq_number m(5LL, -10, 0);
    // The value left in m is not checked; the point is that the assignment returns.
    m = vq_number(7L); // rescaling toward a factor below 1 ends
    EXPECT_EQ(printed(n), "5.00");
}
