/*
 * Exercises vq_date: field checks, calendar arithmetic, comparison, input from time values and
 * text, and formatted output. Table rows hold Fields, which at() turns into a date and isAt()
 * compares with the result; Fields counts months from 1 while GetMonth counts from 0. Formats,
 * separators and AM/PM symbols are static settings shared by the dates of the process, so the
 * fixture resets them after each test. Day and month names are shared too but lie outside that
 * reset. Expected text with Polish letters goes through cp before it is compared.
 */
#include "report/values/vq_date.h"
#include "report/values/tests/test_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>

namespace {

// There is no SetUp: a test relies on the class's initial settings or on what the TearDown before
// it left, so a new static setting changed by a test needs a line there too.
class VqDate : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The lock has to go first: while KeepFormat(1) holds, SetFormatString changes nothing and
        // the next line would have no effect.
        vq_date::KeepFormat(0);
        vq_date::SetFormatString(vq_string(""), vq_string("/:"));
        vq_date::SetAMPMSymbols(vq_string(""), vq_string(""), vq_string(""), vq_string(""));
        vq_date::SetShortDateFormat(vq_string("dd-MM-yy"));
        vq_date::SetLongDateFormat(vq_string("d MMMM yyyy"));
    }
};

bool valid(const vq_date& d)
{
    return d == d; // every comparison with an invalid date is 0
}

struct Fields {
    int year, month, day, hour, minute; // month 1-12
};

// GetMonth is zero-based, so 1 is added to match the month passed to the constructor.
Fields fields(const vq_date& d) { return {d.GetYear(), d.GetMonth() + 1, d.GetDay(), d.GetHour(), d.GetMinute()}; }

::testing::AssertionResult isAt(const vq_date& d, Fields f)
{
    const Fields g = fields(d);
    // Validity is tested apart from the fields, so an invalid date fails even if its fields happen
    // to match.
    if (!valid(d)) return ::testing::AssertionFailure() << "invalid date";
    if (g.year == f.year && g.month == f.month && g.day == f.day && g.hour == f.hour && g.minute == f.minute)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << g.year << "-" << g.month << "-" << g.day << " " << g.hour << ":"
                                         << g.minute;
}

vq_date at(Fields f) { return vq_date(f.year, f.month, f.day, f.hour, f.minute); }

} // namespace

TEST_F(VqDate, ConstructionChecksItsFields)
{
    const vq_date d(2024, 2, 29, 12, 30);
    EXPECT_TRUE(isAt(d, {2024, 2, 29, 12, 30}));
    EXPECT_EQ(d.GetMonth(), 1);
    // Minutes since midnight: 12 * 60 + 30 = 750.
    EXPECT_EQ(d.GetMinuteofDay(), 750);
    EXPECT_EQ(d.GetQuarter(), 1);
    // A default date is valid and stands at 1 January 1900, midnight.
    EXPECT_TRUE(isAt(vq_date(), {1900, 1, 1, 0, 0}));
    EXPECT_TRUE(isAt(vq_date(2025, 2, 31, 0, 0), {2025, 2, 31, 0, 0})); // the day is not checked against the month

    // Most rows break a single bound by one step, such as hour 24, minute 60 or year 5696; the
    // last has year, month and day all out of range.
    const Fields invalid[] = {
        {1599, 1, 1, 0, 0},  {2000, 13, 1, 0, 0}, {2000, 0, 1, 0, 0},  {2000, 1, 1, 24, 0}, {2000, 1, 1, 0, 60},
        {2000, 1, 1, -1, 0}, {2000, 1, 0, 0, 0},  {2000, 1, 32, 0, 0}, {5696, 1, 1, 0, 0},  {0, 0, 0, 0, 0},
    };
    for (const Fields& f : invalid)
        EXPECT_FALSE(valid(at(f))) << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":" << f.minute;
    // The two ends of the accepted range, years 1600 and 5695, are themselves valid.
    EXPECT_TRUE(valid(vq_date(5695, 12, 31, 23, 59)));
    EXPECT_TRUE(valid(vq_date(1600, 1, 1, 0, 0)));
}

