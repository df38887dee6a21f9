// The character page of text printers: cells with frames become box-drawing
// characters where their lines meet, texts stand in the character grid.

#include "report/engine/char_paper.h"
#include "report/model/text_cell.h"

#include <gtest/gtest.h>

namespace {

// A cell of the character grid with one character of margin on each side.
CXTextCell gridCell(const char* text, unsigned just = 0, int frameWidth = 1)
{
    CXTextCell c;
    c.SetExpr(vq_string(text));
    c.SetMargins(254, 254, 254, 254); // one column, one line
    c.SetJustFlag(just, 1);
    c.SetFrameWidth(frameWidth, 0);
    return c;
}

void draw(CCharPaper& p, CXTextCell c, int left, int top, int right, int bottom)
{
    rect r(left, top, right, bottom);
    c.DrawTextBox(&p, r, 100, 100, 100);
}

} // namespace

TEST(CharPaper, NeighbouringFramesShareTheirLine)
{
    CCharPaper p;
    EXPECT_EQ(p.GetPaperKind(), 2);
    draw(p, gridCell("Nr"), 0, 0, 10, 3);
    draw(p, gridCell("Za\xBF\xF3\xB3\xE6", 0x10), 10, 0, 20, 3);
    draw(p, gridCell("razem", 0x20), 0, 2, 20, 5);
    const QStringList lines = p.PageLines(1);
    const QStringList expected = {
        QString::fromUtf8("┌─────────┬─────────┐"), QString::fromUtf8("│Nr       │  Zażółć │"),
        QString::fromUtf8("├─────────┴─────────┤"), QString::fromUtf8("│      razem        │"),
        QString::fromUtf8("└───────────────────┘"),
    };
    EXPECT_EQ(lines, expected) << lines.join('\n').toStdString();
}

TEST(CharPaper, WideLinesAreDoubleAndPartialFramesOpen)
{
    CCharPaper p;
    draw(p, gridCell("A", 0, 2), 0, 0, 4, 3);
    CXTextCell open = gridCell("B");
    open.SetFrameAttr(1 | 2); // top and bottom only
    draw(p, open, 6, 0, 10, 3);
    const QStringList expected = {
        QString::fromUtf8("╔═══╗ ─────"),
        QString::fromUtf8("║A  ║  B"),
        QString::fromUtf8("╚═══╝ ─────"),
    };
    EXPECT_EQ(p.PageLines(1), expected) << p.PageLines(1).join('\n').toStdString();
}

TEST(CharPaper, PagesTextAndBounds)
{
    CCharPaper p;
    rPage page;
    page.width = 21000;
    page.height = 29700;
    page.margin3 = 1000;
    p.InitPaper(0, &page);
    std::int32_t l = -1, t = -1, r = -1, b = -1;
    p.GetMargins(l, t, r, b);
    EXPECT_EQ(r, 1000);
    // 21 cm at 10 characters to the inch, 29.7 cm at 6 lines.
    std::int32_t w = 21000, h = 29700;
    p.HiMetricToLog(w, h);
    EXPECT_EQ(w, 83);
    EXPECT_EQ(h, 70);
    // Text outside the page is cut, never written outside the grid.
    p.ExtTextOutA(80, 69, 0, nullptr, "abcdef", 6, nullptr);
    p.ExtTextOutA(-3, -1, 0, nullptr, "xyz", 3, nullptr);
    p.MoveTo(-100000, 5);
    p.LineTo(100000, 5);
    p.NextPage();
    p.ExtTextOutA(0, 0, 0, nullptr, "Strona 2", 8, nullptr);
    ASSERT_EQ(p.PageCount(), 2);
    const QStringList first = p.PageLines(1);
    ASSERT_EQ(first.size(), 70);
    EXPECT_EQ(first[69], QString(80, ' ') + "abc");
    EXPECT_EQ(first[5], QString(83, QChar(u'─')));
    EXPECT_EQ(p.PageText(2), QStringLiteral("Strona 2\r\n\f"));
    EXPECT_TRUE(p.PageLines(3).isEmpty());
}
