/*
 * Keeps a calendar date and a time of day, to the minute, packed in one 32-bit number, and reads,
 * shifts, compares and prints it. Input passes range checks and is packed by setFields; the
 * getters unpack it by shift and mask. Day and minute steps go through a running day number, month
 * and year steps through the fields. Names, symbols, separators and patterns are static, so a
 * change shows in the text of every date. When year, month and day are set one by one, the day
 * must come last, because the other two setters cut it to the month's length.
 */
#include "report/values/vq_date.h"

#include "report/values/rk_text.h"

#include <ctime>
#include <string>

using namespace reportkit_detail;

namespace {

// Year 1600 is stored as 0, so twelve bits reach 5695. Code that stores a year checks it against
// these two bounds first.
constexpr int kFirstYear = 1600;
constexpr int kLastYear = 1600 + 4095; // twelve bits of year

// The literals here are UTF-8; they pass through cp1250FromUtf8 before they are stored, so a name
// added to the tables must go through this helper too.
vq_string name(const char* utf8) { return vq_string(cp1250FromUtf8(utf8).c_str()); }

// Counts the days of the years 1 to y-1 in the Gregorian calendar. For 1990, p is 1989 and the
// result is 725985 + 497 - 19 + 4 = 726467.
long long daysBeforeYear(long long y)
{
    const long long p = y - 1;
    return 365 * p + p / 4 - p / 100 + p / 400;
}

bool leap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Months count from 0 here, so case 1 is February and 3, 5, 8 and 10 are April, June, September
// and November.
int monthLength(long long year, int month0)
{
    switch (month0) {
        case 1: return leap(year) ? 29 : 28;
        case 3:
        case 5:
        case 8:
        case 10: return 30;
        default: return 31;
    }
}

std::string two(int v)
{
    std::string s = decimalText(v);
    return s.size() < 2 ? "0" + s : s;
}

// A std::string must not be built from a null pointer, so a string whose pointer is null becomes
// an empty one.
std::string text(const vq_string& s)
{
    const char* t = s;
    return t ? std::string(t) : std::string();
}

// Needs no length check: if p ends first, its terminating zero differs from the expected character
// and the loop stops there.
bool startsWith(const char* p, const char* what)
{
    for (; *what; ++p, ++what)
        if (*p != *what) return false;
    return true;
}

// Stands in when a name is asked for with an index outside its table. It is emptied at each call,
// so whatever a caller writes into it is gone at the next one and the real tables stay untouched.
vq_string& scratchName()
{
    static vq_string dummy;
    dummy = "";
    return dummy;
}

} // namespace

vq_string vq_date::m_sFormatStr("");
// The first character separates the parts of a date, the second the hour from the minute.
vq_string vq_date::m_sSeparators("/:");
vq_string vq_date::m_sShortDate("dd-MM-yy");
vq_string vq_date::m_sLongDate("d MMMM yyyy");
// Sunday comes first, because GetDayOfWeek answers 0 for Sunday and its result is used directly as
// the index.
vq_string vq_date::m_sDayNames[7] = {
    name("niedziela"), name("poniedziałek"), name("wtorek"), name("środa"),
    name("czwartek"),  name("piątek"),       name("sobota"),
};
vq_string vq_date::m_sAbbrevDayNames[7] = {
    name("N"), name("Pn"), name("Wt"), name("Śr"), name("Cz"), name("Pt"), name("So"),
};
// Indexed by the month counted from 0, as GetMonth returns it.
vq_string vq_date::m_sMonthNames[12] = {
    name("styczeń"), name("luty"),     name("marzec"),   name("kwiecień"),    name("maj"),      name("czerwiec"),
    name("lipiec"),  name("sierpień"), name("wrzesień"), name("październik"), name("listopad"), name("grudzień"),
};
vq_string vq_date::m_sAbbrevMonthNames[12] = {
    name("sty"), name("lut"), name("mar"), name("kwi"), name("maj"), name("cze"),
    name("lip"), name("sie"), name("wrz"), name("paź"), name("lis"), name("gru"),
};
vq_string vq_date::m_sAMSymbol("");
vq_string vq_date::m_sPMSymbol("");
vq_string vq_date::m_sAMShortSymbol("");
vq_string vq_date::m_sPMShortSymbol("");
// While this is not zero, SetFormatString and SetFormatSeparators do nothing. The names, the
// symbols and the short and long patterns can still be changed.
int vq_date::m_bKeepFormat = 0;
// Holds the text of the latest conversion. The pointer returned by operator const char* comes from
// here, so converting another date replaces the text behind it; copy the text to keep it.
vq_string vq_date::m_sResult("");

