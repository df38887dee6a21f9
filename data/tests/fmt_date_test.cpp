/*
 * Checks the conversions between three forms of a date: the stored text of eight digits, the
 * serial day number counted from 30.12.1899, and the display text in the regional short form.
 * Stored dates are read loosely and roll over like a calendar, while typed display dates are read
 * strictly. A date that cannot be read or represented gives 0 as a serial and an empty string as
 * text. The formats, the date mask and the clock are shared state, so the fixture resets the
 * formats before each test, and the test that sets the clock hands it back.
 */
#include "data/BQ_FMT.h"
#include "platform/system/sysclock.h"

#include <gtest/gtest.h>

namespace {

struct Dates : ::testing::Test {
    void SetUp() override
    {
        // The reset comes first because one test changes the short date to "yyyy-MM-dd", which
        // would otherwise reach the tests after it.
        fm4resetForTests();
        fm4initFormats();
    }
};

std::int32_t serialOf(const char* stored) { return fm4dateValue(QString::fromLatin1(stored)); }

} // namespace

TEST_F(Dates, StoredDatesToSerials)
{
    struct Case {
        const char* text;
        std::int32_t serial;
    };
    // A result of 0 has two meanings: the day 18991230 itself, and a text that is no date. Blanks
    // around the text are dropped, but what remains must be exactly eight digits, so both
    // "1234567" and "200001011" give 0.
    const Case cases[] = {
        {"18991230", 0},       {"18991231", 1},     {"19000101", 2},
        {"19970101", 35431},   {"20000101", 36526}, {"99991231", 2958465},
        {" 20000101 ", 36526}, {"1234567", 0},      {"", 0},
        {"abcdefgh", 0},       {"2000010a", 0},     {"200001011", 0},
        {"00000000", 0},       {"00991231", 0}, // before the year 100
        {"20000-101", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(serialOf(c.text), c.serial) << c.text;
}

TEST_F(Dates, OutOfRangePartsRollOverLikeACalendar)
{
    struct Case {
        const char* text;
        const char* same;
    };
    // Extra months and days are carried on. Month 25 of 2024 is two years and one month, hence
    // January 2026. Month 0 with day 0 steps back to December and then to the day before its
    // first, 30 November 2023. Day 99 of February 2024 lies 70 days after the 29th, which is 9
    // May.
    const Case cases[] = {
        {"20240231", "20240302"}, // 31 February of a leap year
        {"20230229", "20230301"}, {"20241301", "20250101"}, {"20242501", "20260101"}, {"20240100", "20231231"},
        {"20240001", "20231201"}, {"20240000", "20231130"}, {"20240299", "20240509"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(serialOf(c.text), serialOf(c.same)) << c.text;
        // Without this check a pair in which both texts were refused would pass as 0 equal to 0.
        EXPECT_NE(serialOf(c.same), 0);
    }
    EXPECT_EQ(serialOf("99991301"), 0); // rolls out of the platform's range
}

TEST_F(Dates, SerialsToStoredAndDisplayDates)
{
    // Serials 1 to 2958465 have a stored form. Serial 0 is written as an empty text although it
    // has a calendar day, because 0 stands for no date.
    EXPECT_EQ(fm4dateToDbf(0), "");
    EXPECT_EQ(fm4dateToDbf(-1), "");
    EXPECT_EQ(fm4dateToDbf(2), "19000101");
    EXPECT_EQ(fm4dateToDbf(36526), "20000101");
    EXPECT_EQ(fm4dateToDbf(2958465), "99991231");
    EXPECT_EQ(fm4dateToDbf(2958466), "");

    EXPECT_EQ(fm4dateShort(36526), "01.01.2000");
    EXPECT_EQ(fm4dateShort(36526.75), "01.01.2000"); // a time of day does not move the date
    EXPECT_EQ(fm4dateShort(Money::fromWhole(36526)), "01.01.2000");
    EXPECT_EQ(fm4dateShort("36526"), "01.01.2000");
    EXPECT_EQ(fm4dateShort(QDate(2024, 3, 15)), "15.03.2024");
    EXPECT_EQ(fm4dateShort(0), ""); // no date
    EXPECT_EQ(fm4dateShort(-5), "");
    EXPECT_EQ(fm4dateShort(99999999), "");
    EXPECT_EQ(fm4dateShort("abc"), "");
    EXPECT_EQ(fm4dateShort(QDate()), "");
    EXPECT_EQ(fm4dateShort(fmValue()), "");
}

TEST_F(Dates, DisplayDatesOfStoredDates)
{
    struct Case {
        const char* text;
        const char* want;
    };
    // The first days of 1900 and before show that this display cannot go through fm4dateToDbf,
    // which gives nothing for a serial of 0 or less. "20240231" rolls over to 2 March here, as it
    // does for serials.
    const Case cases[] = {
        {"20240315", "15.03.2024"},
        {"  20240315", "15.03.2024"},
        {"19000101", "01.01.1900"},
        {"18991230", "30.12.1899"}, // a real date, even though its serial is 0
        {"01000101", "01.01.0100"},
        {"20240231", "02.03.2024"},
        {"abcdefgh", ""}, // no date: nothing, not 30.12.1899
        {"2024031", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fm4dateText(QString::fromLatin1(c.text)), QString::fromLatin1(c.want)) << c.text;
}

TEST_F(Dates, DisplayDatesAreReadStrictly)
{
    struct Case {
        const char* text;
        const char* want;
    };
    // The separator may differ from the regional one and the year may come first, but the text
    // must have the full ten characters after trimming. Nothing rolls over: "29.02.2023" is
    // refused, while the stored "20230229" counts as 1 March.
    const Case cases[] = {
        {"15.03.2024", "20240315"},
        {" 15.03.2024 ", "20240315"},
        {"15-03-2024", "20240315"},
        {"15/03/2024", "20240315"},
        {"2024-03-15", "20240315"},
        {"29.02.2024", "20240229"},
        {"29.02.2023", ""},
        {"31.04.2024", ""},
        {"15.13.2024", ""},
        {"00.03.2024", ""},
        {"5.3.2024", ""}, // shorter than the sample date
        {"15.03.24", ""},
        {"15.03.2024x", ""},
        {"15.03.20245", ""},
        {"15..3.2024", ""},
        {"1a.03.2024", ""},
        {"20240315", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fm4dateFromText(QString::fromLatin1(c.text)), QString::fromLatin1(c.want)) << c.text;
    EXPECT_EQ(fm4textDateValue(u"01.01.2000"), 36526);
    // The serial of a display date obeys the same strict reading, so a day and month without
    // leading zeros give 0.
    EXPECT_EQ(fm4textDateValue(u"1.1.2000"), 0);
}

TEST_F(Dates, MonthEndsFollowTheGregorianLeapRule)
{
    struct Case {
        const char* text;
        const char* end;
        const char* next;
        const char* prev;
    };
    // Each answer fails on its own: December 9999 has an end but no next month, and January of the
    // year 100 has no previous one. Months 13 and 00 are refused here, whereas fm4dateValue would
    // roll them over.
    const Case cases[] = {
        {"20240215", "20240229", "20240301", "20240101"},
        {"20230210", "20230228", "20230301", "20230101"},
        {"21000201", "21000228", "21000301", "21000101"}, // a century year that is no leap year
        {"20000201", "20000229", "20000301", "20000101"}, // divisible by 400
        {"19000228", "19000228", "19000301", "19000101"},
        {"20240415", "20240430", "20240501", "20240301"},
        {"20241215", "20241231", "20250101", "20241101"},
        {"20240115", "20240131", "20240201", "20231201"},
        {"99991215", "99991231", "", "99991101"},
        {"01000115", "01000131", "01000201", ""},
        {"20241301", "", "", ""},
        {"20240015", "", "", ""},
        {"2024", "", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const QString t = QString::fromLatin1(c.text);
        EXPECT_EQ(fm4monthEnd(t), QString::fromLatin1(c.end)) << c.text;
        EXPECT_EQ(fm4nextMonth(t), QString::fromLatin1(c.next)) << c.text;
        EXPECT_EQ(fm4prevMonth(t), QString::fromLatin1(c.prev)) << c.text;
    }
}

TEST_F(Dates, AddingDays)
{
    EXPECT_EQ(fm4addDays(u"20240228", 2), "20240301");
    EXPECT_EQ(fm4addDays(u"20230228", 1), "20230301");
    EXPECT_EQ(fm4addDays(u"20240301", -1), "20240229");
    EXPECT_EQ(fm4addDays(u"20241231", 1), "20250101");
    // 2023 has 365 days, so 365 days back is 1 January 2023 and one more is 31 December 2022.
    EXPECT_EQ(fm4addDays(u"20240101", -366), "20221231");
    // Serial 2 is 1 January 1900, so 0 + 5 lands on 4 January. Going back from an empty date
    // leaves the valid range and gives an empty text.
    EXPECT_EQ(fm4addDays(u"", 5), "19000104"); // an empty date counts as serial 0
    EXPECT_EQ(fm4addDays(u"", -5), "");
    EXPECT_EQ(fm4addDays(u"99991231", 1), "");
    EXPECT_EQ(fm4addDaysText(u"28.02.2024", 2), "01.03.2024");
    EXPECT_EQ(fm4addDaysText(u"31.12.2024", 1), "01.01.2025");
}

TEST_F(Dates, PartsAndDayNumbers)
{
    EXPECT_EQ(fm4dbfDate(2024, 3, 5), "20240305");
    EXPECT_EQ(fm4dbfDate(999, 12, 1), "09991201");
    EXPECT_EQ(fm4dayNumber(36526), "36526");
    EXPECT_EQ(fm4dayNumber(42), "00042");
    EXPECT_EQ(fm4dayNumber(0), "00000");
    EXPECT_EQ(fm4dayNumber(serialOf("20000101")), "36526");
    // The padded form of "no date" reads back as 0 and so becomes an empty stored date again.
    EXPECT_EQ(fm4dateToDbf(QStringLiteral("00000").toInt()), "");
}

TEST_F(Dates, TodayComesFromTheSuiteClock)
{
    sysclock::setNow(QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59)));
    EXPECT_EQ(fm4today(), "20261215");
    EXPECT_EQ(fm4todayText(), "15.12.2026");
    // One second after 23:59:59 the date must change, so today's date cannot be kept from the
    // first call.
    sysclock::advanceMs(1000);
    EXPECT_EQ(fm4today(), "20261216");
    sysclock::useRealTime();
}

TEST_F(Dates, DateMaskIsBuiltOnceFromTheSample)
{
    EXPECT_EQ(fm4dateMask(), "##\\.##\\.####");
    EXPECT_EQ(fm4kindMask(u"D  "), "##\\.##\\.####");
    EXPECT_EQ(fm4kindMask(u"C  "), "");
    EXPECT_EQ(fm4kindMask(u"NŁ "), "");
    EXPECT_EQ(fm4kindMask(u""), "");
    fmRegional r;
    r.shortDate = QStringLiteral("yyyy-MM-dd");
    fm4setRegional(r);
    // The display follows the new setting at once, while the mask, already asked for above, keeps
    // the old pattern.
    EXPECT_EQ(fm4dateText(u"20240315"), "2024-03-15");
    EXPECT_EQ(fm4dateMask(), "##\\.##\\.####"); // kept for the rest of the run
}

TEST_F(Dates, WorksWithoutInitToo)
{
    // This undoes the fixture's initialisation. The date functions must still work with their
    // default form, unlike the number kinds, which answer "000" in that state.
    fm4resetForTests();
    EXPECT_EQ(fm4dateFromText(u"15.03.2024"), "20240315");
    EXPECT_EQ(fm4dateText(u"20240315"), "15.03.2024");
}
