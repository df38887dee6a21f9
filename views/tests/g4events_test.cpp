// Grid events on a real table window offscreen: focus and mouse presses over read-only
// columns, heading presses, leaving a pending row, the current-cell change, the skip bar,
// the grid map and the "=DEL" command on table-file and memory rows, also against a
// second workstation.
#include "views/tests/g4ev_fixture.h"

#include <QFile>

namespace {

using viewstest::EventsTest;
using viewstest::Peer;
using viewstest::TableWindow;

// The pass in each case checks two ways into a cell: the grid getting the focus, and a mouse
// press. Both must end on the same column, and both must leave the row selected from the first
// scrolling column to the last.
TEST_F(EventsTest, FocusAndMousePressStepOverReadOnlyColumns)
{
    struct Case {
        const char* name;
        int readOnly; // bits 1..4: fields made read-only
        int startCol;
        int expected;
    };
    const Case cases[] = {
        {"one read-only column", 0b0010, 2, 3},
        {"read-only up to the end wraps", 0b1100, 3, 1},
        {"all read-only wraps once and stops", 0b1111, 3, 1},
    };
    open(20);
    for (const Case& c : cases) {
        // Bit f - 1 stands for field f, so 0b0010 makes field 2 read-only and 0b1100 fields 3 and
        // 4. The other fields get 0, so no case inherits the flags of the one before.
        for (int f = 1; f <= 4; ++f) setFlags(f, (c.readOnly >> (f - 1)) & 1 ? G4F_READONLY : 0);
        // Getting the focus.
        driver->control(QStringLiteral("TFind")).setFocus();
        forms::testing::processEvents();
        // The cell is placed while TFind has the focus, so focusGrid() brings a real change of
        // focus with startCol already current. A grid that kept the focus would get no focus
        // event.
        place(2, c.startCol);
        focusGrid();
        EXPECT_EQ(g()->col(), c.expected) << c.name;
        EXPECT_EQ(g()->selStartCol(), g()->fixedCols()) << c.name;
        EXPECT_EQ(g()->selEndCol(), g()->cols() - 1) << c.name;
        // A press on a cell of that column.
        place(2, 1);
        // The press goes to row 4 while row 2, column 1 is current, so both coordinates checked
        // below must come from the press.
        driver->click(QStringLiteral("DTable"), 0, Qt::LeftButton, cellCentre(4, c.startCol));
        EXPECT_EQ(g()->row(), 4) << c.name;
        EXPECT_EQ(g()->col(), c.expected) << c.name;
    }
}

// Heading and fixed-column presses are reported as events and leave the current cell alone. Slot
// i[5] carries the column for a heading press and the row for a fixed-column press.
TEST_F(EventsTest, HeadingAndFixedColumnPressesRaiseTheirEvents)
{
    open(30, G4K_FILE, 2); // data column 1 stays fixed
    // The narrow grid leaves columns to scroll. With column 2 scrolled away, the first scrolling
    // column shown is 3, and the event must name column 3 itself, not its place on the screen.
    g()->setWidth(4000);
    {
        G4Suppress s(1);
        g()->setLeftCol(3);
    }
    place(5, 3);
    events.clear();
    // A press and release on the heading of the first scrolling column shown.
    driver->click(QStringLiteral("DTable"), 0, Qt::LeftButton, cellCentre(0, 3));
    ASSERT_EQ(count(EVNT_COL_HEADER), 1);
    EXPECT_EQ(last(EVNT_COL_HEADER)->i[5], 3);
    EXPECT_EQ(last(EVNT_COL_HEADER)->i[0], t);
    EXPECT_EQ(last(EVNT_COL_HEADER)->source, EVSRC_GRID);
    EXPECT_EQ(last(EVNT_COL_HEADER)->handle, h);
    EXPECT_EQ(g()->row(), 5);
    EXPECT_EQ(g()->col(), 3);
    // The fixed data column of row 7.
    driver->click(QStringLiteral("DTable"), 0, Qt::LeftButton, cellCentre(7, 1));
    ASSERT_EQ(count(EVNT_ROW_HEADER), 1);
    EXPECT_EQ(last(EVNT_ROW_HEADER)->i[5], 7);
    EXPECT_EQ(g()->row(), 5);
    // The right button on a cell, and a double click.
    driver->click(QStringLiteral("DTable"), 0, Qt::RightButton, cellCentre(6, 4));
    EXPECT_EQ(count(EVNT_RIGHT_CLICK), 1);
    // The right click carries no table handle in this field, unlike the heading press above, which
    // carries h.
    EXPECT_EQ(last(EVNT_RIGHT_CLICK)->handle, 0);
    driver->dblClick(QStringLiteral("DTable"), 0, cellCentre(6, 4));
    ASSERT_EQ(count(EVNT_DBLCLICK), 1);
    EXPECT_EQ(last(EVNT_DBLCLICK)->i[0], t);
    // The count is still that of the press on row 7: neither the right button nor the double click
    // on a scrolling cell adds a row heading event.
    EXPECT_EQ(count(EVNT_ROW_HEADER), 1);
}

// A click on row 6 while row 3 is pending. A nonzero answer to either event keeps the user on row
// 3 with nothing written; only when both answer 0 does the click go through.
TEST_F(EventsTest, LeavingAPendingRowByAClick)
{
    struct Case {
        const char* name;
        int leave, edited;
        int rowAfter;
        bool written;
    };
    const Case cases[] = {
        {"the write is refused, the user stays", 0, 4, 3, false},
        {"the hook keeps the row pending", 1, 0, 3, false},
        {"the row is written", 0, 0, 6, true},
    };
    open(20);
    int n = 0;
    for (const Case& c : cases) {
        // Each case types its own name, \"Nowa firma 1\" to \"Nowa firma 3\", so the comparison
        // with the file cannot be met by text from another case.
        const QString name = QStringLiteral("Nowa firma %1").arg(++n);
        // The first two cases end with row 3 still pending, so the edit state and the lock are
        // cleared by hand before the row is opened again.
        g4tbl(t)->editState = 0;
        z4unlock(h);
        place(3, 2);
        ASSERT_EQ(g4startRowEdit(t, 3), 0) << c.name;
        {
            G4Suppress s(1);
            g()->setText(name);
        }
        answer[EVNT_ROW_LEAVE] = c.leave;
        answer[EVNT_WRITE_EDITED] = c.edited;
        driver->click(QStringLiteral("DTable"), 0, Qt::LeftButton, cellCentre(6, 2));
        EXPECT_EQ(g()->row(), c.rowAfter) << c.name;
        // The typed text stays in the grid in all three cases; whether it reached the file is
        // checked separately below.
        EXPECT_EQ(cell(3, 2), name) << c.name;
        z4go(h, 3);
        // The record is read again so that the comparison is made with what the file holds, not
        // with field values left in memory by the edit.
        s4RereadRecord(h);
        EXPECT_EQ(z4readText(h, 2) == name, c.written) << c.name;
    }
}

TEST_F(EventsTest, TheCurrentCellChangeAnnouncesTheCellAndNewLeftColumns)
{
    open(20);
    g()->setWidth(5000);
    // Column 0 is never current.
    place(4, 2);
    // This move is made outside G4Suppress, unlike place() before it, so the handler runs,
    // corrects the column to 1 and announces the corrected cell: row in i[3], column in i[4].
    g()->setCol(0);
    EXPECT_EQ(g()->col(), 1);
    const viewstest::Raised* changed = last(EVNT_ROW_CHANGED);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->i[3], 4);
    EXPECT_EQ(changed->i[4], 1);
    EXPECT_EQ(g4tbl(t)->lastRow, 4);

