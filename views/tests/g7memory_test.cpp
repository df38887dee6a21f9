// Memory grid tables on a real table window offscreen: loading the records or the
// program's rows, editing rows through the cell editor, marking rows deleted, and the
// two passes of the write-back with the program's answers; a second workstation reading
// the records while they are written.
#include "views/tests/g4ev_fixture.h"
#include "views/fwviews.h"

#include "views/MV_ENG7X.h"
#include "views/g4editor.h"
#include "views/g7memory.h"

#include <QDir>
#include <QTest>

namespace {

using viewstest::docNumber;
using viewstest::Peer;

using viewstest::kMemory;

// The row states are read and set directly in g4tbl(t)->rowStates, which has one entry for each
// grid row including heading row 0, so a grid row number is also the index.
class MemoryTest : public viewstest::EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        g4edResetForTests();
        // Both parts are installed for each test: edit() types through the cell editor, and the
        // tables here are memory grids.
        fw7install({fw7CellEditor, fw7MemoryGrids});
    }
    void again()
    {
        TearDown();
        for (dbHndl x = 1; x <= maxDatabases; ++x)
            if (dbTables[x].data) datatest::closeSlot(x);
        QDir dir(tables.folder());
        for (const QString& f : dir.entryList(QDir::Files)) dir.remove(f);
        events.clear();
        answer.clear();
        during = nullptr;
        SetUp();
    }

    // The documents table with n records (record 4 marked deleted when asked) on a
    // memory grid, loaded.
    void openMemory(int n, bool deleteFourth = false, int kind = kMemory)
    {
        h = makeDocs(n, deleteFourth);
        declareDocs(h);
        viewstest::TableWindow& w = showWindow();
        g4evSetupTableWindow(w);
        std::int16_t def = 1;
        // Painting raises no load event. The tests call g7ReadTable themselves, so their counts of
        // load events start at zero.
        t = u4paintTable(h, w.grid[0], def, kind);
        driver = std::make_unique<forms::testing::FormDriver>(w);
        focusGrid();
    }
    // The index is not checked, so row must be below the grid's row count.
    int state(int row) { return g4tbl(t)->rowStates[size_t(row)]; }
    void setState(int row, int s) { g4tbl(t)->rowStates[size_t(row)] = std::int16_t(s); }
    // Types a text into a cell through the cell editor and stores it with Enter.
    // Moving there finishes the row edit pending elsewhere, as the user's moves do.
    void edit(int row, int col, const QString& text)
    {
        g()->setRow(row);
        g()->setCol(col);
        // The first letter goes to the grid, which opens the cell editor. The remaining letters go
        // to whichever widget has the focus by then, so it is looked up again for each key.
        driver->type(QStringLiteral("DTable"), 0, text.left(1));
        for (QChar ch : text.mid(1)) QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        driver->key(Qt::Key_Return);
    }
    QString onDisk(std::int32_t rec, int field)
    {
        // This moves the table's current record, so a test must not count on the position it had
        // before the call.
        z4go(h, rec);
        return z4readText(h, field).trimmed();
    }
    bool deletedOnDisk(std::int32_t rec)
    {
        z4go(h, rec);
        return z4deleted(h) != 0;
    }
};

