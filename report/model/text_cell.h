#pragma once
// CXTextCell: one cell of a report, its stored properties (an rCell) with the
// accessors the report engine uses, and the layout that fits a text into the cell on
// a paper: line breaking by one of the wrap modes, widening to the widest line,
// growing to all lines and clipping to the lines that fit.
//
// Stored positions and lengths are HiMetric units; layout works in the paper's
// logical units. Texts are single-byte code page 1250; line breaks are LF, CR and the
// pairs CR LF and LF CR.

#include "report/model/paper.h"
#include "report/model/records.h"
#include "report/values/reportkit_api.h"
#include "report/values/vq_array.h"
#include "report/values/vq_string.h"

#include <cstdint>

class REPORTKIT_API CXTextCell {
public:
    // Bits of cellLogic.
    enum {
        LogicClip = 0x02,
        LogicWrapMask = 0x1C,
        WrapCut = 4,
        WrapWord = 8,
        WrapReplace = 16,
        LogicWiden = 0x40,
        LogicGrow = 0x80,
        LogicGrowLimit = 0x800,
    };
    // Bits of justFlags.
    enum { JustRight = 0x10, JustCentre = 0x20, JustMask = 0x30 };

    explicit CXTextCell(int groupId = 0);
    CXTextCell(const CXTextCell& other);
    CXTextCell& operator=(const CXTextCell& other);
    ~CXTextCell();
    REPORTKIT_HEAP_MEMBERS

    // ---- the record ----
    rCell& GetData() { return m_cell; }
    const rCell& GetData() const { return m_cell; }
    void SetData(const rCell& data);

