// Column editing of a shown live table: deleting, replacing and inserting columns.
#include "views/MV_G4EX.h"

#include "views/tests/views_fixture.h"

namespace {

using viewstest::docNumber;
using viewstest::ViewsTest;

// Six documents in a shown grid of six columns: the fixed column 0, fields 1 to 4 in columns 1 to
// 4, and a filler at the end. Each test starts from this layout.
class ColumnTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        // Record 4 of these documents is a deleted one, which the check of the mark after a
        // replacement relies on.
        h = makeDocs(6, true);
        declareDocs(h);
        t = paintDocs(h);
    }
    forms::Grid* g() { return window->grid[0]; }
    void at(int row, int col)
    {
        G4Suppress s(1);
        g()->setRow(row);
        g()->setCol(col);
    }
    dbHndl h = 0;
    g4tHandle t = 0;
};

// The return value is the number of data columns left, or 0 when nothing was deleted. Columns to
// the right move down by one: the amount goes from 3 to 2.
TEST_F(ColumnTest, Deleting)
{
    at(2, 3); // the amount
    int col = 2;
    EXPECT_EQ(g4delCol(t, col, true), 3);
    EXPECT_EQ(g()->cols(), 5);
    EXPECT_EQ(g()->col(), 2);
    EXPECT_EQ(g4colField(t, g()->col()), 3); // the same field stays current
    EXPECT_EQ(cell(0, 2), QStringLiteral("Wartość"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("25,00"));
    EXPECT_EQ(g()->colAlignment(2), 1);
    EXPECT_EQ(g4fieldCol(t, 2), 0);
    EXPECT_EQ(g4fieldCol(t, 4), 3);

    col = 0; // the current column
    EXPECT_EQ(g4delCol(t, col, true), 2);
    // The 0 passed in is replaced by the number of the column really deleted.
    EXPECT_EQ(col, 2);
    EXPECT_EQ(g4fieldCol(t, 3), 0);
    col = 7;
    EXPECT_EQ(g4delCol(t, col, true), 0);
    col = 1;
    EXPECT_EQ(g4delCol(t, col, false), 1);
    EXPECT_EQ(g4delCol(t, col, false), 0); // the last column stays
}

TEST_F(ColumnTest, ReplacingAndTheFiller)
{
    at(1, 1);
    int col = 1;
    EXPECT_TRUE(g4setCol(t, col, 2, 2000, QStringLiteral("Nazwa <T1>"), QString(), true));
    EXPECT_EQ(g4fieldCol(t, 1), 0);
    // Field 2 now stands in columns 1 and 2, and the lookup gives the first.
    EXPECT_EQ(g4fieldCol(t, 2), 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("Nazwa ") + fm4addDaysText(fm4todayText(), 1));
    EXPECT_EQ(cell(3, 1), QStringLiteral("Auto-Części Gdańsk"));
    EXPECT_TRUE(hasPicture(4, 1)); // the deleted record
    EXPECT_FALSE(hasPicture(3, 1));
    EXPECT_EQ(g()->colWidth(1), 2000);
    EXPECT_EQ(g()->row(), 1);

    col = g()->cols() - 1; // the filler stands for the last data column
    EXPECT_TRUE(g4setCol(t, col, 1, 900, QStringLiteral("Nr"), QStringLiteral("T<T VŁ>"), true));
    // The filler's number 5 comes back as 4, the column replaced.
    EXPECT_EQ(col, 4);
    EXPECT_EQ(g4fieldCol(t, 4), 0);
    EXPECT_EQ(g4fieldCol(t, 1), 4);
    EXPECT_EQ(g4exAlignment(t, 4), 1);
    EXPECT_EQ(g()->colAlignment(4), 1);
    EXPECT_EQ(cell(2, 4), docNumber(2));
}

TEST_F(ColumnTest, InsertingUpToSixty)
{
    at(2, 2);
    int col = 2;
    EXPECT_EQ(g4insCol(t, col, 4, 1100, QStringLiteral("Termin"), QString(), true), 5);
    EXPECT_EQ(g()->cols(), 7);
    EXPECT_EQ(g()->col(), 2); // the same numbers: the new column
    // The date is now in columns 2 and 5; the lookup gives 2.
    EXPECT_EQ(g4fieldCol(t, 4), 2);
    EXPECT_EQ(g4fieldCol(t, 2), 3);
    EXPECT_EQ(cell(0, 3), QStringLiteral("Kontrahent"));
    EXPECT_EQ(cell(2, 2), fm4dateText(fm4addDays(u"20260101", 2)));
    EXPECT_EQ(g()->colAlignment(2), 2);
    EXPECT_EQ(g()->colWidth(6), 15000);

    while (g4colCount(t) < 60) {
        // The assertion also ends the loop if an insertion is refused, as the count would then
        // never reach 60.
        col = 1;
        ASSERT_GT(g4insCol(t, col, 1, 300, QStringLiteral("X"), QString(), false), 0);
    }
    const int cols = g()->cols();
    col = 1;
    EXPECT_EQ(g4insCol(t, col, 2, 300, QStringLiteral("Y"), QString(), true), 0);
    EXPECT_EQ(g()->cols(), cols);
    EXPECT_EQ(g4colCount(t), 60);
}

} // namespace