TEST_F(MemoryTest, LoadingTheRecordsOrTheProgramsRows)
{
    openMemory(5, true);
    ASSERT_EQ(g7ReadTable(t, false), 0);
    EXPECT_EQ(count(EVNT_G7_LOAD_BEGIN), 1);
    EXPECT_EQ(count(EVNT_G7_LOAD_DONE), 1);
    EXPECT_EQ(count(EVNT_ROW_READ), 5);
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(cell(r, 1), docNumber(r)) << r;
    EXPECT_EQ(rec(4), 4);
    EXPECT_TRUE(hasPicture(4, 2));
    EXPECT_FALSE(hasPicture(3, 2));
    // The state comes from the record's own deletion mark, not from an edit, and column 2 shows it
    // as a picture.
    EXPECT_EQ(state(4), G4R_DELETED) << "a record read as deleted keeps its mark";
    EXPECT_EQ(state(3), 0);
    EXPECT_EQ(int(g4tbl(t)->rowStates.size()), g()->rows());
    forms::testing::settle();
    EXPECT_FALSE(driver->screenshot(QStringLiteral("g7_memory_grid_deleted_row")).isEmpty());

    // The program's rows: three, each from the record it makes current.
    events.clear();
    // Answer 2 says that the program supplies the rows, and evntI[1] carries their number back.
    answer[EVNT_G7_LOAD_BEGIN] = 2;
    during = [this](int code) {
        if (code == EVNT_G7_LOAD_BEGIN) evntI[1] = 3;
        if (code == EVNT_ROW_READ) {
            // Counting down shows that rows need not follow record order: row 1 takes record 6 - 1
            // = 5, row 2 record 4 and row 3 record 3. evntL[0] hands back the record number that
            // rec() finds in the row later.
            z4go(h, 6 - evntI[1]);
            evntL[0] = 6 - evntI[1];
        }
    };
    ASSERT_EQ(g7ReadTable(t, false), 0);
    EXPECT_EQ(count(EVNT_ROW_READ), 3);
    EXPECT_EQ(cell(1, 1), docNumber(5));
    EXPECT_EQ(cell(3, 1), docNumber(3));
    EXPECT_EQ(rec(3), 3);
    // Row 4 was filled by the first load, so a blank cell here shows that a shorter load leaves no
    // old rows behind.
    EXPECT_EQ(cell(4, 1), QString());

    // None: one blank row.
    during = [](int code) {
        // Answer 2 from the previous case still stands, so this is a program-supplied load of zero
        // rows.
        if (code == EVNT_G7_LOAD_BEGIN) evntI[1] = 0;
    };
    ASSERT_EQ(g7ReadTable(t, false), 0);
    EXPECT_EQ(cell(1, 1), QString());
    EXPECT_EQ(rec(1), 0);

    // The program abandons the load at the second row: the first row stays.
    answer.clear();
    events.clear();
    during = [this](int code) {
        // The answer is set anew for each row, so row 1 is accepted and row 2 refused. The load
        // then returns -1 and does not raise its closing event.
        if (code == EVNT_ROW_READ) answer[EVNT_ROW_READ] = evntI[1] == 2 ? 1 : 0;
    };
    EXPECT_EQ(g7ReadTable(t, false), -1);
    EXPECT_EQ(cell(1, 1), docNumber(1));
    EXPECT_EQ(count(EVNT_G7_LOAD_DONE), 0);
}

TEST_F(MemoryTest, OnlyAMemoryTableLoads)
{
    open(3);
    // The reply is queued before the call because the message box appears while g7ReadTable runs.
    ib7seam::answer(IB7_OK);
    const QString before = cell(1, 2);
    EXPECT_EQ(g7ReadTable(t, false), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("g7ReadTable:  procedura tylko dla tablic z tbl_ReadAll"));
    // The return value 0 is the same as after a real load, so the missing event and the unchanged
    // cell are what show that nothing was loaded. g7WriteTable, in contrast, answers -10.
    EXPECT_EQ(count(EVNT_G7_LOAD_BEGIN), 0);
    EXPECT_EQ(cell(1, 2), before);
    EXPECT_EQ(g7WriteTable(t), -10);
}

TEST_F(MemoryTest, EditedAndDeletedRowsAreWrittenInTheFirstPass)
{
    openMemory(4);
    ASSERT_EQ(g7ReadTable(t, false), 0);
    edit(1, 2, QStringLiteral("Nowa nazwa"));
    EXPECT_EQ(state(1), G4R_EDITED);
    // Row 2 marked deleted while row 3's edit is still pending.
    edit(3, 2, QStringLiteral("Trzecia"));
    // These two checks guard the setup: Enter stored the cell, but the edit of row 3 must still be
    // open when row 2 is marked.
    ASSERT_EQ(g4tbl(t)->editRow, 3);
    ASSERT_NE(g4tbl(t)->editState, 0);
    place(2, 2);
    // The mark goes to the current row, so the cursor has to be on row 2 first.
    g4toggleDeleted(t);
    EXPECT_EQ(state(2), G4R_DELETED);
    events.clear();
    ASSERT_EQ(g7WriteTable(t), 0);
    int edited = 0;
    for (const viewstest::Raised& r : events) {
        if (r.code != EVNT_WRITE_EDITED) continue;
        ++edited;
        // Row 2 is deleted but not edited, so it must not raise the event for edited rows. Rows 1
        // and 3 account for the two that are counted.
        EXPECT_NE(r.l0, 2);
    }
    EXPECT_EQ(edited, 2);
    EXPECT_EQ(count(EVNT_WRITE_NEW), 0);
    EXPECT_EQ(count(EVNT_G7_SAVE_DONE), 1);
    EXPECT_EQ(onDisk(1, 2), QStringLiteral("Nowa nazwa"));
    EXPECT_EQ(onDisk(3, 2), QStringLiteral("Trzecia"));
    EXPECT_TRUE(deletedOnDisk(2));
    EXPECT_FALSE(deletedOnDisk(1));
    // The write-back takes the edited mark away but leaves the deleted mark, so the row still
    // shows as deleted.
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(state(2), G4R_DELETED);
}

