// Formats and texts of a report file reach the value types unchecked: number
// pictures and patterns, date patterns, date texts and expressions with ranges.
// None of them may crash, hang or reach outside memory.

#include "report/values/arrays.h"
#include "report/values/vq_date.h"
#include "report/values/vq_number.h"
#include "report/values/vq_string.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The string is built from a C pointer and so ends at the first zero byte, while the array
    // loop at the end reads the raw bytes behind it too.
    const vq_string s(text.c_str());

    vq_number::SetFormatString(s, vq_string(" ."));
    // 9.2e18 with factor 1 lies just below the upper end of a signed 64-bit integer.
    const vq_number numbers[]
        = {vq_number(1234.5678, 10000, 4), vq_number(-0.5, 100, 2), vq_number(0L), vq_number(9.2e18, 1, 0)};
    for (const vq_number& n : numbers) {
        vq_number money(n);
        money.FormatAsCurrency(1);
        (void)static_cast<vq_string>(n).Len();
        (void)static_cast<vq_string>(money).Len();
        (void)n.GetStr().Len();
        (void)n.GetFormattedString().Len();
    }

    const vq_date d(2026, 12, 15, 21, 5);
    (void)d.FormatDateByStr(s).Len();
    // Date settings are static and persist between inputs, so every run sets them before it
    // prints.
    vq_date::SetShortDateFormat(s);
    vq_date::SetLongDateFormat(s);
    vq_date::SetFormatString(vq_string("ShortDate"), vq_string(""));
    (void)std::string(static_cast<const char*>(d));
    vq_date::SetFormatString(s, s);
    (void)std::string(static_cast<const char*>(d));
    vq_date parsed(s.SubStr(0, 10));
    (void)parsed.FormatDateByStr(vq_string("yyyy-mm-dd"));

    vq_string e(s);
    e.RestoreExpressions('{', '}');
    // Starting at -1 and including the count tries both ends of the index range.
    for (int i = -1; i <= e.GetSubExprNo(); ++i) (void)e.GetSubExpr(i).Len();
    e.Replace(s.SubStr(0, 2), s.SubStr(2, 3));
    (void)IsLessEq(s, e);
    (void)UCase(s).Len();

    string_array parts;
    // Each byte pair is one operation, 32 at the most. The first byte is a signed index and the
    // low bit of the second picks insert or delete: bytes FF 06 give Delete(-1, 3).
    for (std::size_t i = 0; i + 1 < size && i < 64; i += 2) {
        const int index = static_cast<int8_t>(data[i]);
        if (data[i + 1] & 1)
            parts.Insert(s.SubStr(static_cast<int>(i), 3), index);
        else
            parts.Delete(index, data[i + 1] >> 1);
    }
    return 0;
}
