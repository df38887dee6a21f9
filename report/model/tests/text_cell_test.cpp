// The text cell: its defaults and accessors, and the layout on the unit paper (every
// byte one unit wide, lines 10 units high).

#include "report/model/text_cell.h"
#include "report/model/tests/test_papers.h"

#include "report/model/tests/report_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Layout {
    std::string text;
    std::int32_t width;
    std::int32_t height;
};

// FormatTextBox of text on the unit paper.
Layout format(CXTextCell& cell, const std::string& text, std::int32_t width, std::int32_t height, int layout,
              unsigned align = 0, int lineSpace = 1000, std::int32_t room = 100000, UnitPaper* paper = nullptr)
{
    UnitPaper unit;
    vq_string s(text.c_str());
    cell.FormatTextBox(paper ? paper : &unit, s, &width, &height, lineSpace, layout, align, room);
    return {str(s), width, height};
}

} // namespace

TEST(TextCell, NewCellHasTheDocumentedDefaults)
{
    const CXTextCell cell(7);
    const rCell& c = cell.GetData();
    EXPECT_EQ(c.groupId, 7);
    EXPECT_EQ(c.visible, 1);
    EXPECT_EQ(str(c.expr), "0");
    EXPECT_EQ(c.top, 0);
    EXPECT_EQ(c.left, 0);
    EXPECT_EQ(c.width, 2000);
    EXPECT_EQ(c.height, 1000);
    EXPECT_EQ(c.lineSpace, 1000);
    for (std::int32_t m : {c.leftMargin, c.topMargin, c.rightMargin, c.bottomMargin}) EXPECT_EQ(m, 30);
    EXPECT_EQ(str(c.fontName), "Arial CE");
    EXPECT_EQ(c.fontSize, 12);
    EXPECT_EQ(c.cellLogic, 8);
    EXPECT_EQ(c.frameAttr, 15);
    EXPECT_EQ(c.frameType, 0);
    EXPECT_EQ(c.backColor, 0xC4FFFFu);
    EXPECT_EQ(c.justFlags, 0u);
    EXPECT_EQ(c.tabArea, 0u);
    for (int line = 1; line <= 4; ++line) {
        EXPECT_EQ(cell.GetFrameColor(line), 0u);
        EXPECT_EQ(cell.GetFrameWidth(line), 1);
        EXPECT_EQ(cell.GetFrameStyle(line), 0);
    }
    EXPECT_EQ(str(c.numberFormat), "");
    EXPECT_EQ(str(c.dateSeparators), "");
    EXPECT_EQ(CXTextCell().GetGroupId(), 0);
}

TEST(TextCell, MarginsComeLeftTopBottomRight)
{
    CXTextCell cell;
    cell.SetMargins(1, 2, 3, 4);
    EXPECT_EQ(cell.GetLeftMargin(), 1);
    EXPECT_EQ(cell.GetTopMargin(), 2);
    EXPECT_EQ(cell.GetBottomMargin(), 3);
    EXPECT_EQ(cell.GetRightMargin(), 4);
    std::int32_t l = 0, t = 0, b = 0, r = 0;
    cell.GetMargins(l, t, b, r);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(r, 4);
}

TEST(TextCell, AlignmentBitsExcludeEachOther)
{
    struct Step {
        unsigned bits;
        int on;
        unsigned expected;
    };
    const Step steps[] = {
        {0x20, 1, 0x20},  {0x10, 1, 0x10}, {0x100, 1, 0x110}, {0x20, 1, 0x120},
        {0x100, 0, 0x20}, {0, 1, 0x00},    {0x110, 1, 0x110}, {0x10, 0, 0x100},
    };
    CXTextCell cell;
    for (const Step& s : steps) {
        cell.SetJustFlag(s.bits, s.on);
        EXPECT_EQ(cell.GetJustFlag(0), s.expected) << std::hex << s.bits << " " << s.on;
    }
    cell.SetJustFlag(0x130, 1);
    EXPECT_EQ(cell.GetJustFlag(0x30), 0x30u);
}

