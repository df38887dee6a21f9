// Drawing a text cell: the calls a paper receives for the background, the frame, the
// lines of text with their alignment and spacing, and special cells.

#include "report/model/tests/test_papers.h"
#include "report/model/text_cell.h"

#include "report/model/tests/report_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// A cell without margins at 100, 200 of 200 by 60 units, stored position 1, 2, 3, 4.
CXTextCell plainCell()
{
    // Starts from the constructor's defaults and overrides only what the expected calls depend on,
    // so the word wrap default stays on unless a test clears it.
    CXTextCell c;
    c.SetMargins(0, 0, 0, 0);
    c.SetPos(1, 2, 3, 4);
    c.SetFrameColor(0x0000FF, 0);
    c.SetFrameWidth(2, 0);
    c.SetFrameStyle(1, 0);
    return c;
}

// Keeps the drawing calls in their recorded order and drops colour, width and style calls. None of
// the four names is a prefix of another, so a call is kept at most once.
Calls framePart(const RecordingPaper& p)
{
    Calls r;
    for (const std::string& c : p.calls)
        for (const char* name : {"Rectangle", "MoveTo", "LineTo", "SetCurrLineInfo"})
            if (c.rfind(name, 0) == 0) r.push_back(c);
    return r;
}

// Comes from SetPos(1, 2, 3, 4) in plainCell: 1 + 3 = 4 and 2 + 4 = 6. It does not follow the
// rectangle passed to the drawing call.
const char* const kClip = "[1,2,4,6]"; // the stored left, top, left + width, top + height

// Builds the recorded form of one text call. The number after the quoted line is its length in
// bytes, so the break characters must not be part of line.
std::string textOut(int x, int y, const std::string& line)
{
    return "ExtTextOutA(" + std::to_string(x) + "," + std::to_string(y) + ",0," + kClip + ",\"" + line + "\","
        + std::to_string(line.size()) + ",null)";
}

} // namespace

TEST(TextCellDraw, UniformFrameOnAKind2PaperIsOneRectangle)
{
    RecordingPaper p(12, 2);
    CXTextCell c = plainCell();
    // The box starts at 100, 200 and is 200 by 60, so it ends at 300, 260. On this paper the first
    // rectangle reaches 301, 260 and the frame rectangle 300, 259.
    c.DrawFrame(&p, 100, 200, 200, 60, 0xFF, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 0);
    EXPECT_EQ(p.calls,
              (Calls{"SetLineColor(268435456)", "GetPaperKind()", "SetLineWidth(1)", "SetLineStyle(5)",
                     "Rectangle(100,200,301,260,0)", "SetLineColor(255)", "SetLineStyle(1)", "SetLineWidth(2)",
                     "Rectangle(100,200,300,259,1)"}));
}

TEST(TextCellDraw, UniformFrameOnOtherPapersIsFourLines)
{
    RecordingPaper p(12, 0);
    CXTextCell c = plainCell();
    vq_string text("x");
    rect r(100, 200, 300, 260);
    c.DrawTextBox(&p, text, r, 100, 100, 100);
    // The first rectangle goes one unit past the box on both axes here, to 301, 261. The sides
    // follow in the order top, right, bottom, left, each with its own MoveTo.
    EXPECT_EQ(framePart(p),
              (Calls{"Rectangle(100,200,301,261,0)", "MoveTo(100,200)", "LineTo(300,200)", "MoveTo(300,200)",
                     "LineTo(300,260)", "MoveTo(100,260)", "LineTo(300,260)", "MoveTo(100,200)", "LineTo(100,260)"}));
    // Every side with line 1.
    EXPECT_EQ(p.only("SetLineColor"),
              (Calls{"SetLineColor(268435456)", "SetLineColor(255)", "SetLineColor(255)", "SetLineColor(255)",
                     "SetLineColor(255)"}));
}

TEST(TextCellDraw, TopAndLeftOnAKind2PaperAreAnnounced)
{
    RecordingPaper p(12, 2);
    CXTextCell c = plainCell();
    // 5 is 1 + 4, the bits of the two sides drawn here; the constructor's 15 selects four sides.
    c.SetFrameAttr(5);
    vq_string text("x");
    rect r(100, 200, 300, 260);
    c.DrawTextBox(&p, text, r, 100, 100, 100);
    // SetCurrLineInfo must come between the MoveTo and the LineTo of its side. The top line ends
    // at 301, in step with the right edge of the first rectangle.
    EXPECT_EQ(framePart(p),
              (Calls{"Rectangle(100,200,301,260,0)", "MoveTo(100,200)", "SetCurrLineInfo(1,4,0)", "LineTo(301,200)",
                     "MoveTo(100,200)", "SetCurrLineInfo(4,1,0)", "LineTo(100,260)"}));
}

