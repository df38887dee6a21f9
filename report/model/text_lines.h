#pragma once
// The line reading that the text cell's layout and its drawing share, and the clamp
// that brings wide sums of positions from report files back into range. Internal to
// the library.

#include <cstddef>
#include <cstdint>
#include <string>

namespace reportkit_lines {

inline std::int32_t clamp32(long long v)
{
    if (v > 2147483647LL) return 2147483647;
    if (v < -2147483648LL) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

inline bool isBreak(char c) { return c == '\n' || c == '\r'; }

// Steps over the line break at pos (a pair CR LF or LF CR counts as one).
inline void skipBreak(const std::string& t, std::size_t& pos)
{
    const char first = t[pos++];
    if (pos < t.size() && isBreak(t[pos]) && t[pos] != first) ++pos;
}

// The line at pos, moving pos past it and its break. A break at pos is a line of
// that one character. At the end of the text the line is empty.
inline std::string readLine(const std::string& t, std::size_t& pos)
{
    if (pos >= t.size()) return std::string();
    if (isBreak(t[pos])) {
        const char c = t[pos];
        skipBreak(t, pos);
        return std::string(1, c);
    }
    std::size_t end = pos;
    while (end < t.size() && !isBreak(t[end])) ++end;
    std::string line = t.substr(pos, end - pos);
    pos = end;
    if (pos < t.size()) skipBreak(t, pos);
    return line;
}

} // namespace reportkit_lines