    // Right through the columns: each new first visible column raises 9 once.
    events.clear();
    // The first visible column is noted after each key. The list 1, 2, 3, 3 holds two changes, 1
    // to 2 and 2 to 3, which gives the two heading events expected below.
    QList<int> leftCols;
    for (int i = 0; i < 4; ++i) {
        key(forms::vbKey::Right);
        leftCols << g()->leftCol();
    }
    EXPECT_EQ(g()->col(), 4);
    EXPECT_EQ(leftCols, (QList<int>{1, 2, 3, 3}));
    EXPECT_EQ(count(EVNT_COL_HEADER), 2);
    // Four presses from column 1 end on column 4, so one of them moves nothing, and it is
    // announced all the same.
    EXPECT_EQ(count(EVNT_ROW_CHANGED), 4) << "announced at every key release";
    EXPECT_EQ(last(EVNT_ROW_CHANGED)->i[4], 4);
}

// A move of the skip bar must first settle the pending row. While the leave hook answers 1, no
// follow request is made and the rows shown, the typed text and the edit state stay as they were.
TEST_F(EventsTest, TheSkipBarWhileTheRowStaysPendingMovesNothing)
{
    open(300);
    const std::int32_t first = rec(1);
    place(2, 2);
    ASSERT_EQ(g4startRowEdit(t, 2), 0);
    {
        G4Suppress s(1);
        g()->setText(QStringLiteral("Wpisana nazwa"));
    }
    answer[EVNT_ROW_LEAVE] = 1;
    window->skip[0]->setValue(500);
    EXPECT_EQ(tim7pendingCount(), 0);
    EXPECT_EQ(rec(1), first);
    EXPECT_EQ(cell(2, 2), QStringLiteral("Wpisana nazwa"));
    EXPECT_EQ(g4tbl(t)->editState, G4E_EXISTING);

    // Once the row can be written, the move is passed to the relation layer's follow step.
    answer[EVNT_ROW_LEAVE] = 0;
    int closed = 0;
    g4hooks().closeEditor = [&closed](g4tHandle) { ++closed; };
    // The same kind of move now goes through: the editor is closed once, the row is written once,
    // and one request is left for the relation layer.
    window->skip[0]->setValue(600);
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(tim7pendingCount(), 1);
    EXPECT_EQ(tim7pendingText(0), QStringLiteral("G4,1"));
    EXPECT_EQ(count(EVNT_WRITE_DONE), 1);
    // The first and last buttons put the bar at its ends; one follow request stays.
    driver->click(QStringLiteral("BBottom"), 0);
    EXPECT_EQ(window->skip[0]->value(), 1000);
    driver->click(QStringLiteral("BTop"), 0);
    EXPECT_EQ(window->skip[0]->value(), 0);
    // The bar has moved to 600, 1000 and 0, yet a single request is pending, so a repeated request
    // does not pile up.
    ASSERT_EQ(tim7pendingCount(), 1);
    EXPECT_EQ(tim7pendingText(0), QStringLiteral("G4,1"));
}