// ---------------------------------------------------------------------------------
// construction and assignment

vq_date::vq_date() : m_nDate(0), m_bValid(1) { setFields(1900, 0, 1, 0); }

// The month is 1 to 12 here, while GetMonth and SetMonth count from 0. SetDateTime builds a date
// with this constructor just to use its checks.
vq_date::vq_date(int year, int month, int day, int hour, int minute) : m_nDate(0), m_bValid(0)
{
    // A day outside 1..31 or a year beyond the twelve bits would spill into the
    // neighbouring fields: such a date is invalid.
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23
        || minute < 0 || minute > 59)
        return;
    setFields(year, month - 1, day, hour * 60 + minute);
    m_bValid = 1;
}

vq_date::vq_date(long t) : m_nDate(0), m_bValid(0) { *this = t; }

// Starting from zero matters: assignment from text leaves the time of day alone, so a date built
// this way is at midnight.
vq_date::vq_date(const vq_string& s) : m_nDate(0), m_bValid(0) { *this = s; }

vq_date::vq_date(const vq_date& d) = default;
vq_date& vq_date::operator=(const vq_date& d) = default;

// Takes the time in the local time zone and drops the seconds. The date is marked invalid first
// and valid again only at the end, so a failed conversion or a year out of range leaves it invalid
// with its old fields.
vq_date& vq_date::operator=(long t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    m_bValid = 0;
    if (!localtime_r(&tt, &tm)) return *this;
    const long long year = 1900LL + tm.tm_year;
    if (year < kFirstYear || year > kLastYear) return *this;
    setFields(static_cast<int>(year), tm.tm_mon, tm.tm_mday, tm.tm_hour * 60 + tm.tm_min);
    m_bValid = 1;
    return *this;
}

// Reads year, month, day with at most one separator after the year and one after the month, as in
// 20240229 or 2024-02-29. The time of day is kept. Bad text marks the date invalid but leaves its
// fields as they were.
vq_date& vq_date::operator=(const vq_string& s)
{
    m_bValid = 1;
    const int len = s.Len();
    if (len != 8 && len != 10) {
        m_bValid = 0;
        return *this;
    }
    const char* t = s;
    const int year = atoiText(t, 4);
    int pos = 4;
    // For 2024-02-30, position 4 holds a separator, so the month is read from 5; position 7 holds
    // the next one, so the day is read from 8. February 2024 has 29 days, so this date is refused.
    if (!isDigit(t[pos])) ++pos;
    const int month0 = atoiText(t + pos, len - pos < 2 ? len - pos : 2) - 1;
    pos += 2;
    if (pos < len && !isDigit(t[pos])) ++pos;
    const int day = pos < len ? atoiText(t + pos, len - pos < 2 ? len - pos : 2) : 0;
    if (year < kFirstYear || year > kLastYear || month0 < 0 || month0 > 11 || day < 1
        || day > monthLength(year, month0)) {
        m_bValid = 0;
        return *this;
    }
    // The order counts: SetMonth may cut the old day to the new month, and the new day, already
    // checked against that month, then replaces it.
    SetYear(year);
    SetMonth(month0);
    SetDay(day);
    return *this;
}

