// Drawing a text cell on a paper: background and frame, then the laid-out lines with
// the cell's alignment and line spacing, or the paper's own content of a special cell.

#include "report/model/text_cell.h"
#include "report/model/text_lines.h"

#include <string>

namespace {

// Passed to SetLineColor in place of a colour while DrawFrame paints the background rectangle.
constexpr int kNoPen = 0x10000000;

using namespace reportkit_lines;

// Lifts a coordinate to 64 bits so that a sum cannot overflow before clamp32 brings it back:
// 2147483647 + 1 stays 2147483648 here, where 32-bit arithmetic would be undefined.
long long wide(std::int32_t v) { return v; }

} // namespace

int CXTextCell::DrawTextBox(CPaper* paper, vq_string& text, rect& r, int zoomX, int zoomY, int fontZoom)
{
    if (!paper) return 0;
    // With m_nDrawPrepared set, the layout is skipped and the zooms go unused. The result and the
    // margins then come from this cell's last PrepareTextBox, so no other text may be laid out on
    // the cell in between.
    const int result = m_nDrawPrepared ? m_nPrepared : PrepareTextBox(paper, text, r, zoomX, zoomY, fontZoom, 0);
    // Margins, width and height are read only now because the layout above may have changed them.
    const rect margins = m_scaledMargins;
    const std::int32_t w = r.GetWidth();
    const std::int32_t h = r.GetHeight();
    const long long inner = static_cast<long long>(w) - margins.left - margins.right;
    const rCell& c = m_cell;

    // Frame type 0 uses the first line's colour, width and style on all four sides; other types
    // pass each side its own.
    if (c.frameType == 0)
        DrawFrame(paper, r.left, r.top, w, h, c.frameColor1, c.frameWidth1, c.frameStyle1, c.frameColor1, c.frameWidth1,
                  c.frameStyle1, c.frameColor1, c.frameWidth1, c.frameStyle1, c.frameColor1, c.frameWidth1,
                  c.frameStyle1, c.frameAttr, c.frameType);
    else
        DrawFrame(paper, r.left, r.top, w, h, c.frameColor1, c.frameWidth1, c.frameStyle1, c.frameColor2, c.frameWidth2,
                  c.frameStyle2, c.frameColor3, c.frameWidth3, c.frameStyle3, c.frameColor4, c.frameWidth4,
                  c.frameStyle4, c.frameAttr, c.frameType);

    // Special content is drawn whatever the layout answered. Bits 0x300 keep it inside the
    // margins; without them it covers the whole rectangle.
    if (IsSpecialCell()) {
        if (c.frameType & 0x300)
            paper->DrawSpecial(clamp32(wide(r.left) + margins.left), clamp32(wide(r.top) + margins.top),
                               clamp32(wide(r.left) + w - margins.right), clamp32(wide(r.top) + h - margins.bottom),
                               c.frameType, c.binaryData.buffer, c.binaryData.size, text, 0);
        else
            paper->DrawSpecial(r.left, r.top, clamp32(wide(r.left) + w), clamp32(wide(r.top) + h), c.frameType,
                               c.binaryData.buffer, c.binaryData.size, c.binaryData.specialString, 0);
        return 0;
    }
    // The frame is already drawn, so a cell without room for its text still shows its box.
    if (result != 1) return 0;

    const char* raw = text;
    const std::string t = raw ? raw : "";
    const long long lineHeight = paper->GetTextHeight(t.c_str());
    const int kind = paper->GetPaperKind();
    // On these kinds the start of a line is computed from its measured width; the others receive
    // an anchor point and an alignment mode instead.
    const bool measures = kind == 2 || kind == 4;
    // Both bits (which a legacy import can leave) read as right-aligned, as the layout
    // cuts such a line.
    unsigned align = c.justFlags & JustMask;
    if (align & JustRight) align = JustRight;
    const std::int32_t width = clamp32(inner);
    // The rectangle handed with each line: the record's stored position and size.
    const rect stored(c.left, c.top, clamp32(wide(c.left) + c.width), clamp32(wide(c.top) + c.height));
    const std::int32_t x = clamp32(wide(r.left) + margins.left);
    long long y = static_cast<long long>(r.top) + margins.top;
    std::size_t pos = 0;
    for (std::string line = readLine(t, pos); !line.empty(); line = readLine(t, pos)) {
        // An empty string ends the loop, so a blank line arrives as a lone break character. It
        // draws nothing but still moves y down.
        if (!(line.size() == 1 && isBreak(line[0]))) {
            long long start = x;
            if (measures) {
                if (align == JustRight)
                    start = wide(x) + width - paper->GetTextWidth(line.c_str());
                else if (align == JustCentre)
                    start = x + (wide(width) - paper->GetTextWidth(line.c_str())) / 2;
            } else {
                // Set again for each line, left-aligned ones included. For x 100 and width 500 the
                // anchor is 600 when right-aligned and 350 when centred.
                unsigned textAlign = 0;
                if (align == JustRight) {
                    start = static_cast<long long>(x) + width;
                    textAlign = 2;
                } else if (align == JustCentre) {
                    start = wide(x) + width / 2;
                    textAlign = 6;
                }
                paper->SetTextAlign(textAlign);
            }
            paper->ExtTextOutA(clamp32(start), clamp32(y), 0, &stored, line.c_str(), static_cast<unsigned>(line.size()),
                               nullptr);
        }
        // lineSpace counts thousandths of the line height, rounded by the added half: 1100 with
        // height 15 gives 16.5, so y moves by 17.
        y += static_cast<long long>(static_cast<double>(c.lineSpace) * static_cast<double>(lineHeight) / 1000.0 + 0.5);
        if (y > 2147483647LL || y < -2147483648LL) break; // the rest lies off any page
    }
    return 0;
}

