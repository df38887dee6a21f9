#include "report/model/report_title.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::int32_t kMostLength = 5000;

class Walk {
public:
    explicit Walk(std::FILE* f) : m_file(f) { }

    bool int32(std::int32_t& v)
    {
        unsigned char b[4];
        if (std::fread(b, 1, 4, m_file) != 4) return false;
        v = static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
        return true;
    }
    // A length-counted text of at most kMostLength bytes.
    bool text(std::string& s)
    {
        std::int32_t n = 0;
        if (!int32(n) || n < 0 || n > kMostLength) return false;
        s.assign(static_cast<std::size_t>(n), '\0');
        return n == 0 || std::fread(s.data(), 1, static_cast<std::size_t>(n), m_file) == static_cast<std::size_t>(n);
    }

private:
    std::FILE* m_file;
};

} // namespace

bool ReadReportTitle(const std::string& path, std::string& title)
{
    title.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    Walk w(f);
    std::string head, description, section, found;
    std::int32_t values[5] = {};
    bool ok = w.text(head) && w.text(description) && w.text(section) && section == "#GLOBALS#";
    for (std::int32_t& v : values) ok = ok && w.int32(v);
    ok = ok && w.text(found);
    std::fclose(f);
    if (!ok) return false;
    title = found;
    return true;
}