void vq_date::setFields(int year, int month0, int day, int minuteOfDay)
{
    // From the top: 12 bits of year, 4 of month, 5 of day, 11 of minutes. Noon thirty on 1 January
    // 2000 is 400 << 20, 0 << 16, 1 << 11 and 750, together 419433198. Nothing is checked here, so
    // a value too wide for its field would alter its neighbour.
    m_nDate = (static_cast<std::uint32_t>(year - kFirstYear) << 20) | (static_cast<std::uint32_t>(month0) << 16)
        | (static_cast<std::uint32_t>(day) << 11) | static_cast<std::uint32_t>(minuteOfDay);
}

// ---------------------------------------------------------------------------------
// fields

int vq_date::GetYear() const { return kFirstYear + static_cast<int>(m_nDate >> 20); }
int vq_date::GetMonth() const { return static_cast<int>((m_nDate >> 16) & 0xF); }
int vq_date::GetDay() const { return static_cast<int>((m_nDate >> 11) & 0x1F); }
int vq_date::GetMinuteofDay() const { return static_cast<int>(m_nDate & 0x7FF); }
int vq_date::GetHour() const { return GetMinuteofDay() / 60; }
int vq_date::GetMinute() const { return GetMinuteofDay() % 60; }
// Month 9, October, gives 9 / 3 + 1 = 4.
int vq_date::GetQuarter() const { return GetMonth() / 3 + 1; }
int vq_date::LeapYear() const { return leap(GetYear()) ? 1 : 0; }
int vq_date::LeapYear(int year) { return leap(year) ? 1 : 0; }
int vq_date::GetLastDay() const { return monthLength(GetYear(), GetMonth()); }
int vq_date::GetLastDay(int month0) const { return monthLength(GetYear(), month0); }

// Adds the lengths of the months before this one to the day: 1 March 2024 is 1 + 31 + 29 = 61.
int vq_date::GetDayOfYear() const
{
    int days = GetDay();
    for (int m = 0; m < GetMonth() && m < 12; ++m) days += GetLastDay(m);
    return days;
}

// A running day number in which 1 January of year 1 is 1. Day steps and the day of the week rest
// on it, and setSerialDay is its inverse.
long long vq_date::serialDay() const { return daysBeforeYear(GetYear()) + GetDayOfYear(); }

int vq_date::GetDayOfWeek() const
{
    // 1 January 1990 was a Monday.
    static const long long monday = daysBeforeYear(1990) + 1;
    // Adding 1 makes Monday 1 and Sunday 0. Before 1990 the remainder can be negative: 30 December
    // 1989 gives -1, which becomes 6, Saturday.
    long long r = (serialDay() - monday + 1) % 7;
    if (r < 0) r += 7;
    return static_cast<int>(r);
}

// Sets the date from a running day number and keeps the time of day. If the year falls outside the
// range, it answers false and changes nothing.
bool vq_date::setSerialDay(long long serial)
{
    // 400 years have 146097 days, so this is a close guess at the year, and the two loops correct
    // it where leap days are unevenly spread. For 726468 the guess is 1990, which starts after day
    // 726467, so it stands and the day is 1 January.
    long long y = serial * 400 / 146097 + 1;
    while (y > 1 && daysBeforeYear(y) >= serial) --y;
    while (daysBeforeYear(y + 1) < serial) ++y;
    if (y < kFirstYear || y > kLastYear) return false;
    long long day = serial - daysBeforeYear(y);
    int month0 = 0;
    // Takes off whole months until the rest fits. The bound of 11 keeps the month within the year.
    while (month0 < 11 && day > monthLength(y, month0)) {
        day -= monthLength(y, month0);
        ++month0;
    }
    setFields(static_cast<int>(y), month0, static_cast<int>(day), GetMinuteofDay());
    return true;
}

namespace {

// Passes on the string's own pointer, so the string must outlive its use; the callers give it
// entries of the static tables.
const char* cstr(const vq_string& s)
{
    const char* t = s;
    return t ? t : "";
}

} // namespace