int CXTextCell::DrawTextBox(CPaper* paper, rect& r, int zoomX, int zoomY, int fontZoom)
{
    // The layout rewrites the text it is given, so it works on a copy and the stored expression
    // stays as it was. A null expression draws as empty text.
    const char* own = m_cell.expr;
    vq_string copy(own ? own : "");
    return DrawTextBox(paper, copy, r, zoomX, zoomY, fontZoom);
}

// Both r and text must be as PrepareTextBox left them. The flag is cleared afterwards, or the next
// DrawTextBox would reuse the old layout for a new text.
int CXTextCell::DrawPreparedTextBox(CPaper* paper, rect& r, vq_string& text)
{
    m_nDrawPrepared = 1;
    const int result = DrawTextBox(paper, text, r, 100, 100, 100);
    m_nDrawPrepared = 0;
    return result;
}

// Sides are chosen by the bits of a: 1 top, 2 bottom, 4 left, 8 right. The background goes first
// so that the lines lie over it.
void CXTextCell::DrawFrame(CPaper* paper, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                           std::int32_t topColour, int topWidth, int topStyle, std::int32_t bottomColour,
                           int bottomWidth, int bottomStyle, std::int32_t leftColour, int leftWidth, int leftStyle,
                           std::int32_t rightColour, int rightWidth, int rightStyle, int a, int type)
{
    if (!paper) return;
    paper->SetLineColor(kNoPen);
    const int kind = paper->GetPaperKind();
    paper->SetLineWidth(1);
    paper->SetLineStyle(5);
    const std::int32_t x2 = clamp32(wide(x) + w);
    // Paper kind 2 places the bottom edge one unit higher: y 10 and h 20 give y2 29 and y2p 30,
    // where other kinds give 30 and 31.
    const std::int32_t y2 = clamp32(kind == 2 ? wide(y) + h - 1 : wide(y) + h);
    const std::int32_t x2p = clamp32(wide(x2) + 1);
    const std::int32_t y2p = clamp32(wide(y2) + 1);
    paper->Rectangle(x, y, x2p, y2p, 0);

    const auto pen = [&](std::int32_t colour, int style, int width) {
        paper->SetLineColor(static_cast<int>(colour));
        paper->SetLineStyle(style);
        paper->SetLineWidth(width);
    };
    // Four equal sides on kind 2 become a single rectangle. Type 0 is required because only the
    // top line's values are used.
    if ((a & 15) == 15 && type == 0 && kind == 2) {
        pen(topColour, topStyle, topWidth);
        paper->Rectangle(x, y, x2, y2, 1);
        return;
    }
    // Lines on kind 2 run one unit past the far corner.
    const std::int32_t xEnd = kind == 2 ? x2p : x2;
    const std::int32_t yEnd = kind == 2 ? y2p : y2;
    if (a & 1) {
        pen(topColour, topStyle, topWidth);
        paper->MoveTo(x, y);
        // Must precede LineTo, as it describes the coming line: its own side bit, then the bits of
        // the sides meeting its start and end, non-zero where that side is drawn too.
        if (kind == 2) paper->SetCurrLineInfo(1, a & 4, a & 8);
        paper->LineTo(xEnd, y);
    }
    if (a & 8) {
        pen(rightColour, rightStyle, rightWidth);
        paper->MoveTo(x2, y);
        if (kind == 2) paper->SetCurrLineInfo(8, a & 1, a & 2);
        paper->LineTo(x2, yEnd);
    }
    if (a & 2) {
        pen(bottomColour, bottomStyle, bottomWidth);
        paper->MoveTo(x, y2);
        if (kind == 2) paper->SetCurrLineInfo(2, a & 4, a & 8);
        paper->LineTo(xEnd, y2);
    }
    if (a & 4) {
        pen(leftColour, leftStyle, leftWidth);
        paper->MoveTo(x, y);
        if (kind == 2) paper->SetCurrLineInfo(4, a & 1, a & 2);
        paper->LineTo(x, yEnd);
    }
}