TEST_F(MemoryTest, ANewRowIsAppendedAndANewRowMarkedDeletedIsAppendedThenDeleted)
{
    openMemory(3);
    ASSERT_EQ(g7ReadTable(t, false), 0);
    edit(4, 1, QStringLiteral("FV9"));
    // Three records were loaded, so row 4 has no record behind it and its first edit marks it new
    // as well as edited.
    EXPECT_EQ(state(4), G4R_EDITED | G4R_NEW);
    edit(5, 1, QStringLiteral("FV10"));
    place(5, 1);
    g4toggleDeleted(t);
    EXPECT_EQ(state(5), G4R_EDITED | G4R_NEW | G4R_DELETED);
    events.clear();
    ASSERT_EQ(g7WriteTable(t), 0);
    // The deleted new row is appended too, since the deletion mark needs a record to sit on: 3 + 2
    // = 5 records, and only record 5 carries the mark.
    EXPECT_EQ(count(EVNT_WRITE_NEW), 2);
    EXPECT_EQ(z4recCount(h), 5);
    // The append puts the new record number back into the row.
    EXPECT_EQ(rec(4), 4);
    EXPECT_EQ(rec(5), 5);
    EXPECT_EQ(onDisk(4, 1), QStringLiteral("FV9"));
    EXPECT_FALSE(deletedOnDisk(4));
    EXPECT_EQ(onDisk(5, 1), QStringLiteral("FV10"));
    EXPECT_TRUE(deletedOnDisk(5));
}