TEST_F(VqDate, LeapYearsAndMonthLengths)
{
    // Century years are leap only when divisible by 400, so 1900 and 2100 give 0 while 1600 and
    // 2000 give 1.
    struct Case {
        int year, leap;
    } cases[] = {{1900, 0}, {2100, 0}, {2000, 1}, {2024, 1}, {2023, 0}, {1600, 1}};
    for (const Case& c : cases) EXPECT_EQ(vq_date::LeapYear(c.year), c.leap) << c.year;
    const vq_date d(2024, 1, 1, 0, 0);
    const int lengths[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The argument is a zero-based month in the date's own year, hence 29 for m = 1 in 2024.
    // Without an argument the date's own month is used.
    for (int m = 0; m < 12; ++m) EXPECT_EQ(d.GetLastDay(m), lengths[m]) << m;
    EXPECT_EQ(vq_date(2023, 2, 10, 0, 0).GetLastDay(), 28);
    // Days count from 1: 31 + 29 + 1 = 61 for 1 March of a leap year.
    EXPECT_EQ(vq_date(2024, 3, 1, 0, 0).GetDayOfYear(), 61);
    EXPECT_EQ(vq_date(2023, 12, 31, 0, 0).GetDayOfYear(), 365);
}

TEST_F(VqDate, DayOfWeek)
{
    // Weekdays run from 0 for Sunday, so Sunday 31 December 1989 gives 0 and the Monday after it
    // gives 1. The rows for 1600 and 5695 cover both ends of the range.
    struct Case {
        Fields date;
        int weekday;
    } cases[] = {
        {{1990, 1, 1, 0, 0}, 1}, {{1900, 1, 1, 0, 0}, 1},   {{2026, 12, 15, 21, 5}, 2}, {{2000, 2, 29, 0, 0}, 2},
        {{1600, 1, 1, 0, 0}, 6}, {{5695, 12, 31, 0, 0}, 6}, {{1989, 12, 31, 0, 0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(at(c.date).GetDayOfWeek(), c.weekday) << c.date.year;
    EXPECT_STREQ(vq_date(2026, 12, 15, 0, 0).GetNameDay(), "wtorek");
    EXPECT_EQ(std::string(vq_date(2025, 3, 5, 0, 0).GetNameDay()), cp("środa"));
    EXPECT_EQ(std::string(vq_date(2025, 3, 5, 0, 0).GetAbbrevDayName()), cp("Śr"));
    EXPECT_EQ(std::string(vq_date(2025, 12, 5, 0, 0).GetNameMonth()), cp("grudzień"));
    EXPECT_EQ(std::string(vq_date(2025, 10, 5, 0, 0).GetAbbrevMonthName()), cp("paź"));
}

TEST_F(VqDate, Arithmetic)
{
    enum Op { AddY, AddM, AddD, AddH, AddMin, SubY, SubM, SubD, SubH, SubMin };
    // Month and year steps clamp the day to the target month, so 31 January 2025 plus a month is
    // 28 February. Larger counts carry: 26 months from November 2025 are two years and two months,
    // January 2028. Minutes carry into days, with 3 * 1440 + 5 moving three days and five minutes.
    // A step that would leave 1600 to 5695 changes nothing at all, and the INT_MAX and INT_MIN
    // rows require the same of counts that could overflow int when added or negated.
    struct Case {
        Fields from;
        Op op;
        int n;
        Fields to;
    } cases[] = {
        {{2025, 1, 31, 0, 0}, AddM, 1, {2025, 2, 28, 0, 0}},
        {{2024, 1, 31, 0, 0}, AddM, 1, {2024, 2, 29, 0, 0}},
        {{2025, 12, 15, 0, 0}, AddM, 1, {2026, 1, 15, 0, 0}},
        {{2025, 11, 15, 0, 0}, AddM, 26, {2028, 1, 15, 0, 0}},
        {{2024, 2, 28, 0, 0}, AddD, 2, {2024, 3, 1, 0, 0}},
        {{2024, 12, 31, 0, 0}, AddD, 1, {2025, 1, 1, 0, 0}},
        {{2024, 1, 1, 0, 0}, AddD, 366, {2025, 1, 1, 0, 0}},
        {{2024, 3, 1, 0, 0}, SubD, 1, {2024, 2, 29, 0, 0}},
        {{2025, 3, 5, 0, 0}, SubD, 5, {2025, 2, 28, 0, 0}},
        {{2025, 1, 1, 0, 0}, SubD, 1, {2024, 12, 31, 0, 0}},
        {{2024, 5, 10, 23, 30}, AddMin, 60, {2024, 5, 11, 0, 30}},
        {{2024, 12, 31, 23, 30}, AddMin, 60, {2025, 1, 1, 0, 30}},
        {{2024, 5, 10, 0, 30}, SubMin, 60, {2024, 5, 9, 23, 30}},
        {{2024, 5, 10, 10, 0}, AddMin, 3 * 1440 + 5, {2024, 5, 13, 10, 5}},
        {{2024, 5, 10, 10, 0}, AddH, 26, {2024, 5, 11, 12, 0}},
        {{2024, 5, 10, 1, 0}, SubH, 2, {2024, 5, 9, 23, 0}},
        {{2025, 2, 15, 0, 0}, SubM, 2, {2024, 12, 15, 0, 0}},
        {{2025, 3, 31, 0, 0}, SubM, 1, {2025, 2, 28, 0, 0}},
        {{2025, 1, 15, 0, 0}, SubM, 25, {2022, 12, 15, 0, 0}},
        {{2024, 2, 29, 0, 0}, AddY, 1, {2025, 2, 28, 0, 0}},
        {{2025, 6, 1, 0, 0}, SubY, 500, {2025, 6, 1, 0, 0}}, // would pass 1600: nothing changes
        {{2025, 6, 1, 0, 0}, SubY, 425, {1600, 6, 1, 0, 0}},
        {{5695, 12, 31, 0, 0}, AddD, 1, {5695, 12, 31, 0, 0}}, // beyond 5695: nothing changes
        {{5695, 6, 1, 0, 0}, AddY, 1, {5695, 6, 1, 0, 0}},
        {{1600, 1, 1, 0, 0}, SubMin, 1, {1600, 1, 1, 0, 0}},
        {{1600, 1, 1, 0, 0}, SubM, 1, {1600, 1, 1, 0, 0}},
        {{2025, 6, 10, 0, 0}, AddD, -3, {2025, 6, 7, 0, 0}}, // a negative count moves back
        {{2025, 6, 10, 0, 0}, SubM, -1, {2025, 7, 10, 0, 0}},
        {{2025, 6, 10, 0, 0}, AddD, INT_MAX, {2025, 6, 10, 0, 0}},
        {{2025, 6, 10, 0, 0}, SubMin, INT_MIN, {2025, 6, 10, 0, 0}},
        {{2025, 6, 10, 0, 0}, AddH, INT_MAX, {2025, 6, 10, 0, 0}},
    };
    for (const Case& c : cases) {
        // The methods change the date in place, so each row starts from a fresh one.
        vq_date d = at(c.from);
        switch (c.op) {
            case AddY: d.AddYear(c.n); break;
            case AddM: d.AddMonth(c.n); break;
            case AddD: d.AddDay(c.n); break;
            case AddH: d.AddHour(c.n); break;
            case AddMin: d.AddMinute(c.n); break;
            case SubY: d.SubYear(c.n); break;
            case SubM: d.SubMonth(c.n); break;
            case SubD: d.SubDay(c.n); break;
            case SubH: d.SubHour(c.n); break;
            case SubMin: d.SubMinute(c.n); break;
        }
        EXPECT_TRUE(isAt(d, c.to)) << c.from.year << "-" << c.from.month << "-" << c.from.day << " op " << c.op << " "
                                   << c.n;
    }
}

TEST_F(VqDate, AddAndSubDateTimeMakeValidCopies)
{
    const vq_date d(2024, 1, 31, 22, 0);
    // The arguments are years, months, days, hours and minutes. A year and a month from 31 January
    // 2024 give 28 February 2025; a day and 1:30 more turn 22:00 into 1 March 23:30.
    EXPECT_TRUE(isAt(d.AddDateTime(1, 1, 1, 1, 30), {2025, 3, 1, 23, 30}));
    // A month and a day back give 30 December 2023, 22:00; going back 22:01 crosses midnight to
    // 23:59 on the 29th.
    EXPECT_TRUE(isAt(d.SubDateTime(0, 1, 1, 22, 1), {2023, 12, 29, 23, 59}));
    // Both calls work on a copy, so the source keeps its value.
    EXPECT_TRUE(isAt(d, {2024, 1, 31, 22, 0}));
    // An invalid source still yields a valid copy, even with zero steps; which date it becomes is
    // not pinned here.
    const vq_date bad(1599, 1, 1, 0, 0);
    EXPECT_TRUE(valid(bad.AddDateTime(0, 0, 0, 0, 0)));
}

TEST_F(VqDate, SettersIgnoreBadValues)
{
    vq_date d(2024, 2, 29, 10, 15);
    // Years outside the range leave the whole date as it was, day included.
    d.SetYear(1599);
    d.SetYear(9000);
    EXPECT_TRUE(isAt(d, {2024, 2, 29, 10, 15}));
    d.SetYear(2023); // clamps the day
    EXPECT_TRUE(isAt(d, {2023, 2, 28, 10, 15}));
    d.SetMonth(12); // January of the same year
    EXPECT_TRUE(isAt(d, {2023, 1, 28, 10, 15}));
    // SetMonth is zero-based and still accepts 12, so 13 is the first value refused at the top.
    d.SetMonth(13);
    d.SetMonth(-1);
    EXPECT_TRUE(isAt(d, {2023, 1, 28, 10, 15}));
    // Only 31 is taken; 0 and 32 leave it in place.
    d.SetDay(31);
    d.SetDay(0);
    d.SetDay(32);
    EXPECT_TRUE(isAt(d, {2023, 1, 31, 10, 15}));
    // 1440 is accepted and means 00:00 of the same day, without moving to the next one; 1441 is
    // refused.
    d.SetMinuteofDay(1440);
    EXPECT_TRUE(isAt(d, {2023, 1, 31, 0, 0}));
    d.SetMinuteofDay(1441);
    d.SetHour(24);
    d.SetMinute(60);
    EXPECT_TRUE(isAt(d, {2023, 1, 31, 0, 0}));
    d.SetHour(7);
    EXPECT_TRUE(isAt(d, {2023, 1, 31, 7, 0}));
    // SetMinute replaces the whole time of day: 7:00 becomes 0:09, not 7:09. SetDateTime sets hour
    // and minute together.
    d.SetMinute(9);
    EXPECT_TRUE(isAt(d, {2023, 1, 31, 0, 9}));
    // Here the month counts from 1, unlike in SetMonth.
    d.SetDateTime(2025, 3, 5, 7, 9);
    EXPECT_TRUE(isAt(d, {2025, 3, 5, 7, 9}));
    // One bad field rejects the whole call, so the good fields beside it are not stored either.
    d.SetDateTime(2025, 3, 5, 24, 9);
    d.SetDateTime(2025, 3, 40, 7, 9);
    EXPECT_TRUE(isAt(d, {2025, 3, 5, 7, 9}));
}

TEST_F(VqDate, ComparisonsOrderByTheWordAndFailOnInvalidDates)
{
    // a and b are one minute apart across midnight, so they differ in both date and time; month 13
    // makes bad invalid.
    const vq_date a(2025, 3, 2, 23, 59), b(2025, 3, 3, 0, 0), bad(2025, 13, 1, 0, 0);
    EXPECT_EQ(a <= b, 1);
    EXPECT_EQ(a >= b, 0);
    EXPECT_EQ(a != b, 1);
    EXPECT_EQ(a == vq_date(a), 1);
    // An invalid date fails != as well as ==, even against itself, so a 0 from one operator does
    // not imply a 1 from the other.
    for (const vq_date& x : {a, bad}) {
        EXPECT_EQ(bad == x, 0);
        EXPECT_EQ(bad != x, 0);
        EXPECT_EQ(bad <= x, 0);
        EXPECT_EQ(x >= bad, 0);
    }
    EXPECT_EQ(a.IdenticalDate(b), 0);
    // IdenticalDate ignores the time of day, and IdenticalTime below ignores the date.
    EXPECT_EQ(b.IdenticalDate(vq_date(2025, 3, 3, 17, 40)), 1);
    EXPECT_EQ(a.IdenticalTime(vq_date(1999, 1, 1, 23, 59)), 1);
    EXPECT_EQ(bad.IdenticalDate(bad), 0);
}

TEST_F(VqDate, TimeValuesAreLocalTime)
{
    // The expected fields depend on the zone, so it is fixed first; tzset makes the C library read
    // the changed TZ.
    setenv("TZ", "UTC", 1);
    tzset();
    const long t = 1797368700L; // 15 December 2026 21:05 UTC
    vq_date assigned;
    // Assignment and construction from a time value must agree, as the == below checks.
    assigned = t;
    const vq_date constructed(t);
    EXPECT_TRUE(isAt(constructed, {2026, 12, 15, 21, 5}));
    EXPECT_EQ(assigned == constructed, 1);
    EXPECT_EQ(constructed == t, 1);
    // Time values are in seconds, so t + 60 is the next minute, the smallest step a date can show.
    EXPECT_EQ(constructed <= t + 60, 1);
    EXPECT_EQ(constructed >= t + 60, 0);
    EXPECT_TRUE(isAt(vq_date(0L), {1970, 1, 1, 0, 0}));
    // Negative values reach back before 1970: one day of 86400 seconds gives 31 December 1969.
    EXPECT_TRUE(isAt(vq_date(-86400L), {1969, 12, 31, 0, 0}));
    setenv("TZ", "Europe/Warsaw", 1);
    tzset();
    // The same instant reads one hour later, as Warsaw is at UTC+1 in December.
    EXPECT_TRUE(isAt(vq_date(t), {2026, 12, 15, 22, 5}));
}

TEST_F(VqDate, ReadingFromText)
{
    // The accepted rows are 8 or 10 characters long. "20240229" and "2024-5-1" both have 8, so
    // length alone does not tell the two layouts apart. Unlike the constructor with fields,
    // reading text checks the day against its month and refuses 29 February 2023.
    struct Case {
        const char* text;
        bool ok;
        Fields date;
    } cases[] = {
        {"2024-02-29", true, {2024, 2, 29, 8, 15}},
        {"2024.02.29", true, {2024, 2, 29, 8, 15}},
        {"20240229", true, {2024, 2, 29, 8, 15}},
        {"2024-5-1", true, {2024, 5, 1, 8, 15}},
        {"2023-02-29", false, {}},
        {"2024-13-01", false, {}},
        {"2024-05-00", false, {}},
        {"15.12.2026", false, {}},
        {"2024-1-01", false, {}}, // 9 characters
        {"2024-02-2", false, {}},
        {"", false, {}},
        {"9999-01-01", false, {}},
        {"abcdefgh", false, {}},
    };
    for (const Case& c : cases) {
        // The time 8:15 shows that assigning text replaces the date and keeps the time of day. A
        // date constructed from text starts at 00:00 instead.
        vq_date d(2023, 7, 14, 8, 15);
        d = vq_string(c.text);
        if (c.ok)
            EXPECT_TRUE(isAt(d, c.date)) << c.text;
        else
            EXPECT_FALSE(valid(d)) << c.text;
    }
    EXPECT_TRUE(isAt(vq_date(vq_string("2026-12-15")), {2026, 12, 15, 0, 0}));
    EXPECT_FALSE(valid(vq_date(vq_string("2026-12-32"))));
}

TEST_F(VqDate, NamedFormats)
{
    const vq_date d(2026, 12, 15, 21, 5);
    // ShortDate and LongDate print through the patterns that TearDown sets, while GeneralDate has
    // its own layout: day and month unpadded where possible, hour and minute with two digits.
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"", "15/12/2026 21:05"},       {"GeneralDate", "15/12/2026 21:05"},
        {"ShortDate", "15-12-26"},      {"LongDate", "15 grudzień 2026"},
        {"MediumTime", "21:05"},        {"ShortTime", "21:05"},
        {"generaldate", "ge5eral15ae"}, // not a name: a pattern (n minute, d day, t nothing)
    };
    for (const Case& c : cases) {
        vq_date::SetFormatString(vq_string(c.format), vq_string(""));
        EXPECT_EQ(std::string(static_cast<const char*>(d)), cp(c.expected)) << c.format;
    }
    // The first character separates the date parts and the second the time parts, so 7:09 prints
    // as 07-09.
    vq_date::SetFormatString(vq_string(""), vq_string(".-"));
    EXPECT_EQ(std::string(static_cast<const char*>(vq_date(2025, 3, 5, 7, 9))), "5.3.2025 07-09");
    // An invalid date converts to empty text, not to a null pointer.
    EXPECT_STREQ(static_cast<const char*>(vq_date(2025, 13, 5, 7, 9)), "");
}

TEST_F(VqDate, TwelveHourDialWhenSymbolsAreSet)
{
    // The order is AM, PM, then the short forms of each; GetAMPMSymbols below hands them back in
    // the same order.
    vq_date::SetAMPMSymbols(vq_string("AM"), vq_string("PM"), vq_string("A"), vq_string("P"));
    // Hours after 12 lose 12, so 21:05 becomes 9:05 PM, while 0:30 stays 0:30 and does not turn
    // into 12:30. Only the general form pads the hour. Lower-case tokens print the symbols in
    // lower case.
    struct Case {
        Fields time;
        const char* medium;
        const char* general;
        const char* token;
    } cases[] = {
        {{2026, 12, 15, 21, 5}, "9:05 PM", "15/12/2026 09:05 PM", "PM P pm p"},
        {{2026, 12, 15, 12, 30}, "12:30 PM", "15/12/2026 12:30 PM", "PM P pm p"},
        {{2026, 12, 15, 0, 30}, "0:30 AM", "15/12/2026 00:30 AM", "AM A am a"},
        {{2026, 12, 15, 11, 59}, "11:59 AM", "15/12/2026 11:59 AM", "AM A am a"},
    };
    for (const Case& c : cases) {
        const vq_date d = at(c.time);
        EXPECT_EQ(str(d.GetFormattedMediumTime()), c.medium);
        EXPECT_EQ(str(d.GetFormattedGeneralDate()), c.general);
        EXPECT_EQ(str(d.FormatDateByStr(vq_string("AM/PM A/P am/pm a/p"))), c.token);
    }
    vq_string am, pm, as, ps;
    vq_date::GetAMPMSymbols(am, pm, as, ps);
    EXPECT_EQ(str(am) + str(pm) + str(as) + str(ps), "AMPMAP");
}

TEST_F(VqDate, PatternTokens)
{
    const vq_date d(2025, 3, 5, 7, 9); // a Wednesday, day 64 of the year
    // Letter case does not matter in a run of m, which is the month; minutes are n. A run is cut
    // at its longest token, so "mmmmm" is "mmmm" and "m", giving marzec3. "w" counts from 1 for
    // Sunday, making Wednesday 4, and "qq" is the quarter printed twice. Runs without a meaning,
    // such as "yyy", "ww" or "tt", print nothing, and the AM/PM tokens vanish while no symbols are
    // set.
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"dd.mm.yyyy hh:nn", "05.03.2025 07:09"},
        {"dddd, d mmmm", "środa, 5 marzec"},
        {"ddd mmm", "Śr mar"},
        {"ddddd", "05-03-25"},
        {"dddddd", "5 marzec 2025"},
        {"ddddddd", "5 marzec 20255"}, // a longer run starts a new token after the limit
        {"M MM MMm mMmM mmmmm", "3 03 mar marzec marzec3"},
        {"y|yy|yyy|yyyy", "64|25||2025"},
        {"h hh n nn", "7 07 9 09"},
        {"w|ww", "4|"},
        {"qq", "11"},
        {"c", "05/03/25 7:09"},
        {"t|tt|tttt|ttttt", "|||7:09"},
        {"AM/PM|A/P|am/pm|a/p", "|||"},
        {"A a Ax", "A a Ax"}, // a lone A or a stands as it is
        {"sHD:-/ ŁĄ", "sHD:-/ ŁĄ"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(d.FormatDateByStr(vq_string(cp(c.pattern).c_str()))), cp(c.expected)) << c.pattern;
    }
}