const char* vq_date::GetNameDay() const { return cstr(m_sDayNames[GetDayOfWeek()]); }
const char* vq_date::GetAbbrevDayName() const { return cstr(m_sAbbrevDayNames[GetDayOfWeek()]); }
const char* vq_date::GetNameMonth() const { return GetMonth() < 12 ? cstr(m_sMonthNames[GetMonth()]) : ""; }
const char* vq_date::GetAbbrevMonthName() const { return GetMonth() < 12 ? cstr(m_sAbbrevMonthNames[GetMonth()]) : ""; }

// ---------------------------------------------------------------------------------
// setters

void vq_date::TestDay()
{
    // Cuts a day past the end of the month to its last day: 29 February 2024 moved to 2023 becomes
    // 28 February.
    if (GetDay() > GetLastDay()) setFields(GetYear(), GetMonth(), GetLastDay(), GetMinuteofDay());
}

void vq_date::SetYear(int y)
{
    if (y < kFirstYear || y > kLastYear) return;
    setFields(y, GetMonth(), GetDay(), GetMinuteofDay());
    TestDay();
}

void vq_date::SetMonth(int month0)
{
    if (month0 < 0 || month0 > 12) return;
    // Month 12 is taken as January, and the year stays as it is.
    setFields(GetYear(), month0 == 12 ? 0 : month0, GetDay(), GetMinuteofDay());
    TestDay();
}

void vq_date::SetDay(int d)
{
    if (d >= 1 && d <= 31) setFields(GetYear(), GetMonth(), d, GetMinuteofDay());
}

void vq_date::SetMinuteofDay(int m)
{
    // 1440, the end of the day, becomes minute 0 of the same day; the date does not move on.
    if (m >= 0 && m <= 1440) setFields(GetYear(), GetMonth(), GetDay(), m == 1440 ? 0 : m);
}

void vq_date::SetHour(int h)
{
    if (h >= 0 && h <= 23) SetMinuteofDay(h * 60);
}

void vq_date::SetMinute(int m)
{
    if (m >= 0 && m <= 59) SetMinuteofDay(m);
}

void vq_date::SetDateTime(int year, int month, int day, int hour, int minute)
{
    // All five values are checked together before the first one is stored, so a bad minute cannot
    // leave a date with only its year changed.
    const vq_date check(year, month, day, hour, minute);
    if (!check.m_bValid) return;
    SetYear(year);
    SetMonth(month - 1);
    SetDay(day);
    SetMinuteofDay(hour * 60 + minute);
}

// ---------------------------------------------------------------------------------
// arithmetic: a step that would leave the years 1600-5695 changes nothing; a
// negative count moves the other way.

void vq_date::moveYears(long long n)
{
    const long long y = GetYear() + n;
    if (y < kFirstYear || y > kLastYear) return;
    SetYear(static_cast<int>(y));
}

void vq_date::moveMonths(long long n)
{
    // Counts months from year 0, so that carrying into the year is a plain division. 31 January
    // 2023 plus one month is 24277: year 2023, month 1, and TestDay then cuts the day to 28.
    const long long total = static_cast<long long>(GetYear()) * 12 + GetMonth() + n;
    const long long y = total / 12;
    if (total < 0 || y < kFirstYear || y > kLastYear) return;
    setFields(static_cast<int>(y), static_cast<int>(total % 12), GetDay(), GetMinuteofDay());
    TestDay();
}

void vq_date::moveDays(long long n)
{
    // The step is made on a copy, which replaces this date only if the new day is in range.
    vq_date d(*this);
    if (d.setSerialDay(serialDay() + n)) *this = d;
}

void vq_date::moveMinutes(long long n)
{
    const long long t = GetMinuteofDay() + n;
    long long days = t / 1440;
    long long rest = t % 1440;
    // Division rounds towards zero, so a negative rest borrows a day. Ten past midnight minus 20
    // minutes gives -10, which becomes minute 1430, 23:50, of the day before.
    if (rest < 0) {
        rest += 1440;
        --days;
    }
    vq_date d(*this);
    if (days != 0 && !d.setSerialDay(serialDay() + days)) return;
    d.setFields(d.GetYear(), d.GetMonth(), d.GetDay(), static_cast<int>(rest));
    *this = d;
}

