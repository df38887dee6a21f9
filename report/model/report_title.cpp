/*
 * Reads length-counted texts and four-byte numbers straight from a report file, in the order they
 * stand there. Both readers open the file, put a Walk over it and close it before they answer. The
 * Walk's reads share the file's one position, so a field must be read or skipped even when its
 * value is not needed. A failed read stops the reads after it, and results are handed out after
 * the file is closed.
 */
#include "report/model/report_title.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::int32_t kMostLength = 5000;

class Walk {
public:
    explicit Walk(std::FILE* f) : m_file(f) { }

    // The bytes left after the current position, -1 when the file cannot tell.
    long remaining()
    {
        // Finds the end by seeking there, then puts the position back so that the next read goes
        // on where it was.
        const long here = std::ftell(m_file);
        if (here < 0 || std::fseek(m_file, 0, SEEK_END) != 0) return -1;
        const long end = std::ftell(m_file);
        if (std::fseek(m_file, here, SEEK_SET) != 0 || end < here) return -1;
        return end - here;
    }
    bool skip(long n) { return std::fseek(m_file, n, SEEK_CUR) == 0; }
    // Allocates n bytes before reading, so the caller must have checked n against remaining().
    bool bytes(std::string& s, std::size_t n)
    {
        s.assign(n, '\0');
        return n == 0 || std::fread(s.data(), 1, n, m_file) == n;
    }

    bool int32(std::int32_t& v)
    {
        unsigned char b[4];
        if (std::fread(b, 1, 4, m_file) != 4) return false;
        // Low byte first: 04 01 00 00 gives 4 + 256 = 260. The top byte is made unsigned before
        // the shift, because 0x80 or more moved up by 24 does not fit a signed int.
        v = static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
        return true;
    }
    // A length-counted text of at least `least` and at most kMostLength bytes; the length
    // is unsigned (a negative one is too long).
    bool text(std::string& s, std::uint32_t least = 0)
    {
        std::int32_t v = 0;
        if (!int32(v)) return false;
        // A length of -1 becomes 4294967295 here and fails the upper limit.
        const auto n = static_cast<std::uint32_t>(v);
        if (n < least || n > static_cast<std::uint32_t>(kMostLength)) return false;
        s.assign(static_cast<std::size_t>(n), '\0');
        return n == 0 || std::fread(s.data(), 1, static_cast<std::size_t>(n), m_file) == static_cast<std::size_t>(n);
    }

private:
    std::FILE* m_file;
};

// ASCII names compared without regard to case.
bool sameName(const std::string& a, const char* b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        auto low = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (low(a[i]) != low(b[i])) return false;
    }
    return true;
}

} // namespace

bool ReadReportTitle(const std::string& path, std::string& title, std::uint32_t* flags)
{
    title.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    Walk w(f);
    std::string head, description, section, found;
    std::int32_t values[5] = {};
    std::int32_t word = 0;
    bool ok = w.text(head) && w.text(description) && w.text(section, 1) && sameName(section, "#GLOBALS#");
    for (std::int32_t& v : values) ok = ok && w.int32(v);
    // The word after the title is required only when flags is given, so a file that ends with its
    // title still passes without it.
    ok = ok && w.text(found) && (!flags || w.int32(word));
    std::fclose(f);
    if (!ok) return false;
    title = found;
    if (flags) *flags = static_cast<std::uint32_t>(word);
    return true;
}

bool ReportSectionHolds(const std::string& path, const char* section, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    Walk w(f);
    std::string head, description, name, payload;
    bool found = false;
    bool ok = w.text(head) && w.text(description);
    while (ok && !found) {
        std::int32_t length = 0;
        if (!w.text(name, 1) || !w.int32(length) || length < 0) break;
        // Checked before the skip as well as the read, since a seek past the end of a file can
        // succeed.
        const long left = w.remaining();
        if (left < 0 || length > left) break;
        if (!sameName(name, section)) {
            ok = w.skip(length);
            continue;
        }
        if (!w.bytes(payload, static_cast<std::size_t>(length))) break;
        const auto low = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        for (char& c : payload) c = low(c);
        std::string wanted = text;
        for (char& c : wanted) c = low(c);
        // An empty text counts as not found; find would report it at position 0 of any payload.
        found = !wanted.empty() && payload.find(wanted) != std::string::npos;
        // The first section of that name decides; a later one of the same name is not searched.
        break;
    }
    std::fclose(f);
    return found;
}
