// Scrolling a live table by records, pages and the skip bar, keeping the current cell
// in view, and moving columns, on a real table window offscreen.
#include "views/tests/views_fixture.h"

namespace {

using viewstest::docNumber;
using viewstest::TableWindow;
using viewstest::ViewsTest;

// Both helpers need a table already painted: g() goes through the window and rec() through t,
// which stays 0 until a test stores its handle there.
class ScrollTest : public ViewsTest {
protected:
    forms::Grid* g() { return window->grid[0]; }
    std::int32_t rec(int row) { return g4rowRecNo(t, row); }
    g4tHandle t = 0;
};

TEST_F(ScrollTest, PastTheLastRecordAndBeforeTheFirst)
{
    const dbHndl h = makeDocs(40);
    declareDocs(h);
    t = paintDocs(h);
    const int rows = g()->rows();
    ASSERT_GT(rows, 10);
    // Record 1 is already in row 1, so a step back answers 4 and moves nothing.
    EXPECT_EQ(g4scroll(t, -1), 4);
    EXPECT_EQ(rec(1), 1);

    // The bottom row shows the last record.
    g4refreshFrom(t, 40 - (rows - 2));
    // Row 0 is the heading, so the last data row has index rows - 1. With 20 rows the start is 40
    // - 18 = 22, and row 19 then shows 22 + 18 = 40.
    ASSERT_EQ(rec(rows - 1), 40);
    struct Step {
        int result;
        std::int32_t first, bottom, aboveBottom;
    };
    const int top = 40 - (rows - 2);
    // The steps build on one another: each starts from the position the one before it left, so
    // their order matters. A 0 in a record column means a blank row.
    const Step steps[] = {
        {0, top + 1, 0, 40}, // a blank row is added at the bottom, the top row dropped
        {0, top + 2, 0, 0}, // one more blank row below it
        {3, top + 2, 0, 0}, // then nothing moves
    };
    for (const Step& s : steps) {
        EXPECT_EQ(g4scroll(t, 1), s.result);
        EXPECT_EQ(g()->rows(), rows);
        EXPECT_EQ(rec(1), s.first);
        EXPECT_EQ(rec(rows - 1), s.bottom);
        EXPECT_EQ(rec(rows - 2), s.aboveBottom);
    }
    // Up again from there.
    EXPECT_EQ(g4scroll(t, -2), 0);
    // Two records back undo the two blank rows: the top goes from top + 2 to top and record 40 is
    // at the bottom again.
    EXPECT_EQ(rec(1), top);
    EXPECT_EQ(rec(rows - 1), 40);
}

TEST_F(ScrollTest, PagesKeepTheRowIndex)
{
    const dbHndl h = makeDocs(200);
    declareDocs(h);
    t = paintDocs(h);
    // A page is two less than the number of data rows, so two records stay in view. With 20 rows
    // the page is 17: records 1 to 19 are followed by a page that starts at 18.
    const int page = g()->rows() - 3;
    {
        // The braces end the G4Suppress object before the paging call, so it covers the cursor
        // move alone.
        G4Suppress s(1);
        g()->setRow(5);
    }
    g4pageDown(t);
    EXPECT_EQ(rec(1), 1 + page);
    // The cursor stays at row 5 although that row now shows the record a page further on, and the
    // selection stays with it.
    EXPECT_EQ(g()->row(), 5);
    EXPECT_EQ(g()->selStartRow(), 5);
    EXPECT_GT(window->skip[0]->value(), 1);
    g4pageUp(t);
    EXPECT_EQ(rec(1), 1);
}

TEST_F(ScrollTest, SkipBarArrowAndDrag)
{
    const dbHndl h = makeDocs(1000);
    declareDocs(h);
    TableWindow& w = showWindow();
    // A grid of 20 rows.
    w.grid[0]->setHeight(20 * 255 - 100);
    std::int16_t def = 1;
    u4setTblDefOpt(h, 1, 0, 240);
    t = u4paintTable(h, w.grid[0], def, 1);
    // The checks below name row 19 as the bottom row, so exactly 20 rows are needed.
    ASSERT_EQ(g()->rows(), 20);
    g4syncSkipBar(t, w.skip[0]);
    const int before = w.skip[0]->value();
    {
        G4Suppress s(1);
        w.skip[0]->setValue(before + 1); // the arrow: SmallChange 1
    }
    // One step of the bar is one record: row 1 goes from record 1 to 2 and row 19 from 19 to 20.
    g4skipBarMoved(t, w.skip[0]);
    EXPECT_EQ(rec(1), 2);
    EXPECT_EQ(rec(19), 20);
    {
        G4Suppress s(1);
        w.skip[0]->setValue(500);
    }
    g4skipBarMoved(t, w.skip[0]);
    // A dragged position is approximate, so the top record may be up to two away from 500. The
    // next two checks count from the record that really landed there.
    EXPECT_NEAR(rec(1), 500, 2);
    EXPECT_EQ(rec(19), rec(1) + 18);
    EXPECT_EQ(cell(2, 1), docNumber(rec(1) + 1));
}

TEST_F(ScrollTest, TopRowSettlesOnTheNearestRowThatCanStandAtTheTop)
{
    const dbHndl h = makeDocs(100);
    declareDocs(h);
    t = paintDocs(h);
    for (int i = 0; i < 8; ++i) g4addRow(t, QString(), -1);
    const int last = g()->rows() - 1;
    // The last row cannot stand at the top, so the call settles on a smaller one.
    g4setTopRow(t, last, false);
    const int top = g()->topRow();
    EXPECT_GT(top, 1);
    EXPECT_LT(top, last);
    // The grid itself refuses one row further, which proves that top is the furthest row it
    // accepts.
    EXPECT_FALSE(g()->setTopRow(top + 1));
    // With true the current row and the start of the selection follow the new top row, beginning
    // at the first column that is not fixed.
    g4setTopRow(t, 3, true);
    EXPECT_EQ(g()->topRow(), 3);
    EXPECT_EQ(g()->row(), 3);
    EXPECT_EQ(g()->selStartRow(), 3);
    EXPECT_EQ(g()->selStartCol(), g()->fixedCols());
    EXPECT_EQ(g4gotoRow(t, 6, 2, false), 3);
    EXPECT_EQ(g()->col(), 2);
}

TEST_F(ScrollTest, ShowingColumnsAndTheirEdges)
{
    const dbHndl h = makeDocs(5);
    declareDocs(h);
    t = paintDocs(h);
    // The grid is made narrow so that column 4 can come into view only by scrolling columns 1 and
    // up out to the left.
    g()->setWidth(3000);
    {
        G4Suppress s(1);
        g()->setCol(4);
    }
    g4showCol(t);
    EXPECT_GT(g()->leftCol(), 1);
    // The edge is compared in twips rebuilt from whole pixels: the pixel count plus one,
    // multiplied back.
    EXPECT_EQ(g4colLeft(t, g()->leftCol()), (forms::Screen::toPixelsX(5) + 1) * forms::Screen::twipsPerPixelX());
    {
        G4Suppress s(1);
        g()->setCol(1);
    }
    g4showCol(t);
    EXPECT_EQ(g()->leftCol(), 1);
    g4selectCol(t);
    EXPECT_EQ(g()->selStartCol(), 1);
    EXPECT_EQ(g()->selEndRow(), g()->rows() - 1);
    g4unselectCols(t);
    // An empty selection is expressed by an end column one less than the start column.
    EXPECT_EQ(g()->selEndCol(), g()->selStartCol() - 1);
}

TEST_F(ScrollTest, MovingColumns)
{
    const dbHndl h = makeDocs(3);
    declareDocs(h, 1, 2); // data column 1 stays fixed
    t = paintDocs(h);
    {
        G4Suppress s(1);
        g()->setRow(2);
        g()->setCol(2);
    }
    g4moveCol(t, 0, -1); // left of the first scrolling column: nothing
    EXPECT_EQ(g4colField(t, 2), 2);
    // Column 2 moves two places right: its field 2 lands in column 4 and field 3 drops into column
    // 2. g4colField maps column to field and g4fieldCol the other way, and both must agree.
    g4moveCol(t, 2, 2);
    EXPECT_EQ(g4colField(t, 4), 2);
    EXPECT_EQ(g4fieldCol(t, 2), 4);
    EXPECT_EQ(g4fieldCol(t, 3), 2);
    // Width, heading, cell text, alignment and the current cell travel with the column, so the
    // cursor goes from column 2 to 4 in the same row.
    EXPECT_EQ(g()->colWidth(4), 3300);
    EXPECT_EQ(cell(0, 4), QStringLiteral("Kontrahent"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("25,00"));
    EXPECT_EQ(g()->col(), 4);
    EXPECT_EQ(g()->row(), 2);
    EXPECT_EQ(g()->colAlignment(2), 1);

    g4setFlags(t, TBLDEF_FIXED_COLS);
    g4moveCol(t, 4, -1);
    // With TBLDEF_FIXED_COLS set, the move left has no effect and field 2 stays in column 4.
    EXPECT_EQ(g4colField(t, 4), 2);
}

} // namespace
