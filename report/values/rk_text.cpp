/*
 * Converts numbers to text and back, changes the case of single-byte letters and turns UTF-8 into
 * single-byte text, with the same result in any C locale. Both formatDouble and fixedText fill a
 * Conversion and hand it to formatOne, which takes the bare digits from finiteText and adds sign
 * and padding itself. The functions share no changing state, only constant tables, so they can be
 * called in any order. Bad or oversized input is answered with a clamped value, a question mark or
 * empty text rather than an exception of their own.
 */
#include "report/values/rk_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace reportkit_detail {

std::string decimalText(long long v)
{
    char buf[32];
    // to_chars writes no terminating NUL, so the length comes from r.ptr; the longest value, with
    // its sign, takes 20 characters.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string decimalTextU(unsigned long long v)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

namespace {

// The digits of a finite x (sign included) in one of the three printf styles.
std::string finiteText(double x, char conv, int precision)
{
    std::chars_format fmt = std::chars_format::fixed;
    if (conv == 'e' || conv == 'E')
        fmt = std::chars_format::scientific;
    else if (conv == 'g' || conv == 'G')
        fmt = std::chars_format::general;
    // 309 integer digits at most, the sign, the point, the exponent and the decimals.
    std::string buf(static_cast<std::size_t>(precision) + 400, '\0');
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, fmt, precision);
    if (r.ec != std::errc()) return std::string();
    buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
    return buf;
}

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

bool isFloatConv(char c) { return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G'; }

struct Conversion {
    bool minus = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    // A precision of -1 means that none was given and becomes 6 in formatOne, whereas an explicit
    // 0 is kept.
    int precision = -1;
    char conv = 'f';
};

// Builds the unsigned body first, then the sign, then the padding. For -1.5 with zero fill, width
// 8 and precision 2 the body is "1.50", the sign brings the length to 5, and three zeros go
// between them: "-0001.50".
std::string formatOne(const Conversion& s, double x)
{
    const int precision = s.precision < 0 ? 6 : s.precision;
    const bool upper = s.conv == 'F' || s.conv == 'E' || s.conv == 'G';
    // signbit also sees the sign of negative zero, which a comparison with 0 would miss.
    const bool negative = std::signbit(x);
    std::string body;
    bool finite = std::isfinite(x);
    if (!finite) {
        body = std::isnan(x) ? "nan" : "inf";
    } else {
        body = finiteText(std::fabs(x), s.conv, precision);
        if (s.alt && precision == 0 && (s.conv == 'f' || s.conv == 'F')) {
            body += '.';
        } else if (s.alt && precision == 0 && (s.conv == 'e' || s.conv == 'E')) {
            // The search relies on a lower-case exponent letter, so it must run before the step
            // that raises the case; "3e+00" becomes "3.e+00".
            auto e = body.find('e');
            if (e != std::string::npos) body.insert(e, 1, '.');
        }
    }
    if (upper)
        for (char& c : body)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
    std::string sign;
    if (negative)
        sign = "-";
    else if (s.plus)
        sign = "+";
    else if (s.space)
        sign = " ";
    const int len = int(sign.size() + body.size());
    if (s.width <= len) return sign + body;
    const std::size_t pad = std::size_t(s.width - len);
    // Left alignment is tested before zero fill and so wins over it; infinities and NaN are padded
    // with spaces.
    if (s.minus) return sign + body + std::string(pad, ' ');
    if (s.zero && finite) return sign + std::string(pad, '0') + body;
    return std::string(pad, ' ') + sign + body;
}

int readNumber(const char* p, std::size_t& i)
{
    int v = 0;
    while (isDigit(p[i])) {
        // Digits beyond the limit are still consumed, so i ends behind the whole number while v
        // cannot overflow. No digits give 0, which makes "%.f" mean precision 0.
        if (v <= kMaxFieldWidth) v = v * 10 + (p[i] - '0');
        ++i;
    }
    return v > kMaxFieldWidth ? kMaxFieldWidth : v;
}

} // namespace

// The single value goes to the first floating conversion; later ones and other kinds are copied
// unchanged. With 2.5, "%.1f of %d%%" gives "2.5 of %d%".
std::string formatDouble(const char* pattern, double x)
{
    std::string out;
    if (!pattern) return out;
    bool used = false;
    std::size_t i = 0;
    while (pattern[i]) {
        if (pattern[i] != '%') {
            out += pattern[i++];
            continue;
        }
        const std::size_t start = i++;
        if (pattern[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        Conversion s;
        while (isFlag(pattern[i])) {
            switch (pattern[i]) {
                case '-': s.minus = true; break;
                case '+': s.plus = true; break;
                case ' ': s.space = true; break;
                case '#': s.alt = true; break;
                default: s.zero = true; break;
            }
            ++i;
        }
        s.width = readNumber(pattern, i);
        if (pattern[i] == '.') {
            ++i;
            s.precision = readNumber(pattern, i);
        }
        while (pattern[i] == 'l' || pattern[i] == 'L' || pattern[i] == 'h') ++i;
        // The end of the pattern must be recognised before i advances, or the loop would read past
        // the NUL.
        const char conv = pattern[i];
        if (conv == '\0') { // an unfinished conversion stands as it is
            out.append(pattern + start, i - start);
            break;
        }
        ++i;
        if (isFloatConv(conv) && !used) {
            s.conv = conv;
            out += formatOne(s, x);
            used = true;
        } else {
            out.append(pattern + start, i - start);
        }
    }
    return out;
}

std::string fixedText(double x, int decimals)
{
    Conversion s;
    s.precision = decimals < 0 ? 0 : (decimals > kMaxFieldWidth ? kMaxFieldWidth : decimals);
    return formatOne(s, x);
}

// A negative maxLen means no limit. The limit is tested before the character is read, so text
// without a NUL works when maxLen covers it. Reading stops at the first non-digit: "  -12x" gives
// -12.
int atoiText(const char* text, int maxLen)
{
    if (!text) return 0;
    auto more = [&](int i) { return (maxLen < 0 || i < maxLen) && text[i] != '\0'; };
    int i = 0;
    while (more(i) && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (more(i) && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long v = 0;
    while (more(i) && isDigit(text[i])) {
        // Growth stops once v reaches 2^40, far from overflowing long long yet already outside
        // int, so the clamping below still sees an excessive number.
        if (v < (1LL << 40)) v = v * 10 + (text[i] - '0');
        ++i;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(v);
}

namespace {

struct CasePair {
    unsigned char lower, upper;
};
// Both case functions search this one table, so a pair added here works in both directions; bytes
// outside it and the ASCII letters stay unchanged.
constexpr CasePair kPolishPairs[] = {
    {0xB9, 0xA5}, {0xE6, 0xC6}, {0xEA, 0xCA}, {0xB3, 0xA3}, {0xF1, 0xD1},
    {0xF3, 0xD3}, {0x9C, 0x8C}, {0x9F, 0x8F}, {0xBF, 0xAF},
};

} // namespace

unsigned char upperCp1250(unsigned char b)
{
    if (b >= 'a' && b <= 'z') return static_cast<unsigned char>(b - 32);
    for (const CasePair& p : kPolishPairs)
        if (p.lower == b) return p.upper;
    return b;
}

unsigned char lowerCp1250(unsigned char b)
{
    if (b >= 'A' && b <= 'Z') return static_cast<unsigned char>(b + 32);
    for (const CasePair& p : kPolishPairs)
        if (p.upper == b) return p.lower;
    return b;
}

namespace {

struct CodePoint {
    char32_t unicode;
    unsigned char byte;
};
constexpr CodePoint kCp1250[] = {
    {U'ą', 0xB9}, {U'Ą', 0xA5}, {U'ć', 0xE6}, {U'Ć', 0xC6}, {U'ę', 0xEA}, {U'Ę', 0xCA}, {U'ł', 0xB3}, {U'Ł', 0xA3},
    {U'ń', 0xF1}, {U'Ń', 0xD1}, {U'ó', 0xF3}, {U'Ó', 0xD3}, {U'ś', 0x9C}, {U'Ś', 0x8C}, {U'ź', 0x9F}, {U'Ź', 0x8F},
    {U'ż', 0xBF}, {U'Ż', 0xAF}, {U'€', 0x80}, {U'„', 0x84}, {U'”', 0x94}, {U'–', 0x96}, {U'—', 0x97}, {U'’', 0x92},
    {U'§', 0xA7}, {U'°', 0xB0}, {U'«', 0xAB}, {U'»', 0xBB}, {U'×', 0xD7},
};

} // namespace

// Each well-formed character gives one byte, and one without an entry in kCp1250 gives a question
// mark. Null gives empty text.
std::string cp1250FromUtf8(const char* utf8)
{
    std::string out;
    if (!utf8) return out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        char32_t cp;
        int extra;
        if (*p < 0x80) {
            cp = *p;
            extra = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            extra = 3;
        } else {
            out += '?';
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int k = 0; k < extra; ++k) {
            // The terminating NUL fails this test too, so a cut-off sequence cannot run past the
            // end. The byte that broke the sequence is not skipped but read again as a new start:
            // 0xC4 followed by "a" gives "?a".
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: 0xC4 0x85 starts as 4 and becomes 0x105, the
            // letter ą.
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        if (!ok) {
            out += '?';
            continue;
        }
        if (cp < 0x80) {
            out += char(cp);
            continue;
        }
        unsigned char b = '?';
        for (const CodePoint& c : kCp1250)
            if (c.unicode == cp) {
                b = c.byte;
                break;
            }
        out += char(b);
    }
    return out;
}

std::int64_t truncToInt64(double x)
{
    if (std::isnan(x)) return 0;
    // The bound is 2^63, which a double holds exactly, unlike the largest int64. Casting a value
    // outside the range would be undefined, so the ends are clamped first; inside it -2.9 becomes
    // -2.
    if (x >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

} // namespace reportkit_detail
