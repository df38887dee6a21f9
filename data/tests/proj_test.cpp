/*
 * Checks the money and text helpers against tables of worked values: rounding, discounts,
 * interest, money as text, month names and number padding. Amounts are written as text, turned
 * into Money by m() and compared exactly, so a difference in the last decimal fails. The fixture
 * starts the formats and program state afresh for each test and collects plain messages in a list,
 * which the discount test reads. The tests share no other state and may run in any order.
 */
#include "data/T_PROJ.h"
#include "data/tests/money_print.h"

#include "data/BQ_FMT.h"
#include "ui/MV_EVENT.h"

#include <QStringList>
#include <cstdint>
#include <stdexcept>
#include <gtest/gtest.h>

namespace {

struct Proj : ::testing::Test {
    QStringList notes;
    void SetUp() override
    {
        fm4resetForTests();
        fm4initFormats();
        resetProgramForTests();
        // The procedure holds a pointer to this fixture, so TearDown must take it out before the
        // object goes.
        setPlainMessageProc([this](const QString& t) { notes << t; });
    }
    void TearDown() override { setPlainMessageProc(nullptr); }
};

} // namespace

TEST_F(Proj, RoundByMode)
{
    struct Case {
        int mode;
        const char* value;
        const char* want;
    };
    const Case cases[] = {
        {1, "1.2345", "1.2345"},
        {2, "1.2345", "1.235"}, // exact half of a positive value: up
        {2, "-1.2345", "-1.234"}, // of a negative value: toward zero
        {2, "1.2344", "1.234"},
        {3, "1.235", "1.24"},
        {3, "1.245", "1.25"},
        {3, "-1.235", "-1.23"},
        {3, "-1.236", "-1.24"},
        {3, "1.2349", "1.23"}, // 123.49 + 0.001 = 123.491
        {3, "1.2399", "1.24"},
        {4, "1.25", "1.3"},
        {4, "1.3499", "1.4"}, // 13.499 + 0.001 is exactly 13.5: even neighbour 14
        {4, "1.2499", "1.2"}, // 12.499 + 0.001 is exactly 12.5: even neighbour 12
        {4, "-1.25", "-1.2"},
        {5, "2.5", "3"},
        {5, "3.4999", "4"},
        {5, "2.4999", "2"},
        {5, "-2.5", "-2"},
        {6, "25", "20"},
        {6, "35", "40"},
        {6, "26", "30"},
        {6, "25.0001", "30"}, // decided on the exact value, not a rounded quotient
        {6, "-25", "-20"},
        {7, "250", "200"},
        {7, "350", "400"},
        {7, "1249.99", "1200"},
        {8, "2500", "2000"},
        {8, "3500", "4000"},
        {0, "1.235", "1.24"},
        {0, "1.245", "1.24"},
        {9, "-1.245", "-1.24"},
        {-1, "1.2451", "1.25"},
        {3, "922337203685.4775", "922337203685.48"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pj4round(c.mode, m(c.value)), m(c.want)) << "mode " << c.mode << " " << c.value;
}

// The range is checked on the result: mode 5 would need 922337203685478, just above the top, and
// throws, while mode 8 rounds the same value down and fits.
TEST_F(Proj, RoundingBeyondTheRangeThrows)
{
    const Money top = Money::fromUnits(INT64_MAX); // 922337203685477.5807
    EXPECT_THROW(pj4round(5, top), std::overflow_error);
    EXPECT_THROW(pj4round(6, top), std::overflow_error); // 922337203685480
    EXPECT_EQ(pj4round(8, top), m("922337203685000"));
    EXPECT_EQ(pj4round(1, top), top);
    EXPECT_EQ(pj4round(3, -top), m("-922337203685477.58"));
}

// The second discount is taken from what the first leaves: 100 less 10 % is 90, less 5 % is 85.50,
// not the 85 that a joint 15 % would give. The result is rounded to two decimals, with the half in
// 12.345 going up.
TEST_F(Proj, TwoDiscounts)
{
    EXPECT_EQ(pj4discount2(m("10"), m("5"), m("100.00")), m("85.50"));
    EXPECT_EQ(pj4discount2(m("0"), m("0"), m("12.345")), m("12.35"));
    EXPECT_EQ(pj4discount2(m("33.3333"), m("0"), m("0.03")), m("0.02"));
    EXPECT_EQ(pj4discount2(m("12.5"), m("0"), m("19.99")), m("17.49")); // 17.49125
    EXPECT_TRUE(notes.isEmpty());

    // 60 % leaves 40, and 200 % off that gives -40. The negative value is returned as it is, along
    // with one message.
    const Money r = pj4discount2(m("60"), m("200"), m("100.00"));
    EXPECT_EQ(r, m("-40"));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0], QString::fromUtf8("Wartość po obliczeniu rabatu jest ujemna ..."));
}

