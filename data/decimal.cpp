/*
 * Turns text, integers, money and doubles into a sign, a digit string and a power of ten, rounds
 * on the digits and writes the result out again. A value from any of the factories has passed
 * through normalize(), and the later methods count on that: zero is the empty string, and the last
 * digit is not 0. Doubles go through parse() as text, while split() and toUnits() start from
 * rounded(), so the rounding rule lives in one place.
 */
#include "data/decimal.h"

#include "data/Money.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int maxExponent = 1000;

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Adds one unit in the last place of a digit string.
void incrementDigits(std::string& s)
{
    // The carry runs leftwards: "199" becomes "200", while "99" first turns to "00" and needs the
    // inserted 1 to become "100".
    for (auto i = s.size(); i-- > 0;) {
        if (s[i] != '9') {
            ++s[i];
            return;
        }
        s[i] = '0';
    }
    s.insert(s.begin(), '1');
}

} // namespace

void Decimal::normalize()
{
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        digits.clear();
        exp10 = 0;
        neg = false;
        return;
    }
    digits.erase(0, first);
    std::size_t last = digits.find_last_not_of('0');
    // Each trailing zero dropped raises the power by one: "1200" with exp10 0 becomes "12" with
    // exp10 2. This has to come before the erase, which changes the size it counts from.
    exp10 += int(digits.size() - 1 - last);
    digits.erase(last + 1);
}

Decimal Decimal::fromInt(std::int64_t v)
{
    Decimal d;
    d.neg = v < 0;
    // Through unsigned so that the smallest 64-bit value converts too.
    std::uint64_t u = d.neg ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
    d.digits = std::to_string(u);
    d.normalize();
    return d;
}

Decimal Decimal::fromMoney(const Money& m)
{
    Decimal d = fromInt(m.units());
    // Money counts 1/10000 units: 12500 units arrive as "125" with exp10 2 and leave with exp10
    // -2, that is 1.25. Zero keeps exp10 at 0.
    if (!d.isZero()) d.exp10 -= 4;
    return d;
}

std::optional<Decimal> Decimal::fromDouble(double v)
{
    if (!std::isfinite(v)) return std::nullopt;
    char buf[64];
    // 15 significant digits: "d.dddddddddddddde+XX".
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    if (r.ec != std::errc()) return std::nullopt;
    return parse(QString::fromLatin1(buf, r.ptr - buf));
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    qsizetype i = 0, n = text.size();
    while (i < n && isBlank(text[i])) ++i;
    while (n > i && isBlank(text[n - 1])) --n;
    Decimal d;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        d.neg = text[i] == QLatin1Char('-');
        ++i;
    }
    bool any = false, point = false;
    int fracDigits = 0;
    for (; i < n; ++i) {
        QChar c = text[i];
        if (isDigit(c)) {
            any = true;
            d.digits.push_back(char(c.unicode()));
            if (point) ++fracDigits;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any) return std::nullopt;
    long long e = 0;
    if (i < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
        ++i;
        bool eneg = false;
        if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
            eneg = text[i] == QLatin1Char('-');
            ++i;
        }
        bool edigits = false;
        for (; i < n && isDigit(text[i]); ++i) {
            edigits = true;
            e = e * 10 + (text[i].unicode() - '0');
            // Checked at each digit, so a long exponent cannot overflow e. The limit is looser
            // than maxExponent because the digits may offset the exponent; the magnitude check
            // below decides.
            if (e > maxExponent * 10LL) return std::nullopt;
        }
        if (!edigits) return std::nullopt;
        if (eneg) e = -e;
    }
    if (i != n) return std::nullopt;
    e -= fracDigits;
    d.exp10 = 0;
    d.normalize();
    if (d.isZero()) return d;
    // normalize() left the count of dropped zeros in exp10. "12.50e3" has digits "1250" and e = 3
    // - 2 = 1; it becomes "125" with exp10 1, so total is 2 and the value 12500.
    long long total = e + d.exp10;
    long long magnitude = total + (long long)d.digits.size();
    if (magnitude > maxExponent || magnitude < -maxExponent) return std::nullopt;
    d.exp10 = int(total);
    return d;
}

