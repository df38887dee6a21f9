/*
 * Implements fixed-point arithmetic on scaled 64-bit integers and the printing of the results.
 * Operands with different factors meet in GetCompatibleNumber; sums and differences then stay in
 * integers, while products and quotients pass through double and so carry only its precision. The
 * conversion to vq_string picks a route from the format mode, the currency flag and the format
 * text. Numbers are first written with a plain "." and get their group and decimal symbols last.
 * The format settings are static, so a change affects the later output of each number in the
 * process.
 */
#include "report/values/vq_number.h"

#include "report/values/rk_text.h"

#include <cstdint>
#include <cstring>
#include <string>

using namespace reportkit_detail;

vq_string vq_number::m_sFormatStr("");
// Character 0 is the group symbol and character 1 the decimal symbol, the same pair that
// m_sGroupSymbol and m_sCommaSymbol start with.
vq_string vq_number::m_sSeparators(" .");
// Only -1 has a meaning in the conversion to vq_string, where it bypasses the format; -2 leaves
// the format in force.
long vq_number::m_nFormatMode = -2;
char vq_number::m_sGroupSymbol = ' ';
char vq_number::m_sCommaSymbol = '.';
int vq_number::m_sGrpDigitsNo = 3;
int vq_number::m_sFractCharsNo = 2;
// The currency set is separate from the plain one: SetFormatSeparators does not touch it.
char vq_number::m_sCurGroupSymbol = ' ';
char vq_number::m_sCurCommaSymbol = ',';
int vq_number::m_sCurGrpDigitsNo = 3;
int vq_number::m_sCurFractCharsNo = 2;