// The two notifications differ: the first only clears the first step, while the second also passes
// on the index and leaves a request with step 3.
TEST_F(EventsTest, RelationNotificationsAskTheRelationLayerToFollow)
{
    open(10, G4K_FILE | G4K_RELATED);
    // The index starts at -1, so the 2 expected later can only have come through the hook.
    int cleared = 0, index = -1;
    g4hooks().clearFirstStep = [&cleared] { ++cleared; };
    g4hooks().setFollowIndex = [&index](int i) { index = i; };
    g4evActIDNotify();
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(tim7pendingCount(), 0);
    g4evRelNotify(2);
    EXPECT_EQ(cleared, 2);
    EXPECT_EQ(index, 2);
    ASSERT_EQ(tim7pendingCount(), 1);
    EXPECT_EQ(tim7pendingText(0), QStringLiteral("G4,3"));
    // A row change of a table that follows relations replaces the request with step 2.
    place(2, 1);
    key(forms::vbKey::Down);
    ASSERT_EQ(tim7pendingCount(), 1);
    EXPECT_EQ(tim7pendingText(0), QStringLiteral("G4,2"));
}

// The caption of a handle control is what feeds the grid map: changing the text changes which
// table the map gives for that grid.
TEST_F(EventsTest, AHandleCaptionBeyondTheMapGrowsIt)
{
    h = makeDocs(5);
    declareDocs(h);
    TableWindow& w = showWindow(2);
    g4evSetupTableWindow(w);
    EXPECT_EQ(g4tblOfGrid.size(), 2u);
    std::int16_t def = 1;
    const g4tHandle t0 = u4paintTable(h, w.grid[0], def, G4K_FILE);
    const g4tHandle t1 = u4paintTable(h, w.grid[1], def, G4K_FILE);
    ASSERT_EQ(g4tblOfGridAt(1), t1);
    w.handle[1]->setCaption(QStringLiteral("9"));
    // Caption 9 takes the map from 2 entries to 10, places 0 to 9. The entry of grid 0 must
    // survive the growth.
    EXPECT_EQ(g4tblOfGrid.size(), 10u);
    EXPECT_EQ(g4tblOfGridAt(0), t0);
    EXPECT_EQ(g4tblOfGridAt(1), 9);
    w.handle[1]->setCaption(QString::number(t1));
    // Putting the real handle back rewrites the entry but does not shrink the map.
    EXPECT_EQ(g4tblOfGrid.size(), 10u);
    EXPECT_EQ(g4tblOfGridAt(1), t1);
}