// Finds the price before a discount: value * 100 / (100 - percent), to four decimals. For 90 after
// 10 % that is 9000 / 90 = 100. A zero divisor or a negative result gives 0.
TEST_F(Proj, GrossUp)
{
    EXPECT_EQ(pj4grossUp(m("10"), m("90")), m("100"));
    EXPECT_EQ(pj4grossUp(m("0"), m("12.34")), m("12.34"));
    EXPECT_EQ(pj4grossUp(m("33.3333"), m("10")), m("15")); // 14.9999925...
    EXPECT_EQ(pj4grossUp(m("7"), m("10")), m("10.7527")); // 10.752688...
    EXPECT_EQ(pj4grossUp(m("-25"), m("100")), m("80"));
    EXPECT_EQ(pj4grossUp(m("10"), m("-90")), Money()); // negative: 0
    EXPECT_EQ(pj4grossUp(m("100"), m("90")), Money()); // nothing to work back from
    EXPECT_EQ(pj4grossUp(m("150"), m("90")), Money()); // -180: negative, 0
    // Above 100 % the formula still holds: a negative value works back to a positive one.
    EXPECT_EQ(pj4grossUp(m("150"), m("-10")), m("20"));
    EXPECT_EQ(pj4grossUp(m("200"), m("-5")), m("5"));
    // The divisor is -0.0001 here, but zero divided by it is still 0.
    EXPECT_EQ(pj4grossUp(m("100.0001"), m("0")), Money());
}

// Amount * rate / 100 * days / 365, rounded to two decimals with halves to even. The divisor stays
// 365 in a leap year, so 366 days at 12 % on 1000 give 120.33. The rate may use a comma or a
// point, and text after its percent sign is dropped. Missing dates, dates out of order, an
// unreadable rate and a result beyond the range give 0; unlike pj4round, nothing is thrown.
TEST_F(Proj, Interest)
{
    struct Case {
        const char* from;
        const char* to;
        const char* amount;
        const char* rate;
        const char* want;
    };
    const Case cases[] = {
        {"20240101", "20241231", "1000.00", "12%", "120.00"}, // 365 days
        {"20230101", "20240101", "1000.00", "12%", "120.00"},
        {"20240101", "20250101", "1000.00", "12%", "120.33"}, // 366 days
        {"20240101", "20240131", "1000.00", "13,5%", "11.10"},
        {"20240101", "20240131", "1000.00", " 13.5 % rocznie", "11.10"},
        {"20240101", "20240131", "1000.00", "%13,5", "11.10"}, // a leading "%" is not cut
        {"20230101", "20240101", "1", "0,5", "0.00"}, // exactly 0.5 grosz: even 0
        {"20230101", "20240101", "1", "1,5", "0.02"}, // 1.5: even 2
        {"20230101", "20240101", "1", "2,5", "0.02"}, // 2.5: even 2
        {"20230101", "20240101", "-1000", "12", "-120.00"},
        {"20240101", "20240101", "1000.00", "12%", "0"}, // the same date twice
        {"20240201", "20240101", "1000.00", "12%", "0"}, // the later date first
        {"", "20240101", "1000.00", "12%", "0"},
        {"20240101", "   ", "1000.00", "12%", "0"},
        {"20230101", "20240101", "1000.00", "abc", "0"},
        {"20000101", "99991231", "900000000000000", "99999", "0"}, // beyond the money range
    };
    for (const Case& c : cases)
        EXPECT_EQ(pj4interest(c.from, c.to, m(c.amount), QString::fromUtf8(c.rate)), m(c.want))
            << c.from << " " << c.to << " " << c.amount << " " << c.rate;
}

// Decimal comma, no thousands separator, zeros filled up to n places, and a negative n treated as
// 0. Halves go to the even digit, so -1.235 prints as -1,24 although pj4round in mode 3 makes it
// -1.23.
TEST_F(Proj, MoneyText)
{
    struct Case {
        const char* value;
        int n;
        const char* want;
    };
    const Case cases[] = {
        {"1.235", 2, "1,24"}, {"-1.235", 2, "-1,24"}, {"1.2", 3, "1,200"},       {"1234.5", 2, "1234,50"},
        {"0.5", 1, "0,5"},    {"0.04", 1, "0,0"},     {"1.2345", 6, "1,234500"}, {"2.5", 0, "2"},
        {"3.5", 0, "4"},      {"-2.5", 0, "-2"},      {"1234.5678", -1, "1235"}, {"0", 0, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(pj4moneyText(m(c.value), c.n), c.want) << c.value << " " << c.n;
}

TEST_F(Proj, MonthNames)
{
    const char* names[] = {"Styczeń", "Luty",     "Marzec",   "Kwiecień",    "Maj",      "Czerwiec",
                           "Lipiec",  "Sierpień", "Wrzesień", "Październik", "Listopad", "Grudzień"};
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(pj4monthName(i), QString::fromUtf8(names[i - 1]));
    // A month outside 1 to 12 gives empty text.
    EXPECT_EQ(pj4monthName(0), "");
    EXPECT_EQ(pj4monthName(13), "");
}

// pj4pad6 trims, then brings a number to at least six digits: short ones gain zeros, longer ones
// lose leading zeros until six digits are left or the zeros run out. Text that is not purely
// digits is just trimmed.
TEST_F(Proj, Pad6AndCutNumber)
{
    struct Case {
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"42", "000042"},
        {" 42 ", "000042"},
        {"123456", "123456"},
        {"00123456", "123456"},
        {"0001234567", "1234567"},
        {"1234567", "1234567"},
        {"5901234123457", "5901234123457"},
        {"A12", "A12"},
        {" A12 ", "A12"},
        {"", ""},
        {"12 34", "12 34"},
    };
    for (const Case& c : cases) EXPECT_EQ(pj4pad6(QString::fromLatin1(c.text)), QString::fromLatin1(c.want)) << c.text;

    // pj4cutNumber changes its argument in place. Leading blanks go first and the cut to 14
    // characters follows, so the blanks do not use up places; a trailing blank stays.
    QString t = "   123456789012345678";
    pj4cutNumber(t);
    EXPECT_EQ(t, "12345678901234");
    t = "  12 ";
    pj4cutNumber(t);
    EXPECT_EQ(t, "12 ");
}
