// The VBA functions Jet SQL offers, as SQLite functions over the copy's values
// (dates are OLE dates stored as REAL, booleans -1 and 0).
#include "platform/dao/jetsql.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QStringList>
#include <climits>
#include <cmath>
#include <cstring>

namespace dao::jet {

namespace {

// The text is fetched before its byte count, because fetching may convert the value and the count
// must describe the UTF-8 form. SQL Null becomes a null QString.
QString text(sqlite3_value* v)
{
    const unsigned char* t = sqlite3_value_text(v);
    return t ? QString::fromUtf8(reinterpret_cast<const char*>(t), sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context* c, const QString& s)
{
    QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because the local
    // buffer dies on return.
    sqlite3_result_text(c, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

double roundHalfEven(double v) { return std::nearbyint(v); }

// Text of a value as Jet converts numbers to text.
QString jetText(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v));
        case SQLITE_FLOAT: {
            double d = sqlite3_value_double(v);
            // Whole numbers held as REAL print as plain digits, so 1200.0 becomes "1200". The 1e15
            // limit also keeps the cast to qint64 in range; larger values use 15 significant
            // digits.
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
            return QString::number(d, 'g', 15);
        }
        case SQLITE_NULL: return QString();
        default: return text(v);
    }
}

// Gives the numeric reading of a value, or false for Null, blobs and text that is neither a number
// nor a date. On false *out is left untouched, so callers must test the result before using it.
bool numberOf(sqlite3_value* v, double* out)
{
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: *out = double(sqlite3_value_int64(v)); return true;
        case SQLITE_FLOAT: *out = sqlite3_value_double(v); return true;
        case SQLITE_TEXT: {
            bool ok = false;
            // The plain number is tried first, so text made of digits is a number even if it could
            // also be read as a date.
            double d = text(v).trimmed().toDouble(&ok);
            if (ok) {
                *out = d;
                return true;
            }
            double od = 0;
            if (parseDateLiteral(text(v), &od)) {
                *out = od;
                return true;
            }
            return false;
        }
        default: return false;
    }
}

// Splits a value into date and time parts. It fails both when the value has no numeric reading and
// when oleDateToParts rejects the number; in the second case *ole has already been written.
bool dateOf(sqlite3_value* v, int* y, int* m, int* d, int* hh, int* mi, int* ss, double* ole = nullptr)
{
    double x = 0;
    if (!numberOf(v, &x)) return false;
    if (ole) *ole = x;
    return oleDateToParts(x, y, m, d, hh, mi, ss);
}

int weekdayOf(double ole, int firstDay)
{
    // 1899-12-30 was a Saturday (7 with Sunday first).
    long long days = (long long)std::floor(ole);
    // Adding 7 after the first remainder keeps days before the epoch in range. Day 1, 1899-12-31,
    // gives (1 + 7 + 6) % 7 + 1 = 1, a Sunday.
    int sun1 = int(((days % 7) + 7 + 6) % 7) + 1; // Sunday = 1
    // A first day outside 1 to 7 counts as Sunday, which also covers a 0 passed by callers.
    if (firstDay < 1 || firstDay > 7) firstDay = 1;
    // Renumbers from the chosen first day: with Monday (2) first, a Sunday gives (1 - 2 + 7) % 7 +
    // 1 = 7.
    return (sun1 - firstDay + 7) % 7 + 1;
}

// a & b: Null counts as empty text, but Null & Null stays Null.
void fConcat(sqlite3_context* c, int n, sqlite3_value** v)
{
    QString s;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        // jetText turns Null into empty text, so the difference between empty text and Null has to
        // be remembered here.
        if (!isNull(v[i])) any = true;
        s += jetText(v[i]);
    }
    if (any)
        resultText(c, s);
    else
        sqlite3_result_null(c);
}

// Both operands are rounded to whole numbers before the remainder is taken: 7.5 Mod 3 becomes 8 %
// 3 = 2. The sign follows the dividend, so -7 Mod 3 is -1.
void fMod(sqlite3_context* c, int, sqlite3_value** v)
{
    double a, b;
    if (!numberOf(v[0], &a) || !numberOf(v[1], &b)) {
        sqlite3_result_null(c);
        return;
    }
    long long x = (long long)roundHalfEven(a), y = (long long)roundHalfEven(b);
    // Tested after rounding, so a divisor such as 0.4 also counts as zero and gives Null.
    if (y == 0) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_int64(c, x % y);
}

void fIdiv(sqlite3_context* c, int, sqlite3_value** v)
{
    double a, b;
    if (!numberOf(v[0], &a) || !numberOf(v[1], &b)) {
        sqlite3_result_null(c);
        return;
    }
    long long x = (long long)roundHalfEven(a), y = (long long)roundHalfEven(b);
    // The smallest 64-bit value divided by -1 has no 64-bit quotient and would be undefined
    // behaviour, so it gives Null like a zero divisor.
    if (y == 0 || (x == LLONG_MIN && y == -1)) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_int64(c, x / y);
}

void fPow(sqlite3_context* c, int, sqlite3_value** v)
{
    double a, b;
    if (!numberOf(v[0], &a) || !numberOf(v[1], &b)) {
        sqlite3_result_null(c);
        return;
    }
    double r = std::pow(a, b);
    // Overflow, zero to a negative power and a negative base with a fractional exponent end here
    // as Null.
    if (!std::isfinite(r))
        sqlite3_result_null(c);
    else
        sqlite3_result_double(c, r);
}