TEST_F(EventsTest, DelMarksAndRestoresAMemoryRow)
{
    open(6, G4K_MEMORY);
    fillMemory(4);
    place(2, 3);
    g4toggleDeleted(t);
    ASSERT_EQ(count(EVNT_ROW_DELETE), 1);
    EXPECT_EQ(last(EVNT_ROW_DELETE)->l0, 2);
    // Each column from 1 on gets the mark, and the current column must still be 3 afterwards.
    for (int c = 1; c < g()->cols(); ++c) EXPECT_TRUE(hasPicture(2, c)) << c;
    EXPECT_FALSE(hasPicture(1, 1));
    EXPECT_TRUE(g4tbl(t)->rowStates[2] & G4R_DELETED);
    EXPECT_EQ(g()->col(), 3);
    EXPECT_EQ(evntSuppress, 0);
    forms::testing::settle();
    const QString png = forms::testing::saveScreenshot(*window, QStringLiteral("views_memory_row_deleted"));
    EXPECT_TRUE(QFile::exists(png));

    g4toggleDeleted(t);
    EXPECT_EQ(count(EVNT_ROW_UNDELETE), 1);
    for (int c = 1; c < g()->cols(); ++c) EXPECT_FALSE(hasPicture(2, c)) << c;
    // The second toggle does not return the row to a blank state: G4R_DELETED gives way to
    // G4R_RESTORE.
    EXPECT_TRUE(g4tbl(t)->rowStates[2] & G4R_RESTORE);
    EXPECT_FALSE(g4tbl(t)->rowStates[2] & G4R_DELETED);

    // Refusals change nothing.
    answer[EVNT_ROW_DELETE] = 1;
    const std::int16_t state = g4tbl(t)->rowStates[3];
    place(3, 2);
    g4toggleDeleted(t);
    EXPECT_FALSE(hasPicture(3, 2));
    EXPECT_EQ(g4tbl(t)->rowStates[3], state);
    EXPECT_EQ(evntSuppress, 0);
}