void vq_date::AddYear(int n) { moveYears(n); }
// Widened before the sign changes, since the lowest int has no positive counterpart in an int.
void vq_date::SubYear(int n) { moveYears(-static_cast<long long>(n)); }
void vq_date::AddMonth(int n) { moveMonths(n); }
void vq_date::SubMonth(int n) { moveMonths(-static_cast<long long>(n)); }
void vq_date::AddDay(int n) { moveDays(n); }
void vq_date::SubDay(int n) { moveDays(-static_cast<long long>(n)); }
// Widened before multiplying: from 35791395 hours on, the minutes no longer fit a 32-bit int.
void vq_date::AddHour(int n) { moveMinutes(static_cast<long long>(n) * 60); }
void vq_date::SubHour(int n) { moveMinutes(-static_cast<long long>(n) * 60); }
void vq_date::AddMinute(int n) { moveMinutes(n); }
void vq_date::SubMinute(int n) { moveMinutes(-static_cast<long long>(n)); }

// Goes from the largest unit to the smallest, and the order shows in the result: 30 January 2023
// plus a month and a day is 28 February, then 1 March, while the day first would end on 28
// February.
vq_date vq_date::AddDateTime(int years, int months, int days, int hours, int minutes) const
{
    vq_date d(*this);
    d.AddYear(years);
    d.AddMonth(months);
    d.AddDay(days);
    d.AddHour(hours);
    d.AddMinute(minutes);
    d.m_bValid = 1;
    return d;
}

// Goes from minutes up to years, the reverse of AddDateTime. It still need not undo an addition
// that cut the day: 1 March 2023 less a day and a month is 28 January, not 30.
vq_date vq_date::SubDateTime(int years, int months, int days, int hours, int minutes) const
{
    vq_date d(*this);
    d.SubMinute(minutes);
    d.SubHour(hours);
    d.SubDay(days);
    d.SubMonth(months);
    d.SubYear(years);
    d.m_bValid = 1;
    return d;
}

// ---------------------------------------------------------------------------------
// comparison

int vq_date::operator==(const vq_date& d) const { return m_bValid && d.m_bValid && m_nDate == d.m_nDate; }
// False when either date is invalid, just as operator== is, so this is not its plain negation.
int vq_date::operator!=(const vq_date& d) const { return m_bValid && d.m_bValid && m_nDate != d.m_nDate; }
// The packed numbers can be compared directly because the year sits in the highest bits, then
// month, day and minute.
int vq_date::operator<=(const vq_date& d) const { return m_bValid && d.m_bValid && m_nDate <= d.m_nDate; }
int vq_date::operator>=(const vq_date& d) const { return m_bValid && d.m_bValid && m_nDate >= d.m_nDate; }
// The clock time goes through the local time conversion, so its seconds do not count: any second
// of the same minute is equal.
int vq_date::operator==(long t) const { return m_bValid && *this == vq_date(t); }
int vq_date::operator!=(long t) const { return m_bValid && *this != vq_date(t); }
int vq_date::operator<=(long t) const { return m_bValid && *this <= vq_date(t); }
int vq_date::operator>=(long t) const { return m_bValid && *this >= vq_date(t); }

int vq_date::IdenticalDate(const vq_date& d) const
{
    // Shifting out the 11 minute bits leaves year, month and day.
    return m_bValid && d.m_bValid && (m_nDate >> 11) == (d.m_nDate >> 11);
}

int vq_date::IdenticalTime(const vq_date& d) const
{
    return m_bValid && d.m_bValid && (m_nDate & 0x7FF) == (d.m_nDate & 0x7FF);
}

// ---------------------------------------------------------------------------------
// text

namespace {

char dateSeparator(const vq_string& separators)
{
    const char* s = separators;
    return s && s[0] ? s[0] : '/';
}

char timeSeparator(const vq_string& separators)
{
    const char* s = separators;
    return s && s[0] && s[1] ? s[1] : ':';
}

} // namespace

bool vq_date::afterNoon() const { return GetHour() >= 12; }