TEST(TextCellDraw, FourLinesOfTheirOwnWhenTheFrameTypeIsSet)
{
    RecordingPaper p(12, 0);
    CXTextCell c = plainCell();
    c.SetFrameType(1, 1);
    // Each colour equals its line number, so a recorded colour tells which line was used for a
    // side.
    c.SetFrameColor(1, 1);
    c.SetFrameColor(2, 2);
    c.SetFrameColor(3, 3);
    c.SetFrameColor(4, 4);
    vq_string text("");
    rect r(0, 0, 10, 10);
    c.DrawTextBox(&p, text, r, 100, 100, 100);
    // top line 1, right line 4, bottom line 2, left line 3
    EXPECT_EQ(
        p.only("SetLineColor"),
        (Calls{"SetLineColor(268435456)", "SetLineColor(1)", "SetLineColor(4)", "SetLineColor(2)", "SetLineColor(3)"}));
}

TEST(TextCellDraw, SpecialCellsGetTheirContentFromThePaper)
{
    // Type 4 alone gets the whole rectangle and the special string. With 0x100 the margins are
    // taken off, 100 + 2, 200 + 3, 300 - 4 and 260 - 5, and the cell's text is passed instead; the
    // recorded type 260 is 256 + 4.
    struct Case {
        int type;
        const char* call;
    } cases[] = {
        {4, "DrawSpecial(100,200,300,260,4,data,3,\"obraz\",0)"},
        {4 | 0x100, "DrawSpecial(102,203,296,255,260,data,3,\"tekst\",0)"},
    };
    for (const Case& k : cases) {
        RecordingPaper p(12, 0);
        CXTextCell c = plainCell();
        c.SetMargins(2, 3, 5, 4); // left, top, bottom, right
        c.SetFrameType(k.type, 1);
        c.GetData().binaryData.buffer = new char[3]{1, 2, 3};
        // The size is a field of its own and must match the buffer; it is the 3 after "data" in
        // the expected calls.
        c.GetData().binaryData.size = 3;
        c.SetSpecialString(vq_string("obraz"));
        vq_string text("tekst");
        rect r(100, 200, 300, 260);
        c.DrawTextBox(&p, text, r, 100, 100, 100);
        EXPECT_EQ(p.only("DrawSpecial"), (Calls{k.call})) << k.type;
        EXPECT_TRUE(p.only("ExtTextOutA").empty()) << k.type;
    }
}

TEST(TextCellDraw, LinesAreSpacedAndEmptyLinesSkipped)
{
    // The step between lines is 12 x lineSpace / 1000: 12, 18 for 1500 and 15 for 1250. An empty
    // line makes no call but still takes its step, so C in the second case lands on 200 + 2 x 12 =
    // 224.
    struct Case {
        const char* text;
        int lineSpace;
        Calls out;
    } cases[] = {
        {"A\rB\rC", 1000, {textOut(100, 200, "A"), textOut(100, 212, "B"), textOut(100, 224, "C")}},
        {"A\r\rC", 1000, {textOut(100, 200, "A"), textOut(100, 224, "C")}},
        {"A\r\nB", 1500, {textOut(100, 200, "A"), textOut(100, 218, "B")}},
        {"A\nB", 1250, {textOut(100, 200, "A"), textOut(100, 215, "B")}}, // 15 from 12 x 1.25
    };
    for (const Case& k : cases) {
        RecordingPaper p(12, 0);
        CXTextCell c = plainCell();
        c.SetLineSpace(k.lineSpace);
        // Clears the default word wrap, which leaves the breaks in the text as the only source of
        // lines.
        c.SetWrdWrap(0);
        vq_string text(k.text);
        rect r(100, 200, 300, 260);
        EXPECT_EQ(c.DrawTextBox(&p, text, r, 100, 100, 100), 0);
        EXPECT_EQ(p.only("ExtTextOutA"), k.out) << k.text;
    }
}