// An empty row has no record to mark, so the command removes the grid row and raises no delete
// event. The rows below move up together with their states.
TEST_F(EventsTest, DelOnAnEmptyMemoryRowRemovesItWhileTheGridKeepsMoreThanTwoRows)
{
    open(6, G4K_MEMORY);
    fillMemory(3);
    // Row 4 is empty; the row below it carries a text and a state.
    {
        G4Suppress s(1);
        g()->setRow(5);
        g()->setCol(2);
        g()->setText(QStringLiteral("poniżej"));
    }
    g4tbl(t)->rowStates[5] = G4R_EDITED;
    place(4, 2);
    g4toggleDeleted(t);
    EXPECT_EQ(count(EVNT_ROW_DELETE), 0);
    EXPECT_EQ(cell(4, 2), QStringLiteral("poniżej"));
    // Row states are indexed by grid row, so G4R_EDITED must travel from 5 to 4 with its text. A
    // state left behind would belong to the wrong row.
    EXPECT_EQ(g4tbl(t)->rowStates[4], G4R_EDITED);
    EXPECT_EQ(g4tbl(t)->rowStates[5], 0);
    EXPECT_EQ(cell(3, 1), viewstest::docNumber(3));
    // There is one state for each grid row, heading included, and the removal has to keep the two
    // counts equal.
    EXPECT_EQ(int(g4tbl(t)->rowStates.size()), g()->rows());
    EXPECT_EQ(g()->col(), 2);

    // A grid of the heading and one empty row keeps it.
    {
        G4Suppress s(1);
        g()->setRows(2);
    }
    g4clearRow(t, 1);
    // The table's own row count is brought down along with the grid, so both describe one empty
    // row before the command runs.
    g4setRowCount(t, 1);
    place(1, 2);
    g4toggleDeleted(t);
    EXPECT_EQ(g()->rows(), 2);
}

TEST_F(EventsTest, DelOnATableFileRowAgainstAnotherWorkstation)
{
    open(5);
    place(3, 2);
    Peer peer;
    ASSERT_EQ(peer.ask("open " + tables.folder() + "/DOCS"), QStringLiteral("1"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock 3")), QStringLiteral("0"));
    // The record held elsewhere: the command ends without a word and changes nothing.
    g4toggleDeleted(t);
    // No event is raised for a record held elsewhere, so the hook is not asked about a row that
    // cannot be changed.
    EXPECT_EQ(count(EVNT_ROW_DELETE), 0);
    EXPECT_FALSE(hasPicture(3, 1));
    EXPECT_EQ(peer.ask(QStringLiteral("deleted 3")), QStringLiteral("0"));
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_TRUE(plain.isEmpty());
    EXPECT_EQ(ends, 0);

    // Once it is free the record is marked, and the other workstation sees it.
    ASSERT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("0"));
    g4toggleDeleted(t);
    EXPECT_EQ(count(EVNT_ROW_DELETE), 1);
    EXPECT_EQ(last(EVNT_ROW_DELETE)->l0, 3);
    EXPECT_TRUE(hasPicture(3, 1));
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(peer.ask(QStringLiteral("deleted 3")), QStringLiteral("1"));
    EXPECT_EQ(peer.ask(QStringLiteral("lock 3")), QStringLiteral("0")) << "the record is not kept locked";
    // The peer took the lock only to prove the record was free. It must give it back, or the next
    // toggle would end as the first one did.
    ASSERT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("0"));

    // A refused restore leaves the mark and the record free; an accepted one removes it.
    answer[EVNT_ROW_UNDELETE] = 1;
    g4toggleDeleted(t);
    EXPECT_EQ(peer.ask(QStringLiteral("deleted 3")), QStringLiteral("1"));
    EXPECT_EQ(peer.ask(QStringLiteral("lock 3")), QStringLiteral("0"));
    ASSERT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("0"));
    answer[EVNT_ROW_UNDELETE] = 0;
    g4toggleDeleted(t);
    // The refused restore counts too: the event is raised before its answer is known.
    EXPECT_EQ(count(EVNT_ROW_UNDELETE), 2);
    EXPECT_FALSE(hasPicture(3, 1));
    EXPECT_EQ(peer.ask(QStringLiteral("deleted 3")), QStringLiteral("0"));
}