TEST(TextCell, SeparatorsArePaddedWithBlanks)
{
    struct Case {
        const char* before;
        char range, decimal; // 0: not set
        const char* after;
        char gotRange, gotDecimal;
    } cases[] = {
        {"", 0, ',', " ,", ' ', ','}, {"", '.', 0, ". ", '.', ' '},     {"x", 0, ',', "x,", 'x', ','},
        {"x", 0, 0, "x", 'x', ' '},   {"ab", '.', ',', ".,", '.', ','},
    };
    for (const Case& c : cases) {
        CXTextCell cell;
        cell.SetNumberSeparators(vq_string(c.before));
        cell.SetDateSeparators(vq_string(c.before));
        if (c.range) cell.SetRangeSeparator(c.range), cell.SetDateSeparator(c.range);
        if (c.decimal) cell.SetDecimalSeparator(c.decimal), cell.SetHourSeparator(c.decimal);
        EXPECT_EQ(str(cell.GetData().numberSeparators), c.after) << c.before;
        EXPECT_EQ(str(cell.GetData().dateSeparators), c.after) << c.before;
        EXPECT_EQ(cell.GetRangeSeparator(), c.gotRange);
        EXPECT_EQ(cell.GetDecimalSeparator(), c.gotDecimal);
        EXPECT_EQ(cell.GetHourSeparator(), c.gotDecimal);
        EXPECT_EQ(str(cell.GetNumberSeparators()), std::string() + c.gotRange + c.gotDecimal);
        EXPECT_EQ(str(cell.GetDateSeparators()), std::string() + c.gotRange + c.gotDecimal);
    }
    // A separator text shared with another holder changes only in the cell.
    vq_string shared(" ,");
    CXTextCell cell;
    cell.SetNumberSeparators(shared);
    cell.SetDecimalSeparator('.');
    EXPECT_EQ(str(shared), " ,");
}

TEST(TextCell, FrameLinesTabsAndFlags)
{
    CXTextCell cell;
    cell.SetFrameColor(0xFF, 0);
    cell.SetFrameWidth(3, 2);
    cell.SetFrameStyle(2, 4);
    cell.SetFrameStyle(9, 5); // no such line
    EXPECT_EQ(cell.GetData().frameColor3, 0xFFu);
    EXPECT_EQ(cell.GetFrameColor(0), 0xFFu);
    EXPECT_EQ(cell.GetFrameWidth(2), 3);
    EXPECT_EQ(cell.GetFrameWidth(1), 1);
    EXPECT_EQ(cell.GetFrameStyle(4), 2);
    EXPECT_EQ(cell.GetFrameStyle(5), 0);
    EXPECT_EQ(cell.GetFrameStyle(-1), 0);

    cell.SetXTab(0x1234);
    cell.SetYTab(0x0100);
    cell.SetArea(0x120000);
    EXPECT_EQ(cell.GetXTab(), 0x34u);
    EXPECT_EQ(cell.GetYTab(), 0x100u);
    EXPECT_EQ(cell.GetArea(), 0x20000u);
    EXPECT_EQ(cell.GetData().tabArea, 0x20134u);

    cell.SetTextWrapMode(16, 1);
    EXPECT_EQ(cell.GetCellLogic(), 16);
    cell.SetCellLogic(0x82, 1);
    EXPECT_EQ(cell.GetWrdWrap(), 0x92);
    EXPECT_EQ(cell.IsCellLogicOn(0x80), 1);
    EXPECT_EQ(cell.IsCellLogicOn(0x40), 0);
    cell.SetTextWrapMode(16, 0);
    EXPECT_EQ(cell.GetCellLogic(), 0x82);

    EXPECT_EQ(cell.GetTextTransparent(), 1);
    cell.SetTextTransparent(0);
    EXPECT_EQ(cell.GetFontAttrFlag(0x10), 0x10);
    EXPECT_EQ(cell.GetTextTransparent(), 0);
    cell.SetTextTransparent(1);
    EXPECT_EQ(cell.GetFontAttr(), 0);

    EXPECT_EQ(cell.IsSpecialCell(), 0);
    cell.SetFrameType(0x104, 1);
    EXPECT_EQ(cell.IsSpecialCell(), 1);
    EXPECT_EQ(cell.IsFrameType(0x200), 0);
    cell.SetFrameType(4, 0);
    EXPECT_EQ(cell.GetData().frameType, 0x100);

    cell.SetPrivateMask(0x9, 1);
    cell.SetPrivateMask(0x1, 0);
    EXPECT_EQ(cell.GetPrivateMask(), 0x8u);
}