// The hour and minute on the dial that the named time formats use: a 12-hour dial
// when AM/PM symbols are set, a 24-hour dial when they are empty (an hour without
// a symbol must not lose 12), followed by the symbol when there is one.
vq_string vq_date::timeOnDial(bool twoDigitHour) const
{
    int hour = GetHour();
    // One symbol is enough to switch to the 12-hour dial. Noon stays 12 and 13 becomes 1.
    const bool twelve = !m_sAMSymbol.IsEmpty() || !m_sPMSymbol.IsEmpty();
    if (twelve && hour > 12) hour -= 12;
    std::string s = twoDigitHour ? two(hour) : decimalText(hour);
    s += timeSeparator(m_sSeparators);
    s += two(GetMinute());
    const std::string symbol = text(afterNoon() ? m_sPMSymbol : m_sAMSymbol);
    if (!symbol.empty()) s += " " + symbol;
    return vq_string(s.c_str());
}

// A fixed form, such as 05/03/24 for 5 March 2024 with / as separator. It does not use the pattern
// m_sShortDate.
vq_string vq_date::GetFormattedShortDate() const
{
    const char sep = dateSeparator(m_sSeparators);
    std::string s = two(GetDay()) + sep + two(GetMonth() + 1) + sep + two(GetYear() % 100);
    return vq_string(s.c_str());
}

// A fixed form that puts the names of day and month first, unlike the pattern in m_sLongDate.
vq_string vq_date::GetFormattedLongDate() const
{
    std::string s = std::string(GetNameDay()) + ", " + GetNameMonth() + " " + decimalText(GetDay()) + ", "
        + decimalText(GetYear());
    return vq_string(s.c_str());
}

vq_string vq_date::GetFormattedShortTime() const
{
    std::string s = decimalText(GetHour()) + timeSeparator(m_sSeparators) + two(GetMinute());
    return vq_string(s.c_str());
}

vq_string vq_date::GetFormattedMediumTime() const { return timeOnDial(false); }

// Day and month have no leading zero here but the hour does: 5/3/2024 09:07 when no symbols are
// set.
vq_string vq_date::GetFormattedGeneralDate() const
{
    const char sep = dateSeparator(m_sSeparators);
    std::string s = decimalText(GetDay()) + sep + decimalText(GetMonth() + 1) + sep + decimalText(GetYear()) + " "
        + text(timeOnDial(true));
    return vq_string(s.c_str());
}

vq_string vq_date::AddFullDateTime() const { return GetFormattedShortDate() + " " + GetFormattedShortTime(); }

void vq_date::Format(vq_string& out, int kind) const
{
    std::string s;
    switch (kind) {
        case 0: s = decimalText(GetYear()) + GetNameMonth() + GetNameDay(); break;
        case 1: s = decimalText(GetHour()) + ":" + two(GetMinute()); break;
        case 2: s = decimalText(GetYear()) + "." + two(GetMonth() + 1) + "." + two(GetDay()); break;
        // For an unknown kind, out keeps the text it had.
        default: return;
    }
    out = s.c_str();
}

vq_string vq_date::formatPattern(const char* pattern, int depth) const
{
    vq_string out("");
    formatInto(pattern, depth, out);
    return out;
}