// Starts from a form with nothing but a grid and lets the contract add the rest, then shows that
// the result works as a table window by painting it and clicking a row.
TEST_F(EventsTest, TheContractGivesABareFormItsTableControls)
{
    auto form = std::make_unique<forms::Form>(QStringLiteral("MVTblFrm"));
    form->setCaption(QStringLiteral("Kontrahenci"));
    form->move(0, 0, 7200, 4320);
    auto* grid = form->add<forms::Grid>(QStringLiteral("DTable"), 0);
    grid->setTag(QStringLiteral("T"));
    grid->move(60, 60, 6600, 3600);
    fr7setupForm(*form, 2);
    g4evSetupTableWindow(*form);
    for (const char* name : {"TEdit", "TEdBack", "SSkip", "TblHndl", "BTop", "BBottom"})
        EXPECT_NE(form->control(QString::fromLatin1(name), 0), nullptr) << name;
    // These controls are looked up without an index, one for the form, while those above are
    // looked up by the index of their grid.
    for (const char* name : {"DelMark", "TUndo", "dm7ctrl"})
        EXPECT_NE(form->control(QString::fromLatin1(name)), nullptr) << name;
    auto* bar = form->get<forms::ScrollBar>(QStringLiteral("SSkip"), 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->max(), 1000);
    EXPECT_EQ(bar->largeChange(), 10);
    EXPECT_EQ(form->get<forms::MaskEdBox>(QStringLiteral("TEdit"), 0)->tag(), QStringLiteral("E"));
    form->get<forms::Image>(QStringLiteral("DelMark"))->setPicture(viewstest::crossPicture());
    // Menu commands run through the hidden dm7ctrl.
    QString command;
    fr7modules().standardCommand = [&command](forms::Control&, const QString& c, int, int, int) { command = c; };
    // Only the inner part of the menu tag reaches the handler: \"F<C=DEL>\" arrives as \"=DEL\".
    fr7menuCommand(*form, 0, QStringLiteral("F<C=DEL>"));
    EXPECT_EQ(command, QStringLiteral("=DEL"));
    // A second call adds and wires nothing twice.
    const size_t controls = form->controls().size();
    g4evSetupTableWindow(*form);
    // The equal count shows that no control was added twice. Double wiring would show further
    // down, where one click must give exactly one row change.
    EXPECT_EQ(form->controls().size(), controls);

    h = makeDocs(30, true);
    declareDocs(h);
    form->show();
    forms::testing::processEvents();
    std::int16_t def = 1;
    t = u4paintTable(h, grid, def, G4K_FILE);
    ASSERT_GT(t, 0);
    EXPECT_EQ(form->get<forms::Label>(QStringLiteral("TblHndl"), 0)->caption(), QString::number(t));
    g4syncSkipBar(t, nullptr);
    int changes = 0;
    // Counting starts after the table is painted, so only the click is counted.
    during = [&changes](int code) { changes += code == EVNT_ROW_CHANGED; };
    forms::testing::FormDriver d(*form);
    // The point is worked out here because cellCentre() measures the grid of the fixture's window,
    // which this test does not open.
    d.click(QStringLiteral("DTable"), 0, Qt::LeftButton,
            QPoint(1 + forms::Screen::toPixelsX(grid->colPos(2)) + 20,
                   1 + forms::Screen::toPixelsY(grid->rowPos(4)) + forms::Screen::toPixelsY(grid->rowHeight(4)) / 2));
    EXPECT_EQ(grid->row(), 4);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(grid->selStartCol(), grid->fixedCols()) << "the whole row is highlighted";
    forms::testing::settle();
    const QString png = forms::testing::saveScreenshot(*form, QStringLiteral("views_table_window_contract"));
    EXPECT_TRUE(QFile::exists(png));
    // The callback refers to the local counter, so it is dropped before the counter goes out of
    // scope.
    during = nullptr;
    form.reset();
}

} // namespace