TEST(TextCellLayout, LinesAreCountedAndReadByTheirBreaks)
{
    // Grow makes the height lines x 10; clip to two lines shows how they are read.
    struct Case {
        const char* text;
        std::int32_t grownHeight;
        const char* clippedToTwo;
    } cases[] = {
        {"a\r\n\r\nb", 30, "a\r\r"}, {"a\r\n", 20, "a\r\n"}, // one line read, two counted: not clipped at 20
        {"a\n\rb\rc", 30, "a\rb\r"}, {"", 10, ""},           {"a\n\nb", 30, "a\r\n\r"},
    };
    for (const Case& c : cases) {
        CXTextCell cell;
        const Layout grown = format(cell, c.text, 100, 0, CXTextCell::LogicGrow);
        EXPECT_EQ(grown.height, c.grownHeight) << c.text;
        EXPECT_EQ(grown.text, c.text);
        const Layout clipped = format(cell, c.text, 100, 20, CXTextCell::LogicClip);
        EXPECT_EQ(clipped.text, c.clippedToTwo) << c.text;
    }
}

TEST(TextCellLayout, CutModeFitsEveryLineByItsAlignment)
{
    struct Case {
        const char* text;
        unsigned align;
        std::int32_t width;
        const char* expected;
    } cases[] = {
        {"abcdefg", 0, 4, "abcd\n"},
        {"abcdefg", CXTextCell::JustCentre, 4, "cde\n"},
        {"abcdefg", CXTextCell::JustRight, 4, "defg\n"},
        {"ab\nabcdef", 0, 4, "ab\nabcd\n"},
        {"abcdefg", CXTextCell::JustCentre, 0, "d\n"}, // stops with one character left
        {"abc", 0, 4, "abc"}, // nothing is too wide: the text stays
        {"abcdefg", CXTextCell::JustMask, 4, "defg\n"}, // both bits: right, as it is drawn
    };
    for (const Case& c : cases) {
        CXTextCell cell;
        EXPECT_EQ(format(cell, c.text, c.width, 100, CXTextCell::WrapCut, c.align).text, c.expected)
            << c.text << " align " << c.align;
    }
}

TEST(TextCellLayout, ReplaceModeReplacesOnlyTheLinesThatAreTooWide)
{
    struct Case {
        const char* text;
        std::int32_t width;
        unsigned align;
        const char* expected;
    } cases[] = {
        {"toolong", 5, 0, "###\n"},
        {"toolong", 2, 0, "##\n"},
        {"toolong", 2, CXTextCell::JustRight, "##\n"},
        {"ab\ntoolong\ncd", 5, 0, "ab\n###\ncd\n"},
    };
    for (const Case& c : cases) {
        CXTextCell cell;
        cell.SetReplaceString(vq_string("###"));
        EXPECT_EQ(format(cell, c.text, c.width, 100, CXTextCell::WrapReplace, c.align).text, c.expected) << c.text;
    }
}

