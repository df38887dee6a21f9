// Cell texts come from report files and data: any text with any cell size, layout
// word, alignment and line spacing must be laid out without a crash or a hang, also
// on a paper whose measurements do not grow with the text.

#include "report/model/tests/test_papers.h"
#include "report/model/text_cell.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Widths that jump up and down as the text grows.
class UnevenPaper : public UnitPaper {
public:
    int GetTextWidth(const char* text) override
    {
        unsigned sum = 0;
        for (const char* p = text; p && *p; ++p) sum = sum * 31 + static_cast<unsigned char>(*p);
        return static_cast<int>(sum % 23);
    }
    int GetTextHeight(const char* text) override { return text && *text ? 7 : 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5 || size > 4096) return 0;
    const std::int32_t width = static_cast<std::int8_t>(data[0]);
    const std::int32_t height = static_cast<std::int8_t>(data[1]) * 3;
    const int layout = data[2] | (data[2] & 1 ? 0x800 : 0);
    const unsigned align = data[3];
    const int lineSpace = data[4] * 10;
    const std::string text(reinterpret_cast<const char*>(data + 5), size - 5);

    UnitPaper unit(10, data[3] & 4 ? 4 : 0);
    UnevenPaper uneven;
    for (CPaper* paper : {static_cast<CPaper*>(&unit), static_cast<CPaper*>(&uneven)}) {
        CXTextCell cell;
        cell.SetWrdWrap(layout);
        cell.SetJustFlag(align, 1);
        cell.SetLineSpace(lineSpace);
        cell.SetReplaceString(vq_string(text.substr(0, 3).c_str()));
        cell.SetR1(data[1]);
        cell.SetMargins(data[0] & 3, data[1] & 3, data[2] & 3, data[3] & 3);

        vq_string s(text.c_str());
        std::int32_t w = width, h = height;
        cell.FormatTextBox(paper, s, &w, &h, lineSpace, layout, align, data[4]);
        // Each line grows at most by its break and a replacement of three characters.
        if (s.Len() > 6 * static_cast<int>(text.size()) + 8) __builtin_trap();

        vq_string t(text.c_str());
        rect r(0, 0, width, height);
        cell.PrepareTextBox(paper, t, r, 50 + data[0] % 200, 50 + data[1] % 200, 100, data[2] & 0x20);
    }
    return 0;
}
