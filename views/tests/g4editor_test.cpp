// The in-place cell editor on a real table window offscreen: opened by typed keys over
// the current cell, cut at a line break, undone by Esc and by the program, the Enter walk
// into the next row, the field's whole width, and its place over the cell.
#include "views/tests/g4ev_fixture.h"
#include "views/fwviews.h"

#include "views/g4editor.h"

#include "platform/forms/maskedit.h"

#include <QDir>
#include <QTest>

namespace {

using viewstest::EventsTest;
namespace vbKey = forms::vbKey;

// Drives the cell editor by keys sent to the grid control and judges it by the controls on the
// window, the events raised and what the table then holds. Typing into the closed grid goes
// through typeInGrid or driver->key; once the editor is open, press and typeHere send the further
// keys.
class EditorTest : public EventsTest {
protected:
    // Runs more than once in a table-driven test, since again() calls it too, so whatever is set
    // up here must bear repeating.
    void SetUp() override
    {
        EventsTest::SetUp();
        g4edResetForTests();
        fw7install({fw7CellEditor});
    }
    // Starts a case of a table afresh: the window and the tables are gone.
    void again()
    {
        // Called by hand between cases. The SetUp at the end leaves a fresh fixture, so the
        // framework's own TearDown after the test still has something to take down.
        TearDown();
        // Slots count from 1 up to and including maxDatabases. They are closed before the files
        // are removed, because Windows does not delete a file that is still open.
        for (dbHndl x = 1; x <= maxDatabases; ++x)
            if (dbTables[x].data) datatest::closeSlot(x);
        QDir dir(tables.folder());
        for (const QString& f : dir.entryList(QDir::Files)) dir.remove(f);
        // An answer or hook left from one case would otherwise steer the next, and old events
        // would spoil its counts.
        events.clear();
        answer.clear();
        during = nullptr;
        SetUp();
    }
    // Looked up afresh on every call: again() replaces the window, so a control pointer kept
    // across it would dangle.
    forms::MaskEdBox* editor() { return window->get<forms::MaskEdBox>(QStringLiteral("TEdit"), 0); }
    forms::Control* frame() { return window->control(QStringLiteral("TEdBack"), 0); }
    QString undo() { return window->get<forms::Label>(QStringLiteral("TUndo"))->caption(); }
};

TEST_F(EditorTest, OpeningTheEditor)
{
    struct Case {
        const char* what;
        int col;
        int flags; // of the column's field
        QString cellText; // put into the cell first ("" keeps the record's text)
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool opens;
        QString text; // the editor's text
        int caret;
    };
    // Carets follow from the text: "Piekarnia Źdźbło" has 9 + 1 + 6 = 16 characters, so caret last
    // is 16, and "Pierwsza" left by the cut gives 8. A typed letter replaces the text, hence "x"
    // with the caret at 1.
    const Case cases[] = {
        {"a read-only column", 2, G4F_READONLY, QString(), Qt::Key_X, {}, false, QString(), 0},
        {"a column that cannot be edited", 2, 0x100, QString(), Qt::Key_X, {}, false, QString(), 0},
        {"a typed letter", 2, 0, QString(), Qt::Key_X, {}, true, QStringLiteral("x"), 1},
        {"Insert: the text, caret first",
         2,
         0,
         QString(),
         Qt::Key_Insert,
         {},
         true,
         QStringLiteral("Piekarnia Źdźbło"),
         0},
        {"Shift+Insert: caret last", 2, 0, QString(), Qt::Key_Insert, Qt::ShiftModifier, true,
         QStringLiteral("Piekarnia Źdźbło"), 16},
        {"cut at a carriage return", 2, 0, QStringLiteral("Pierwsza\r\nDruga"), Qt::Key_Insert, Qt::ShiftModifier, true,
         QStringLiteral("Pierwsza"), 8},
        {"cut at a tab", 2, 0, QStringLiteral("Lewa\tPrawa"), Qt::Key_Insert, Qt::ShiftModifier, true,
         QStringLiteral("Lewa"), 4},
        {"Delete: empty", 2, 0, QString(), Qt::Key_Delete, {}, true, QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(3);
        setFlags(2, c.flags);
        place(1, c.col);
        // The guard lives only to the end of this block, so the key sent below meets the grid with
        // suppression over.
        if (!c.cellText.isEmpty()) {
            G4Suppress s(1);
            g()->setText(c.cellText);
        }
        // Read after the planted text is in, so a refused key must leave exactly that in the cell.
        const QString before = cell(1, c.col);
        driver->key(QStringLiteral("DTable"), 0, c.key, c.mods);
        EXPECT_EQ(editor()->visible(), c.opens);
        if (c.opens) {
            EXPECT_EQ(editor()->text(), c.text);
            EXPECT_EQ(editor()->selStart(), c.caret);
            EXPECT_TRUE(editor()->hasFocus());
            EXPECT_TRUE(frame()->visible());
            EXPECT_FALSE(window->skip[0]->enabled());
            // The row edit shows the record again before the cell's text is kept.
            if (c.cellText.isEmpty()) { EXPECT_EQ(undo(), before); }
            EXPECT_EQ(g4tbl(t)->editState, G4E_EXISTING);
        } else {
            // A refused column must not even begin an edit of the row.
            EXPECT_EQ(count(EVNT_EDIT_BEGIN), 0);
            EXPECT_EQ(cell(1, c.col), before);
        }
        again();
    }
}

TEST_F(EditorTest, EscRestoresTheCellAndTheRowStillWaitsForItsEnd)
{
    open(3);
    place(1, 2);
    const QString before = cell(1, 2);
    typeInGrid(QStringLiteral("Nowa"));
    ASSERT_TRUE(editor()->visible());
    EXPECT_EQ(editor()->text(), QStringLiteral("Nowa"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(editor()->visible());
    EXPECT_TRUE(window->skip[0]->enabled());
    EXPECT_TRUE(g()->hasFocus());
    EXPECT_EQ(cell(1, 2), before);
    EXPECT_EQ(g4tbl(t)->editState, G4E_EXISTING);
    // Cleared so that the count below covers only the move off the row. Esc closed the editor but
    // left the row pending, and Down is what ends it.
    events.clear();
    key(vbKey::Down);
    EXPECT_EQ(count(EVNT_ROW_LEAVE), 1);
}

TEST_F(EditorTest, AProgramAnsweringTheChangeWithBitOneUndoesEachKeystroke)
{
    open(3);
    place(1, 2);
    const QString before = cell(1, 2);
    answer[EVNT_TEXT_CHANGED] = 1;
    typeInGrid(QStringLiteral("a"));
    ASSERT_TRUE(editor()->visible());
    typeHere(QStringLiteral("bc"));
    EXPECT_EQ(editor()->text(), before);
    // Three changes: the "a" that opens the editor is the first, then "b" and "c". Each is undone
    // to the cell's earlier text, the opening letter included.
    EXPECT_EQ(count(EVNT_TEXT_CHANGED), 3);
}

TEST_F(EditorTest, EnterStoresTheTextAndWalksOnIntoTheNextRow)
{
    open(3);
    // With columns 3 and 4 read-only, column 2 is the last one Enter can stop at, so the second
    // Enter has to leave the row.
    setFlags(3, G4F_READONLY);
    setFlags(4, G4F_READONLY);
    place(1, 1);
    typeInGrid(QStringLiteral("A1"));
    press(Qt::Key_Return);
    EXPECT_FALSE(editor()->visible());
    EXPECT_EQ(cell(1, 1), QStringLiteral("A1"));
    EXPECT_EQ(g()->row(), 1);
    EXPECT_EQ(g()->col(), 2) << "the next editable column";
    typeInGrid(QStringLiteral("Zmieniona"));
    events.clear();
    press(Qt::Key_Return);
    EXPECT_EQ(count(EVNT_ROW_LEAVE), 1);
    EXPECT_EQ(g()->row(), 2);
    EXPECT_EQ(g()->col(), 1) << "the first editable column of the next row";
    // Both columns are read back from the record only now, as one row edit spans the two cells and
    // ends when the row is left.
    z4go(h, 1);
    EXPECT_EQ(z4readText(h, 1).trimmed(), QStringLiteral("A1"));
    EXPECT_EQ(z4readText(h, 2).trimmed(), QStringLiteral("Zmieniona"));

    // On the last record's row Enter goes on to a new empty row.
    place(3, 2);
    typeInGrid(QStringLiteral("Ostatnia"));
    press(Qt::Key_Return);
    EXPECT_EQ(g()->row(), 4);
    EXPECT_EQ(rec(4), 0);
    EXPECT_EQ(cell(4, 2), QString());
}

TEST_F(EditorTest, TheConversionAnswersDecideTheStoredText)
{
    struct Case {
        const char* what;
        int flags;
        int answer; // to event 15
        QString typed;
        QString stored;
        bool moved;
    };
    const Case cases[] = {
        {"plain", 0, 0, QStringLiteral("Nowa"), QStringLiteral("Nowa"), true},
        {"validated, kept", 0x80, 0, QStringLiteral("Nowa"), QStringLiteral("Nowa"), true},
        {"validated, bit 1: the text before", 0x80, 1, QStringLiteral("Nowa"), QStringLiteral("Piekarnia Źdźbło"),
         true},
        {"validated, bit 2: the program's text", 0x80, 2, QStringLiteral("Nowa"), QStringLiteral("PROGRAM"), true},
        {"validated, bit 4: stay", 0x80, 4, QStringLiteral("Nowa"), QStringLiteral("Nowa"), false},
        {"empty with a fixed default", 1, 0, QString(), QStringLiteral("brak"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(3);
        setFlags(2, c.flags);
        dbFields[h][2].defaultText = QStringLiteral("brak");
        answer[EVNT_C7_VALIDATE] = c.answer;
        // The hook offers "PROGRAM" in every validated case, yet only answer 2 may store it;
        // answers 0 and 1 show that it is otherwise ignored.
        during = [](int code) {
            if (code == EVNT_C7_VALIDATE) evntS[1] = QStringLiteral("PROGRAM");
        };
        place(1, 2);
        // An empty text cannot be typed, so Delete opens the editor already empty.
        if (c.typed.isEmpty())
            driver->key(QStringLiteral("DTable"), 0, Qt::Key_Delete);
        else
            typeInGrid(c.typed);
        press(Qt::Key_Return);
        EXPECT_EQ(cell(1, 2), c.stored);
        // Staying means the grid is still in column 2; the typed text is in the cell even then.
        EXPECT_EQ(g()->col() != 2, c.moved);
        if (c.flags & 0x80) {
            const viewstest::Raised* r = last(EVNT_C7_VALIDATE);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->source, EVSRC_GRID);
            EXPECT_EQ(r->i[2], 2);
        }
        again();
    }
}

TEST_F(EditorTest, UpAndDownStoreTheTextAndMove)
{
    open(5);
    place(2, 2);
    typeInGrid(QStringLiteral("Druga"));
    press(Qt::Key_Down);
    EXPECT_FALSE(editor()->visible());
    EXPECT_EQ(g()->row(), 3);
    EXPECT_EQ(cell(2, 2), QStringLiteral("Druga"));
    z4go(h, 2);
    EXPECT_EQ(z4readText(h, 2).trimmed(), QStringLiteral("Druga")); // the row was finished
    typeInGrid(QStringLiteral("Trzecia"));
    press(Qt::Key_Up);
    EXPECT_EQ(g()->row(), 2);
    EXPECT_EQ(cell(3, 2), QStringLiteral("Trzecia"));
}

TEST_F(EditorTest, TheEditorTakesTheFieldsWholeWidth)
{
    // One field 200 characters wide, ended by the null-name entry. The record holds 150, leaving
    // room for 50 more.
    static const FIELD4INFO fields[] = {{"TEKST", 'C', 200, 0, 0}, {nullptr, 0, 0, 0, 0}};
    h = tables.create("NOTY", fields);
    DATA4* d = dbData(h);
    cb::d4appendStartVB(d, 0);
    // Blanked before the field is written, so the new record starts without leftovers in its
    // buffer.
    cb::d4blank(d);
    z4writeStr(QString(150, QLatin1Char('a')), h, 1);
    cb::d4append(d);
    cb::d4flush(d);
    cb::d4unlock(d);
    z4top(h);
    u4newTblDef(h, 1, 1, 2, QStringLiteral("Notatki"));
    u4addCol(1, 6000, QStringLiteral("Tekst"), QString());
    viewstest::TableWindow& w = showWindow();
    g4evSetupTableWindow(w);
    std::int16_t def = 1;
    t = u4paintTable(h, w.grid[0], def, G4K_FILE);
    driver = std::make_unique<forms::testing::FormDriver>(w);
    place(1, 1);
    // Shift+Insert puts the caret last, so the typing below extends the text: 150 + 60 would be
    // 210, and the editor stops at 200.
    driver->key(QStringLiteral("DTable"), 0, Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_TRUE(editor()->visible());
    EXPECT_EQ(editor()->text().size(), 150);
    typeHere(QString(60, QLatin1Char('b')));
    EXPECT_EQ(editor()->text().size(), 200);
    press(Qt::Key_Return);
    z4go(h, 1);
    EXPECT_EQ(z4readText(h, 1).trimmed().size(), 200);
}

TEST_F(EditorTest, ScreenshotOfTheEditorOverAMoneyCell)
{
    open(6);
    place(2, 3);
    driver->key(QStringLiteral("DTable"), 0, Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_TRUE(editor()->visible());
    typeHere(QStringLiteral("5"));
    // Exactly over the cell, the frame two pixels further out.
    const int px = forms::Screen::twipsPerPixelX(), py = forms::Screen::twipsPerPixelY();
    // Positions are in twips, so pixel offsets are multiplied by px and py. Starting 3 pixels in
    // and being 4 narrower, the editor ends 1 pixel short of the column's width.
    EXPECT_EQ(editor()->left(), g()->left() + g()->colPos(3) + 3 * px);
    EXPECT_EQ(editor()->top(), g()->top() + g()->rowPos(2) + 2 * py);
    EXPECT_EQ(editor()->width(), g()->colWidth(3) - 4 * px);
    EXPECT_EQ(frame()->left(), editor()->left() - 2 * px);
    // Two pixels further out above and below make 4 in height.
    EXPECT_EQ(frame()->height(), editor()->height() + 4 * py);
    forms::testing::settle();
    EXPECT_FALSE(driver->screenshot(QStringLiteral("g4_cell_editor_money")).isEmpty());
}

} // namespace