// Jet LIKE: * any run, ? one character, # one digit, [abc] [a-z] [!abc] a set; no case.
bool likeMatch(const QString& s, const QString& p)
{
    // Dynamic programming over (pattern position, text position).
    const int n = int(s.size());
    // cur[k] is set when the pattern read so far matches exactly the first k characters of the
    // text; nxt collects the same for one more pattern element. Work grows with pattern length
    // times text length, with no backtracking over several asterisks.
    std::vector<char> cur(std::size_t(n + 1), 0), nxt(std::size_t(n + 1), 0);
    // An empty pattern matches the empty prefix.
    cur[0] = 1;
    int i = 0;
    const int m = int(p.size());
    while (i < m) {
        std::fill(nxt.begin(), nxt.end(), 0);
        QChar pc = p[i];
        if (pc == u'*') {
            bool seen = false;
            // An asterisk extends a match to that prefix length and to longer ones. For "a*" on
            // "abc", cur holds length 1 after "a", and lengths 1, 2 and 3 after the asterisk.
            for (int k = 0; k <= n; ++k) {
                if (cur[std::size_t(k)]) seen = true;
                nxt[std::size_t(k)] = seen;
            }
            ++i;
        } else {
            // one-character element
            int end = i + 1;
            bool neg = false;
            QString set;
            bool isSet = false;
            if (pc == u'[') {
                int j = p.indexOf(u']', i + 1);
                if (j < 0) return false; // malformed pattern matches nothing
                isSet = true;
                set = p.mid(i + 1, j - i - 1);
                if (set.startsWith(u'!')) {
                    neg = true;
                    set.remove(0, 1);
                }
                end = j + 1;
            }
            for (int k = 0; k < n; ++k) {
                if (!cur[std::size_t(k)]) continue;
                QChar ch = s[k];
                bool ok;
                if (isSet) {
                    ok = false;
                    for (int q = 0; q < set.size(); ++q) {
                        // A hyphen makes a range when a character stands on both sides of it
                        // inside the set; otherwise it is an ordinary member, so [a-] matches "a"
                        // or "-".
                        if (q + 2 < set.size() && set[q + 1] == u'-') {
                            QChar lo = set[q].toLower(), hi = set[q + 2].toLower(), x = ch.toLower();
                            if (x >= lo && x <= hi) ok = true;
                            // Together with the loop's own step this passes over the three
                            // characters of the range.
                            q += 2;
                        } else if (set[q].toLower() == ch.toLower()) {
                            ok = true;
                        }
                    }
                    if (neg) ok = !ok;
                } else if (pc == u'?') {
                    ok = true;
                } else if (pc == u'#') {
                    ok = ch.isDigit();
                } else {
                    // Comparing in both cases also accepts letters that fold together in just one
                    // direction.
                    ok = pc.toLower() == ch.toLower() || pc.toUpper() == ch.toUpper();
                }
                // The character is used up, so a match of length k becomes one of length k + 1.
                if (ok) nxt[std::size_t(k + 1)] = 1;
            }
            i = end;
        }
        std::swap(cur, nxt);
    }
    // The pattern has to cover the whole text, not just a prefix of it.
    return cur[std::size_t(n)];
}

void fLike(sqlite3_context* c, int, sqlite3_value** v)
{
    if (isNull(v[0]) || isNull(v[1])) {
        sqlite3_result_null(c);
        return;
    }
    QString p = jetText(v[1]);
    // Limits the work likeMatch can be given; an overlong pattern counts as no match rather than
    // Null.
    if (p.size() > 4096) {
        sqlite3_result_int(c, 0);
        return;
    }
    sqlite3_result_int(c, likeMatch(jetText(v[0]), p) ? -1 : 0);
}

// Shared worker behind jet_datepart. A value that is not a date gives Null before the interval is
// looked at, while an unknown interval on a valid date fails the statement with an error. Minutes
// are "n" because "m" means month, and "y" is the day of the year.
void fDatePartNamed(sqlite3_context* c, const QString& interval, sqlite3_value* d, int firstDay)
{
    int y, m, dd, hh, mi, ss;
    double ole = 0;
    if (!dateOf(d, &y, &m, &dd, &hh, &mi, &ss, &ole)) {
        sqlite3_result_null(c);
        return;
    }
    QString iv = interval.toLower();
    long long r;
    if (iv == u"yyyy")
        r = y;
    else if (iv == u"q")
        r = (m - 1) / 3 + 1;
    else if (iv == u"m")
        r = m;
    else if (iv == u"y")
        r = (long long)(std::floor(ole) - std::floor(oleDateFromParts(y, 1, 1, 0, 0, 0))) + 1;
    else if (iv == u"d")
        r = dd;
    else if (iv == u"w")
        r = weekdayOf(ole, firstDay);
    else if (iv == u"ww") {
        double jan1 = oleDateFromParts(y, 1, 1, 0, 0, 0);
        // Week 1 holds 1 January, however short it is; the weekday offset moves the division to
        // week starts. In 2024, 1 January is a Monday, so wd is 2 with Sunday first: 6 January
        // gives (5 + 1) / 7 = 0, week 1, and 7 January gives (6 + 1) / 7 = 1, week 2.
        int wd = weekdayOf(jan1, firstDay);
        r = (long long)((std::floor(ole) - jan1 + (wd - 1)) / 7) + 1;
    } else if (iv == u"h")
        r = hh;
    else if (iv == u"n")
        r = mi;
    else if (iv == u"s")
        r = ss;
    else {
        sqlite3_result_error(c, "DatePart: nieprawidłowy interwał", -1);
        return;
    }
    sqlite3_result_int64(c, r);
}

void fDatePart(sqlite3_context* c, int n, sqlite3_value** v)
{
    // The first weekday is optional, which is why the function is registered with a variable
    // argument count; missing, Null and 0 all mean Sunday.
    int fd = n >= 3 && !isNull(v[2]) ? sqlite3_value_int(v[2]) : 1;
    if (fd == 0) fd = 1;
    fDatePartNamed(c, text(v[0]), v[1], fd);
}

// One template serves six SQL functions; Part is the index into the array below, from 0 for the
// year to 5 for the second, so the two must keep the same order.
template <int Part> void fPart(sqlite3_context* c, int, sqlite3_value** v)
{
    int y, m, d, hh, mi, ss;
    if (!dateOf(v[0], &y, &m, &d, &hh, &mi, &ss)) {
        sqlite3_result_null(c);
        return;
    }
    const int parts[6] = {y, m, d, hh, mi, ss};
    sqlite3_result_int(c, parts[Part]);
}