Decimal Decimal::rounded(int places, Half half) const
{
    if (isZero() || exp10 >= -places) return *this;
    // Number of digits at or above the place 10^-places.
    long long keep = (long long)digits.size() + exp10 + places;
    Decimal r;
    r.neg = neg;
    r.exp10 = -places;
    // A negative keep means the first digit lies at least two places below the last kept one, so
    // the value is under a tenth of a unit and rounds to zero. At keep 0 the first digit still
    // decides: 0.07 to one place gives 0.1.
    if (keep < 0) return Decimal();
    std::string kept = digits.substr(0, std::size_t(keep));
    char d = digits[std::size_t(keep)];
    bool more = std::size_t(keep) + 1 < digits.size(); // any digit after is non-zero (normalized)
    bool up;
    // 1.25 to one place keeps "12" and sees a lone 5, an exact half: Up gives 1.3, Even gives 1.2
    // because 2 is even.
    if (d > '5' || (d == '5' && more))
        up = true;
    else if (d < '5')
        up = false;
    else // an exact half
        up = half == Half::Up || (!kept.empty() && ((kept.back() - '0') % 2 == 1));
    if (kept.empty()) kept = "0";
    if (up) incrementDigits(kept);
    r.digits = kept;
    r.normalize();
    if (r.isZero()) return Decimal();
    return r;
}

void Decimal::split(int places, Half half, std::string& whole, std::string& frac) const
{
    Decimal r = rounded(places, half);
    whole.clear();
    frac.assign(std::size_t(places), '0');
    if (r.isZero()) return;
    long long intLen = (long long)r.digits.size() + r.exp10; // digits left of the point
    if (intLen > 0) {
        if (r.exp10 >= 0)
            whole = r.digits + std::string(std::size_t(r.exp10), '0');
        else
            whole = r.digits.substr(0, std::size_t(intLen));
    }
    // Fraction digits: positions 10^-1 .. 10^-places.
    for (int p = 1; p <= places; ++p) {
        // Positions before the first digit stay '0': 0.05 to two places has digits "5" and intLen
        // -1, so p = 1 gives index -1 and p = 2 gives index 0, hence "05".
        long long idx = intLen + p - 1; // index into r.digits
        if (idx >= 0 && idx < (long long)r.digits.size()) frac[std::size_t(p - 1)] = r.digits[std::size_t(idx)];
    }
}

std::string Decimal::plain() const
{
    if (isZero()) return "0";
    // Enough places for every digit, so the rounding inside split() changes nothing.
    int places = exp10 < 0 ? -exp10 : 0;
    std::string whole, frac;
    split(places, Half::Even, whole, frac);
    std::string s = neg ? "-" : "";
    s += whole.empty() ? "0" : whole;
    if (!frac.empty()) s += "." + frac;
    return s;
}

double Decimal::toDouble() const
{
    if (isZero()) return 0.0;
    std::string s = (neg ? "-" : "") + digits + "e" + std::to_string(exp10);
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

std::optional<std::int64_t> Decimal::toUnits() const
{
    Decimal r = rounded(4, Half::Even);
    if (r.isZero()) return 0;
    long long shift = (long long)r.exp10 + 4; // >= 0 after rounding
    // Nineteen digits are the most a 64-bit value can have, and the bound also keeps the __int128
    // sums below from overflowing.
    if ((long long)r.digits.size() + shift > 19) return std::nullopt;
    __int128 v = 0;
    for (char c : r.digits) v = v * 10 + (c - '0');
    for (long long k = 0; k < shift; ++k) v *= 10;
    if (r.neg) v = -v;
    if (v > INT64_MAX || v < INT64_MIN) return std::nullopt;
    return std::int64_t(v);
}

std::string Decimal::wholeDigits() const
{
    if (isZero()) return std::string();
    if (exp10 >= 0) return digits + std::string(std::size_t(exp10), '0');
    long long intLen = (long long)digits.size() + exp10;
    return intLen > 0 ? digits.substr(0, std::size_t(intLen)) : std::string();
}
