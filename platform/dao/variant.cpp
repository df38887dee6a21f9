#include "platform/dao/variant.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace dao {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last.
    y -= m <= 2;
    // Integer division truncates toward zero; the shift by 399 makes it floor, which keeps yoe in
    // 0..399 for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

// Inverse of daysFromCivil. Day 0 becomes 719468, which is day 135080 of era 4; that gives year
// 369 of the era and day 306 from March, so 1970-01-01.
void civilFromDays(int64_t z, int* y, int* m, int* d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned dd = doy - (153 * mp + 2) / 5 + 1;
    const unsigned mm = mp < 10 ? mp + 3 : mp - 9;
    *y = int(yy + (mm <= 2));
    *m = int(mm);
    *d = int(dd);
}

// Works out to -25569; adding it to an OLE day number gives days since 1970.
const int64_t kOleEpoch = daysFromCivil(1899, 12, 30);

int64_t roundHalfEven(double v)
{
    if (!std::isfinite(v)) return 0;
    // Casting a double outside the int64_t range is undefined, so such values are clamped before
    // the cast below.
    if (v >= 9.2e18 || v <= -9.2e18)
        return v > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    double r = std::nearbyint(v); // default rounding mode is to nearest, ties to even
    return int64_t(r);
}

bool daysInMonthOk(int y, int m, int d)
{
    static const int dim[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes dim.
    if (m < 1 || m > 12 || d < 1) return false;
    int n = dim[m - 1];
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) n = 29;
    return d <= n;
}

} // namespace

// Invalid parts give 0, which is also midnight of 1899-12-30, so only ok tells the two apart.
double oleDateFromParts(int year, int month, int day, int hour, int minute, double second, bool* ok)
{
    bool good = year >= 100 && year <= 9999 && daysInMonthOk(year, month, day) && hour >= 0 && hour < 24 && minute >= 0
        && minute < 60 && second >= 0 && second < 60;
    if (ok) *ok = good;
    if (!good) return 0;
    double days = double(daysFromCivil(year, unsigned(month), unsigned(day)) - kOleEpoch);
    double frac = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before the epoch the time still runs forward from midnight but is stored away from zero:
    // 1899-12-29 06:00 is -1.25, not -0.75.
    return days >= 0 ? days + frac : days - frac;
}

bool oleDateToParts(double d, int* year, int* month, int* day, int* hour, int* minute, int* second)
{
    if (!std::isfinite(d) || d < -657434.0 || d > 2958466.0) return false;
    double whole = std::trunc(d);
    // Whole part and time are split by magnitude to match oleDateFromParts: -1.25 gives day -1 and
    // 0.25, which is 06:00.
    double frac = std::fabs(d - whole);
    // Rounds to the nearest second, because most times have no exact binary fraction and
    // truncating could show one second too few.
    int64_t secs = int64_t(std::llround(frac * 86400.0));
    int64_t dayNo = int64_t(whole);
    if (secs >= 86400) { // rounding carried into the next day
        secs -= 86400;
        dayNo += d >= 0 ? 1 : -1;
    }
    int y, m, dd;
    civilFromDays(dayNo + kOleEpoch, &y, &m, &dd);
    if (year) *year = y;
    if (month) *month = m;
    if (day) *day = dd;
    if (hour) *hour = int(secs / 3600);
    if (minute) *minute = int(secs / 60 % 60);
    if (second) *second = int(secs % 60);
    return true;
}

Variant Variant::fromDate(int year, int month, int day, int hour, int minute, double second)
{
    bool ok = false;
    double d = oleDateFromParts(year, month, day, hour, minute, second, &ok);
    return ok ? fromDate(d) : null();
}

// Goes by type alone: Text holding digits is not numeric here, and compare parses such text
// itself.
bool Variant::isNumeric() const
{
    switch (m_type) {
        case Integer:
        case Long:
        case Single:
        case Double:
        case Currency:
        case Boolean:
        case Byte:
        case Date: return true;
        default: return false;
    }
}

bool Variant::toBool() const
{
    switch (m_type) {
        case Text: {
            QString t = m_s.trimmed().toLower();
            // Other text counts as true only if it parses as a nonzero number, so "2" is true
            // while "0" and "abc" are false.
            if (t == u"true" || t == u"yes" || t == u"on") return true;
            bool ok = false;
            double d = t.toDouble(&ok);
            return ok && d != 0;
        }
        default: return toDouble() != 0;
    }
}

double Variant::toDouble() const
{
    switch (m_type) {
        case Integer:
        case Long:
        case Boolean:
        case Byte: return double(m_i);
        case Currency: return double(m_i) / 10000.0;
        case Single:
        case Double:
        case Date: return m_d;
        case Text: {
            bool ok = false;
            double d = m_s.trimmed().toDouble(&ok);
            return ok ? d : 0;
        }
        default: return 0;
    }
}

int64_t Variant::toInt64() const
{
    switch (m_type) {
        case Integer:
        case Long:
        case Boolean:
        case Byte: return m_i;
        // Halves go to the even neighbour, so a Double or Text of 2.5 gives 2.
        default: return roundHalfEven(toDouble());
    }
}