// Works from the number alone and needs no calendar parts, so it does not go through dateOf.
void fWeekday(sqlite3_context* c, int n, sqlite3_value** v)
{
    double x;
    if (!numberOf(v[0], &x)) {
        sqlite3_result_null(c);
        return;
    }
    int fd = n >= 2 && !isNull(v[1]) ? sqlite3_value_int(v[1]) : 1;
    sqlite3_result_int(c, weekdayOf(x, fd == 0 ? 1 : fd));
}

double oleNow()
{
    // The clock is read once, so date and time belong to the same moment even around midnight.
    // Milliseconds are dropped.
    QDateTime now = QDateTime::currentDateTime();
    QDate d = now.date();
    QTime t = now.time();
    return oleDateFromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

void fNow(sqlite3_context* c, int, sqlite3_value** v)
{
    double n = oleNow();
    // The argument picks the part: 1 keeps the date, 2 keeps the time of day, other values keep
    // both. At noon, 45000.5 becomes 45000 or 0.5.
    int k = sqlite3_value_int(v[0]);
    if (k == 1)
        n = std::floor(n);
    else if (k == 2)
        n = n - std::floor(n);
    sqlite3_result_double(c, n);
}

// Builds the first of the month and adds the days afterwards. Gives NaN when the year, after the
// month carry, lies outside 100 to 9999.
double dateSerial(long long y, long long m, long long d)
{
    // Months and days outside their range carry into the neighbouring ones.
    long long mm = m - 1;
    // The negative branch rounds the carry away from zero. Month 0 gives mm = -1, so the year
    // drops by 12 / 12 = 1 and the next line turns mm into 11, December.
    y += mm >= 0 ? mm / 12 : -((11 - mm) / 12);
    mm = ((mm % 12) + 12) % 12;
    if (y < 100 || y > 9999) return NAN;
    double first = oleDateFromParts(int(y), int(mm + 1), 1, 0, 0, 0);
    // Day 0 is the last day of the month before: year 2024, month 3, day 0 gives 29 February 2024.
    return first + double(d - 1);
}

void fDateSerial(sqlite3_context* c, int, sqlite3_value** v)
{
    double y, m, d;
    // The size limits keep the casts and the month arithmetic below well inside their integer
    // types.
    if (!numberOf(v[0], &y) || !numberOf(v[1], &m) || !numberOf(v[2], &d) || std::fabs(y) > 1e6 || std::fabs(m) > 1e6
        || std::fabs(d) > 1e7) {
        sqlite3_result_null(c);
        return;
    }
    long long yy = (long long)y;
    // Two-digit years are placed in a century: 29 becomes 2029 and 30 becomes 1930. This has to
    // happen before dateSerial, which refuses years below 100.
    if (yy >= 0 && yy < 30)
        yy += 2000;
    else if (yy >= 30 && yy < 100)
        yy += 1900;
    double r = dateSerial(yy, (long long)m, (long long)d);
    if (std::isnan(r))
        sqlite3_result_null(c);
    else
        sqlite3_result_double(c, r);
}

void fTimeSerial(sqlite3_context* c, int, sqlite3_value** v)
{
    double h, m, s;
    if (!numberOf(v[0], &h) || !numberOf(v[1], &m) || !numberOf(v[2], &s)) {
        sqlite3_result_null(c);
        return;
    }
    // The result is a fraction of a day of 86400 seconds. Parts beyond their usual range simply
    // carry: 0 hours and 90 minutes give 5400 / 86400 = 0.0625.
    sqlite3_result_double(c, (h * 3600 + m * 60 + s) / 86400.0);
}

void fDateAdd(sqlite3_context* c, int, sqlite3_value** v)
{
    double n, x;
    int y, m, d, hh, mi, ss;
    // dateOf fills x as well as the parts: month steps work on the parts, the other intervals add
    // to x.
    if (!numberOf(v[1], &n) || !dateOf(v[2], &y, &m, &d, &hh, &mi, &ss, &x) || std::fabs(n) > 1e7) {
        sqlite3_result_null(c);
        return;
    }
    QString iv = text(v[0]).toLower();
    double frac = x - std::floor(x);
    double r;
    // Date intervals use the count truncated to a whole number; hours, minutes and seconds below
    // use n with its fraction.
    long long k = (long long)n;
    if (iv == u"yyyy" || iv == u"q" || iv == u"m") {
        long long months = iv == u"yyyy" ? k * 12 : (iv == u"q" ? k * 3 : k);
        // Counts months from year 0 so that a carry across years needs no special case. 31 January
        // 2024 plus one month is 2024 * 12 + 0 + 1 = 24289, which splits back into year 2024 and
        // month 2.
        long long total = (long long)y * 12 + (m - 1) + months;
        long long ny = total / 12, nm = total % 12 + 1;
        // Must come before the table lookup: a negative total could make nm zero or less, and this
        // check returns first because ny is then below 100.
        if (ny < 100 || ny > 9999) {
            sqlite3_result_null(c);
            return;
        }
        static const int dim[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // A day the target month lacks is pulled back to its last day, so 31 January 2024 plus one
        // month gives 29 February. The time of day is carried over.
        int maxd = dim[nm - 1] + (nm == 2 && ((ny % 4 == 0 && ny % 100 != 0) || ny % 400 == 0));
        r = oleDateFromParts(int(ny), int(nm), std::min(d, maxd), hh, mi, ss);
        (void)frac;
    } else if (iv == u"y" || iv == u"d" || iv == u"w")
        r = x + double(k);
    else if (iv == u"ww")
        r = x + double(k) * 7;
    else if (iv == u"h")
        r = x + n / 24.0;
    else if (iv == u"n")
        r = x + n / 1440.0;
    else if (iv == u"s")
        r = x + n / 86400.0;
    else {
        sqlite3_result_error(c, "DateAdd: nieprawidłowy interwał", -1);
        return;
    }
    sqlite3_result_double(c, r);
}

// The result is positive when the second date is later. Either date being unreadable gives Null,
// whatever the interval.
void fDateDiff(sqlite3_context* c, int n, sqlite3_value** v)
{
    int y1, m1, d1, h1, i1, s1, y2, m2, d2, h2, i2, s2;
    double a, b;
    if (!dateOf(v[1], &y1, &m1, &d1, &h1, &i1, &s1, &a) || !dateOf(v[2], &y2, &m2, &d2, &h2, &i2, &s2, &b)) {
        sqlite3_result_null(c);
        return;
    }
    QString iv = text(v[0]).toLower();
    // Years, quarters and months count calendar boundaries crossed, so 31 December to 1 January is
    // one year. Hours and minutes do the same on the clock; their small 1e-9 offset keeps a time
    // stored a hair below a full unit from falling into the previous one. Seconds round the plain
    // difference.
    long long r;
    if (iv == u"yyyy")
        r = y2 - y1;
    else if (iv == u"q")
        r = (y2 * 4 + (m2 - 1) / 3) - (y1 * 4 + (m1 - 1) / 3);
    else if (iv == u"m")
        r = (y2 * 12 + m2) - (y1 * 12 + m1);
    else if (iv == u"y" || iv == u"d")
        r = (long long)(std::floor(b) - std::floor(a));
    else if (iv == u"w")
        r = (long long)((std::floor(b) - std::floor(a)) / 7);
    else if (iv == u"ww") {
        int fd = n >= 4 && !isNull(v[3]) ? sqlite3_value_int(v[3]) : 1;
        // Both dates are moved back to the start of their week, so "ww" counts week starts crossed
        // while "w" counts full seven-day spans. From a Saturday to the next day, with Sunday
        // first, "ww" gives 1 and "w" gives 0.
        double wa = std::floor(a) - (weekdayOf(a, fd) - 1), wb = std::floor(b) - (weekdayOf(b, fd) - 1);
        r = (long long)((wb - wa) / 7);
    } else if (iv == u"h")
        r = (long long)(std::floor(b * 24 + 1e-9) - std::floor(a * 24 + 1e-9));
    else if (iv == u"n")
        r = (long long)(std::floor(b * 1440 + 1e-9) - std::floor(a * 1440 + 1e-9));
    else if (iv == u"s")
        r = (long long)std::llround((b - a) * 86400);
    else {
        sqlite3_result_error(c, "DateDiff: nieprawidłowy interwał", -1);
        return;
    }
    sqlite3_result_int64(c, r);
}

void fCDate(sqlite3_context* c, int, sqlite3_value** v)
{
    double x;
    // Text goes straight to the date parser, since numberOf would accept plain digits as a number
    // first. Text that is not a date is a type error, whereas Null stays Null.
    if (sqlite3_value_type(v[0]) == SQLITE_TEXT) {
        if (parseDateLiteral(text(v[0]), &x)) {
            sqlite3_result_double(c, x);
            return;
        }
        sqlite3_result_error(c, "Niezgodność typów w CDate", -1);
        return;
    }
    if (!numberOf(v[0], &x)) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_double(c, x);
}

void fCCur(sqlite3_context* c, int, sqlite3_value** v)
{
    double x;
    if (!numberOf(v[0], &x)) {
        sqlite3_result_null(c);
        return;
    }
    // Keeps four decimals with ties to even: 0.03125 scales to 312.5, rounds to 312 and gives
    // 0.0312.
    sqlite3_result_double(c, roundHalfEven(x * 10000.0) / 10000.0);
}

void fCDbl(sqlite3_context* c, int, sqlite3_value** v)
{
    double x;
    if (!numberOf(v[0], &x)) {
        sqlite3_result_null(c);
        return;
    }
    // Text also gets here when numberOf can read it as a number or a date, the latter as its OLE
    // date value.
    sqlite3_result_double(c, x);
}

// Reads a number from the start of a text. Null and text without a leading number give 0, not
// Null.
void fVal(sqlite3_context* c, int, sqlite3_value** v)
{
    QString s = jetText(v[0]);
    // Spaces are removed before scanning, so "1 234 kg" is read as 1234.
    s.remove(u' ');
    int i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) ++i;
    while (i < s.size() && (s[i].isDigit() || s[i] == u'.')) ++i;
    bool ok = false;
    double d = s.left(i).toDouble(&ok);
    sqlite3_result_double(c, ok ? d : 0.0);
}

void fCInt(sqlite3_context* c, int, sqlite3_value** v)
{
    double x;
    // The limit lies just under the 64-bit maximum of about 9.22e18, so the cast below cannot
    // overflow. Despite the name there is no 16-bit or 32-bit range check.
    if (!numberOf(v[0], &x) || std::fabs(x) > 9e18) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_int64(c, (long long)roundHalfEven(x));
}

void fCBool(sqlite3_context* c, int, sqlite3_value** v)
{
    double x;
    if (!numberOf(v[0], &x)) {
        sqlite3_result_null(c);
        return;
    }
    // Nonzero becomes -1, the stored form of True, so the result compares equal to Boolean columns
    // of the copy.
    sqlite3_result_int(c, x != 0 ? -1 : 0);
}

void fCStr(sqlite3_context* c, int, sqlite3_value** v)
{
    // Needed because jetText would turn Null into empty text.
    if (isNull(v[0])) {
        sqlite3_result_null(c);
        return;
    }
    resultText(c, jetText(v[0]));
}

void fStr(sqlite3_context* c, int, sqlite3_value** v)
{
    double x;
    if (!numberOf(v[0], &x)) {
        sqlite3_result_null(c);
        return;
    }
    QString s = jetText(v[0]);
    // Non-negative numbers get a leading space where the minus sign would stand: 5 gives " 5" and
    // -5 gives "-5".
    resultText(c, x >= 0 ? u' ' + s : s);
}

void fInt(sqlite3_context* c, int, sqlite3_value** v)
{
    double x;
    if (!numberOf(v[0], &x)) {
        sqlite3_result_null(c);
        return;
    }
    // Integers are passed through untouched, because a double cannot hold every 64-bit value above
    // 2^53 exactly. Other values round down, so -2.5 becomes -3.
    if (sqlite3_value_type(v[0]) == SQLITE_INTEGER)
        sqlite3_result_int64(c, sqlite3_value_int64(v[0]));
    else
        sqlite3_result_double(c, std::floor(x));
}

void fFix(sqlite3_context* c, int, sqlite3_value** v)
{
    double x;
    if (!numberOf(v[0], &x)) {
        sqlite3_result_null(c);
        return;
    }
    // Same integer shortcut as in fInt, but other values are cut toward zero: -2.5 becomes -2.
    if (sqlite3_value_type(v[0]) == SQLITE_INTEGER)
        sqlite3_result_int64(c, sqlite3_value_int64(v[0]));
    else
        sqlite3_result_double(c, std::trunc(x));
}

void fSgn(sqlite3_context* c, int, sqlite3_value** v)
{
    double x;
    if (!numberOf(v[0], &x)) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_int(c, x > 0 ? 1 : (x < 0 ? -1 : 0));
}

void fSqr(sqlite3_context* c, int, sqlite3_value** v)
{
    double x;
    // A negative operand gives Null rather than an error or NaN.
    if (!numberOf(v[0], &x) || x < 0) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_double(c, std::sqrt(x));
}

void fRound(sqlite3_context* c, int n, sqlite3_value** v)
{
    double x;
    if (!numberOf(v[0], &x)) {
        sqlite3_result_null(c);
        return;
    }
    // The digit count is held between 0 and 15, so a negative one rounds to a whole number.
    int digits = n >= 2 ? std::clamp(sqlite3_value_int(v[1]), 0, 15) : 0;
    double f = std::pow(10.0, digits);
    // Ties go to the even digit: 0.125 to two digits scales to 12.5, rounds to 12 and gives 0.12.
    sqlite3_result_double(c, roundHalfEven(x * f) / f);
}

void fRight(sqlite3_context* c, int, sqlite3_value** v)
{
    if (isNull(v[0])) {
        sqlite3_result_null(c);
        return;
    }
    QString s = jetText(v[0]);
    // A negative or Null length counts as 0 and gives empty text.
    long long k = std::max<long long>(0, sqlite3_value_int64(v[1]));
    // The length is compared as a 64-bit number first, so a huge value is never narrowed to int.
    resultText(c, k >= s.size() ? s : s.right(int(k)));
}

void fUCase(sqlite3_context* c, int, sqlite3_value** v)
{
    if (isNull(v[0])) {
        sqlite3_result_null(c);
        return;
    }
    // Qt's conversion also covers letters outside ASCII, which SQLite's built-in upper() leaves
    // alone by default.
    resultText(c, jetText(v[0]).toUpper());
}

void fLCase(sqlite3_context* c, int, sqlite3_value** v)
{
    if (isNull(v[0])) {
        sqlite3_result_null(c);
        return;
    }
    // Uses Qt for the same reason as fUCase: accented letters are converted too.
    resultText(c, jetText(v[0]).toLower());
}

void fInStr(sqlite3_context* c, int n, sqlite3_value** v)
{
    int start = 1, k = 0;
    // Tells the two call shapes apart by type: with three arguments, a first one that is not text
    // is the start position and the texts follow it. Otherwise the texts come first, and k marks
    // where they begin.
    if (n >= 3 && sqlite3_value_type(v[0]) != SQLITE_TEXT) {
        start = sqlite3_value_int(v[0]);
        k = 1;
    }
    if (isNull(v[k]) || isNull(v[k + 1])) {
        sqlite3_result_null(c);
        return;
    }
    QString a = jetText(v[k]), b = jetText(v[k + 1]);
    if (start < 1) start = 1;
    // A start one past the end is still allowed; beyond that the answer is 0, meaning not found.
    if (start > a.size() + 1) {
        sqlite3_result_int(c, 0);
        return;
    }
    // SQL positions count from 1 and Qt's from 0. "sql" in "Jet SQL" is found at index 4 and
    // reported as 5, while a miss turns from -1 into 0. Case is ignored.
    sqlite3_result_int(c, int(a.indexOf(b, start - 1, Qt::CaseInsensitive)) + 1);
}

void fSpace(sqlite3_context* c, int, sqlite3_value** v)
{
    // The clamp bounds the memory a single call can request, and makes a negative count give empty
    // text.
    long long k = std::clamp<long long>(sqlite3_value_int64(v[0]), 0, 65535);
    resultText(c, QString(int(k), u' '));
}

void fString(sqlite3_context* c, int, sqlite3_value** v)
{
    long long k = std::clamp<long long>(sqlite3_value_int64(v[0]), 0, 65535);
    // Text supplies its first character, or a space when it is empty. A number is taken as a
    // UTF-16 code unit after masking to 16 bits, so 65 gives "A".
    QChar ch = sqlite3_value_type(v[1]) == SQLITE_TEXT ? (jetText(v[1]).isEmpty() ? QChar(u' ') : jetText(v[1])[0])
                                                       : QChar(char16_t(sqlite3_value_int(v[1]) & 0xffff));
    resultText(c, QString(int(k), ch));
}

void fChr(sqlite3_context* c, int, sqlite3_value** v)
{
    int k = sqlite3_value_int(v[0]);
    // The range is what fits one UTF-16 unit; unlike fString, other codes give Null instead of
    // being masked.
    if (k < 0 || k > 0xffff) {
        sqlite3_result_null(c);
        return;
    }
    resultText(c, QString(QChar(char16_t(k))));
}

void fIsNumeric(sqlite3_context* c, int, sqlite3_value** v)
{
    int t = sqlite3_value_type(v[0]);
    bool ok = t == SQLITE_INTEGER || t == SQLITE_FLOAT;
    if (t == SQLITE_TEXT) text(v[0]).trimmed().toDouble(&ok);
    sqlite3_result_int(c, ok ? -1 : 0);
}

void fIsDate(sqlite3_context* c, int, sqlite3_value** v)
{
    double x;
    bool ok = sqlite3_value_type(v[0]) == SQLITE_TEXT && parseDateLiteral(text(v[0]), &x);
    sqlite3_result_int(c, ok ? -1 : 0);
}

// Format(value, pattern): the named formats and the date and number patterns reports use.
QString formatNumber(double x, const QString& pat)
{
    // Sections for positive;negative
    QStringList secs = pat.split(u';');
    QString p = secs[0];
    // The second section brings its own sign marking, so the value is made positive and no minus
    // is added at the end: -5 with "0;(0)" gives "(5)".
    if (x < 0 && secs.size() > 1) {
        p = secs[1];
        x = -x;
    }
    bool percent = p.contains(u'%');
    // Scaling comes before rounding, so the decimals apply to the percentage: 0.256 with "0.0%"
    // gives "25.6%". The sign itself is printed as part of the suffix.
    if (percent) x *= 100;
    int dot = p.indexOf(u'.');
    int decimals = 0;
    if (dot >= 0)
        for (int i = dot + 1; i < p.size() && (p[i] == u'0' || p[i] == u'#'); ++i) ++decimals;
    bool group = p.contains(u',');
    int minInt = 0;
    // Zeros before the point set the least number of integer digits; "000" shows 7 as "007".
    for (int i = 0; i < (dot < 0 ? p.size() : dot); ++i)
        if (p[i] == u'0') ++minInt;
    double f = std::pow(10.0, decimals);
    // Ties round away from zero here, unlike roundHalfEven: 2.5 with "0" shows as 3.
    double r = std::round(std::fabs(x) * f) / f;
    QString digits = QString::number(r, 'f', decimals);
    QString ip = digits.section(u'.', 0, 0), fp = digits.section(u'.', 1);
    // Without a required integer digit a lone zero disappears, so 0.5 with "#.##" gives ".5".
    if (ip == u"0" && minInt == 0) ip.clear();
    while (ip.size() < minInt) ip.prepend(u'0');
    // Inserting from the right keeps the remaining positions valid: 1234567 gets commas at 4 and
    // then at 1, giving "1,234,567".
    if (group)
        for (int i = int(ip.size()) - 3; i > 0; i -= 3) ip.insert(i, u',');
    // trailing '#' decimals drop zeros
    if (dot >= 0) {
        // Zeros directly after the point are kept: 1.5 with "0.0##" is first "1.500" and then
        // trimmed to "1.5".
        int mandatory = 0;
        for (int i = dot + 1; i < p.size() && p[i] == u'0'; ++i) ++mandatory;
        while (fp.size() > mandatory && fp.endsWith(u'0')) fp.chop(1);
    }
    QString num = ip + (fp.isEmpty() ? QString() : u'.' + fp);
    // literal text around the digits
    int firstDigit = -1, lastDigit = -1;
    for (int i = 0; i < p.size(); ++i)
        if (p[i] == u'0' || p[i] == u'#' || p[i] == u'.' || p[i] == u',') {
            if (firstDigit < 0) firstDigit = i;
            lastDigit = i;
        }
    QString prefix = firstDigit < 0 ? p : p.left(firstDigit);
    QString suffix = lastDigit < 0 ? QString() : p.mid(lastDigit + 1);
    // Quotes and backslashes mark literal text and are not printed themselves, so 5 with 0 "kg"
    // gives "5 kg".
    prefix.remove(u'"');
    prefix.remove(u'\\');
    suffix.remove(u'"');
    suffix.remove(u'\\');
    QString s = prefix + num + suffix;
    // The test on the rounded value prevents a "-0.00" for something like -0.001. The minus goes
    // in front of the prefix too.
    if (x < 0 && secs.size() == 1 && r != 0) s.prepend(u'-');
    return s;
}

// Walks the pattern once, replacing runs of date letters and copying the rest. A number outside
// the supported date range gives empty text.
QString formatDate(double ole, const QString& pat)
{
    int y, m, d, hh, mi, ss;
    if (!oleDateToParts(ole, &y, &m, &d, &hh, &mi, &ss)) return QString();
    static const char* mon[] = {"January", "February", "March",     "April",   "May",      "June",
                                "July",    "August",   "September", "October", "November", "December"};
    static const char* wd[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    int w = weekdayOf(ole, 1);
    // Looked up in advance, because the hour usually stands before the marker and must already
    // know whether to use the 12-hour form.
    bool ampm = pat.contains(QStringLiteral("AM/PM"), Qt::CaseInsensitive);
    QString out;
    // Decides whether "m" means minutes or months: it means minutes when it follows an hour.
    bool lastWasHour = false;
    for (int i = 0; i < pat.size();) {
        // Counts how often the letter repeats from the current position, ignoring case. It reads i
        // by reference, so it has to be called before i is advanced.
        auto run = [&](QChar ch) {
            int j = i;
            while (j < pat.size() && pat[j].toLower() == ch) ++j;
            return j - i;
        };
        QChar ch = pat[i].toLower();
        // Tested before the single letters; otherwise the M of the marker would be taken for a
        // month.
        if (pat.mid(i, 5).compare(QStringLiteral("AM/PM"), Qt::CaseInsensitive) == 0) {
            out += hh < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 5;
            continue;
        }
        if (ch == u'y') {
            int k = run(u'y');
            out += k >= 3 ? QString::number(y) : QString::number(y % 100).rightJustified(2, u'0');
            i += k;
            continue;
        }
        if (ch == u'q') {
            out += QString::number((m - 1) / 3 + 1);
            i += 1;
            continue;
        }
        if (ch == u'm') {
            int k = run(u'm');
            // One or two letters after an hour are minutes, so "hh:mm" shows the time while
            // "yyyy-mm" shows the month. Longer runs are month names even there.
            if (lastWasHour && k <= 2)
                out += QString::number(mi).rightJustified(k, u'0');
            else if (k >= 4)
                out += QLatin1String(mon[m - 1]);
            else if (k == 3)
                out += QLatin1String(mon[m - 1]).left(3);
            else
                out += QString::number(m).rightJustified(k, u'0');
            i += k;
            // The hour has been paired with its minutes, so a later "m" is a month again.
            lastWasHour = false;
            continue;
        }
        if (ch == u'd') {
            int k = run(u'd');
            if (k >= 4)
                out += QLatin1String(wd[w - 1]);
            else if (k == 3)
                out += QLatin1String(wd[w - 1]).left(3);
            else
                out += QString::number(d).rightJustified(k, u'0');
            i += k;
            continue;
        }
        if (ch == u'h') {
            int k = run(u'h');
            // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1.
            int h = ampm ? (hh % 12 == 0 ? 12 : hh % 12) : hh;
            out += QString::number(h).rightJustified(std::min(k, 2), u'0');
            i += k;
            lastWasHour = true;
            continue;
        }
        if (ch == u'n') {
            int k = run(u'n');
            out += QString::number(mi).rightJustified(std::min(k, 2), u'0');
            i += k;
            continue;
        }
        if (ch == u's') {
            int k = run(u's');
            out += QString::number(ss).rightJustified(std::min(k, 2), u'0');
            i += k;
            continue;
        }
        if (ch == u'w') {
            int k = run(u'w');
            out += QString::number(w);
            i += k;
            continue;
        }
        if (pat[i] == u'"') {
            int j = pat.indexOf(u'"', i + 1);
            // An unclosed quote takes the rest of the pattern as literal text.
            if (j < 0) j = int(pat.size());
            out += pat.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        if (pat[i] == u'\\' && i + 1 < pat.size()) {
            out += pat[i + 1];
            i += 2;
            continue;
        }
        // Colons and spaces keep the link between an hour and a following "m"; another literal
        // character breaks it, so "hh-mm" ends in a month.
        if (pat[i] != u':') lastWasHour = lastWasHour && pat[i] == u' ';
        out += pat[i];
        ++i;
    }
    return out;
}

void fFormat(sqlite3_context* c, int n, sqlite3_value** v)
{
    if (isNull(v[0])) {
        sqlite3_result_null(c);
        return;
    }
    QString pat = n >= 2 && !isNull(v[1]) ? text(v[1]) : QString();
    // Overlong patterns give Null, which bounds the work of the formatters.
    if (pat.size() > 1024) {
        sqlite3_result_null(c);
        return;
    }
    QString lp = pat.toLower();
    double x = 0;
    bool num = numberOf(v[0], &x);
    // Text that reads as neither number nor date is returned unchanged, whatever the pattern.
    if (pat.isEmpty() || !num) {
        resultText(c, jetText(v[0]));
        return;
    }
    // The named formats are matched before the pattern is inspected, since names such as "Fixed"
    // contain date letters and would be taken for date patterns. Matching uses the lower-case
    // copy, so case does not matter.
    if (lp == u"general number") {
        resultText(c, jetText(v[0]));
        return;
    }
    if (lp == u"fixed") {
        resultText(c, formatNumber(x, QStringLiteral("0.00")));
        return;
    }
    if (lp == u"standard") {
        resultText(c, formatNumber(x, QStringLiteral("#,##0.00")));
        return;
    }
    if (lp == u"currency") {
        // The currency name is fixed to two decimals, grouped thousands and a złoty suffix,
        // independent of system settings.
        resultText(c, formatNumber(x, QStringLiteral("#,##0.00 zł")));
        return;
    }
    if (lp == u"percent") {
        resultText(c, formatNumber(x, QStringLiteral("0.00%")));
        return;
    }
    if (lp == u"yes/no") {
        resultText(c, x != 0 ? QStringLiteral("Yes") : QStringLiteral("No"));
        return;
    }
    if (lp == u"true/false") {
        resultText(c, x != 0 ? QStringLiteral("True") : QStringLiteral("False"));
        return;
    }
    if (lp == u"on/off") {
        resultText(c, x != 0 ? QStringLiteral("On") : QStringLiteral("Off"));
        return;
    }
    if (lp == u"short date") {
        resultText(c, formatDate(x, QStringLiteral("yyyy-mm-dd")));
        return;
    }
    if (lp == u"medium date") {
        resultText(c, formatDate(x, QStringLiteral("dd-mmm-yy")));
        return;
    }
    if (lp == u"long date") {
        resultText(c, formatDate(x, QStringLiteral("dddd, mmmm d, yyyy")));
        return;
    }
    if (lp == u"short time") {
        resultText(c, formatDate(x, QStringLiteral("hh:nn")));
        return;
    }
    if (lp == u"medium time") {
        resultText(c, formatDate(x, QStringLiteral("hh:nn AM/PM")));
        return;
    }
    if (lp == u"long time") {
        resultText(c, formatDate(x, QStringLiteral("hh:nn:ss")));
        return;
    }
    if (lp == u"general date") {
        // A value with no time part is shown as a date alone.
        resultText(
            c,
            formatDate(x, x == std::floor(x) ? QStringLiteral("yyyy-mm-dd") : QStringLiteral("yyyy-mm-dd hh:nn:ss")));
        return;
    }
    bool dateLike = false;
    for (QChar ch : lp)
        if (ch == u'y' || ch == u'd' || ch == u'h' || ch == u'n' || ch == u's' || ch == u'q' || ch == u'm'
            || ch == u'w')
            dateLike = true;
    // A digit placeholder outweighs date letters, so a pattern like "0 days" still formats a
    // number.
    if (lp.contains(u'0') || lp.contains(u'#')) dateLike = false;
    // The pattern is passed in its original case so that literal text keeps its capitals.
    resultText(c, dateLike ? formatDate(x, pat) : formatNumber(x, pat));
}

// First and Last: the first and last value met in the group.
struct Kept {
    sqlite3_value* v;
};

void firstStep(sqlite3_context* c, int, sqlite3_value** v)
{
    auto* k = static_cast<Kept*>(sqlite3_aggregate_context(c, sizeof(Kept)));
    // Arguments are valid just for the duration of the call, hence the copy. A Null in the first
    // row is copied as well and blocks later values, so First can be Null.
    if (k && !k->v) k->v = sqlite3_value_dup(v[0]);
}
void lastStep(sqlite3_context* c, int, sqlite3_value** v)
{
    auto* k = static_cast<Kept*>(sqlite3_aggregate_context(c, sizeof(Kept)));
    if (!k) return;
    // The previous copy is released before it is replaced; without this, each further row would
    // leak one value.
    if (k->v) sqlite3_value_free(k->v);
    k->v = sqlite3_value_dup(v[0]);
}
void keptFinal(sqlite3_context* c)
{
    // Asking for 0 bytes allocates nothing and gives a null pointer if no step ran, so an empty
    // group ends as Null.
    auto* k = static_cast<Kept*>(sqlite3_aggregate_context(c, 0));
    if (k && k->v) {
        // SQLite copies the result, so the kept value can be freed right after.
        sqlite3_result_value(c, k->v);
        sqlite3_value_free(k->v);
        k->v = nullptr;
    } else {
        sqlite3_result_null(c);
    }
}

// Count, sum and sum of squares are enough to compute the variance without storing the values. The
// state starts zeroed, like Kept.
struct Moments {
    double n, sum, sumSq;
};
void momentStep(sqlite3_context* c, int, sqlite3_value** v)
{
    double x;
    // Null and unreadable values are skipped and not counted, so they do not affect the divisor.
    if (!numberOf(v[0], &x)) return;
    auto* m = static_cast<Moments*>(sqlite3_aggregate_context(c, sizeof(Moments)));
    if (!m) return;
    m->n += 1;
    m->sum += x;
    m->sumSq += x * x;
}
template <bool Sample, bool Root> void momentFinal(sqlite3_context* c)
{
    auto* m = static_cast<Moments*>(sqlite3_aggregate_context(c, 0));
    // The sample form divides by n - 1 and so needs two values; the population form needs one.
    if (!m || m->n < (Sample ? 2 : 1)) {
        sqlite3_result_null(c);
        return;
    }
    // For 2, 4 and 6 the sums are 12 and 56, so the numerator is 56 - 144 / 3 = 8: the sample
    // variance is 8 / 2 = 4 and the population variance 8 / 3, about 2.67.
    double var = (m->sumSq - m->sum * m->sum / m->n) / (Sample ? m->n - 1 : m->n);
    // Rounding can leave a tiny negative number for nearly equal values, and its square root would
    // be NaN.
    if (var < 0) var = 0;
    sqlite3_result_double(c, Root ? std::sqrt(var) : var);
}

// Case-insensitive text order for comparing, sorting and grouping, including letters outside
// ASCII. The buffers are not zero-terminated, so the given lengths must be used.
int jetCollation(void*, int la, const void* a, int lb, const void* b)
{
    QString x = QString::fromUtf8(static_cast<const char*>(a), la);
    QString y = QString::fromUtf8(static_cast<const char*>(b), lb);
    int r = x.compare(y, Qt::CaseInsensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

} // namespace

// The handle must be an open sqlite3 connection. Registration holds for that connection alone, so
// it has to be done before preparing a statement there that uses a jet_ function or the JET
// collation.
void registerFunctions(void* handle)
{
    auto* db = static_cast<sqlite3*>(handle);
    // Deterministic functions may be evaluated once and reused for equal arguments. The clock
    // function must not carry this flag, because its result changes between calls.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct F {
        const char* name;
        // -1 accepts a variable number of arguments, so those functions check n before reading the
        // optional ones.
        int argc;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool det;
    };
    const F fs[] = {
        {"jet_concat", -1, fConcat, true},
        {"jet_mod", 2, fMod, true},
        {"jet_idiv", 2, fIdiv, true},
        {"jet_pow", 2, fPow, true},
        {"jet_like", 2, fLike, true},
        {"jet_format", -1, fFormat, true},
        {"jet_datepart", -1, fDatePart, true},
        {"jet_year", 1, fPart<0>, true},
        {"jet_month", 1, fPart<1>, true},
        {"jet_day", 1, fPart<2>, true},
        {"jet_hour", 1, fPart<3>, true},
        {"jet_minute", 1, fPart<4>, true},
        {"jet_second", 1, fPart<5>, true},
        {"jet_weekday", -1, fWeekday, true},
        {"jet_now", 1, fNow, false},
        {"jet_dateserial", 3, fDateSerial, true},
        {"jet_timeserial", 3, fTimeSerial, true},
        {"jet_dateadd", 3, fDateAdd, true},
        {"jet_datediff", -1, fDateDiff, true},
        {"jet_cdate", 1, fCDate, true},
        {"jet_ccur", 1, fCCur, true},
        {"jet_cdbl", 1, fCDbl, true},
        {"jet_val", 1, fVal, true},
        {"jet_cint", 1, fCInt, true},
        {"jet_cbool", 1, fCBool, true},
        {"jet_cstr", 1, fCStr, true},
        {"jet_str", 1, fStr, true},
        {"jet_int", 1, fInt, true},
        {"jet_fix", 1, fFix, true},
        {"jet_sgn", 1, fSgn, true},
        {"jet_sqr", 1, fSqr, true},
        {"jet_round", -1, fRound, true},
        {"jet_right", 2, fRight, true},
        {"jet_ucase", 1, fUCase, true},
        {"jet_lcase", 1, fLCase, true},
        {"jet_instr", -1, fInStr, true},
        {"jet_space", 1, fSpace, true},
        {"jet_string", 2, fString, true},
        {"jet_chr", 1, fChr, true},
        {"jet_isnumeric", 1, fIsNumeric, true},
        {"jet_isdate", 1, fIsDate, true},
    };
    for (const F& f : fs)
        sqlite3_create_function(db, f.name, f.argc, f.det ? flags : SQLITE_UTF8, nullptr, f.fn, nullptr, nullptr);
    // Aggregates pass no plain function, just a step run per row and a final that gives the
    // result. First and Last share a final because both leave one owned value in Kept.
    sqlite3_create_function(db, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, firstStep, keptFinal);
    sqlite3_create_function(db, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr, lastStep, keptFinal);
    // The template flags select the sample divisor and the square root, so one step function
    // serves these four aggregates.
    sqlite3_create_function(db, "jet_stdev", 1, SQLITE_UTF8, nullptr, nullptr, momentStep, momentFinal<true, true>);
    sqlite3_create_function(db, "jet_stdevp", 1, SQLITE_UTF8, nullptr, nullptr, momentStep, momentFinal<false, true>);
    sqlite3_create_function(db, "jet_var", 1, SQLITE_UTF8, nullptr, nullptr, momentStep, momentFinal<true, false>);
    sqlite3_create_function(db, "jet_varp", 1, SQLITE_UTF8, nullptr, nullptr, momentStep, momentFinal<false, false>);
    sqlite3_create_collation(db, "JET", SQLITE_UTF8, nullptr, jetCollation);
}

} // namespace dao::jet