TEST(TextCellLayout, WordWrapBreaksBeforeWordsAndCutsLongOnes)
{
    struct Case {
        const char* text;
        std::int32_t width;
        const char* expected;
    } cases[] = {
        {"aaa bbb ccc", 7, "aaa bbb\nccc"},
        {"abcdefgh", 4, "abcd\nefgh"},
        {"abcdefghij", 3, "abc\ndef\nghi\nj"},
        {"ab cdefghij", 4, "ab \ncdef\nghij"}, // the blank before a cut word stays
        {"x", 0, "x\n"}, // a one-character word keeps its line
        {"ab\r\ncd ef", 4, "ab\ncd\nef"}, // a break pair becomes one LF
        {"aaa bbb\n", 5, "aaa\nbbb\n"},
        {"aaa\tbbb ccc", 7, "aaa\tbbb\nccc"}, // a tab is a blank: nothing is dropped
        {"aaa bbb\tccc", 7, "aaa bbb\nccc"},
        {"ab\x01"
         "cd efgh",
         1, "a\nb"}, // another control character ends the wrap
        {"short", 10, "short"}, // fits: not wrapped
    };
    for (const Case& c : cases) {
        CXTextCell cell;
        EXPECT_EQ(format(cell, c.text, c.width, 100, CXTextCell::WrapWord).text, c.expected) << c.text;
    }
}

TEST(TextCellLayout, WidenGrowAndTheirLimits)
{
    CXTextCell cell;
    // Widen to the widest line, or to the room left to the page's right margin.
    EXPECT_EQ(format(cell, "abcdefghij\nab", 4, 100, CXTextCell::LogicWiden).width, 10);
    EXPECT_EQ(format(cell, "abcdefghij", 4, 100, CXTextCell::LogicWiden, 0, 1000, 6).width, 6);
    UnitPaper characterPaper(10, 4);
    EXPECT_EQ(format(cell, "abcdefghij", 4, 100, CXTextCell::LogicWiden, 0, 1000, 100000, &characterPaper).width, 4);
    // Widened first, the word wrap finds nothing to do.
    EXPECT_EQ(format(cell, "aaa bbb", 4, 100, CXTextCell::LogicWiden | CXTextCell::WrapWord).text, "aaa bbb");

    // Grow: line height 1500 x 10 / 1000 = 15; three lines need 45.
    const Layout grown = format(cell, "a\nb\nc", 10, 20, CXTextCell::LogicGrow, 0, 1500);
    EXPECT_EQ(grown.height, 45);
    EXPECT_EQ(format(cell, "a\nb\nc", 10, 50, CXTextCell::LogicGrow, 0, 1500).height, 50); // already enough
    EXPECT_EQ(format(cell, "a", 10, 0, CXTextCell::LogicGrow, 0, 1550).height, 16); // 15.5 rounds up

    // The limit r1 is HiMetric, converted with the horizontal factor.
    UnitPaper scaled;
    scaled.SetHiMetricToLogFactor(10.0f, 1000.0f);
    cell.SetR1(2000); // 20 logical units horizontally
    EXPECT_EQ(
        format(cell, "a\nb\nc", 10, 0, CXTextCell::LogicGrow | CXTextCell::LogicGrowLimit, 0, 1000, 100000, &scaled)
            .height,
        20);

    // Grow and clip together: everything fits once grown.
    EXPECT_EQ(format(cell, "a\nb\nc", 10, 0, CXTextCell::LogicGrow | CXTextCell::LogicClip).text, "a\nb\nc");
    // Wrapped, then clipped to two lines.
    EXPECT_EQ(format(cell, "aaa bbb ccc", 3, 20, CXTextCell::WrapWord | CXTextCell::LogicClip).text, "aaa\rbbb\r");
}

