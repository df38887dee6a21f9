// A text printer's page receives whatever positions a damaged report gives its cells:
// any sequence of drawing calls with any coordinates must stay inside the grid.

#include "report/engine/char_paper.h"
#include "report/model/text_cell.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Copied with memcpy because a record may start at an odd address; every bit pattern is accepted,
// so negative and extreme coordinates come through.
std::int32_t int32At(const uint8_t* p)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return static_cast<std::int32_t>(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    CCharPaper paper(10 + data[0] % 7, 6);
    // Each record takes 19 bytes: four coordinates, then three bytes reused for attributes and
    // text. At most 40 are drawn and a short tail is ignored, so 45 bytes give two records. The
    // first byte also picks the paper's first argument, 10 to 16.
    for (std::size_t at = 0; at + 19 <= size && at < 19 * 40; at += 19) {
        const uint8_t* d = data + at;
        CXTextCell cell;
        cell.SetFrameAttr(d[16] & 15);
        cell.SetJustFlag(d[17] & 0x30, 1);
        cell.SetFrameWidth(d[18] & 3, 0);
        cell.SetMargins(d[16], d[17], d[18], d[16] ^ d[17]);
        cell.SetWrdWrap(d[18] & 0x9E);
        const char text[4] = {static_cast<char>(d[16]), static_cast<char>(d[17]), static_cast<char>(d[18]), 0};
        cell.SetExpr(vq_string(text));
        rect r(int32At(d), int32At(d + 4), int32At(d + 8), int32At(d + 12));
        cell.DrawTextBox(&paper, r, 100, 100, 100);
        paper.MoveTo(int32At(d), int32At(d + 4));
        paper.LineTo(int32At(d + 8), int32At(d + 4));
        paper.Rectangle(int32At(d), int32At(d + 4), int32At(d + 8), int32At(d + 12), d[17] & 1);
        if (d[18] & 0x40) paper.NextPage();
    }
    // Pages count from 1; reading each one also runs the text output over whatever the drawing
    // left.
    for (int page = 1; page <= paper.PageCount(); ++page) paper.PageText(page);
    return 0;
}
