// The grid keyboard through the form's key dispatch on a real table window offscreen:
// the Enter walk and new rows, rows and pages, held keys, column and row sizes, the
// column edges, the skip bar keys, the foot of a memory grid and the cell-editor keys.
#include "views/tests/g4ev_fixture.h"

namespace {

using viewstest::docNumber;
using viewstest::EventsTest;
using viewstest::TableWindow;
namespace vbKey = forms::vbKey;

constexpr int RO = G4F_READONLY;
constexpr int SKIP = G4F_ENTER_SKIP;

// Each test opens a table, puts the cursor on a cell with place and sends keys with key or hold.
// The results are read from the grid's row and column, the record numbers of the rows and the
// recorded events.
class KeysTest : public EventsTest { };

TEST_F(KeysTest, EnterAtTheEndOfTheTableLeavesTheCursorOnANewRow)
{
    open(40);
    setFlags(1, RO);
    const int rows = g()->rows();
    // Puts record 40 in row rows - 2, the last row the cursor uses, with one empty row under it.
    // With 20 rows, top is 23 and row 18 shows record 23 + 17 = 40.
    const int top = 40 - (rows - 3);
    g4refreshFrom(t, top);
    ASSERT_EQ(rec(rows - 2), 40);
    ASSERT_EQ(rec(rows - 1), 0);
    place(rows - 2, 4);
    // Column 4 is the last one, so Enter leaves the row. There is no room below, so the rows
    // scroll up by one and the cursor stays in the same grid row, which is now empty.
    key(vbKey::Return);
    EXPECT_EQ(g()->rows(), rows);
    EXPECT_EQ(rec(1), top + 1) << "the rows scrolled up by one";
    EXPECT_EQ(rec(rows - 3), 40);
    EXPECT_EQ(g()->row(), rows - 2);
    EXPECT_EQ(rec(rows - 2), 0);
    EXPECT_EQ(cell(rows - 2, 2), QString());
    EXPECT_EQ(g()->col(), 2) << "the first editable column";
    EXPECT_EQ(g()->selStartRow(), rows - 2);
    // Reaching the empty row adds no record; the table still has 40.
    EXPECT_EQ(z4recCount(h), 40);
}

TEST_F(KeysTest, TheEnterWalk)
{
    struct Case {
        const char* name;
        // The flags of columns 1 to 4, in that order; the element for column f is f - 1.
        std::array<int, 4> flags;
        int col;
        int shift;
        int leave; // the answer to the row's leave event
        // Row 2 is the edited row. An expected row of 2 means the edit is still open and nothing
        // was written; another row means it was written once.
        int row, colAfter;
    };
    const Case cases[] = {
        {"the next cell", {0, 0, 0, 0}, 2, 0, 0, 2, 3},
        {"over a column Enter skips", {0, SKIP, 0, 0}, 1, 0, 0, 2, 3},
        {"past read-only and skipped columns into the next row", {0, 0, RO, SKIP}, 2, 0, 0, 3, 1},
        {"on to the next row's first editable column", {RO, 0, RO, SKIP}, 2, 0, 0, 3, 2},
        {"Shift+Enter finishes the row from its first column", {0, 0, 0, 0}, 1, 1, 0, 3, 1},
        {"a row the hook keeps pending is not left", {0, 0, 0, 0}, 1, 1, 1, 2, 1},
    };
    open(20);
    int n = 0;
    for (const Case& c : cases) {
        for (int f = 1; f <= 4; ++f) setFlags(f, c.flags[size_t(f - 1)]);
        // A case that ends in row 2 leaves its edit open and the record locked. Both are cleared
        // by hand so that the next case can start a fresh edit.
        g4tbl(t)->editState = 0;
        z4unlock(h);
        // A new text for each case, so that the edit never equals what an earlier case stored.
        const QString name = QStringLiteral("Wpis %1").arg(++n);
        place(2, 2);
        ASSERT_EQ(g4startRowEdit(t, 2), 0) << c.name;
        {
            // The guard's block ends before the cursor is placed and Enter is sent, so the walk
            // itself runs with events on. The check of evntSuppress at the end of the loop holds
            // the key handling to the same balance.
            G4Suppress s(1);
            g()->setText(name);
        }
        place(2, c.col);
        answer[EVNT_ROW_LEAVE] = c.leave;
        events.clear();
        key(vbKey::Return, c.shift);
        EXPECT_EQ(g()->row(), c.row) << c.name;
        EXPECT_EQ(g()->col(), c.colAfter) << c.name;
        EXPECT_EQ(count(EVNT_WRITE_DONE), c.row != 2 ? 1 : 0) << c.name;
        EXPECT_EQ(g4tbl(t)->editState != 0, c.row == 2) << c.name;
        EXPECT_EQ(evntSuppress, 0) << c.name;
    }
}

TEST_F(KeysTest, EnterAfterANewRowLeavesAnEmptyRowBelowIt)
{
    open(5);
    const int rows = g()->rows();
    place(6, 1);
    // Row 6 lies just below the five records. Starting an edit there returns 10, where a row with
    // a record returns 0.
    ASSERT_EQ(g4startRowEdit(t, 6), 10);
    {
        G4Suppress s(1);
        g()->setText(QStringLiteral("FV777"));
    }
    place(6, 4);
    key(vbKey::Return);
    // Enter in the last column writes the row: the table grows from 5 to 6 records and row 6 now
    // has record number 6. The cursor goes on to the empty row 7 without the grid getting longer.
    EXPECT_EQ(z4recCount(h), 6);
    EXPECT_EQ(rec(6), 6);
    EXPECT_EQ(cell(6, 1), QStringLiteral("FV777"));
    EXPECT_EQ(g()->rows(), rows);
    EXPECT_EQ(g()->row(), 7);
    EXPECT_EQ(g()->col(), 1);
    EXPECT_EQ(rec(7), 0);
    EXPECT_EQ(cell(7, 1), QString());
}

TEST_F(KeysTest, EnterAtTheFootOfAMemoryGridAddsARow)
{
    open(5, G4K_MEMORY);
    fillMemory(3);
    const int memRows = g()->rows();
    place(2, 4);
    key(vbKey::Return);
    EXPECT_EQ(g()->row(), 3);
    EXPECT_EQ(g()->col(), 1);
    // At the foot the grid grows by one row.
    place(memRows - 3, 4);
    key(vbKey::Return);
    EXPECT_EQ(g()->rows(), memRows + 1);
    EXPECT_EQ(g()->row(), memRows - 2);
    EXPECT_EQ(g()->col(), 1);
    // There is one row state for each grid row, so the list has to grow together with the grid;
    // the added row starts with state 0.
    EXPECT_EQ(int(g4tbl(t)->rowStates.size()), memRows + 1);
    EXPECT_EQ(g4tbl(t)->rowStates.back(), 0);
}

TEST_F(KeysTest, HoldingDownScrollsThreeRecordsPerRepeat)
{
    open(200);
    const int rows = g()->rows();
    place(rows - 2, 2);
    key(vbKey::Down);
    EXPECT_EQ(rec(1), 2) << "one press, one record";
    hold(Qt::Key_Down, 2);
    // The press itself moves one record and each of the two repeats three, so the first record
    // goes from 2 to 9 while the cursor stays in its row.
    EXPECT_EQ(rec(1), 2 + 1 + 3 + 3);
    EXPECT_EQ(g()->row(), rows - 2);
    EXPECT_EQ(rec(rows - 2), rec(1) + rows - 3);
    // The release must clear the held key, or the next single press would count as a repeat.
    EXPECT_EQ(g4keyHeld, 0);
    EXPECT_GT(window->skip[0]->value(), 1);
    // Up at the first data row, the same way back.
    place(1, 2);
    hold(Qt::Key_Up, 1);
    // One press and one repeat take 1 + 3 records off, from 9 to 5.
    EXPECT_EQ(rec(1), 9 - 1 - 3);
    EXPECT_EQ(g()->row(), 1);
    // Down inside the rows moves the row; the release announces it once.
    events.clear();
    place(3, 2);
    hold(Qt::Key_Down, 2);
    // Inside the rows each repeat moves a single row, so a press and two repeats go from 3 to 6.
    EXPECT_EQ(g()->row(), 6);
    EXPECT_EQ(count(EVNT_ROW_CHANGED), 1);
    EXPECT_EQ(last(EVNT_ROW_CHANGED)->i[3], 6);
    EXPECT_EQ(g()->selStartRow(), 6);
}

TEST_F(KeysTest, CtrlArrowsSizeTheColumnAndTheRow)
{
    struct Case {
        int key;
        // Sizes before and after the key. Widths change by 60 and stay within 30 to 6000: 5980
        // stops at 6000 and 60 at 30. Row heights stay within 180 to 1200.
        int before, after;
        int event;
    };
    const Case cases[] = {
        {vbKey::Right, 5980, 6000, EVNT_COL_HEADER}, {vbKey::Right, 1200, 1260, EVNT_COL_HEADER},
        {vbKey::Left, 60, 30, EVNT_COL_HEADER},      {vbKey::Left, 1200, 1140, EVNT_COL_HEADER},
        {vbKey::Up, 200, 180, EVNT_ROW_HEADER},      {vbKey::Up, 180, 180, EVNT_ROW_HEADER},
        {vbKey::Down, 1190, 1200, EVNT_ROW_HEADER},  {vbKey::Down, 1200, 1200, EVNT_ROW_HEADER},
    };
    open(10);
    g4evRowColChange(*g()); // the first visible column is known from here on
    int held = 0;
    // Counts the calls of the hook; each sizing key has to make exactly one.
    g4hooks().holdEditor = [&held](g4tHandle) { ++held; };
    for (const Case& c : cases) {
        const bool width = c.event == EVNT_COL_HEADER;
        place(3, 2);
        if (width)
            g()->setColWidth(2, c.before);
        else
            g()->setRowHeight(3, c.before);
        events.clear();
        held = 0;
        key(c.key, forms::CtrlMask);
        EXPECT_EQ(width ? g()->colWidth(2) : g()->rowHeight(3), c.after) << c.key << " " << c.before;
        // The event is raised once even when the size is already at its limit, as for a height of
        // 180 with Up.
        ASSERT_EQ(count(c.event), 1) << c.key << " " << c.before;
        EXPECT_EQ(last(c.event)->i[5], width ? 2 : 3);
        EXPECT_EQ(last(c.event)->i[0], t);
        EXPECT_EQ(last(c.event)->handle, h);
        EXPECT_EQ(held, 1);
        EXPECT_EQ(g()->row(), 3);
        EXPECT_EQ(g()->col(), 2);
    }
}

TEST_F(KeysTest, TheColumnKeysStepOverReadOnlyColumns)
{
    open(10);
    // With columns 1 and 4 read-only, the editable ones are 2 and 3. Plain Home and End stop
    // there, while with shift 2 they reach the outer columns 1 and 4.
    setFlags(1, RO);
    setFlags(4, RO);
    QList<int> reached; // keys the form left to the grid
    // The form sees keys before the grid does, so a key that turns up in this list was not
    // consumed by the form.
    g()->onKeyDown = [&reached](int& k, int&) { reached << k; };
    struct Case {
        int key, shift, from, to;
        bool consumed;
    };
    const Case cases[] = {
        {vbKey::Home, 0, 3, 2, true},  {vbKey::End, 0, 2, 3, true},   {vbKey::Home, 2, 3, 1, true},
        {vbKey::End, 2, 2, 4, true},   {vbKey::Right, 0, 2, 3, true}, {vbKey::Left, 0, 3, 2, true},
        {vbKey::Right, 0, 3, 3, true}, // the last editable column
    };
    for (const Case& c : cases) {
        place(2, c.from);
        reached.clear();
        key(c.key, c.shift);
        EXPECT_EQ(g()->col(), c.to) << c.key << " " << c.shift;
        EXPECT_EQ(reached.contains(c.key), !c.consumed) << c.key << " " << c.shift;
    }
    // Left on the first editable column goes on to the form.
    place(2, 2);
    reached.clear();
    key(vbKey::Left);
    EXPECT_EQ(reached, QList<int>{vbKey::Left});
    // Shift with Left and Right moves the current column.
    place(2, 2);
    key(vbKey::Right, forms::ShiftMask);
    // Field 2 is now in column 3 and the cursor has gone with it, so the same field stays current.
    EXPECT_EQ(g4colField(t, 3), 2);
    EXPECT_EQ(g()->col(), 3);
}

TEST_F(KeysTest, PageKeysAndTheSkipBar)
{
    open(300);
    const int rows = g()->rows();
    // A page is one less than the distance from row 1 to the foot, counted in rows: the record in
    // row rows - 2 comes to row 1. With 20 rows the page is 17, and record 18 follows record 1 at
    // the top.
    const int page = rows - 3;
    place(5, 2);
    events.clear();
    key(vbKey::PageDown);
    EXPECT_EQ(rec(1), 1 + page);
    EXPECT_EQ(g()->row(), 5);
    // The row number is still 5, but it shows another record, so the change is announced all the
    // same.
    ASSERT_EQ(count(EVNT_ROW_CHANGED), 1);
    EXPECT_EQ(last(EVNT_ROW_CHANGED)->i[3], 5);
    key(vbKey::Down, forms::ShiftMask);
    EXPECT_EQ(rec(1), 1 + 2 * page);
    key(vbKey::PageUp);
    EXPECT_EQ(rec(1), 1 + page);

    // Ctrl+Page Down: the skip bar to its end, the cell announced at once.
    events.clear();
    key(vbKey::PageDown, forms::CtrlMask);
    EXPECT_EQ(window->skip[0]->value(), 1000);
    ASSERT_EQ(count(EVNT_ROW_CHANGED), 1);
    EXPECT_EQ(last(EVNT_ROW_CHANGED)->i[3], 5);
    EXPECT_EQ(last(EVNT_ROW_CHANGED)->i[4], 2);
    ASSERT_EQ(tim7pendingCount(), 1);
    EXPECT_EQ(tim7pendingText(0), QStringLiteral("G4,1"));
    key(vbKey::PageUp, forms::ShiftMask);
    EXPECT_EQ(window->skip[0]->value(), 0);

    // A row the hook keeps pending stops them all.
    ASSERT_EQ(g4startRowEdit(t, 5), 0);
    answer[EVNT_ROW_LEAVE] = 1;
    const std::int32_t first = rec(1);
    for (int k : {vbKey::PageDown, vbKey::PageUp}) key(k);
    key(vbKey::PageDown, forms::CtrlMask);
    EXPECT_EQ(rec(1), first);
    EXPECT_EQ(window->skip[0]->value(), 0);
    EXPECT_EQ(g4tbl(t)->editState, G4E_EXISTING);
}

TEST_F(KeysTest, TheFootOfAMemoryGrid)
{
    // The window is built here and not left to open, because the tags have to be in place before
    // fr7setupForm runs. The control named find is where the focus goes when it leaves the grid.
    window = std::make_unique<TableWindow>();
    window->grid[0]->setTag(QStringLiteral("T<C 1,0,2,0,0,0>"));
    window->find->setTag(QStringLiteral("I<C 2,1,0,0,0,0>"));
    fr7setupForm(*window, 1);
    window->show();
    forms::testing::processEvents();
    open(90, G4K_MEMORY);
    // More rows than the window shows, so that the page keys have something to scroll.
    fillMemory(80);
    const int rows = g()->rows();
    // Down inside the grid moves one row.
    place(4, 2);
    key(vbKey::Down);
    EXPECT_EQ(g()->row(), 5);
    EXPECT_EQ(g()->selStartRow(), 5);
    // On the foot row the focus stays in the grid ...
    place(rows - 2, 2);
    key(vbKey::Down);
    EXPECT_TRUE(g()->hasFocus());
    // ... except in the documents program, where the form moves it on.
    g4keepFocusAtFoot = false;
    place(rows - 2, 2);
    key(vbKey::Down);
    EXPECT_TRUE(window->find->hasFocus());
    // A global that would carry over into later tests. The checks in between are EXPECTs, so this
    // line is reached even when one of them fails.
    g4keepFocusAtFoot = true;

    // Page keys move a memory grid by the rows it shows.
    focusGrid();
    place(1, 2);
    g4setTopRow(t, 1, false);
    key(vbKey::PageDown);
    // The step depends on how many rows fit the window, so it is read from the cursor. The top row
    // has to move by the same amount, which keeps the cursor at the same height on the screen.
    const int step = g()->row() - 1;
    EXPECT_GT(step, 5);
    EXPECT_EQ(g()->topRow(), 1 + step);
    key(vbKey::PageUp);
    EXPECT_EQ(g()->row(), 1);
    EXPECT_EQ(g()->topRow(), 1);
}

TEST_F(KeysTest, InsertDeleteAndTypedKeysOpenTheCellEditor)
{
    open(10);
    QList<int> reached;
    g()->onKeyDown = [&reached](int& k, int&) { reached << k; };
    struct Case {
        int key, shift;
        bool withText;
        // The caret position handed to the editor: 0 is before the text, and Shift+Insert passes
        // -1.
        int caret;
        bool reaches;
    };
    const Case cases[] = {
        {vbKey::Insert, 0, true, 0, false},
        {vbKey::Insert, forms::ShiftMask, true, -1, false},
        {vbKey::Delete, 0, false, 0, true},
    };
    for (const Case& c : cases) {
        place(3, 2);
        edits.clear();
        reached.clear();
        key(c.key, c.shift);
        ASSERT_EQ(edits.size(), 1u) << c.key;
        // Insert starts with the cell's text and Delete with an empty one. Delete also goes on to
        // the grid, the only one of the three that does.
        EXPECT_EQ(edits[0].text, c.withText ? cell(3, 2) : QString()) << c.key;
        EXPECT_EQ(edits[0].caret, c.caret) << c.key;
        EXPECT_EQ(reached.contains(c.key), c.reaches) << c.key;
    }
    edits.clear();
    driver->type(QStringLiteral("DTable"), 0, QStringLiteral("ż"));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].text, QStringLiteral("ż"));
    EXPECT_EQ(edits[0].caret, 1);
    // Opening the editor with a typed character leaves the cell as it was; the text is only in the
    // editor.
    EXPECT_FALSE(cell(3, 2).isEmpty());
    EXPECT_EQ(cell(3, 1), docNumber(3));
}

} // namespace