    // ---- plain accessors ----
    int GetVisible() const;
    void SetVisible(int v);
    vq_string GetExpr() const;
    void SetExpr(const vq_string& s);
    vq_string GetAlias() const;
    void SetAlias(const vq_string& s);
    std::int32_t GetTop() const;
    std::int32_t GetLeft() const;
    std::int32_t GetWidth() const;
    std::int32_t GetHeight() const;
    void SetTop(std::int32_t v);
    void SetLeft(std::int32_t v);
    void SetWidth(std::int32_t v);
    void SetHeight(std::int32_t v);
    void GetPos(std::int32_t& left, std::int32_t& top, std::int32_t& width, std::int32_t& height) const;
    void SetPos(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    int GetLineSpace() const;
    void SetLineSpace(int v);
    int GetWrdWrap() const;
    void SetWrdWrap(int v);
    int GetCellLogic() const;
    std::int32_t GetLeftMargin() const;
    std::int32_t GetTopMargin() const;
    std::int32_t GetRightMargin() const;
    std::int32_t GetBottomMargin() const;
    void SetLeftMargin(std::int32_t v);
    void SetTopMargin(std::int32_t v);
    void SetRightMargin(std::int32_t v);
    void SetBottomMargin(std::int32_t v);
    // Note the order: left, top, bottom, right.
    void GetMargins(std::int32_t& left, std::int32_t& top, std::int32_t& bottom, std::int32_t& right) const;
    void SetMargins(std::int32_t left, std::int32_t top, std::int32_t bottom, std::int32_t right);
    std::uint32_t GetBackColor() const;
    void SetBackColor(std::uint32_t v);
    vq_string GetFontName() const;
    int GetFontSize() const;
    std::uint32_t GetFontColor() const;
    int GetFontAttr() const;
    void SetFontName(const vq_string& s);
    void SetFontSize(int v);
    void SetFontColor(std::uint32_t v);
    void SetFontAttr(int v);
    int GetFrameAttr() const;
    void SetFrameAttr(int v);
    int GetRes() const;
    void SetRes(int v);
    int GetGroupId() const;
    void SetGroupId(int v);
    int GetR1() const;
    int GetR2() const;
    int GetR3() const;
    int GetR4() const;
    int GetR5() const;
    void SetR1(int v);
    void SetR2(int v);
    void SetR3(int v);
    void SetR4(int v);
    void SetR5(int v);
    std::int32_t GetStyleId() const;
    void SetStyleId(std::int32_t v);
    vq_string GetStyleName() const;
    void SetStyleName(const vq_string& s);
    vq_string GetReplaceString() const;
    void SetReplaceString(const vq_string& s);
    vq_string GetNumberFormat() const;
    void SetNumberFormat(const vq_string& s);
    vq_string GetDateFormat() const;
    void SetDateFormat(const vq_string& s);
    void SetNumberSeparators(const vq_string& s);
    void SetDateSeparators(const vq_string& s);
    char GetCurGrpSymbol() const;
    char GetCurCommaSymbol() const;
    void SetCurGrpSymbol(char c);
    void SetCurCommaSymbol(char c);
    int GetCurFractCharsNo() const;
    int GetCurGrpCharsNo() const;
    void SetCurFractCharsNo(int v);
    void SetCurGrpCharsNo(int v);
    int IsCurFormatFromWindows() const;
    void SetCurFormatFromWindows(int v);
    // The block belongs to the record (see rBinaryData); the setter stores the pointer.
    void* GetBinaryBuffer() const;
    std::int32_t GetBinaryBufferSize() const;
    void SetBinaryBuffer(void* p);
    void SetBinaryBufferSize(std::int32_t n);
    vq_string GetSpecialString() const;
    void SetSpecialString(const vq_string& s);

    // ---- bits and parts ----
    void SetCellLogic(int bits, int on);
    // On: the wrap bits 0x1C are cleared and mode is set; off: the bits of mode are cleared.
    void SetTextWrapMode(int mode, int on);
    // 1 when any of the bits is set in cellLogic.
    int IsCellLogicOn(int bits) const;
    // The alignment bits 0x30 exclude each other; (0, on) clears both.
    void SetJustFlag(unsigned bits, int on);
    unsigned GetJustFlag(unsigned mask) const;
    void SetFontAttrFlag(int bits, int on);
    int GetFontAttrFlag(int mask) const;
    void SetTextTransparent(int on);
    int GetTextTransparent() const;
    void SetFrameType(int bits, int on);
    int IsFrameType(int bits) const;
    int IsSpecialCell() const;
    // Line 0 means all four lines in the setters and the top line in the getters.
    void SetFrameColor(std::uint32_t colour, int line);
    void SetFrameWidth(int width, int line);
    void SetFrameStyle(int style, int line);
    std::uint32_t GetFrameColor(int line) const;
    int GetFrameWidth(int line) const;
    int GetFrameStyle(int line) const;
    void SetPrivateMask(std::uint32_t bits, int on);
    void SetPrivateMaskEx(std::uint32_t bits, int on);
    std::uint32_t GetPrivateMask() const;
    std::uint32_t GetPrivateMaskEx() const;
    // Tab codes and area in place in tabArea: X bits 0-7, Y bits 8-15, area 16-19.
    void SetXTab(std::uint32_t v);
    void SetYTab(std::uint32_t v);
    void SetArea(std::uint32_t v);
    std::uint32_t GetXTab() const;
    std::uint32_t GetYTab() const;
    std::uint32_t GetArea() const;
    // Characters of numberSeparators (range, decimal) and dateSeparators (date, hour).
    void SetRangeSeparator(char c);
    void SetDecimalSeparator(char c);
    void SetDateSeparator(char c);
    void SetHourSeparator(char c);
    char GetRangeSeparator() const;
    char GetDecimalSeparator() const;
    char GetDateSeparator() const;
    char GetHourSeparator() const;
    vq_string GetNumberSeparators() const;
    vq_string GetDateSeparators() const;

    // ---- layout ----
    // Sets the paper's font and colours from the cell and lays the text out into the
    // rectangle (zooms in percent; the rectangle in HiMetric units when rectInHiMetric
    // is non-zero, else logical). The text is replaced by its laid-out form and the
    // rectangle's right and bottom give the size the text needs. Answers 1 when the
    // text was laid out, 0 when the cell had no room.
    int PrepareTextBox(CPaper* paper, vq_string& text, rect& r, int zoomX, int zoomY, int fontZoom, int rectInHiMetric);
    // The layout proper on an inner width and height in logical units, which it may
    // change: widen, wrap, grow, clip (bits of layout), room is the distance to the
    // page's right margin.
    void FormatTextBox(CPaper* paper, vq_string& text, std::int32_t* width, std::int32_t* height,
                       std::int32_t lineSpace, int layout, unsigned align, std::int32_t room);

    // ---- drawing ----
    // Lays the text out into the rectangle (logical units; the text and the
    // rectangle's right and bottom change as PrepareTextBox tells) and draws the
    // cell: background, frame, then its lines or, for a special cell, the paper's
    // own content. Answers 0.
    int DrawTextBox(CPaper* paper, vq_string& text, rect& r, int zoomX, int zoomY, int fontZoom);
    // The same with a copy of the cell's own expression text.
    int DrawTextBox(CPaper* paper, rect& r, int zoomX, int zoomY, int fontZoom);
    // Draws a text laid out before by PrepareTextBox on the same paper.
    int DrawPreparedTextBox(CPaper* paper, rect& r, vq_string& text);
    // Background and frame of a cell at x, y; the lines are given top, bottom, left,
    // right, each as colour, width and style.
    void DrawFrame(CPaper* paper, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                   std::int32_t topColour, int topWidth, int topStyle, std::int32_t bottomColour, int bottomWidth,
                   int bottomStyle, std::int32_t leftColour, int leftWidth, int leftStyle, std::int32_t rightColour,
                   int rightWidth, int rightStyle, int frameAttr, int frameType);

    // What the last layout left for drawing.
    int GetPreparedResult() const { return m_nPrepared; }
    const rect& GetScaledMargins() const { return m_scaledMargins; }

protected:
    rCell m_cell;
    int m_nPrepared = 0; // result of the last PrepareTextBox
    rect m_scaledMargins; // margins of the last layout, logical units, zoomed
    int m_nDrawPrepared = 0; // set while a prepared cell is drawn
};

REPORTKIT_DECLARE_ARRAY(cell_array, CXTextCell, 0)
