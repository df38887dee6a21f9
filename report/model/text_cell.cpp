/*
 * Holds the settings of a text cell and lays its text out for a given paper. PrepareTextBox
 * converts and zooms the margins, sets the font and colours on the paper and passes the inner box
 * to FormatTextBox, which widens, wraps, grows and clips in that order and writes new breaks into
 * the text. The font has to be set first, because widths and heights are asked from the paper. The
 * result and the scaled margins stay in the cell for a later prepared drawing. The flag setters
 * change single bits of packed fields, so callers can set one option without disturbing its
 * neighbours.
 */
#include "report/model/text_cell.h"
#include "report/model/text_lines.h"

#include <cstddef>
#include <new>
#include <string>

namespace {

using namespace reportkit_lines;

// Copies the text up to its first zero byte. A null pointer counts as an empty text, so the layout
// code needs no null checks of its own.
std::string bytes(const vq_string& s)
{
    const char* t = s;
    return t ? std::string(t) : std::string();
}

// Word characters are the bytes above 32; blanks are the space and the tab.
bool isWordChar(char c) { return static_cast<unsigned char>(c) > 32; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// 1 for an empty text, else 1 plus one per break.
long long countLines(const std::string& t)
{
    // A break at the end counts the empty line after it: "a\r\n" gives 2, although readLine
    // delivers just one line from it. Code that reads as many lines as are counted must stop at an
    // empty result.
    long long n = 1;
    for (std::size_t i = 0; i < t.size();) {
        if (isBreak(t[i])) {
            ++n;
            // Moves i past the whole break, and a pair such as CR LF counts once: "a\r\n\r\nb"
            // gives 3 lines.
            skipBreak(t, i);
        } else {
            ++i;
        }
    }
    return n;
}

// The paper measures; its results are taken as non-negative.
struct Measure {
    // Borrowed from the caller, which has to make sure that it is not null.
    CPaper* paper;
    std::int32_t width(const std::string& s) const
    {
        const int w = paper->GetTextWidth(s.c_str());
        return w < 0 ? 0 : w;
    }
    std::int32_t height(const std::string& s) const
    {
        const int h = paper->GetTextHeight(s.c_str());
        return h < 0 ? 0 : h;
    }
    std::int32_t widest(const std::string& t) const
    {
        std::int32_t w = 0;
        // readLine returns a blank line as its break character, so an empty result means the end
        // of the text and blank lines do not stop the loop.
        std::size_t pos = 0;
        for (std::string line = readLine(t, pos); !line.empty(); line = readLine(t, pos)) {
            const std::int32_t lw = width(line);
            if (lw > w) w = lw;
        }
        return w;
    }
};

// Shortens a line that is wider than w: from the left when right aligned, from both
// ends when centred (while two characters remain), from the right otherwise.
std::string fitLine(const Measure& m, std::string line, std::int32_t w, unsigned align)
{
    // A line that fits comes back unchanged, whatever its alignment.
    if (m.width(line) <= w) return line;
    // Tested before the centre bit, so a cell with both bits set is cut as right aligned. With one
    // unit per byte and w = 4, "abcdefg" becomes "defg" here, "cde" when centred and "abcd"
    // otherwise.
    if (align & CXTextCell::JustRight) {
        while (!line.empty() && m.width(line) > w) line.erase(0, 1);
    } else if (align & CXTextCell::JustCentre) {
        while (line.size() >= 2 && m.width(line) > w) line = line.substr(1, line.size() - 2);
    } else {
        while (!line.empty() && m.width(line) > w) line.pop_back();
    }
    // A centred line may still be wider than w, because cutting stops at one character: "abcdefg"
    // at width 0 ends as "d". The other two branches go on until the line fits or is empty.
    return line;
}

// Word wrap into the width w. Pieces are words (with the blanks before them) and line
// breaks; a line that becomes too wide breaks before its last word, and a word that
// is too wide for a line of its own is cut by halving.
std::string wordWrap(const Measure& m, const std::string& in, std::int32_t w)
{
    std::string out;
    // Index in out where the current line begins. Widths are measured from here to the end of out,
    // so it has to move with each break written.
    std::size_t lineStart = 0;
    // Read position in the input. It normally moves forward by whole pieces and is set back only
    // when a word is cut.
    std::size_t rp = 0;
    const std::size_t n = in.size();
    while (rp < n) {
        const std::size_t pieceStart = out.size();
        std::size_t b = rp;
        while (b < n && isBlank(in[b])) ++b;
        if (b < n && isWordChar(in[b])) {
            std::size_t e = b;
            while (e < n && isWordChar(in[e])) ++e;
            const std::size_t blanks = b - rp;
            // The piece is appended before it is measured, because the width of the whole line
            // decides. The steps below undo or split it if the line has become too wide.
            out.append(in, rp, e - rp);
            rp = e;
            const std::size_t wordStart = pieceStart + blanks;

            const std::int32_t before = m.width(out.substr(lineStart));
            // The line stays open and the next piece may join it.
            if (before <= w) continue;
            char replaced = 0;
            // The last blank before the word turns into the break, so the length of out does not
            // change. With width 7, "aaa bbb" fits, " ccc" makes 11, and the blank before "ccc"
            // becomes LF: "aaa bbb\nccc". Of several blanks, the earlier ones stay at the end of
            // the upper line.
            if (blanks > 0) {
                replaced = out[wordStart - 1];
                out[wordStart - 1] = '\n';
                lineStart = wordStart;
            } else {
                // A word without a blank before it comes first on its line, after a break, a cut
                // or the start of the text, so there is nowhere to break earlier.
                lineStart = pieceStart;
            }
            // On a line of its own the word fits, and the break just written stays.
            if (m.width(out.substr(lineStart)) <= w) continue;

            long long available = w;
            // Even alone the word is too wide, so the break is taken back and the cut starts at
            // the blanks. As before is larger than w, available is negative and no probe fits:
            // just the first blank stays. "ab cdefghij" at width 4 gives "ab ", and the word is
            // then cut from the start of the next line into "cdef" and "ghij".
            if (blanks > 0) {
                out[wordStart - 1] = replaced;
                lineStart = pieceStart;
                available = static_cast<long long>(w) - before;
            }
            // The cut: the longest head of the piece that fits stays (at least its
            // first character); the rest is read again on the next line.
            const std::size_t count = out.size() - lineStart;
            // A single character cannot be divided. It keeps its line even if it is too wide,
            // which also guarantees progress at width 0.
            if (count == 1) {
                out += '\n';
            } else {
                // lo and hi are character indexes within the piece: lo is the last one known to
                // fit, or the first character, which stays in any case; hi is one known to be too
                // far. For "abcdefgh" at width 4, probe 4 fails, 2 and 3 fit, and the search ends
                // with lo = 3 and hi = 4.
                std::size_t lo = 0, hi = count - 1, step = count / 2, probe = step;
                while (hi - 1 > lo) {
                    if (probe < hi && m.width(out.substr(lineStart, probe + 1)) <= available)
                        lo = probe;
                    else if (probe < hi)
                        hi = probe;
                    // Rounding up keeps the step at 1 or more. A probe at or beyond hi changes
                    // neither bound and only halves the step, so the search still comes to an end.
                    step = (step + 1) / 2;
                    probe = lo + step;
                }
                out.resize(lineStart + hi);
                out += '\n';
                // Gives back the characters that were not kept. In the example above 8 - 1 - 3 =
                // 4, so reading goes on at "efgh".
                rp -= count - 1 - lo;
            }
            lineStart = out.size();
            continue;
        }
        // No word follows the blanks; they are kept without being measured.
        out.append(in, rp, b - rp);
        rp = b;
        if (b < n && isBreak(in[b])) {
            // Skips the whole break in the input, while out gets one LF, so a CR LF pair comes out
            // shorter than it went in.
            skipBreak(in, rp);
            out += '\n';
            lineStart = out.size();
            continue;
        }
        break; // the end of the text, or a control character that ends the wrap
    }
    return out;
}

// Multiplies in 64 bits, so a large value cannot overflow before the division. The division
// truncates: 3 at 50 percent gives 1.
std::int32_t zoomed(std::int32_t v, int zoom) { return clamp32(static_cast<long long>(v) * zoom / 100); }

void setBits(int& field, int bits, int on)
{
    if (on)
        field |= bits;
    else
        field &= ~bits;
}

void setBits(std::uint32_t& field, std::uint32_t bits, int on)
{
    if (on)
        field |= bits;
    else
        field &= ~bits;
}

// Character index of a two-character separator text; an empty text becomes two
// blanks first, and a one-character text is padded before its second is set.
void setSeparator(vq_string& field, std::size_t index, char c)
{
    // Edits a copy and assigns a new text, so another holder of the same vq_string keeps its
    // separators.
    std::string t = bytes(field);
    if (t.empty()) t = "  ";
    // Makes index 1 exist before it is written: "x" with ',' at index 1 becomes "x,". Setting
    // index 0 of "x" needs no padding and leaves a single character.
    if (index == 1 && t.size() == 1) t += ' ';
    t[index] = c;
    field = vq_string(t.c_str());
}

char getSeparator(const vq_string& field, int index)
{
    const char* t = field;
    // The length check keeps the read inside the text. A missing character reads as a blank, which
    // matches the padding done by setSeparator.
    return t && field.Len() > index ? t[index] : ' ';
}

} // namespace

// ---------------------------------------------------------------------------------
// construction

CXTextCell::CXTextCell(int groupId)
{
    rCell& c = m_cell;
    c.groupId = groupId;
    c.visible = 1;
    c.expr = "0";
    c.top = 0;
    c.left = 0;
    c.width = 2000;
    c.height = 1000;
    c.lineSpace = 1000;
    c.leftMargin = c.topMargin = c.rightMargin = c.bottomMargin = 30;
    c.justFlags = 0;
    // Clears the 20 bits used by SetXTab, SetYTab and SetArea; the bits above them keep the value
    // that rCell gave them.
    c.tabArea &= ~0xFFFFFu;
    c.fontName = "Arial CE";
    c.fontSize = 12;
    c.fontColor = 0;
    c.fontAttr = 0;
    c.cellLogic = WrapWord;
    SetFrameColor(0, 0);
    SetFrameStyle(0, 0);
    SetFrameWidth(1, 0);
    c.frameAttr = 15;
    c.frameType = 0;
    c.backColor = 0xC4FFFF;
    c.r1 = c.r2 = c.r3 = c.r4 = 0;
    c.numberFormat = "";
    c.numberSeparators = "";
    c.dateFormat = "";
    c.dateSeparators = "";
}

// Copies member by member, the prepared result and scaled margins included. What happens to the
// texts and the binary buffer is decided by the copying of rCell.
CXTextCell::CXTextCell(const CXTextCell&) = default;
CXTextCell& CXTextCell::operator=(const CXTextCell&) = default;
CXTextCell::~CXTextCell() = default;

void* CXTextCell::operator new(std::size_t n) { return ::operator new(n); }
void* CXTextCell::operator new[](std::size_t n) { return ::operator new[](n); }
void CXTextCell::operator delete(void* p) noexcept { ::operator delete(p); }
void CXTextCell::operator delete[](void* p) noexcept { ::operator delete[](p); }

// Replaces the stored settings only. The result and margins of an earlier PrepareTextBox stay, so
// prepare again before a prepared drawing.
void CXTextCell::SetData(const rCell& data) { m_cell = data; }

// ---------------------------------------------------------------------------------
// plain accessors

int CXTextCell::GetVisible() const { return m_cell.visible; }
void CXTextCell::SetVisible(int v) { m_cell.visible = v; }
vq_string CXTextCell::GetExpr() const { return m_cell.expr; }
void CXTextCell::SetExpr(const vq_string& s) { m_cell.expr = s; }
vq_string CXTextCell::GetAlias() const { return m_cell.alias; }
void CXTextCell::SetAlias(const vq_string& s) { m_cell.alias = s; }
std::int32_t CXTextCell::GetTop() const { return m_cell.top; }
std::int32_t CXTextCell::GetLeft() const { return m_cell.left; }
std::int32_t CXTextCell::GetWidth() const { return m_cell.width; }
std::int32_t CXTextCell::GetHeight() const { return m_cell.height; }
void CXTextCell::SetTop(std::int32_t v) { m_cell.top = v; }
void CXTextCell::SetLeft(std::int32_t v) { m_cell.left = v; }
void CXTextCell::SetWidth(std::int32_t v) { m_cell.width = v; }
void CXTextCell::SetHeight(std::int32_t v) { m_cell.height = v; }

void CXTextCell::GetPos(std::int32_t& left, std::int32_t& top, std::int32_t& width, std::int32_t& height) const
{
    left = m_cell.left;
    top = m_cell.top;
    width = m_cell.width;
    height = m_cell.height;
}

void CXTextCell::SetPos(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    m_cell.left = left;
    m_cell.top = top;
    m_cell.width = width;
    m_cell.height = height;
}

int CXTextCell::GetLineSpace() const { return m_cell.lineSpace; }
void CXTextCell::SetLineSpace(int v) { m_cell.lineSpace = v; }
int CXTextCell::GetWrdWrap() const { return m_cell.cellLogic; }
// Overwrites the whole cellLogic field, including the widen, grow and clip bits. SetCellLogic and
// SetTextWrapMode change chosen bits of the same field.
void CXTextCell::SetWrdWrap(int v) { m_cell.cellLogic = v; }
int CXTextCell::GetCellLogic() const { return m_cell.cellLogic; }
std::int32_t CXTextCell::GetLeftMargin() const { return m_cell.leftMargin; }
std::int32_t CXTextCell::GetTopMargin() const { return m_cell.topMargin; }
std::int32_t CXTextCell::GetRightMargin() const { return m_cell.rightMargin; }
std::int32_t CXTextCell::GetBottomMargin() const { return m_cell.bottomMargin; }
void CXTextCell::SetLeftMargin(std::int32_t v) { m_cell.leftMargin = v; }
void CXTextCell::SetTopMargin(std::int32_t v) { m_cell.topMargin = v; }
void CXTextCell::SetRightMargin(std::int32_t v) { m_cell.rightMargin = v; }
void CXTextCell::SetBottomMargin(std::int32_t v) { m_cell.bottomMargin = v; }

// Bottom comes before right, unlike in a rect. The four values share one type, so the compiler
// does not notice a swap.
void CXTextCell::GetMargins(std::int32_t& left, std::int32_t& top, std::int32_t& bottom, std::int32_t& right) const
{
    left = m_cell.leftMargin;
    top = m_cell.topMargin;
    bottom = m_cell.bottomMargin;
    right = m_cell.rightMargin;
}

void CXTextCell::SetMargins(std::int32_t left, std::int32_t top, std::int32_t bottom, std::int32_t right)
{
    m_cell.leftMargin = left;
    m_cell.topMargin = top;
    m_cell.bottomMargin = bottom;
    m_cell.rightMargin = right;
}

std::uint32_t CXTextCell::GetBackColor() const { return m_cell.backColor; }
void CXTextCell::SetBackColor(std::uint32_t v) { m_cell.backColor = v; }
vq_string CXTextCell::GetFontName() const { return m_cell.fontName; }
int CXTextCell::GetFontSize() const { return m_cell.fontSize; }
std::uint32_t CXTextCell::GetFontColor() const { return m_cell.fontColor; }
int CXTextCell::GetFontAttr() const { return m_cell.fontAttr; }
void CXTextCell::SetFontName(const vq_string& s) { m_cell.fontName = s; }
void CXTextCell::SetFontSize(int v) { m_cell.fontSize = v; }
void CXTextCell::SetFontColor(std::uint32_t v) { m_cell.fontColor = v; }
void CXTextCell::SetFontAttr(int v) { m_cell.fontAttr = v; }
int CXTextCell::GetFrameAttr() const { return m_cell.frameAttr; }
void CXTextCell::SetFrameAttr(int v) { m_cell.frameAttr = v; }
int CXTextCell::GetRes() const { return m_cell.res; }
void CXTextCell::SetRes(int v) { m_cell.res = v; }
int CXTextCell::GetGroupId() const { return m_cell.groupId; }
void CXTextCell::SetGroupId(int v) { m_cell.groupId = v; }
int CXTextCell::GetR1() const { return m_cell.r1; }
int CXTextCell::GetR2() const { return m_cell.r2; }
int CXTextCell::GetR3() const { return m_cell.r3; }
int CXTextCell::GetR4() const { return m_cell.r4; }
int CXTextCell::GetR5() const { return m_cell.r5; }
// In HiMetric units. FormatTextBox uses it as the greatest height when LogicGrowLimit is set
// together with LogicGrow.
void CXTextCell::SetR1(int v) { m_cell.r1 = v; }
void CXTextCell::SetR2(int v) { m_cell.r2 = v; }
void CXTextCell::SetR3(int v) { m_cell.r3 = v; }
void CXTextCell::SetR4(int v) { m_cell.r4 = v; }
void CXTextCell::SetR5(int v) { m_cell.r5 = v; }
std::int32_t CXTextCell::GetStyleId() const { return m_cell.styleId; }
void CXTextCell::SetStyleId(std::int32_t v) { m_cell.styleId = v; }
vq_string CXTextCell::GetStyleName() const { return m_cell.styleName; }
void CXTextCell::SetStyleName(const vq_string& s) { m_cell.styleName = s; }
vq_string CXTextCell::GetReplaceString() const { return m_cell.replaceString; }
void CXTextCell::SetReplaceString(const vq_string& s) { m_cell.replaceString = s; }
vq_string CXTextCell::GetNumberFormat() const { return m_cell.numberFormat; }
void CXTextCell::SetNumberFormat(const vq_string& s) { m_cell.numberFormat = s; }
vq_string CXTextCell::GetDateFormat() const { return m_cell.dateFormat; }
void CXTextCell::SetDateFormat(const vq_string& s) { m_cell.dateFormat = s; }
void CXTextCell::SetNumberSeparators(const vq_string& s) { m_cell.numberSeparators = s; }
void CXTextCell::SetDateSeparators(const vq_string& s) { m_cell.dateSeparators = s; }
char CXTextCell::GetCurGrpSymbol() const { return m_cell.curGrpSymbol; }
char CXTextCell::GetCurCommaSymbol() const { return m_cell.curCommaSymbol; }
void CXTextCell::SetCurGrpSymbol(char c) { m_cell.curGrpSymbol = c; }
void CXTextCell::SetCurCommaSymbol(char c) { m_cell.curCommaSymbol = c; }
int CXTextCell::GetCurFractCharsNo() const { return m_cell.curFractCharsNo; }
int CXTextCell::GetCurGrpCharsNo() const { return m_cell.curGrpCharsNo; }
void CXTextCell::SetCurFractCharsNo(int v) { m_cell.curFractCharsNo = v; }
void CXTextCell::SetCurGrpCharsNo(int v) { m_cell.curGrpCharsNo = v; }
int CXTextCell::IsCurFormatFromWindows() const { return m_cell.curFormatFromWindows; }
void CXTextCell::SetCurFormatFromWindows(int v) { m_cell.curFormatFromWindows = v; }
void* CXTextCell::GetBinaryBuffer() const { return m_cell.binaryData.buffer; }
std::int32_t CXTextCell::GetBinaryBufferSize() const { return m_cell.binaryData.size; }
// The size is not touched here; set both, so that buffer and size describe the same data.
void CXTextCell::SetBinaryBuffer(void* p) { m_cell.binaryData.buffer = p; }
void CXTextCell::SetBinaryBufferSize(std::int32_t n) { m_cell.binaryData.size = n; }
vq_string CXTextCell::GetSpecialString() const { return m_cell.binaryData.specialString; }
void CXTextCell::SetSpecialString(const vq_string& s) { m_cell.binaryData.specialString = s; }

// ---------------------------------------------------------------------------------
// bits and parts

void CXTextCell::SetCellLogic(int bits, int on) { setBits(m_cell.cellLogic, bits, on); }

// Wrap modes replace each other: the old mode is cleared under LogicWrapMask before the new one is
// set, so 8 followed by mode 16 gives 16 and not 24. Bits outside the mask stay. Switching off
// clears only the given mode: 0x92 without 16 is 0x82.
void CXTextCell::SetTextWrapMode(int mode, int on)
{
    if (on) {
        m_cell.cellLogic &= ~LogicWrapMask;
        m_cell.cellLogic |= mode;
    } else {
        m_cell.cellLogic &= ~mode;
    }
}

int CXTextCell::IsCellLogicOn(int bits) const { return (m_cell.cellLogic & bits) != 0 ? 1 : 0; }

void CXTextCell::SetJustFlag(unsigned bits, int on)
{
    if (on) {
        // Alignment bits replace each other, and bits == 0 goes back to left alignment, which has
        // no bit of its own. Flags outside JustMask survive: 0x110 with 0x20 switched on becomes
        // 0x120. A call with both alignment bits stores both.
        if (bits == 0 || (bits & JustMask) != 0) m_cell.justFlags &= ~static_cast<unsigned>(JustMask);
        m_cell.justFlags |= bits;
    } else {
        m_cell.justFlags &= ~bits;
    }
}

// A mask of 0 asks for the whole field and not for nothing; GetFontAttrFlag follows the same rule.
unsigned CXTextCell::GetJustFlag(unsigned mask) const { return mask ? (m_cell.justFlags & mask) : m_cell.justFlags; }

void CXTextCell::SetFontAttrFlag(int bits, int on) { setBits(m_cell.fontAttr, bits, on); }

int CXTextCell::GetFontAttrFlag(int mask) const { return mask ? (m_cell.fontAttr & mask) : m_cell.fontAttr; }

// The stored bit means opaque, so the argument is inverted. A later SetFontAttr overwrites it with
// the rest of the field.
void CXTextCell::SetTextTransparent(int on) { setBits(m_cell.fontAttr, 0x10, on ? 0 : 1); }

int CXTextCell::GetTextTransparent() const { return (m_cell.fontAttr & 0x10) ? 0 : 1; }

void CXTextCell::SetFrameType(int bits, int on) { setBits(m_cell.frameType, bits, on); }

int CXTextCell::IsFrameType(int bits) const { return (m_cell.frameType & bits) != 0 ? 1 : 0; }

int CXTextCell::IsSpecialCell() const { return IsFrameType(4); }

void CXTextCell::SetFrameColor(std::uint32_t colour, int line)
{
    std::uint32_t* lines[] = {&m_cell.frameColor1, &m_cell.frameColor2, &m_cell.frameColor3, &m_cell.frameColor4};
    if (line == 0)
        for (std::uint32_t* l : lines) *l = colour;
    else if (line >= 1 && line <= 4)
        *lines[line - 1] = colour;
}

void CXTextCell::SetFrameWidth(int width, int line)
{
    int* lines[] = {&m_cell.frameWidth1, &m_cell.frameWidth2, &m_cell.frameWidth3, &m_cell.frameWidth4};
    if (line == 0)
        for (int* l : lines) *l = width;
    else if (line >= 1 && line <= 4)
        *lines[line - 1] = width;
}

void CXTextCell::SetFrameStyle(int style, int line)
{
    int* lines[] = {&m_cell.frameStyle1, &m_cell.frameStyle2, &m_cell.frameStyle3, &m_cell.frameStyle4};
    if (line == 0)
        for (int* l : lines) *l = style;
    else if (line >= 1 && line <= 4)
        *lines[line - 1] = style;
}

std::uint32_t CXTextCell::GetFrameColor(int line) const
{
    const std::uint32_t lines[]
        = {m_cell.frameColor1, m_cell.frameColor1, m_cell.frameColor2, m_cell.frameColor3, m_cell.frameColor4};
    return line >= 0 && line <= 4 ? lines[line] : 0;
}

int CXTextCell::GetFrameWidth(int line) const
{
    const int lines[]
        = {m_cell.frameWidth1, m_cell.frameWidth1, m_cell.frameWidth2, m_cell.frameWidth3, m_cell.frameWidth4};
    return line >= 0 && line <= 4 ? lines[line] : 0;
}

int CXTextCell::GetFrameStyle(int line) const
{
    const int lines[]
        = {m_cell.frameStyle1, m_cell.frameStyle1, m_cell.frameStyle2, m_cell.frameStyle3, m_cell.frameStyle4};
    return line >= 0 && line <= 4 ? lines[line] : 0;
}

void CXTextCell::SetPrivateMask(std::uint32_t bits, int on) { setBits(m_cell.privateMask, bits, on); }
void CXTextCell::SetPrivateMaskEx(std::uint32_t bits, int on) { setBits(m_cell.privateMaskEx, bits, on); }
std::uint32_t CXTextCell::GetPrivateMask() const { return m_cell.privateMask; }
std::uint32_t CXTextCell::GetPrivateMaskEx() const { return m_cell.privateMaskEx; }

// XTab, YTab and Area share one field: bits 0 to 7, 8 to 15 and 16 to 19. Values are masked but
// not shifted, so a caller passes YTab as 0x0100 and not as 1. Setting 0x1234, 0x0100 and 0x120000
// in turn leaves 0x20134.
void CXTextCell::SetXTab(std::uint32_t v) { m_cell.tabArea = (m_cell.tabArea & ~0xFFu) | (v & 0xFFu); }
void CXTextCell::SetYTab(std::uint32_t v) { m_cell.tabArea = (m_cell.tabArea & ~0xFF00u) | (v & 0xFF00u); }
void CXTextCell::SetArea(std::uint32_t v) { m_cell.tabArea = (m_cell.tabArea & ~0xF0000u) | (v & 0xF0000u); }
std::uint32_t CXTextCell::GetXTab() const { return m_cell.tabArea & 0xFFu; }
std::uint32_t CXTextCell::GetYTab() const { return m_cell.tabArea & 0xFF00u; }
std::uint32_t CXTextCell::GetArea() const { return m_cell.tabArea & 0xF0000u; }

// Each separator text holds two characters by position: range then decimal for numbers, date then
// hour for dates.
void CXTextCell::SetRangeSeparator(char c) { setSeparator(m_cell.numberSeparators, 0, c); }
void CXTextCell::SetDecimalSeparator(char c) { setSeparator(m_cell.numberSeparators, 1, c); }
void CXTextCell::SetDateSeparator(char c) { setSeparator(m_cell.dateSeparators, 0, c); }
void CXTextCell::SetHourSeparator(char c) { setSeparator(m_cell.dateSeparators, 1, c); }
char CXTextCell::GetRangeSeparator() const { return getSeparator(m_cell.numberSeparators, 0); }
char CXTextCell::GetDecimalSeparator() const { return getSeparator(m_cell.numberSeparators, 1); }
char CXTextCell::GetDateSeparator() const { return getSeparator(m_cell.dateSeparators, 0); }
char CXTextCell::GetHourSeparator() const { return getSeparator(m_cell.dateSeparators, 1); }

vq_string CXTextCell::GetNumberSeparators() const
{
    // Built from the getters and not from the stored text, so a text that is too short comes back
    // padded: "x" gives "x ".
    const char t[] = {GetRangeSeparator(), GetDecimalSeparator(), '\0'};
    return vq_string(t);
}

vq_string CXTextCell::GetDateSeparators() const
{
    const char t[] = {GetDateSeparator(), GetHourSeparator(), '\0'};
    return vq_string(t);
}

// ---------------------------------------------------------------------------------
// layout

int CXTextCell::PrepareTextBox(CPaper* paper, vq_string& text, rect& r, int zoomX, int zoomY, int fontZoom,
                               int rectInHiMetric)
{
    // Without a paper nothing changes, not even the result of an earlier preparation.
    if (!paper) return 0;
    rect margins(m_cell.leftMargin, m_cell.topMargin, m_cell.rightMargin, m_cell.bottomMargin);
    // The edges as the caller gave them, kept so that a HiMetric rectangle can be returned without
    // conversion loss.
    const rect entry = r;
    rect box = r;
    if (rectInHiMetric) paper->HiMetricToLog(box);
    // The margins are stored in HiMetric units and are converted in either case, while the box is
    // converted only when the caller says so. The zoom is applied to the margins alone; the box is
    // used at the size it arrives with.
    paper->HiMetricToLog(margins);
    margins.left = zoomed(margins.left, zoomX);
    margins.right = zoomed(margins.right, zoomX);
    margins.top = zoomed(margins.top, zoomY);
    margins.bottom = zoomed(margins.bottom, zoomY);

    // The differences are taken in 64 bits, so extreme coordinates cannot overflow; clamp32 brings
    // the inner size back into range.
    const long long boxWidth = static_cast<long long>(box.right) - box.left;
    const long long boxHeight = static_cast<long long>(box.bottom) - box.top;
    std::int32_t width = clamp32(boxWidth - margins.left - margins.right);
    std::int32_t height = clamp32(boxHeight - margins.top - margins.bottom);

    const char* font = m_cell.fontName;
    paper->SetFontName(font ? font : "");
    // A size of 12 at a font zoom of 150 becomes 18. The font calls must stay ahead of
    // FormatTextBox, or it would measure with the paper's previous font.
    paper->SetFontSize(static_cast<unsigned>(clamp32(static_cast<long long>(fontZoom) * m_cell.fontSize / 100)));
    paper->SetFontAttr(static_cast<unsigned>(m_cell.fontAttr));
    paper->SetFillColor(static_cast<int>(m_cell.backColor));
    paper->SetFontColor(static_cast<int>(m_cell.fontColor));

    int result = 0;
    // A box without height is accepted when the cell may grow, because the height is then computed
    // from the lines. Without inner width there is no layout, and the text stays as it is.
    if (width > 0 && (height > 0 || (m_cell.cellLogic & LogicGrow))) {
        std::int32_t pageWidth = 0, pageHeight = 0;
        paper->GetPageSize(pageWidth, pageHeight);
        std::int32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
        paper->GetMargins(marginLeft, marginTop, marginRight, marginBottom);
        // Page width and right margin must be in the units of box.left before they are combined. A
        // page of 21000 with a right margin of 1000 and a left edge at 19800 leaves a room of 200.
        paper->HiMetricToLogX(pageWidth);
        paper->HiMetricToLogX(marginRight);
        const std::int32_t room = clamp32(static_cast<long long>(pageWidth) - box.left - marginRight);
        FormatTextBox(paper, text, &width, &height, m_cell.lineSpace, m_cell.cellLogic, m_cell.justFlags, room);
        result = 1;
    }
    // Adds back the margins that were taken off above. If no layout ran, this gives the original
    // size again, unless a value was clamped.
    const long long fullWidth = static_cast<long long>(width) + margins.left + margins.right;
    const long long fullHeight = static_cast<long long>(height) + margins.top + margins.bottom;
    // Set on both outcomes, so a prepared drawing can tell a box without room from a finished
    // layout and use the same margins.
    m_nPrepared = result;
    m_scaledMargins = margins;

    if (!rectInHiMetric) {
        r.right = clamp32(r.left + fullWidth);
        r.bottom = clamp32(r.top + fullHeight);
    } else {
        r.left = entry.left;
        r.top = entry.top;
        // An unchanged size returns the original edge, since converting there and back could move
        // it by rounding. Otherwise the new size is added to the entry edge: at 100 HiMetric units
        // per logical unit, a height grown from 5 to 30 moves the bottom from 500 to 3000.
        r.right = fullWidth == boxWidth
            ? entry.right
            : clamp32(static_cast<long long>(entry.left) + paper->LogToHiMetricX(clamp32(fullWidth)));
        r.bottom = fullHeight == boxHeight
            ? entry.bottom
            : clamp32(static_cast<long long>(entry.top) + paper->LogToHiMetricY(clamp32(fullHeight)));
    }
    return result;
}

void CXTextCell::FormatTextBox(CPaper* paper, vq_string& text, std::int32_t* width, std::int32_t* height,
                               std::int32_t lineSpace, int layout, unsigned align, std::int32_t room)
{
    // Returns before anything is written, so text and sizes stay untouched.
    if (!paper || !width || !height) return;
    const Measure m{paper};
    std::string t = bytes(text);
    bool changed = false;
    std::int32_t w = *width;
    std::int32_t h = *height;

    // Widen to the widest line, up to the page's right margin.
    if ((layout & LogicWiden) && paper->GetPaperKind() != 4) {
        // Comes before the wrap, which then works with the new width: "aaa bbb" in a box of 4
        // widens to 7 and needs no break. A widest line of 10 gives a width of 10, or 6 if the
        // room is 6.
        const std::int32_t widest = m.widest(t);
        if (widest > w) w = room <= widest ? room : widest;
    }

    // Wrap.
    switch (layout & LogicWrapMask) {
        case WrapCut:
        case WrapReplace:
            // If each line fits, the text keeps its original breaks. One line that is too wide
            // makes the loop rewrite the whole text with an LF after each line, the last included:
            // "ab\nabcdef" at width 4 becomes "ab\nabcd\n".
            if (m.widest(t) > w) {
                // The replacement is fitted too, because it may be wider than the box: "###" at
                // width 2 ends as "##".
                const std::string replacement = bytes(m_cell.replaceString);
                std::string out;
                std::size_t pos = 0;
                for (std::string line = readLine(t, pos); !line.empty(); line = readLine(t, pos)) {
                    if ((layout & LogicWrapMask) == WrapCut)
                        out += fitLine(m, line, w, align);
                    else
                        out += m.width(line) <= w ? line : fitLine(m, replacement, w, align);
                    out += '\n';
                }
                t = out;
                changed = true;
            }
            break;
        case WrapWord:
            // Measures the whole text as one string, so several short lines can enter the wrap as
            // well. Their breaks then come out as LF.
            if (m.width(t) > w) {
                t = wordWrap(m, t, w);
                changed = true;
            }
            break;
        default: break;
    }

    // Grow to all lines, optionally limited by r1.
    if (layout & LogicGrow) {
        // Rounds half up: 1550 x 10 / 1000 = 15.5 gives 16.
        const long long lineHeight
            = static_cast<long long>(static_cast<double>(lineSpace) * m.height(t) / 1000.0 + 0.5);
        const long long need = lineHeight * countLines(t);
        // Growing only raises the height: three lines of 15 need 45, and a box of 50 stays at 50.
        if (need > h) h = clamp32(need);
        if (layout & LogicGrowLimit) {
            // Works on a copy, because the conversion changes its argument in place. It uses the
            // horizontal factor although the limit is a height. The limit also lowers a height
            // that did not grow.
            std::int32_t limit = m_cell.r1;
            paper->HiMetricToLogX(limit);
            if (h > limit) h = limit;
        }
    }

    // Clip to the lines that fit.
    if (layout & LogicClip) {
        // Truncates where growing rounds up, so a box grown without a limit has room for the lines
        // counted here and is not clipped. Using the height after growing depends on this order of
        // steps.
        const long long lineHeight = static_cast<long long>(m.height(t)) * lineSpace / 1000;
        // The first test guards the division below against a line height of 0.
        if (lineHeight > 0 && lineHeight * countLines(t) > h) {
            // Counts whole lines only: a height of 20 with lines of 10 keeps two. If not even one
            // line fits, keep is 0 and the text becomes empty.
            const long long keep = h / lineHeight;
            std::string out;
            std::size_t pos = 0;
            for (long long i = 0; i < keep; ++i) {
                const std::string line = readLine(t, pos);
                // countLines may count one line more than readLine delivers, so the text can end
                // before keep is reached.
                if (line.empty()) break;
                out += line;
                // A blank line read as "\r" is already its own break, and adding another would
                // double it: "a\r\n\r\nb" clipped to two lines is "a\r\r".
                if (line != "\r") out += '\r';
            }
            t = out;
            changed = true;
        }
    }

    // Assigned only after a wrap or a clip, so a text that fits keeps its own break characters.
    if (changed) text = vq_string(t.c_str());
    *width = w;
    *height = h;
}

REPORTKIT_DEFINE_ARRAY(cell_array, CXTextCell)
