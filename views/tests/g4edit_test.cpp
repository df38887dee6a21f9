// Editing and writing grid rows: beginning an edit under the record lock, the program's
// answers at every step, checks of new rows, and a record held by another workstation.
#include "views/tests/views_fixture.h"

namespace {

using viewstest::docNumber;
using viewstest::Peer;
using viewstest::TableWindow;
using viewstest::ViewsTest;

class EditTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        h = makeDocs(5);
        declareDocs(h);
    }
    forms::Grid* g() { return window->grid[0]; }
    void type(int row, int col, const QString& text)
    {
        G4Suppress s(1);
        g()->setRow(row);
        g()->setCol(col);
        g()->setText(text);
    }
    QString onDisk(std::int32_t rec, int field)
    {
        z4go(h, rec);
        s4RereadRecord(h);
        return z4readText(h, field);
    }
    QList<int> rowCodes() const
    {
        QList<int> r;
        for (const auto& e : events)
            if (e.code >= 6 && e.code <= 60 && e.code != EVNT_ROW_READ) r << e.code;
        return r;
    }
    dbHndl h = 0;
    g4tHandle t = 0;
};

TEST_F(EditTest, WritingAnEditedRowAndANewOne)
{
    t = paintDocs(h);
    events.clear();
    EXPECT_EQ(g4startRowEdit(t, 2), 0);
    EXPECT_EQ(g4tbl(t)->editState, G4E_EXISTING);
    EXPECT_EQ(g4startRowEdit(t, 3), 0); // pending: nothing new
    EXPECT_EQ(count(EVNT_EDIT_BEGIN), 1);
    type(2, 2, QStringLiteral("Nowa Firma"));
    EXPECT_EQ(g4flushRow(t), 0);
    EXPECT_EQ(onDisk(2, 2), QStringLiteral("Nowa Firma"));
    EXPECT_EQ(rowCodes(),
              (QList<int>{EVNT_EDIT_BEGIN, EVNT_ROW_LEAVE, EVNT_WRITE_EDITED, EVNT_WRITE_PREPARED, EVNT_WRITE_FIELDS,
                          EVNT_WRITE_DONE}));

    // A new row below the last record.
    events.clear();
    EXPECT_EQ(g4startRowEdit(t, 6), 10);
    type(6, 1, QStringLiteral("FV999"));
    type(6, 3, QStringLiteral("1 234,5"));
    EXPECT_EQ(g4flushRow(t), 0);
    EXPECT_EQ(z4recCount(h), 6);
    EXPECT_EQ(cell(6, 0), QStringLiteral("6"));
    EXPECT_EQ(onDisk(6, 1), QStringLiteral("FV999"));
    EXPECT_EQ(onDisk(6, 3), QStringLiteral("1 234,50"));
    EXPECT_EQ(rowCodes(),
              (QList<int>{EVNT_APPEND_BEGIN, EVNT_ROW_LEAVE, EVNT_WRITE_NEW, EVNT_WRITE_PREPARED, EVNT_WRITE_FIELDS,
                          EVNT_WRITE_DONE}));
}

TEST_F(EditTest, RefusalsOfTheOptionsAndTheProgram)
{
    u4setTblDefOpt(h, 1, TBLDEF_NO_NEW_ROWS, 0);
    t = paintDocs(h);
    events.clear();
    EXPECT_EQ(g4startRowEdit(t, 7), -20);
    EXPECT_TRUE(rowCodes().isEmpty());
    answer[EVNT_EDIT_BEGIN] = 1;
    EXPECT_EQ(g4startRowEdit(t, 2), -20);
    EXPECT_EQ(g4tbl(t)->editState, 0);
    std::int32_t rec = 2;
    EXPECT_EQ(z4lockTest(h, rec), 0); // the refusal released the lock
    // 50: a record the program keeps behind the row is in use elsewhere, and the row is
    // refused as one whose own record is: the box, -50, its lock released.
    answer[EVNT_EDIT_BEGIN] = 50;
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(g4startRowEdit(t, 2), -50);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(QStringLiteral("W tej chwili nie można zmienić tej linii,")));
    EXPECT_EQ(g4tbl(t)->editState, 0);
    EXPECT_EQ(g4tbl(t)->lastRow, 2);
    EXPECT_EQ(z4lockTest(h, rec), 0);
}