TEST_F(MemoryTest, TheProgramsAnswersToTheWriteBack)
{
    openMemory(3);
    ASSERT_EQ(g7ReadTable(t, false), 0);
    edit(1, 2, QStringLiteral("Zmieniona"));
    // The state is set by hand, with no change of text, to see which of the two marks answer 4
    // takes away.
    setState(2, G4R_DELETED | G4R_EDITED);

    // Answer 1 to 54: nothing at all.
    answer[EVNT_G7_SAVE_BEGIN] = 1;
    // A refusal at the start returns -5 and keeps the marks, so the edits are still waiting for
    // the next call.
    EXPECT_EQ(g7WriteTable(t), -5);
    EXPECT_EQ(state(1), G4R_EDITED);
    EXPECT_EQ(count(EVNT_G7_SAVE_DONE), 0);

    // Answer 4: no row written, the states reduced, the table flushed, 55 raised.
    answer[EVNT_G7_SAVE_BEGIN] = 4;
    events.clear();
    EXPECT_EQ(g7WriteTable(t), 0);
    EXPECT_EQ(count(EVNT_WRITE_EDITED), 0);
    EXPECT_EQ(count(EVNT_G7_SAVE_DONE), 1);
    EXPECT_EQ(state(1), 0);
    // The edited mark is dropped and the deleted mark kept, just as after a real write. The old
    // name and the undeleted record 2 on disk show that nothing was written.
    EXPECT_EQ(state(2), G4R_DELETED);
    EXPECT_EQ(onDisk(1, 2), QString::fromUtf8("Piekarnia Źdźbło"));
    EXPECT_FALSE(deletedOnDisk(2));

    // An edited row without a record number: the message, then written as a new row.
    answer.clear();
    // Row 2 is cleared so that row 5 is the one row with work left.
    setState(2, 0);
    {
        G4Suppress s(1);
        g()->setRow(5);
        g()->setCol(1);
        // The text goes straight into the grid, past the editor, so the row gets neither the new
        // mark nor a record number.
        g()->setText(QStringLiteral("FV77"));
    }
    setState(5, G4R_EDITED);
    ib7seam::answer(IB7_CANCEL);
    events.clear();
    // The box is answered with Cancel and the write still goes through.
    EXPECT_EQ(g7WriteTable(t), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(
        ib7seam::boxes()[0].title,
        QStringLiteral("Wiersz z tabeli zaznaczony jako edytowany, nie nowy, a nie ma numeru rekordu (wiersz 5)"));
    EXPECT_EQ(count(EVNT_WRITE_NEW), 1);
    EXPECT_EQ(z4recCount(h), 4);
    // The record number comes from the append and not from the grid row: row 5 becomes record 4.
    EXPECT_EQ(onDisk(4, 1), QStringLiteral("FV77"));
}

TEST_F(MemoryTest, ARefusedNewRowThenARetryAppendsEachNewRowOnce)
{
    openMemory(2);
    ASSERT_EQ(g7ReadTable(t, false), 0);
    edit(3, 1, QStringLiteral("FV3"));
    edit(4, 1, QStringLiteral("FV4"));
    int asked = 0;
    during = [&](int code) {
        // The first question is answered 0 and the second 1, so FV3 is appended and FV4 refused.
        // The call returns -4 with 2 + 1 = 3 records.
        if (code == EVNT_WRITE_NEW) answer[EVNT_WRITE_NEW] = ++asked == 2 ? 1 : 0;
    };
    EXPECT_EQ(g7WriteTable(t), -4);
    EXPECT_EQ(z4recCount(h), 3);
    during = nullptr;
    answer.clear();
    EXPECT_EQ(g7WriteTable(t), 0);
    // The retry must treat row 3 as done. If the row had kept its new mark, FV3 would be appended
    // twice and the count would be 5.
    EXPECT_EQ(z4recCount(h), 4);
    EXPECT_EQ(onDisk(3, 1), QStringLiteral("FV3"));
    EXPECT_EQ(onDisk(4, 1), QStringLiteral("FV4"));
    EXPECT_EQ(rec(3), 3);
    EXPECT_EQ(rec(4), 4);
}

TEST_F(MemoryTest, WithoutKindEightTheFirstEditBeginsTheTablesEditState)
{
    openMemory(3, false, G4K_MEMORY);
    // After a load with true, row 1 is current and TUndo holds the text of the current cell.
    ASSERT_EQ(g7ReadTable(t, true), 0);
    EXPECT_EQ(g()->row(), 1);
    EXPECT_EQ(window->get<forms::Label>(QStringLiteral("TUndo"))->caption(), cell(1, g()->col()));
    edit(1, 2, QStringLiteral("Nowa"));
    EXPECT_EQ(plain, QStringList{QStringLiteral("g7lockTable: Blokowanie tabeli wyłaczone w v3 (CB6)")});
    // The edit state begins with the first edit and lasts for the whole table until g7WriteTable
    // ends it.
    EXPECT_TRUE(x7editing(h));
    EXPECT_TRUE(g4tbl(t)->g7Editing);
    EXPECT_EQ(cell(1, 2), QStringLiteral("Nowa"));
    ASSERT_EQ(g7WriteTable(t), 0);
    EXPECT_FALSE(x7editing(h));
    EXPECT_EQ(onDisk(1, 2), QStringLiteral("Nowa"));
}

TEST_F(MemoryTest, MarkingRows)
{
    openMemory(3);
    ASSERT_EQ(g7ReadTable(t, false), 0);
    g7markRows(t, G4R_EDITED | G4R_NEW, 0);
    EXPECT_EQ(state(1), G4R_EDITED | G4R_NEW);
    EXPECT_EQ(state(3), G4R_EDITED | G4R_NEW);
    // Row 4 is the blank row below the three loaded ones, and it is left unmarked.
    EXPECT_EQ(state(4), 0);
}

TEST_F(MemoryTest, AnotherWorkstationReadsWholeRecordsWhileTheTableIsWritten)
{
    openMemory(3);
    ASSERT_EQ(g7ReadTable(t, false), 0);
    // The first write puts known old texts on disk, so the peer's answer can be told apart as old
    // or new.
    for (int r = 1; r <= 3; ++r) edit(r, 2, QStringLiteral("Stara %1").arg(r));
    ASSERT_EQ(g7WriteTable(t), 0);
    edit(1, 2, QStringLiteral("Pierwsza nowa"));
    edit(2, 2, QStringLiteral("Druga nowa"));
    edit(3, 2, QStringLiteral("Trzecia nowa"));
    Peer peer;
    ASSERT_EQ(peer.ask("open " + tables.folder() + "/DOCS"), QStringLiteral("1"));
    QStringList seen;
    during = [&](int code) {
        // The peer asks for record 1 while the fields of row 2 are being written, that is, in the
        // middle of the pass.
        if (code == EVNT_WRITE_FIELDS && evntI[1] == 2) seen << peer.ask(QStringLiteral("get 1 2"));
    };
    ASSERT_EQ(g7WriteTable(t), 0);
    // The question must have been asked exactly once, otherwise the checks on seen[0] would have
    // nothing, or too much, to judge.
    ASSERT_EQ(seen.size(), 1);
    // The record as it was or as it is written, never a mixture.
    EXPECT_TRUE(seen[0] == QStringLiteral("Stara 1") || seen[0] == QStringLiteral("Pierwsza nowa"))
        << seen[0].toStdString();
    // Once the call has returned, all three new texts must be readable from the other workstation.
    EXPECT_EQ(peer.ask(QStringLiteral("get 1 2")), QStringLiteral("Pierwsza nowa"));
    EXPECT_EQ(peer.ask(QStringLiteral("get 2 2")), QStringLiteral("Druga nowa"));
    EXPECT_EQ(peer.ask(QStringLiteral("get 3 2")), QStringLiteral("Trzecia nowa"));
}

} // namespace