TEST_F(VqDate, DatePatternsThatReferToThemselvesEnd)
{
    const vq_date d(2025, 3, 5, 7, 9);
    // Each pattern names itself and the other, so plain expansion would never end. Inside an
    // expanded pattern, "ddddd" and "dddddd" print the fixed short and long forms instead.
    vq_date::SetShortDateFormat(vq_string("ddddd|dddddd"));
    vq_date::SetLongDateFormat(vq_string("dddddd/ddddd"));
    EXPECT_EQ(str(d.FormatDateByStr(vq_string("ddddd"))), cp("05/03/25|środa, marzec 5, 2025"));
    EXPECT_EQ(str(d.FormatDateByStr(vq_string("dddddd"))), cp("środa, marzec 5, 2025/05/03/25"));
    // As a named format the short pattern is itself the outer one, so both of its tokens are
    // expanded once more before the fixed forms stop it.
    vq_date::SetFormatString(vq_string("ShortDate"), vq_string(""));
    EXPECT_EQ(std::string(static_cast<const char*>(d)),
              cp("05/03/25|środa, marzec 5, 2025|środa, marzec 5, 2025/05/03/25"));
}

TEST_F(VqDate, FixedFormsAndFormatKinds)
{
    const vq_date d(2026, 12, 15, 21, 5);
    // The fixed forms ignore the configured patterns: slashes appear here although the short
    // pattern has dashes.
    EXPECT_EQ(str(d.GetFormattedShortDate()), "15/12/26");
    EXPECT_EQ(str(d.GetFormattedLongDate()), cp("wtorek, grudzień 15, 2026"));
    EXPECT_EQ(str(d.GetFormattedShortTime()), "21:05");
    EXPECT_EQ(str(d.AddFullDateTime()), "15/12/26 21:05");
    struct Case {
        int kind;
        const char* expected;
    } cases[] = {{0, "2026grudzieńwtorek"}, {1, "21:05"}, {2, "2026.12.15"}, {3, "kept"}, {-1, "kept"}};
    for (const Case& c : cases) {
        // The text is filled beforehand because an unknown kind, 3 or -1, must leave it untouched.
        vq_string out("kept");
        d.Format(out, c.kind);
        EXPECT_EQ(str(out), cp(c.expected)) << c.kind;
    }
}