TEST_F(EditTest, AnswersToRowLeaveAndWriteEdited)
{
    t = paintDocs(h);
    struct Case {
        int leave, edited;
        std::int16_t flushed;
        bool pending, written;
    };
    const Case cases[] = {
        {1, 0, 0, true, false}, // kept pending, nothing written
        {2, 0, 0, false, false}, // dropped
        {0, 4, 4, true, false}, // refused, the user stays on the row and the edit goes on (bit 4)
        {0, 1, 1, false, false}, // refused, the user moves on
        {0, 0, 0, false, true}, // written
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("Firma %1").arg(++n);
        g4tbl(t)->editState = 0;
        ASSERT_EQ(g4startRowEdit(t, 3), 0);
        type(3, 2, name);
        answer[EVNT_ROW_LEAVE] = c.leave;
        answer[EVNT_WRITE_EDITED] = c.edited;
        EXPECT_EQ(g4flushRow(t), c.flushed) << n;
        EXPECT_EQ(g4tbl(t)->editState != 0, c.pending) << n;
        EXPECT_EQ(onDisk(3, 2) == name, c.written) << n;
        EXPECT_EQ(cell(3, 2), name) << n; // the typed text stays in the grid
        z4unlock(h);
    }
}

TEST_F(EditTest, ANewRowWithAnInvalidCellIsNotAppended)
{
    dbFields[h][2].flags = DBF_VALIDATED;
    window.reset();
    g4resetForTests();
    TableWindow& w = showWindow();
    std::int16_t def = 1;
    t = u4paintTable(h, w.grid[0], def, G4K_FILE | G4K_CHECK);
    during = [](int code) {
        if (code == EVNT_FLD_VALIDATE) evntS[1] = evntS[0];
    };
    answer[EVNT_FLD_VALIDATE] = 1;
    ASSERT_EQ(g4startRowEdit(t, 6), 10);
    type(6, 1, QStringLiteral("FV777"));
    type(6, 2, QStringLiteral("Zła nazwa"));
    {
        G4Suppress s(1);
        g()->setCol(4);
    }
    EXPECT_EQ(g4flushRow(t), 5);
    EXPECT_EQ(z4recCount(h), 5);
    EXPECT_EQ(count(EVNT_WRITE_FAILED), 1);
    EXPECT_EQ(g()->row(), 6);
    EXPECT_EQ(g()->col(), 2);
    EXPECT_EQ(cell(6, 0), QString());

    // The edit goes on over what was typed; once the program accepts it, the row is written.
    EXPECT_EQ(g4tbl(t)->editState, G4E_NEW);
    EXPECT_EQ(cell(6, 1), QStringLiteral("FV777"));
    answer[EVNT_FLD_VALIDATE] = 0;
    EXPECT_EQ(g4flushRow(t), 0);
    EXPECT_EQ(z4recCount(h), 6);
}

TEST_F(EditTest, ARecordLockedElsewhereShowsTheLockMessage)
{
    t = paintDocs(h);
    Peer peer;
    ASSERT_EQ(peer.ask("open " + tables.folder() + "/DOCS"), QStringLiteral("1"));
    ASSERT_EQ(peer.ask(QStringLiteral("put 3 2 Zmiana sieciowa")), QStringLiteral("0"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock 3")), QStringLiteral("0"));
    ASSERT_NE(cell(3, 2), QStringLiteral("Zmiana sieciowa"));
    ib7seam::answer(IB7_OK);
    events.clear();
    EXPECT_EQ(g4startRowEdit(t, 3), -50);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(QStringLiteral("W tej chwili nie można zmienić tej linii,")));
    EXPECT_TRUE(ib7seam::boxes()[0].title.endsWith(QStringLiteral(" Proszę spróbować za chwilę.")));
    EXPECT_EQ(cell(3, 2), QStringLiteral("Zmiana sieciowa")); // repainted from disk
    EXPECT_EQ(g4tbl(t)->editState, 0);
    EXPECT_EQ(g4tbl(t)->lastRow, 3);
    EXPECT_EQ(count(EVNT_EDIT_BEGIN), 0);

    ASSERT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("0"));
    EXPECT_EQ(g4startRowEdit(t, 3), 0);
}

} // namespace