// Walks the pattern once, replacing each run of a token letter by a field and copying other
// characters. There is no quoting, so a token letter within a word is replaced as well. The depth
// counts how far the short and long patterns are nested.
void vq_date::formatInto(const char* pattern, int depth, vq_string& result) const
{
    std::string out;
    const char* p = pattern ? pattern : "";
    // Measures a run from the current position, up to the limit. Letters beyond it start a new
    // token: MMMMM prints the month name and then the month number.
    auto runOf = [&](auto match, int limit) {
        int k = 0;
        while (k < limit && p[k] && match(p[k])) ++k;
        return k;
    };
    // The pattern tokens h and hh use this 24-hour value; only timeOnDial reduces it.
    const int hour = GetHour();
    while (*p) {
        const char c = *p;
        int k = 1;
        if (c == 'd') {
            k = runOf([](char x) { return x == 'd'; }, 6);
            switch (k) {
                case 1: out += decimalText(GetDay()); break;
                case 2: out += two(GetDay()); break;
                case 3: out += GetAbbrevDayName(); break;
                case 4: out += GetNameDay(); break;
                // The two date patterns may hold these tokens themselves: inside them the
                // fixed short and long forms stand in, so that printing always ends.
                case 5:
                    out += text(depth == 0 ? formatPattern(m_sShortDate, depth + 1) : GetFormattedShortDate());
                    break;
                default:
                    out += text(depth == 0 ? formatPattern(m_sLongDate, depth + 1) : GetFormattedLongDate());
                    break;
            }
        } else if (c == 'm' || c == 'M') {
            // Upper and lower case both mean the month; minutes have the letter n.
            k = runOf([](char x) { return x == 'm' || x == 'M'; }, 4);
            switch (k) {
                case 1: out += decimalText(GetMonth() + 1); break;
                case 2: out += two(GetMonth() + 1); break;
                case 3: out += GetAbbrevMonthName(); break;
                default: out += GetNameMonth(); break;
            }
        } else if (c == 'y') {
            k = runOf([](char x) { return x == 'y'; }, 4);
            switch (k) {
                // A single y is the day of the year, not a short year.
                case 1: out += decimalText(GetDayOfYear()); break;
                case 2: out += two(GetYear() % 100); break;
                case 3: break;
                default: out += decimalText(GetYear()); break;
            }
        } else if (c == 'h') {
            k = runOf([](char x) { return x == 'h'; }, 2);
            out += k == 1 ? decimalText(hour) : two(hour);
        } else if (c == 'n') {
            k = runOf([](char x) { return x == 'n'; }, 2);
            out += k == 1 ? decimalText(GetMinute()) : two(GetMinute());
        } else if (c == 'w') {
            k = runOf([](char x) { return x == 'w'; }, 2);
            // Printed from 1 for Sunday to 7 for Saturday, one more than GetDayOfWeek.
            if (k == 1) out += decimalText(GetDayOfWeek() + 1);
        } else if (c == 'q') {
            out += decimalText(GetQuarter());
        } else if (c == 'c') {
            out += text(AddFullDateTime());
        } else if (c == 't') {
            k = runOf([](char x) { return x == 't'; }, 5);
            if (k == 5) out += text(GetFormattedMediumTime());
        } else if (c == 'A' && startsWith(p, "AM/PM")) {
            k = 5;
            out += text(afterNoon() ? m_sPMSymbol : m_sAMSymbol);
        } else if (c == 'A' && startsWith(p, "A/P")) {
            k = 3;
            out += text(afterNoon() ? m_sPMShortSymbol : m_sAMShortSymbol);
        } else if (c == 'a' && startsWith(p, "am/pm")) {
            k = 5;
            // The case of the token decides the case of the output: the lower-case form prints the
            // same symbol in lower case.
            out += text(LCase(afterNoon() ? m_sPMSymbol : m_sAMSymbol));
        } else if (c == 'a' && startsWith(p, "a/p")) {
            k = 3;
            out += text(LCase(afterNoon() ? m_sPMShortSymbol : m_sAMShortSymbol));
        } else {
            out += c; // any other character, a lone "A" or "a" too, stands as it is
        }
        // k is at least 1, since a run is measured only after its first letter has matched, so the
        // loop moves on each time.
        p += k;
    }
    result = out.c_str();
}

// An invalid date gives an empty text. The result is also left in m_sResult, where it replaces the
// text of an earlier conversion.
vq_string vq_date::FormatDateByStr(const vq_string& pattern) const
{
    vq_string r("");
    if (m_bValid) r = formatPattern(pattern, 0);
    m_sResult = r;
    return r;
}