TEST_F(VqDate, SettingsAndKeepFormat)
{
    vq_date::SetFormatString(vq_string("yyyy"), vq_string("-."));
    EXPECT_EQ(str(vq_date::GetFormatString()), "yyyy");
    EXPECT_EQ(str(vq_date::GetFormatSeparators()), "-.");
    // The lock covers the format string and the separators together; the two setters below are
    // ignored without an error.
    vq_date::KeepFormat(1);
    vq_date::SetFormatString(vq_string("dd"), vq_string("|:"));
    vq_date::SetFormatSeparators(vq_string("##"));
    EXPECT_EQ(str(vq_date::GetFormatString()), "yyyy");
    EXPECT_EQ(str(vq_date::GetFormatSeparators()), "-.");
    vq_date::SetShortDateFormat(vq_string("yy")); // not locked
    EXPECT_EQ(str(vq_date::GetShortDateFormat()), "yy");
    vq_date::KeepFormat(0);
    // One character is too short for the pair, so it is refused even with the lock off.
    vq_date::SetFormatSeparators(vq_string("#"));
    EXPECT_EQ(str(vq_date::GetFormatSeparators()), "-.");
    // The pattern is taken although the separators beside it are too short and ignored.
    vq_date::SetFormatString(vq_string("dd"), vq_string("x"));
    EXPECT_EQ(str(vq_date::GetFormatString()), "dd");
    EXPECT_EQ(str(vq_date::GetFormatSeparators()), "-.");
}

