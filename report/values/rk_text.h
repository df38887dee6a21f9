#pragma once
// Internal helpers of reportkit (not exported): number printing that never looks at
// the C locale, a printf-like formatter for one double that interprets a pattern
// itself (patterns may come from report files, so they never reach the C printf),
// the Polish case tables of code page 1250 and a converter for the library's own
// Polish texts, which stand in the sources as UTF-8.

#include <cstdint>
#include <string>

namespace reportkit_detail {

// Decimal text of an integer ("-" for negative values).
std::string decimalText(long long v);
std::string decimalTextU(unsigned long long v);

// Formats one double by a printf-style pattern. Supported conversions: %f %F %e %E
// %g %G with the flags - + space 0 #, a width and a precision (both limited to
// kMaxFieldWidth); "%%" gives "%". Only the first floating conversion takes the
// value; any other conversion (and any later one) is copied as it stands.
// The result never depends on the C locale: the decimal point is always ".".
std::string formatDouble(const char* pattern, double x);
constexpr int kMaxFieldWidth = 512;

// Fixed-point text of x with the given number of decimals ("%.Nf").
std::string fixedText(double x, int decimals);

// The integer that the C function atoi reads from the start of text (leading white
// space, an optional sign, digits), limited to the 32-bit range; at most maxLen bytes
// are looked at (-1: up to the terminator).
int atoiText(const char* text, int maxLen = -1);

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Polish case mapping of code page 1250: a-z/A-Z and the nine Polish letter pairs.
unsigned char upperCp1250(unsigned char b);
unsigned char lowerCp1250(unsigned char b);

// Converts UTF-8 text of the library's sources (ASCII and the Polish letters) to
// code page 1250; any other character becomes '?'.
std::string cp1250FromUtf8(const char* utf8);

// Converts a double to a 64-bit integer truncating toward zero; NaN gives 0 and
// values outside the range give the nearest end.
std::int64_t truncToInt64(double x);

} // namespace reportkit_detail