namespace {

// Two's complement arithmetic: the value is not checked for overflow, but an
// overflow must not be undefined behaviour either.
std::int64_t wadd(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t wsub(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
std::int64_t wmul(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// A factor that is safe to divide by (a factor is a power of ten in use).
std::int64_t divisor(int factor) { return factor > 0 ? factor : 1; }

// Rounds away the last decimal of q half away from zero: (q + 5) / 10, or (q - 5) / 10
// for a negative q, without overflowing at the ends of the range.
std::int64_t roundTenth(std::int64_t q)
{
    // Integer division truncates toward zero and r takes the sign of q, so each sign needs its own
    // test: -15 gives -1 with r = -5 and becomes -2, while -14 stays at -1.
    const std::int64_t r = q % 10;
    if (q < 0) return q / 10 - (r <= -5 ? 1 : 0);
    return q / 10 + (r >= 5 ? 1 : 0);
}

// x as a value scaled by factor, rounded half away from zero at the first decimal
// beyond the factor.
std::int64_t scaledDouble(double x, int factor)
{
    // One extra decimal is kept for the rounding and the rest is cut: 0.125 with factor 100 gives
    // 125, which rounds to 13, that is 0.13.
    const std::int64_t t = truncToInt64(static_cast<double>(factor) * x * 10.0);
    return roundTenth(t);
}

// Division of a scaled value v by the real value d: one decimal more, then rounded.
std::int64_t divideScaled(std::int64_t v, double d)
{
    if (d == 0.0) return 0;
    // The factor of v carries over to the result: 2.0 held as 20000 and divided by 3 gives 66666,
    // rounded to 6667, that is 0.6667.
    return roundTenth(truncToInt64(static_cast<double>(v) * 10.0 / d));
}

// Clamps instead of letting the narrowing change the value; where long has 32 bits neither test
// can be true.
int toFactor(long f)
{
    if (f > 2147483647L) return 2147483647;
    if (f < -2147483647L - 1) return -2147483647 - 1;
    return static_cast<int>(f);
}

// Digit-group symbols inserted into the integer part of a printed number.
std::string insertGroups(const std::string& s, int groupSize, char symbol)
{
    // A text without a "." comes back unchanged, as does one for which the group size is zero or
    // negative.
    const std::size_t dot = s.find('.');
    if (s.empty() || s[0] == '.' || dot == std::string::npos || groupSize <= 0) return s;
    // Skips a sign or literal prefix, so that it takes no part in the grouping.
    std::size_t first = 0;
    while (first < s.size() && !isDigit(s[first])) ++first;
    // No digit stands before the point, as in "-.5", so there is nothing to group.
    if (first >= dot) return s;
    std::string out = s.substr(0, first);
    for (std::size_t i = first; i < dot; ++i) {
        // Counts the digits left before the point: in "-1234567.50" a symbol goes in where 6 and 3
        // remain, giving "-1 234 567.50". The test against first prevents a leading symbol when
        // the digits fill whole groups, as in "123456.00".
        if (i != first && (dot - i) % static_cast<std::size_t>(groupSize) == 0) out += symbol;
        out += s[i];
    }
    out.append(s, dot, std::string::npos);
    return out;
}

void replaceFirstPoint(std::string& s, char symbol)
{
    const std::size_t dot = s.find('.');
    if (dot != std::string::npos) s[dot] = symbol;
}

// Groups and the decimal symbol of a printed number. The decimal point is found
// before the groups go in: a group symbol "." must not be taken for it.
std::string groupedNumber(const std::string& s, int groupSize, char groupSymbol, char decimalSymbol)
{
    const std::size_t dot = s.find('.');
    std::string out = insertGroups(s, groupSize, groupSymbol);
    // The point is located from the end, because groups lengthen only the part before it. With "."
    // as group symbol "1234.50" becomes "1.234.50"; its tail of 3 characters puts the point at
    // index 8 - 3 = 5, and a decimal "," gives "1.234,50".
    if (dot != std::string::npos) out[out.size() - (s.size() - dot)] = decimalSymbol;
    return out;
}

std::string& groupBuffer()
{
    // Constructed at the first call, so it is ready even for callers that run while other static
    // objects are being built.
    static std::string buffer;
    return buffer;
}

} // namespace

// ---------------------------------------------------------------------------------
// construction and assignment

vq_number::vq_number() : m_nValue(0), m_nFactor(10000), m_nDigits(4), m_nCurrency(0) { }

vq_number::vq_number(long long value, long factor, int digits)
    : m_nValue(value), m_nFactor(toFactor(factor)), m_nDigits(digits), m_nCurrency(0)
{
}

vq_number::vq_number(long n)
    : m_nValue(wmul(static_cast<std::int64_t>(n), 10000)), m_nFactor(10000), m_nDigits(4), m_nCurrency(0)
{
}

vq_number::vq_number(double x, long factor, int digits)
    : m_nValue(0), m_nFactor(toFactor(factor)), m_nDigits(digits), m_nCurrency(0)
{
    // Scaled in the body because m_nValue is declared before m_nFactor: in the initializer list it
    // would read the factor before that is set.
    m_nValue = scaledDouble(x, m_nFactor);
}

// Unlike assignment, copying also takes over the factor, the digits and the currency flag.
vq_number::vq_number(const vq_number& o) = default;

void vq_number::InitData(long factor, int digits)
{
    m_nFactor = toFactor(factor);
    m_nDigits = digits;
    // The old value is dropped, not rescaled to the new factor. The currency flag stays as it was.
    m_nValue = 0;
}

vq_number& vq_number::operator=(const vq_number& o)
{
    // The target's precision decides: 12.345 assigned to a number with factor 100 is stored as
    // 1235, that is 12.35.
    m_nValue = GetCompatibleNumber(o, m_nFactor);
    return *this;
}

vq_number& vq_number::operator=(double x)
{
    m_nValue = scaledDouble(x, m_nFactor);
    return *this;
}

void vq_number::FormatAsCurrency(int flag) { m_nCurrency = flag; }

long long vq_number::GetCompatibleNumber(const vq_number& o, long factor) const
{
    std::int64_t v = o.m_nValue;
    std::int64_t f = o.m_nFactor;
    const std::int64_t target = factor;
    // Scaling up loses no decimals, but the quotient is exact only when both factors are powers of
    // ten. A factor of zero or below leaves the value as it is.
    if (f < target) { return f > 0 ? wmul(v, target / f) : v; }
    // One decimal at a time, each rounded half away from zero. A target below 1
    // ends at 0 instead of dividing for ever.
    while (f > target && f > 0) {
        // Rounding in steps can carry further than a single rounding: 1.4445 brought to factor 1
        // goes 14445, 1445, 145, 15, 2, where rounding once would give 1.
        v = roundTenth(v);
        f /= 10;
    }
    return v;
}

// ---------------------------------------------------------------------------------
// reading

double vq_number::GetDouble() const { return static_cast<double>(m_nValue) / static_cast<double>(divisor(m_nFactor)); }

vq_number::operator long() const { return static_cast<long>(m_nValue / divisor(m_nFactor)); }

long vq_number::GetInteger() const
{
    const std::int64_t f = divisor(m_nFactor);
    std::int64_t q = m_nValue / f;
    // The division truncated toward zero, so a negative value with a remainder needs one step
    // down: -1.5 gives -2 here, while the conversion to long gives -1.
    if (m_nValue % f != 0 && m_nValue < 0) --q;
    return static_cast<long>(q);
}

// ---------------------------------------------------------------------------------
// comparison

int vq_number::operator==(const vq_number& o) const { return m_nValue == GetCompatibleNumber(o, m_nFactor); }
// As in the other comparisons, o is brought to this number's factor first, so the left operand
// sets the precision. 1.00 with factor 100 equals 1.004 with factor 1000, but with the sides
// exchanged 1004 is compared with 1000 and they differ.
int vq_number::operator!=(const vq_number& o) const { return m_nValue != GetCompatibleNumber(o, m_nFactor); }
int vq_number::operator<(const vq_number& o) const { return m_nValue < GetCompatibleNumber(o, m_nFactor); }
int vq_number::operator>(const vq_number& o) const { return m_nValue > GetCompatibleNumber(o, m_nFactor); }
int vq_number::operator<=(const vq_number& o) const { return m_nValue <= GetCompatibleNumber(o, m_nFactor); }
int vq_number::operator>=(const vq_number& o) const { return m_nValue >= GetCompatibleNumber(o, m_nFactor); }

// ---------------------------------------------------------------------------------
// arithmetic with numbers

namespace {

// The result of a two-operand operation: the larger factor with its digits
// (this number's when the factors are equal), currency flag off.
vq_number resultOf(const vq_number& a, const vq_number& b)
{
    if (b.GetFactor() > a.GetFactor()) return vq_number(0LL, b.GetFactor(), b.GetDigits());
    return vq_number(0LL, a.GetFactor(), a.GetDigits());
}

} // namespace

vq_number vq_number::operator+(const vq_number& o) const
{
    vq_number r = resultOf(*this, o);
    // Both sides are raised to the larger factor before adding, so neither loses decimals: 1.5
    // held as 15 and 0.25 held as 25 become 150 + 25 = 175 with factor 100.
    r.m_nValue = wadd(GetCompatibleNumber(*this, r.m_nFactor), GetCompatibleNumber(o, r.m_nFactor));
    return r;
}

vq_number vq_number::operator-(const vq_number& o) const
{
    vq_number r = resultOf(*this, o);
    r.m_nValue = wsub(GetCompatibleNumber(*this, r.m_nFactor), GetCompatibleNumber(o, r.m_nFactor));
    return r;
}

vq_number vq_number::operator*(const vq_number& o) const
{
    vq_number r = resultOf(*this, o);
    const std::int64_t v = GetCompatibleNumber(*this, r.m_nFactor);
    // Only the left side is scaled; o enters as a real value, so the factor does not count twice:
    // 150 * 2.5 = 375, that is 3.75. Decimals beyond the factor are cut here, whereas division
    // rounds them.
    r.m_nValue = truncToInt64(static_cast<double>(v) * o.GetDouble());
    return r;
}

vq_number vq_number::operator/(const vq_number& o) const
{
    vq_number r = resultOf(*this, o);
    const std::int64_t v = GetCompatibleNumber(*this, r.m_nFactor);
    // Division by zero is defined as 0 and raises no error.
    r.m_nValue = o.m_nValue == 0 ? 0 : divideScaled(v, o.GetDouble());
    return r;
}

vq_number vq_number::operator%(const vq_number& o) const
{
    // Starts from a copy, so the result keeps this number's factor, digits and currency flag
    // instead of those chosen by resultOf.
    vq_number r(*this);
    r %= o;
    return r;
}

vq_number& vq_number::operator+=(vq_number o)
{
    // The compound forms keep this number's factor and round o to it: adding 0.125 to a number
    // with factor 100 adds 13, while operator+ would keep the third decimal.
    m_nValue = wadd(m_nValue, GetCompatibleNumber(o, m_nFactor));
    return *this;
}

vq_number& vq_number::operator-=(vq_number o)
{
    m_nValue = wsub(m_nValue, GetCompatibleNumber(o, m_nFactor));
    return *this;
}

vq_number& vq_number::operator*=(vq_number o)
{
    m_nValue = truncToInt64(static_cast<double>(m_nValue) * o.GetDouble());
    return *this;
}

vq_number& vq_number::operator/=(vq_number o)
{
    m_nValue = o.m_nValue == 0 ? 0 : divideScaled(m_nValue, o.GetDouble());
    return *this;
}

vq_number& vq_number::operator%=(vq_number o)
{
    // Both operands lose their fractions before the remainder is taken: 7.9 % 2.5 is computed as 7
    // % 2 = 1. The sign follows the left operand.
    const std::int64_t a = m_nValue / divisor(m_nFactor);
    const std::int64_t b = o.m_nValue / divisor(o.m_nFactor);
    // A divisor whose integer part is 0 has no remainder: the result is 0 (and
    // -1 always divides, which also keeps the smallest value away from a trap).
    const std::int64_t rem = (b == 0 || b == -1) ? 0 : a % b;
    // The remainder is a whole number and has to be scaled back to the factor: 1 becomes 10000
    // with factor 10000.
    m_nValue = wmul(rem, m_nFactor);
    return *this;
}

// ---------------------------------------------------------------------------------
// arithmetic with doubles

vq_number vq_number::operator+(double x) const
{
    // The operators that take a double work on a copy, so the currency flag survives, unlike in
    // sums of two numbers.
    vq_number r(*this);
    r += x;
    return r;
}
vq_number vq_number::operator-(double x) const
{
    vq_number r(*this);
    r -= x;
    return r;
}
vq_number vq_number::operator*(double x) const
{
    vq_number r(*this);
    r *= x;
    return r;
}
vq_number vq_number::operator/(double x) const
{
    vq_number r(*this);
    r /= x;
    return r;
}

vq_number& vq_number::operator+=(double x)
{
    // x is rounded to this factor before the addition, so a part too small for the factor adds
    // nothing.
    m_nValue = wadd(m_nValue, scaledDouble(x, m_nFactor));
    return *this;
}

vq_number& vq_number::operator-=(double x)
{
    m_nValue = wsub(m_nValue, scaledDouble(x, m_nFactor));
    return *this;
}

vq_number& vq_number::operator*=(double x)
{
    m_nValue = truncToInt64(static_cast<double>(m_nValue) * x);
    return *this;
}

vq_number& vq_number::operator/=(double x)
{
    // A zero x sets the number to 0, through the test in divideScaled.
    m_nValue = divideScaled(m_nValue, x);
    return *this;
}

// ---------------------------------------------------------------------------------
// text

vq_string vq_number::GetStr() const
{
    // With no format text the number's own digit count decides the decimals. The group and decimal
    // settings are not applied on either path.
    if (m_sFormatStr.IsEmpty()) return vq_string(fixedText(GetDouble(), m_nDigits).c_str());
    return vq_string(formatDouble(m_sFormatStr, GetDouble()).c_str());
}

// Works in two passes over the picture: the first derives the least integer digits and the least
// and greatest fraction digits, the second collects the literal text around the digits. The number
// is then printed with the greatest number of decimals and trimmed back.
vq_string vq_number::GetFormattedString() const
{
    const char* pic = m_sFormatStr;
    // The string may hand out a null pointer, which std::string must not be built from.
    const std::string p = pic ? pic : "";
    const std::size_t n = p.size();
    const std::size_t c = p.find('.');
    auto isRunChar = [](char ch) { return ch == '0' || ch == '#'; };

    // Minimum integer digits.
    std::size_t minInt = 1;
    if (c != std::string::npos) {
        minInt = 0;
        if (c > 0) {
            const std::size_t z = p.find('0');
            // Counts from the first 0 up to the point: "#00.0" asks for 3 - 1 = 2 digits. With
            // only # before the point the minimum stays 0.
            if (z < c) minInt = c - z;
        }
    } else {
        std::size_t r = 0;
        while (r < n && !isRunChar(p[r])) ++r;
        if (r < n) {
            std::size_t end = r;
            while (end < n && isRunChar(p[end])) ++end;
            // Without a point only the first run counts, from its first 0 to its end: "#000" asks
            // for 3 digits, and a run of # alone keeps the minimum of 1.
            const std::size_t z = p.find('0', r);
            if (z < end) minInt = end - z;
        }
    }

    // Fraction digits: e at least, g at most.
    int e = 0, g = 0;
    if (c != std::string::npos && c + 1 < n) {
        const std::size_t lastZero = p.find_last_of('0');
        const std::size_t lastHash = p.find_last_of('#');
        // Positions after the point serve as digit counts: in "0.0#" the last 0 gives e = 1 and
        // the last # gives g = 2, so 1.5 prints as "1.5" and 2 as "2.0".
        if (lastZero != std::string::npos && lastZero > c) e = static_cast<int>(lastZero - c);
        if (lastHash != std::string::npos && lastHash > c) g = static_cast<int>(lastHash - c);
        if (e > g) g = e;
    }

    // The walk: prefix, digit run, suffix.
    std::string prefix, suffix;
    std::string* part = &prefix;
    bool hasRun = false, percent = false;
    std::size_t i = 0;
    while (i < n) {
        const char ch = p[i];
        if (ch == ' ' || ch == '$' || ch == '(' || ch == ')' || ch == '+' || ch == '-') {
            *part += ch;
            ++i;
        } else if (ch == '\\') {
            // An escaped character is copied literally, so "\%" prints a percent sign without
            // multiplying the value by 100.
            if (i + 1 < n) *part += p[i + 1]; // a closing "\" has nothing to copy
            i += 2;
        } else if (ch == '%') {
            *part += '%';
            percent = true;
            ++i;
        } else if (isRunChar(ch)) {
            while (i < n && (isRunChar(p[i]) || p[i] == '.')) ++i;
            if (i < n) ++i; // the character after the run goes with it
            hasRun = true;
            // The number is printed once, so a later run discards the text gathered since the
            // earlier one. In "#,##0.00" the first run takes the comma with it and the second run
            // fixes where the suffix starts.
            suffix.clear();
            part = &suffix;
        } else {
            // Other characters are dropped; to be printed, a letter has to follow a "\".
            ++i;
        }
    }

    double value = GetDouble();
    if (percent) value *= 100.0;
    std::string num = hasRun ? fixedText(value, g) : std::string();
    std::size_t dot = num.find('.');
    if (dot != std::string::npos) {
        while (num.size() - dot - 1 > static_cast<std::size_t>(e) && num.back() == '0') num.pop_back();
        // When all decimals were trimmed the point goes as well, so "2.00" under "#.##" ends as
        // "2".
        if (num.back() == '.') num.pop_back();
        // No digit is asked before the point: a lone zero there goes.
        dot = num.find('.');
        if (minInt == 0 && dot != std::string::npos) {
            // Steps over a minus sign: under "#.##" 0.5 prints as ".5" and -0.5 as "-.5". Zero
            // itself has already lost its point and stays "0".
            const std::size_t z = (num[0] == '-') ? 1 : 0;
            if (dot == z + 1 && num[z] == '0') num.erase(z, 1);
        }
    }
    dot = num.find('.');
    const std::size_t intLen = dot == std::string::npos ? num.size() : dot;
    if (intLen < minInt) num.insert(0, minInt - intLen, '0');
    return vq_string((prefix + num + suffix).c_str());
}

char* vq_number::InsertRangeSeparators(char* text) const
{
    // Null comes back as null. Otherwise the caller's text stays unchanged and the result is a
    // copy, even when there was nothing to group.
    if (!text) return text;
    std::string& buffer = groupBuffer();
    if (m_nCurrency)
        buffer = insertGroups(text, m_sCurGrpDigitsNo, m_sCurGroupSymbol);
    else
        buffer = insertGroups(text, 3, m_sGroupSymbol);
    return buffer.data();
}

void vq_number::ReplaceCommaChar(vq_string& text) const
{
    const char* t = text;
    std::string s = t ? t : "";
    replaceFirstPoint(s, m_nCurrency ? m_sCurCommaSymbol : m_sCommaSymbol);
    text = s.c_str();
}

vq_number::operator vq_string() const
{
    const double d = GetDouble();
    // Tested first, so this mode overrides even the currency flag and adds no groups or decimal
    // symbol.
    if (m_nFormatMode == -1) return vq_string(fixedText(d, 6).c_str());

    // The flag on a single number wins over the process-wide format, so an amount keeps its
    // currency form whatever format is set.
    if (m_nCurrency || m_sFormatStr == "Currency") {
        const std::string s = fixedText(d, m_sCurFractCharsNo);
        return vq_string(groupedNumber(s, m_sCurGrpDigitsNo, m_sCurGroupSymbol, m_sCurCommaSymbol).c_str());
    }

    // The branches that fill s go on to the grouping at the end; the word pairs return directly.
    // Those test the stored value, so 0.00001 held with factor 10000 has already been rounded to 0
    // and prints as "No".
    std::string s;
    if (m_sFormatStr == "GeneralNumber")
        s = fixedText(d, m_nDigits);
    else if (m_sFormatStr.IsEmpty() || m_sFormatStr == "Fixed")
        s = formatDouble("%01.02f", d);
    else if (m_sFormatStr == "Standard")
        s = formatDouble("%.02f", d);
    else if (m_sFormatStr == "Percent")
        s = formatDouble("%.02f%%", d * 100.0);
    else if (m_sFormatStr == "Scientific")
        s = formatDouble("%E", d);
    else if (m_sFormatStr == "Yes/No")
        return vq_string(m_nValue == 0 ? "No" : "Yes");
    else if (m_sFormatStr == "True/False")
        return vq_string(m_nValue == 0 ? "False" : "True");
    else if (m_sFormatStr == "On/Off")
        return vq_string(m_nValue == 0 ? "Off" : "On");
    else {
        // A text that matches no named format is read as a picture.
        const vq_string picture = GetFormattedString();
        s = static_cast<const char*>(picture) ? static_cast<const char*>(picture) : "";
    }

    // No currency amount reaches this point.
    return vq_string(groupedNumber(s, 3, m_sGroupSymbol, m_sCommaSymbol).c_str());
}

// ---------------------------------------------------------------------------------
// static settings

void vq_number::SetFormatString(vq_string format, vq_string separators)
{
    m_sFormatStr = format;
    // Separators shorter than two characters leave the earlier symbols in force, so a caller can
    // change the format alone by passing an empty string.
    SetFormatSeparators(separators);
}

vq_string vq_number::GetFormatString() { return m_sFormatStr; }

void vq_number::SetFormatSeparators(vq_string s)
{
    // Both symbols are needed, so a shorter string is ignored as a whole.
    if (s.Len() <= 1) return;
    m_sSeparators = s;
    m_sGroupSymbol = s[0];
    m_sCommaSymbol = s[1];
}

vq_string vq_number::GetFormatSeparators() { return m_sSeparators; }
void vq_number::SetFormatMode(long mode) { m_nFormatMode = mode; }
long vq_number::GetFormatMode() { return m_nFormatMode; }

void vq_number::SetNumberFormatChars(char group, char decimal, int groupDigits, int fractionDigits)
{
    m_sGroupSymbol = group;
    m_sCommaSymbol = decimal;
    m_sGrpDigitsNo = groupDigits;
    m_sFractCharsNo = fractionDigits;
}

void vq_number::GetNumberFormatChars(char& group, char& decimal, int& groupDigits, int& fractionDigits)
{
    group = m_sGroupSymbol;
    decimal = m_sCommaSymbol;
    groupDigits = m_sGrpDigitsNo;
    fractionDigits = m_sFractCharsNo;
}

void vq_number::SetCurrencyFormatChars(char group, char decimal, int groupDigits, int fractionDigits)
{
    m_sCurGroupSymbol = group;
    m_sCurCommaSymbol = decimal;
    m_sCurGrpDigitsNo = groupDigits;
    m_sCurFractCharsNo = fractionDigits;
}

void vq_number::GetCurrencyFormatChars(char& group, char& decimal, int& groupDigits, int& fractionDigits)
{
    group = m_sCurGroupSymbol;
    decimal = m_sCurCommaSymbol;
    groupDigits = m_sCurGrpDigitsNo;
    fractionDigits = m_sCurFractCharsNo;
}

// Reads the separator string, not m_sCommaSymbol, which is the symbol that printing uses; returns
// a zero character when the string has no second position.
char vq_number::GetDecimalSep() { return m_sSeparators.Len() > 1 ? static_cast<const char*>(m_sSeparators)[1] : '\0'; }

void vq_number::SetDecimalSep(char c)
{
    // Index 1 must exist before it is written, and a zero character there would end the string
    // early.
    if (m_sSeparators.Len() < 2 || c == '\0') return;
    // The separators may share their body with a caller's string: change a copy.
    vq_string own(static_cast<const char*>(m_sSeparators));
    own[1] = c;
    m_sSeparators = own;
}