TEST_F(VqDate, NamesCanBeReplaced)
{
    // TearDown does not restore names, so the old one is held here and put back at the end.
    const vq_string styczen = vq_date::GetMonthName(0);
    vq_date::SetMonthName(0, vq_string("January"));
    vq_date::SetAbbrevMonthName(0, vq_string("Jan"));
    vq_date::SetDayName(3, vq_string("Wednesday"));
    vq_date::SetAbbrevDayName(3, vq_string("We"));
    vq_date::SetMonthName(12, vq_string("none")); // outside the table: ignored
    vq_date::SetDayName(-1, vq_string("none"));
    // 1 January 2025 was a Wednesday, so the replaced names at day index 3 and month index 0 are
    // the ones printed.
    const vq_date d(2025, 1, 1, 0, 0);
    EXPECT_EQ(str(d.FormatDateByStr(vq_string("dddd ddd mmmm mmm"))), "Wednesday We January Jan");
    EXPECT_EQ(str(vq_date::GetDayName(3)), "Wednesday");
    // Reading outside the table gives empty text.
    EXPECT_EQ(str(vq_date::GetDayName(7)), "");
    vq_date::SetMonthName(0, styczen);
    EXPECT_EQ(str(vq_date::GetMonthName(0)), cp("styczeń"));
}

TEST_F(VqDate, TheLastConversionStaysUntilTheNext)
{
    const vq_date a(2025, 3, 5, 7, 9), b(2026, 1, 2, 3, 4);
    const char* pa = a;
    // The text is copied before the second conversion, which may overwrite what pa points to; pa
    // is not read after that.
    const std::string copy = pa;
    EXPECT_EQ(copy, "5/3/2025 07:09");
    const char* pb = b;
    EXPECT_STREQ(pb, "2/1/2026 03:04");
}