int32_t Variant::toLong() const
{
    int64_t v = toInt64();
    // Out-of-range values stop at the int32_t limits instead of wrapping.
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

int64_t Variant::toCurrency() const
{
    switch (m_type) {
        case Currency: return m_i;
        case Integer:
        case Long:
        case Boolean:
        case Byte: return m_i * 10000;
        default: return roundHalfEven(toDouble() * 10000.0);
    }
}

double Variant::toOleDate() const
{
    if (m_type == Text) {
        // ISO text "yyyy-mm-dd[ hh:mm[:ss]]"
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        QByteArray t = m_s.trimmed().toLatin1();
        // Three matched fields are enough; time fields that are missing keep their 0, so
        // "2024-05-01" means midnight. Text with fewer fields, or with an impossible date, gives
        // 0.
        int n = std::sscanf(t.constData(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
        if (n >= 3) return oleDateFromParts(y, mo, d, h, mi, s);
        return 0;
    }
    return toDouble();
}

bool Variant::dateParts(int* year, int* month, int* day, int* hour, int* minute, int* second) const
{
    // These types have no date reading. Plain numbers do: a Long of 1 gives 1899-12-31.
    if (m_type == Empty || m_type == Null || m_type == Binary) return false;
    return oleDateToParts(toOleDate(), year, month, day, hour, minute, second);
}

QString Variant::toString() const
{
    switch (m_type) {
        case Empty:
        case Null: return QString();
        case Integer:
        case Long:
        case Byte: return QString::number(m_i);
        case Boolean: return m_i ? QStringLiteral("True") : QStringLiteral("False");
        case Currency: {
            int64_t a = m_i < 0 ? -m_i : m_i;
            QString s = QString::number(a / 10000);
            int64_t f = a % 10000;
            if (f) {
                // The padding keeps leading zeros of the fraction: 10500 leaves 500, padded to
                // "0500" and trimmed to "05", giving "1.05".
                QString fs = QString::number(f).rightJustified(4, u'0');
                while (fs.endsWith(u'0')) fs.chop(1);
                s += u'.' + fs;
            }
            // The sign comes from m_i because the whole part can be 0, as in -5000, which prints
            // "-0.5".
            return m_i < 0 ? u'-' + s : s;
        }
        case Single: return QString::number(m_d, 'g', 7);
        // Fifteen digits hide binary noise, so 0.1 prints as "0.1"; Single gets seven for its
        // lower precision.
        case Double: return QString::number(m_d, 'g', 15);
        case Date: {
            int y, mo, d, h, mi, s;
            if (!oleDateToParts(m_d, &y, &mo, &d, &h, &mi, &s)) return QString();
            char buf[40];
            // Zero-padded fields in the layout toOleDate reads, down to whole seconds.
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
            return QString::fromLatin1(buf);
        }
        case Text: return m_s;
        case Binary: return QString::fromLatin1(m_b.toHex());
    }
    return QString();
}

QByteArray Variant::toBinary() const
{
    if (m_type == Binary) return m_b;
    return toString().toUtf8();
}

// Stricter than compare: types must match and text is case-sensitive, so an Integer 1 and a Long 1
// differ here although compare returns 0 for them.
bool Variant::operator==(const Variant& o) const
{
    if (m_type != o.m_type) return false;
    switch (m_type) {
        case Empty:
        case Null: return true;
        case Integer:
        case Long:
        case Boolean:
        case Byte:
        case Currency: return m_i == o.m_i;
        case Single:
        case Double:
        case Date: return m_d == o.m_d;
        case Text: return m_s == o.m_s;
        case Binary: return m_b == o.m_b;
    }
    return false;
}

int Variant::compare(const Variant& a, const Variant& b)
{
    bool an = a.isEmptyOrNull(), bn = b.isEmptyOrNull();
    // Empty and Null rank equal to each other and before any other value.
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    if (a.m_type == Text || b.m_type == Text) {
        if (a.m_type == Text && b.m_type == Text) return a.m_s.compare(b.m_s, Qt::CaseInsensitive);
        // Long 9 against Text "10" gives -1 this way, while comparing them as strings would put
        // "9" last. Text that is no number falls through to the string comparison.
        if (a.m_type != Text && a.isNumeric()) { // number against text: compare as numbers when the text is one
            bool ok = false;
            double d = b.m_s.trimmed().toDouble(&ok);
            if (ok) return a.toDouble() < d ? -1 : (a.toDouble() > d ? 1 : 0);
        }
        if (b.m_type != Text && b.isNumeric()) {
            bool ok = false;
            double d = a.m_s.trimmed().toDouble(&ok);
            if (ok) return d < b.toDouble() ? -1 : (d > b.toDouble() ? 1 : 0);
        }
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    }
    if (a.m_type == Binary || b.m_type == Binary) {
        QByteArray x = a.toBinary(), y = b.toBinary();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Comparing the scaled integers keeps large amounts exact, where a double would lose the last
    // digits.
    if (a.m_type == Currency && b.m_type == Currency) return a.m_i < b.m_i ? -1 : (a.m_i > b.m_i ? 1 : 0);
    bool ai = a.m_type == Integer || a.m_type == Long || a.m_type == Boolean || a.m_type == Byte;
    bool bi = b.m_type == Integer || b.m_type == Long || b.m_type == Boolean || b.m_type == Byte;
    if (ai && bi) return a.m_i < b.m_i ? -1 : (a.m_i > b.m_i ? 1 : 0);
    // Mixed kinds, such as Currency with Long or Date with Double, meet as doubles.
    double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace dao