// The five known names are compared exactly, case included; any other text, a misspelt name too,
// is read as a pattern. LongDate and ShortDate use the patterns that can be set, the others the
// fixed forms.
vq_date::operator const char*() const
{
    vq_string r("");
    if (m_bValid) {
        const std::string f = text(m_sFormatStr);
        if (f.empty() || f == "GeneralDate")
            r = GetFormattedGeneralDate();
        else if (f == "LongDate")
            r = formatPattern(m_sLongDate, 0);
        else if (f == "ShortDate")
            r = formatPattern(m_sShortDate, 0);
        else if (f == "MediumTime")
            r = GetFormattedMediumTime();
        else if (f == "ShortTime")
            r = GetFormattedShortTime();
        else
            r = formatPattern(m_sFormatStr, 0);
    }
    m_sResult = r;
    const char* t = m_sResult;
    return t ? t : "";
}

// ---------------------------------------------------------------------------------
// static settings

void vq_date::SetFormatString(vq_string format, vq_string separators)
{
    if (m_bKeepFormat) return;
    m_sFormatStr = format;
    // Two characters are needed, one for dates and one for times. A shorter string leaves the
    // separators alone, while the format is still taken.
    if (separators.Len() > 1) m_sSeparators = separators;
}

vq_string vq_date::GetFormatString() { return m_sFormatStr; }

void vq_date::SetFormatSeparators(vq_string s)
{
    if (m_bKeepFormat || s.Len() < 2) return;
    m_sSeparators = s;
}

vq_string vq_date::GetFormatSeparators() { return m_sSeparators; }
void vq_date::KeepFormat(int keep) { m_bKeepFormat = keep; }

void vq_date::SetMonthName(int month0, const vq_string& n)
{
    if (month0 >= 0 && month0 < 12) m_sMonthNames[month0] = n;
}

void vq_date::SetAbbrevMonthName(int month0, const vq_string& n)
{
    if (month0 >= 0 && month0 < 12) m_sAbbrevMonthNames[month0] = n;
}

void vq_date::SetDayName(int day, const vq_string& n)
{
    if (day >= 0 && day < 7) m_sDayNames[day] = n;
}

void vq_date::SetAbbrevDayName(int day, const vq_string& n)
{
    if (day >= 0 && day < 7) m_sAbbrevDayNames[day] = n;
}

// For a valid index this is the table entry itself, so writing to the result renames the month for
// all dates.
vq_string& vq_date::GetMonthName(int month0)
{
    return month0 >= 0 && month0 < 12 ? m_sMonthNames[month0] : scratchName();
}

vq_string& vq_date::GetAbbrevMonthName(int month0)
{
    return month0 >= 0 && month0 < 12 ? m_sAbbrevMonthNames[month0] : scratchName();
}

vq_string& vq_date::GetDayName(int day) { return day >= 0 && day < 7 ? m_sDayNames[day] : scratchName(); }

vq_string& vq_date::GetAbbrevDayName(int day) { return day >= 0 && day < 7 ? m_sAbbrevDayNames[day] : scratchName(); }

void vq_date::SetAMPMSymbols(vq_string am, vq_string pm, vq_string amShort, vq_string pmShort)
{
    m_sAMSymbol = am;
    m_sPMSymbol = pm;
    m_sAMShortSymbol = amShort;
    m_sPMShortSymbol = pmShort;
}

void vq_date::GetAMPMSymbols(vq_string& am, vq_string& pm, vq_string& amShort, vq_string& pmShort)
{
    am = m_sAMSymbol;
    pm = m_sPMSymbol;
    amShort = m_sAMShortSymbol;
    pmShort = m_sPMShortSymbol;
}

// Used by the format name ShortDate and the token ddddd. GetFormattedShortDate, and so the token
// c, keeps its fixed form.
void vq_date::SetShortDateFormat(const vq_string& pattern) { m_sShortDate = pattern; }
void vq_date::SetLongDateFormat(const vq_string& pattern) { m_sLongDate = pattern; }
vq_string& vq_date::GetShortDateFormat() { return m_sShortDate; }
// Gives access to the shared pattern itself; a change through this reference takes effect at the
// next print.
vq_string& vq_date::GetLongDateFormat() { return m_sLongDate; }
