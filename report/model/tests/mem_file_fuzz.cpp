// Memory images reach the report loader from files and from other programs: any bytes
// must be searched and read without a crash, a hang or a read outside the image.
// Every loop here is bounded by what remains of the image.

#include "report/model/mem_file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const char* const kSections[]
    = {"#GLOBALS#", "#PAGE#",   "#DECLARATIONS#", "#RELATIONS#", "#VARIABLES#", "#GROUPS#",   "#CELLS#",
       "#RANGE#",   "#STYLES#", "#RASTERS#",      "#TABS#",      "#MODULES#",   "#HEAD_V_1#", ""};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    CVQMemFile m;
    m.SetMem(data, static_cast<std::int32_t>(size));
    (void)m.GetHead().Len();
    char raw[16];
    m.GetHead(raw, 16);

    CVQMemFile out;
    for (const char* name : kSections) {
        const std::int32_t length = m.FindSection(vq_string(name));
        if (length < 0 || length > m.GetRemaining()) __builtin_trap();
        out.BeginSection(vq_string(name));
        // A count, then as many strings and numbers as the count says, as far as the
        // image can hold them.
        int count = 0;
        m >> count;
        if (count < 0 || count > m.GetRemaining() / 4) count = m.GetRemaining() / 4;
        for (int i = 0; i < count && m.GetRemaining() > 0; ++i) {
            vq_string s;
            int v = 0;
            float f = 0;
            m >> s >> v >> f;
            for (int k = 0; k < s.GetSubExprNo(); ++k) (void)s.GetSubExpr(k).Len();
            out << s << v << f;
        }
    }
    out.EndSection();

    // Everything that remains after the head, value by value.
    m.FindSection(vq_string("#GLOBALS#"));
    for (std::int32_t guard = m.GetRemaining(); guard > 0 && m.GetRemaining() > 0; --guard) {
        vq_string s;
        double d = 0;
        short h = 0;
        char c = 0;
        m >> s >> d >> h >> c;
    }

    for (char c : {'A', 'B', 'G', 'P', '\0'}) {
        const int length = m.FindSectionBas(c);
        if (length > 0) {
            std::vector<char> payload(static_cast<std::size_t>(length < m.GetRemaining() ? length : m.GetRemaining()));
            if (!payload.empty()) m.Read(payload.data(), static_cast<int>(payload.size()));
        }
    }

    CVQMemFile copy(m);
    copy = out;
    (void)copy.FindSection(vq_string("#CELLS#"));
    return 0;
}