TEST(TextCellDraw, AlignmentByPaperKind)
{
    // Kind 0 aligns by itself: it gets a mode and an anchor, 102 + 190 for the right edge or 102 +
    // 95 for the centre. Kinds 2 and 4 get a computed start and no SetTextAlign: "abcd" is 4 wide,
    // so right is 190 - 4 and centre (190 - 4) / 2 = 93.
    struct Case {
        int kind;
        unsigned just;
        Calls out;
    } cases[] = {
        {0, 0, {"SetTextAlign(0)", textOut(102, 200, "abcd")}},
        {0, 0x10, {"SetTextAlign(2)", textOut(102 + 190, 200, "abcd")}},
        {0, 0x20, {"SetTextAlign(6)", textOut(102 + 95, 200, "abcd")}},
        {4, 0x10, {textOut(102 + 190 - 4, 200, "abcd")}},
        {4, 0x20, {textOut(102 + 93, 200, "abcd")}},
        {2, 0x20, {textOut(102 + 93, 200, "abcd")}},
        {4, 0, {textOut(102, 200, "abcd")}},
        // Both bits, as a legacy import leaves them: right-aligned, as the layout cuts it.
        {0, 0x30, {"SetTextAlign(2)", textOut(102 + 190, 200, "abcd")}},
        {4, 0x30, {textOut(102 + 190 - 4, 200, "abcd")}},
    };
    for (const Case& k : cases) {
        RecordingPaper p(12, k.kind);
        CXTextCell c = plainCell();
        c.SetMargins(2, 0, 0, 8); // inner width 190
        c.GetData().justFlags = k.just;
        vq_string text("abcd");
        rect r(100, 200, 300, 260);
        c.DrawTextBox(&p, text, r, 100, 100, 100);
        // Both sorts of call go into one list, so the test also checks that the alignment is set
        // before the text is drawn.
        Calls got;
        for (const std::string& call : p.calls)
            if (call.rfind("SetTextAlign", 0) == 0 || call.rfind("ExtTextOutA", 0) == 0) got.push_back(call);
        EXPECT_EQ(got, k.out) << "kind " << k.kind << " just " << k.just;
    }
}

TEST(TextCellDraw, OwnExpressionIsDrawnFromACopy)
{
    RecordingPaper p(12, 0);
    CXTextCell c = plainCell();
    c.SetExpr(vq_string("jeden dwa trzy"));
    // "jeden dwa" needs 9 units, one more than the width, so at least two lines result.
    rect r(100, 200, 108, 260); // 8 units wide: the words wrap
    c.DrawTextBox(&p, r, 100, 100, 100);
    // Wrapping writes its breaks into the text it is given. Working on the cell's own expression
    // would store them there and change later layouts at other widths.
    EXPECT_EQ(str(c.GetExpr()), "jeden dwa trzy");
    EXPECT_GE(p.only("ExtTextOutA").size(), 2u);
}

TEST(TextCellDraw, PreparedDrawingUsesTheEarlierLayout)
{
    RecordingPaper p(12, 0);
    CXTextCell c = plainCell();
    vq_string text("A\rB");
    rect r(100, 200, 300, 260);
    // The layout may rewrite the text and resize r, and it keeps its result and scaled margins in
    // the cell. The prepared drawing therefore needs the same cell, text and rectangle.
    ASSERT_EQ(c.PrepareTextBox(&p, text, r, 100, 100, 100, 0), 1);
    // Drops the font and colour calls of the preparation, so that a SetFontName found below can
    // only come from a second layout.
    p.calls.clear();
    c.DrawPreparedTextBox(&p, r, text);
    EXPECT_TRUE(p.only("SetFontName").empty()); // no second layout
    EXPECT_EQ(p.only("ExtTextOutA"), (Calls{textOut(100, 200, "A"), textOut(100, 212, "B")}));

    // A layout that found no room: the frame is drawn, the text is not.
    rect none(100, 200, 100, 260);
    // A rectangle without width leaves no inner box, so the answer is 0 and the text stays as it
    // was.
    EXPECT_EQ(c.PrepareTextBox(&p, text, none, 100, 100, 100, 0), 0);
    p.calls.clear();
    c.DrawPreparedTextBox(&p, none, text);
    EXPECT_FALSE(p.only("Rectangle").empty());
    EXPECT_TRUE(p.only("ExtTextOutA").empty());
    // The flag lasted for that one call: the next drawing lays out again.
    p.calls.clear();
    c.DrawTextBox(&p, text, r, 100, 100, 100);
    EXPECT_FALSE(p.only("SetFontName").empty());
}