TEST(TextCellLayout, PrepareSetsThePaperAndAnswersWhetherThereWasRoom)
{
    CXTextCell cell;
    cell.SetFontName(vq_string("Arial CE"));
    cell.SetFontSize(12);
    cell.SetFontAttr(0x10);
    cell.SetBackColor(0x123456);
    cell.SetFontColor(0xFF);
    cell.SetMargins(0, 0, 0, 0);

    // No inner width: the text and the size stay, the answer is 0.
    RecordingPaper paper;
    vq_string text("aaa bbb");
    rect none(0, 0, 0, 10);
    EXPECT_EQ(cell.PrepareTextBox(&paper, text, none, 100, 100, 150, 0), 0);
    EXPECT_EQ(str(text), "aaa bbb");
    EXPECT_EQ(none.right, 0);
    EXPECT_EQ(none.bottom, 10);
    EXPECT_EQ(cell.GetPreparedResult(), 0);
    const std::vector<std::string> expected
        = {"SetFontName(Arial CE)", "SetFontSize(18)", "SetFontAttr(16)", "SetFillColor(1193046)", "SetFontColor(255)"};
    EXPECT_EQ(paper.calls, expected);

    // A HiMetric rectangle with a text that fits comes back unchanged.
    UnitPaper unit;
    unit.SetHiMetricToLogFactor(10.0f, 10.0f); // 100 HiMetric units per logical unit
    cell.SetWrdWrap(CXTextCell::WrapWord);
    rect box(1000, 2000, 2000, 4000); // 10 x 20 logical
    vq_string fits("abc");
    EXPECT_EQ(cell.PrepareTextBox(&unit, fits, box, 100, 100, 100, 1), 1);
    EXPECT_EQ(box.left, 1000);
    EXPECT_EQ(box.top, 2000);
    EXPECT_EQ(box.right, 2000);
    EXPECT_EQ(box.bottom, 4000);

    // Grown in logical units: the bottom follows the lines; in HiMetric units it is
    // converted back.
    cell.SetWrdWrap(CXTextCell::WrapWord | CXTextCell::LogicGrow);
    rect logical(5, 5, 9, 10); // 4 x 5
    vq_string words("aaa bbb ccc");
    EXPECT_EQ(cell.PrepareTextBox(&unit, words, logical, 100, 100, 100, 0), 1);
    EXPECT_EQ(str(words), "aaa\nbbb\nccc");
    EXPECT_EQ(logical.right, 9);
    EXPECT_EQ(logical.bottom, 35);
    rect himetric(0, 0, 400, 500);
    vq_string again("aaa bbb ccc");
    EXPECT_EQ(cell.PrepareTextBox(&unit, again, himetric, 100, 100, 100, 1), 1);
    EXPECT_EQ(himetric.right, 400);
    EXPECT_EQ(himetric.bottom, 3000);
}

TEST(TextCellLayout, MarginsAreConvertedAndZoomed)
{
    CXTextCell cell;
    cell.SetMargins(100, 200, 300, 400); // left, top, bottom, right
    cell.SetWrdWrap(0);
    UnitPaper unit;
    unit.SetHiMetricToLogFactor(10.0f, 10.0f); // margins 1, 2, 3, 4 logical
    vq_string text("x");
    rect r(0, 0, 100, 100);
    EXPECT_EQ(cell.PrepareTextBox(&unit, text, r, 200, 50, 100, 0), 1);
    const rect& m = cell.GetScaledMargins();
    EXPECT_EQ(m.left, 2);
    EXPECT_EQ(m.right, 8);
    EXPECT_EQ(m.top, 1);
    EXPECT_EQ(m.bottom, 1); // 3 x 50 / 100 truncated
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 100);

    // The room to the page's right margin limits widening: page 21000, right margin
    // 1000, left edge at 19800 (one logical unit per HiMetric unit): room 200.
    CXTextCell wide;
    wide.SetMargins(0, 0, 0, 0);
    wide.SetWrdWrap(CXTextCell::LogicWiden);
    UnitPaper page;
    page.margins[2] = 1000;
    const std::string longLine(300, 'w');
    vq_string line(longLine.c_str());
    rect at(19800, 0, 19810, 10);
    EXPECT_EQ(wide.PrepareTextBox(&page, line, at, 100, 100, 100, 0), 1);
    EXPECT_EQ(at.right, 20000);
}
