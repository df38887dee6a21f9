// A row the program keeps pending (event 60 answered with bit 1) holds the rows under it
// and the user on it: the skip bar clicked, the wheel, Up and Down in the cell editor,
// showing deleted records and a refresh all leave the row with its record, on a grid of
// a table file and on a memory grid; once the program lets the row go, the wheel scrolls
// the records and writes the row. On a memory grid "=NEW" begins the new row's own edit,
// "UNDO" shows a row from its own record, and a load the program abandons leaves no
// marks of the rows it replaced. Every road that ends the cell editor takes what was typed
// into the row first. Everything goes to places of the window.
#include "views/g4editor.h"
#include "views/g7memory.h"
#include "views/t2commands.h"
#include "views/tests/g4ev_fixture.h"

#include "data/BQ_DBLIST.h"
#include "ui/MV_TIMER.h"

#include "platform/forms/maskedit.h"

#include <QDir>

namespace {

using viewstest::docNumber;

using viewstest::kMemory;
constexpr int kKept = 1; // the answer to event 60 that keeps the row pending

class PendingTest : public viewstest::EventsTest {
protected:
    void SetUp() override
    {
        firstGrid = 1; // the window commands act on grid 1
        EventsTest::SetUp();
        g4edResetForTests();
        g4edInstall();
        g7install();
        t2resetForTests();
        t2install();
    }

    void openMemory(int n)
    {
        open(n, kMemory);
        ASSERT_EQ(g7ReadTable(t, true), 0);
        focusGrid();
    }

    // The place of a cell, of a point of the skip bar (y from its top, negative from its
    // bottom); fast icons running a command, clicked at their places.
    QPoint cellPlace(int row, int col) { return driver->placeOf(QStringLiteral("DTable"), 1, cellCentre(row, col)); }
    QPoint barPlace(int y)
    {
        QWidget* w = window->skip[0]->widget();
        return driver->placeOf(QStringLiteral("SSkip"), 1, QPoint(w->width() / 2, y >= 0 ? y : w->height() + y));
    }
    int addIcon(const QString& command)
    {
        const int i = icons++;
        auto* icon = window->add<forms::Image>(QStringLiteral("FIcon"), i);
        icon->move(9240, 60 + 360 * i, 300, 300); // a column right of the skip bar
        icon->setTag(QStringLiteral("F<C %1>").arg(command));
        fr7wireControl(*icon);
        return i;
    }
    void clickIcon(int i) { driver->clickAt(driver->placeOf(QStringLiteral("FIcon"), i)); }

    void clickCell(int row, int col) { driver->clickAt(cellPlace(row, col)); }
    // Clicks a cell, types a text into it and stores it with Enter: the row edit stays
    // pending.
    void typeInto(int row, int col, const QString& text)
    {
        clickCell(row, col);
        typeInGrid(text);
        press(Qt::Key_Return);
    }
    int state(int row) { return g4tbl(t)->rowStates[size_t(row)]; }
    forms::MaskEdBox* editor() { return window->get<forms::MaskEdBox>(QStringLiteral("TEdit"), 1); }
    // Starts afresh: the window and the tables are gone.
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
    QString onDisk(std::int32_t rec, int field)
    {
        z4go(h, rec);
        return z4readText(h, field).trimmed();
    }

    int icons = 0;
};

// Every road that ends the cell editor or finishes the row takes the typed text into the row
// first, on a grid of a table file and on a memory grid: the record then holds what the grid
// shows, and a second workstation can lock the record once the edit is over.
TEST_F(PendingTest, EveryRoadThatEndsTheEditorTakesTheTypedTextIntoTheRow)
{
    struct Road {
        const char* what;
        std::function<void()> act;
        bool fileOnly; // a memory grid holds all its rows: it has no first-record button
    };
    forms::Menu* showDeleted = nullptr;
    const Road roads[] = {
        {"a click on another row", [&] { clickCell(g()->row() + 3, 2); }, false},
        {"a click on another cell of the row", [&] { clickCell(g()->row(), 3); }, false},
        {"a click into a text box of the window", [&] { driver->clickAt(driver->placeOf(QStringLiteral("TFind"))); },
         false},
        {"Tab", [&] { press(Qt::Key_Tab); }, false},
        {"the first-record button", [&] { driver->clickAt(driver->placeOf(QStringLiteral("BTop"), 1)); }, true},
        {"a settings item of the menu", [&] { chooseAtPlace(*showDeleted); }, false},
        {"a pocket", [&] { driver->clickAt(driver->placeOf(QStringLiteral("FPocket"))); }, false},
    };
    for (const int kind : {int(G4K_FILE), kMemory}) {
        if (kind == G4K_FILE) {
            open(60, G4K_FILE);
        } else {
            again();
            openMemory(60);
        }
        showDeleted = settingsItem(QStringLiteral("SHOW_DEL"));
        auto* pocket = window->add<forms::Image>(QStringLiteral("FPocket"));
        pocket->move(9240, 4000, 300, 300);
        pocket->setTag(QStringLiteral("FP<C Kieszen>"));
        fr7wireControl(*pocket);
        viewstest::Peer peer;
        ASSERT_EQ(peer.ask("open " + tables.folder() + "/DOCS"), QStringLiteral("1"));
        int n = 0;
        for (const Road& r : roads) {
            if (r.fileOnly && kind != G4K_FILE) continue;
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(r.what)
                             .arg(kind == G4K_FILE ? "table file" : "memory grid")
                             .toStdString());
            // The rows brought down a little first, so that the first-record button moves them.
            driver->wheelAt(cellPlace(5, 2), -1);
            const int row = g()->topRow() + 1 + n % 3;
            const std::int32_t record = rec(row);
            ASSERT_GT(record, 0);
            const QString typed = QStringLiteral("Wpisana %1").arg(++n);
            clickCell(row, 2);
            typeInGrid(typed);
            ASSERT_TRUE(editor()->visible());
            r.act();
            forms::testing::settle();
            EXPECT_FALSE(editor()->visible());
            // The row finished (if the road left it pending): the record holds what was typed.
            g4flushRow(t);
            EXPECT_EQ(g4tbl(t)->editState, 0);
            if (kind != G4K_FILE) ASSERT_EQ(g7WriteTable(t), 0);
            EXPECT_EQ(onDisk(record, 2), typed);
            int shown = 0;
            for (int i = 1; i < g()->rows(); ++i)
                if (rec(i) == record) shown = i;
            if (shown > 0) EXPECT_EQ(cell(shown, 2), typed);
            EXPECT_EQ(peer.ask(QStringLiteral("lock %1").arg(record)), QStringLiteral("0"));
            EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("0"));
            focusGrid();
        }
    }
}

// A write refused with the user kept on the row (bit 4), by the program or the row's check:
// the edit goes on over everything typed, a correction is written with it, and the undo
// item gives the changes up; the record's lock lasts exactly as long as the edit.
TEST_F(PendingTest, ARefusedWriteKeepsWhatWasTypedUntilTheUserGivesItUp)
{
    struct Refusal {
        const char* what;
        int kind;
        std::function<void(bool)> refuse;
    };
    const Refusal refusals[] = {
        {"the program refuses the write (bit 4)", G4K_FILE,
         [this](bool on) { answer[EVNT_WRITE_EDITED] = on ? 4 : 0; }},
        {"the row's check refuses a cell", G4K_FILE | G4K_CHECK,
         [this](bool on) {
             setFlags(2, DBF_VALIDATED);
             answer[EVNT_FLD_VALIDATE] = on ? 1 : 0;
             during = [](int code) {
                 if (code == EVNT_FLD_VALIDATE) evntS[1] = evntS[0];
             };
         }},
    };
    bool first = true;
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        if (!first) again();
        first = false;
        open(20, r.kind);
        forms::Menu* undo = settingsItem(QStringLiteral("UNDO"));
        viewstest::Peer peer;
        ASSERT_EQ(peer.ask("open " + tables.folder() + "/DOCS"), QStringLiteral("1"));
        auto typeAt = [&](int col, const QString& text) {
            clickCell(3, col);
            typeInGrid(text);
            press(Qt::Key_Return);
        };
        auto peerLocks = [&] {
            const bool locked = peer.ask(QStringLiteral("lock 3")) == QStringLiteral("0");
            peer.ask(QStringLiteral("unlock"));
            return locked;
        };
        r.refuse(true);
        typeAt(2, QStringLiteral("Odrzucona"));
        clickCell(6, 2);
        EXPECT_EQ(g()->row(), 3) << "the user stays on the refused row";
        EXPECT_EQ(g4tbl(t)->editState, G4E_EXISTING);
        EXPECT_FALSE(peerLocks()) << "the edit goes on under its lock";
        // The correction in another cell keeps the text typed before the refusal.
        r.refuse(false);
        typeAt(1, QStringLiteral("FV-POPR"));
        EXPECT_EQ(cell(3, 2), QStringLiteral("Odrzucona"));
        clickCell(6, 2);
        EXPECT_EQ(g()->row(), 6);
        EXPECT_EQ(onDisk(3, 1), QStringLiteral("FV-POPR"));
        EXPECT_EQ(onDisk(3, 2), QStringLiteral("Odrzucona"));
        EXPECT_TRUE(peerLocks());

        // Refused again and again, the row and its edit stay; the undo item gives the
        // changes up, and the grid shows what the record holds.
        r.refuse(true);
        typeAt(2, QStringLiteral("Druga"));
        clickCell(6, 2);
        clickCell(6, 2);
        EXPECT_EQ(g()->row(), 3);
        EXPECT_EQ(cell(3, 2), QStringLiteral("Druga"));
        EXPECT_FALSE(peerLocks());
        chooseAtPlace(*undo);
        EXPECT_EQ(g4tbl(t)->editState, 0);
        EXPECT_EQ(cell(3, 2), QStringLiteral("Odrzucona"));
        EXPECT_EQ(onDisk(3, 2), QStringLiteral("Odrzucona"));
        clickCell(6, 2);
        EXPECT_EQ(g()->row(), 6);
        EXPECT_TRUE(peerLocks());
    }
}

// A row another workstation holds: each attempt to type into it shows the lock message once,
// and after OK the user is back on the row with the editor closed.
TEST_F(PendingTest, TheRowLockMessageComesOncePerAttempt)
{
    open(20, G4K_FILE);
    viewstest::Peer peer;
    ASSERT_EQ(peer.ask("open " + tables.folder() + "/DOCS"), QStringLiteral("1"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock 3")), QStringLiteral("0"));
    ib7seam::setDefault(IB7_OK);
    for (const char* attempt : {"first", "second"}) {
        SCOPED_TRACE(attempt);
        ib7seam::clearBoxes();
        clickCell(3, 2);
        typeInGrid(QStringLiteral("X"));
        forms::testing::settle();
        EXPECT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_FALSE(editor()->visible());
        EXPECT_EQ(g()->row(), 3);
        EXPECT_EQ(g4tbl(t)->editState, 0);
    }
    // Leaving the row asks nothing more.
    ib7seam::clearBoxes();
    clickCell(6, 2);
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(g()->row(), 6);
}

// A filter or a range reads a memory grid again: with rows changed and not written the user
// is asked first, and No keeps every row as it stands.
TEST_F(PendingTest, AMemoryGridAsksBeforeAFilterOrARangeThrowsItsChangesAway)
{
    openMemory(20);
    u4addFilter(h, 1, QStringLiteral("Małe"), QStringLiteral("AMT < 100"));
    u4addRange(h, 1, QStringLiteral("Według daty"), QString(), RANGE_KEYS, QStringLiteral("DDATE"), 0, QString(),
               QString());
    const int filter = addIcon(QStringLiteral("=FILTER"));
    const int sort = addIcon(QStringLiteral("=SORT"));
    auto choose = [&](int icon) {
        clickIcon(icon);
        driver->keyCode(QStringLiteral("FastList"), -1, 13);
        forms::testing::settle();
    };
    struct Case {
        const char* what;
        int icon;
        ib7Answer answer;
        bool kept;
    };
    const Case cases[] = {
        {"a filter, No", filter, IB7_NO, true},
        {"a range, No", sort, IB7_NO, true},
        {"a filter, Yes", filter, IB7_YES, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Typed and left in the editor: the command's road takes it first.
        clickCell(2, 2);
        typeInGrid(QStringLiteral("Zmiana"));
        ib7seam::clearBoxes();
        ib7seam::answer(c.answer);
        choose(c.icon);
        ASSERT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_EQ(
            ib7seam::boxes()[0].title,
            QStringLiteral("Zmiany wprowadzone w tabeli nie zostały zapisane i zostaną utracone. Czy kontynuować ?"));
        EXPECT_EQ(cell(2, 2) == QStringLiteral("Zmiana"), c.kept);
        EXPECT_EQ(bool(state(2) & G4R_EDITED), c.kept);
    }
    // Nothing left to lose: no question.
    ib7seam::clearBoxes();
    choose(sort);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(PendingTest, AKeptRowHoldsTheRecordWindowUntilTheProgramLetsItGo)
{
    open(300, G4K_FILE);
    forms::Menu* showDeleted = settingsItem(QStringLiteral("SHOW_DEL"));
    const int refresh = addIcon(QStringLiteral("=TBLREFRESH"));
    // The wheel brings record 10 to the top, three records a notch.
    driver->wheelAt(cellPlace(5, 2), -3);
    ASSERT_EQ(rec(1), 10);
    answer[EVNT_ROW_LEAVE] = kKept;
    typeInto(1, 2, QStringLiteral("Nowa nazwa"));
    ASSERT_EQ(g4tbl(t)->editState, G4E_EXISTING);
    const int bar = window->skip[0]->value();

    struct Move {
        const char* what;
        std::function<void()> act;
    };
    const Move moves[] = {
        {"the skip bar's lower arrow clicked", [&] { driver->clickAt(barPlace(-4)); }},
        {"the skip bar's upper arrow clicked", [&] { driver->clickAt(barPlace(4)); }},
        {"the skip bar's page area clicked", [&] { driver->clickAt(barPlace(-40)); }},
        {"the wheel towards the user", [&] { driver->wheelAt(cellPlace(5, 2), -1); }},
        {"the wheel away from the user", [&] { driver->wheelAt(cellPlace(5, 2), 1); }},
        {"Up in the cell editor on the top row",
         [&] {
             clickCell(1, 1);
             typeInGrid(QStringLiteral("A"));
             press(Qt::Key_Up);
         }},
        {"Down in the cell editor",
         [&] {
             clickCell(1, 1);
             typeInGrid(QStringLiteral("B"));
             press(Qt::Key_Down);
         }},
        {"showing deleted records", [&] { chooseAtPlace(*showDeleted); }},
        {"the refresh icon", [&] { clickIcon(refresh); }},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        m.act();
        forms::testing::settle();
        EXPECT_EQ(rec(1), 10);
        EXPECT_EQ(rec(2), 11);
        EXPECT_EQ(cell(1, 2), QStringLiteral("Nowa nazwa"));
        EXPECT_EQ(g()->row(), 1);
        EXPECT_EQ(g4tbl(t)->editState, G4E_EXISTING);
        EXPECT_EQ(window->skip[0]->value(), bar) << "the bar stands where the rows do";
        EXPECT_EQ(tim7pendingCount(), 0) << "no move of the bar is followed";
        EXPECT_FALSE(showDeleted->checked());
    }
    EXPECT_EQ(count(EVNT_WRITE_EDITED), 0);
    EXPECT_EQ(cell(1, 1), QStringLiteral("B"));

    // Let go, the row is written and the wheel moves the records.
    answer[EVNT_ROW_LEAVE] = 0;
    driver->wheelAt(cellPlace(5, 2), -1);
    EXPECT_EQ(count(EVNT_WRITE_DONE), 1);
    EXPECT_EQ(onDisk(10, 2), QStringLiteral("Nowa nazwa"));
    EXPECT_EQ(rec(1), 13);
    EXPECT_EQ(cell(1, 1), docNumber(13));
    EXPECT_EQ(g4tbl(t)->editState, 0);
    EXPECT_NE(window->skip[0]->value(), bar);
    ASSERT_NE(last(EVNT_ROW_CHANGED), nullptr);
    EXPECT_EQ(last(EVNT_ROW_CHANGED)->i[3], 1) << "the record now under the cursor is announced";
}

TEST_F(PendingTest, AKeptRowOfAMemoryGridKeepsTheUserAndItsMarks)
{
    openMemory(40);
    forms::Menu* showDeleted = settingsItem(QStringLiteral("SHOW_DEL"));
    answer[EVNT_ROW_LEAVE] = kKept;
    typeInto(3, 2, QStringLiteral("Zmiana"));
    ASSERT_EQ(g4tbl(t)->editState, G4E_EXISTING);

    struct Move {
        const char* what;
        std::function<void()> act;
        int top; // the grid's first row shown afterwards
    };
    const Move moves[] = {
        {"Up in the cell editor",
         [&] {
             clickCell(3, 1);
             typeInGrid(QStringLiteral("B"));
             press(Qt::Key_Up);
         },
         1},
        {"Down in the cell editor",
         [&] {
             clickCell(3, 1);
             typeInGrid(QStringLiteral("C"));
             press(Qt::Key_Down);
         },
         1},
        {"the wheel towards the user", [&] { driver->wheelAt(cellPlace(5, 2), -1); }, 4},
        {"the wheel away from the user", [&] { driver->wheelAt(cellPlace(5, 2), 1); }, 1},
        {"showing deleted records", [&] { chooseAtPlace(*showDeleted); }, 1},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        m.act();
        EXPECT_EQ(g()->topRow(), m.top) << "the grid shows other rows of its own";
        EXPECT_EQ(g()->row(), 3);
        EXPECT_EQ(rec(3), 3);
        EXPECT_EQ(cell(3, 2), QStringLiteral("Zmiana"));
        EXPECT_EQ(g4tbl(t)->editState, G4E_EXISTING);
        EXPECT_EQ(state(2), 0);
        EXPECT_EQ(state(3), G4R_EDITED);
        EXPECT_EQ(state(4), 0);
        EXPECT_FALSE(showDeleted->checked());
    }

    // Let go: a click on another row finishes it, and the write-back writes it alone.
    answer[EVNT_ROW_LEAVE] = 0;
    driver->clickAt(cellPlace(6, 2));
    EXPECT_EQ(g()->row(), 6);
    EXPECT_EQ(g4tbl(t)->editState, 0);
    ASSERT_EQ(g7WriteTable(t), 0);
    EXPECT_EQ(count(EVNT_WRITE_EDITED), 1);
    EXPECT_EQ(onDisk(3, 1), QStringLiteral("C"));
    EXPECT_EQ(onDisk(3, 2), QStringLiteral("Zmiana"));
}

TEST_F(PendingTest, TheFirstRowTypedIntoAfterALoadIsLeftByAClick)
{
    openMemory(5);
    // The load leaves the cursor on the first row: the keys go straight into it.
    typeInGrid(QStringLiteral("X"));
    press(Qt::Key_Return);
    clickCell(4, 2);
    EXPECT_EQ(g4tbl(t)->editState, 0);
    typeInto(4, 2, QStringLiteral("Druga"));
    clickCell(2, 2);
    ASSERT_EQ(g7WriteTable(t), 0);
    EXPECT_EQ(onDisk(1, 1), QStringLiteral("X"));
    EXPECT_EQ(onDisk(4, 2), QStringLiteral("Druga"));
}

TEST_F(PendingTest, NewAndUndoOnAMemoryGrid)
{
    openMemory(5);
    const int newRow = addIcon(QStringLiteral("=NEW"));
    forms::Menu* undo = settingsItem(QStringLiteral("UNDO"));
    // The program moves the table while the user types (a look-up of its own).
    during = [this](int code) {
        if (code == EVNT_TEXT_CHANGED) z4go(h, 5);
    };

    // "=NEW" on row 2: a blank row whose own edit begins, as a new row.
    clickCell(2, 1);
    clickIcon(newRow);
    EXPECT_EQ(count(EVNT_APPEND_BEGIN), 1);
    EXPECT_EQ(count(EVNT_EDIT_BEGIN), 0);
    EXPECT_EQ(g4tbl(t)->editState, G4E_NEW);
    EXPECT_EQ(rec(2), 0);
    EXPECT_EQ(rec(3), 2);
    EXPECT_EQ(state(2), G4R_EDITED | G4R_NEW);
    EXPECT_EQ(state(3), 0);
    // Typed into and undone: blank again and nothing to write.
    typeInto(2, 2, QStringLiteral("Pomylka"));
    chooseAtPlace(*undo);
    EXPECT_EQ(g4tbl(t)->editState, 0);
    EXPECT_EQ(cell(2, 0), QString());
    EXPECT_EQ(cell(2, 2), QString());
    EXPECT_EQ(state(2), 0);

    // An existing row typed into and undone shows its own record, not the table's.
    const QString name = cell(4, 2);
    typeInto(4, 2, QStringLiteral("Zmiana"));
    chooseAtPlace(*undo);
    EXPECT_EQ(cell(4, 0), QStringLiteral("3"));
    EXPECT_EQ(cell(4, 2), name);
    EXPECT_EQ(state(4), 0);

    // A new row written back as a new record, the row below it untouched.
    clickCell(2, 1);
    clickIcon(newRow);
    typeInto(2, 1, QStringLiteral("FV999999"));
    typeInto(2, 2, QStringLiteral("Nowy kontrahent"));
    driver->clickAt(cellPlace(5, 2));
    ASSERT_EQ(g7WriteTable(t), 0);
    EXPECT_EQ(count(EVNT_WRITE_NEW), 1);
    EXPECT_EQ(count(EVNT_WRITE_EDITED), 0);
    EXPECT_EQ(z4recCount(h), 6);
    EXPECT_EQ(onDisk(6, 1), QStringLiteral("FV999999"));
    EXPECT_EQ(onDisk(6, 2), QStringLiteral("Nowy kontrahent"));

    // A table without new rows: "=NEW" leaves the grid as it is.
    g4setFlags(t, 1);
    const int rows = g()->rows();
    clickCell(4, 1);
    clickIcon(newRow);
    EXPECT_EQ(g()->rows(), rows);
    EXPECT_EQ(rec(4), 2);
    EXPECT_EQ(g4tbl(t)->editState, 0);
    EXPECT_EQ(state(4), 0);
}

TEST_F(PendingTest, UndoOnATableFileGridShowsTheRowsOwnRecord)
{
    open(20, G4K_FILE);
    const int newRow = addIcon(QStringLiteral("=NEW"));
    forms::Menu* undo = settingsItem(QStringLiteral("UNDO"));
    during = [this](int code) {
        if (code == EVNT_TEXT_CHANGED) z4go(h, 7);
    };
    const QString name = cell(2, 2);
    typeInto(2, 2, QStringLiteral("Zmiana"));
    chooseAtPlace(*undo);
    EXPECT_EQ(cell(2, 0), QStringLiteral("2"));
    EXPECT_EQ(cell(2, 2), name);

    // A new row undone is blank again: no record is shown in it.
    clickCell(5, 1);
    clickIcon(newRow);
    typeInto(5, 2, QStringLiteral("Pomylka"));
    ASSERT_EQ(g4tbl(t)->editState, G4E_NEW);
    chooseAtPlace(*undo);
    EXPECT_EQ(g4tbl(t)->editState, 0);
    EXPECT_EQ(cell(5, 0), QString());
    EXPECT_EQ(cell(5, 2), QString());
    EXPECT_EQ(rec(6), 5);
}

// A number too wide for its field typed beside a name, on an existing row and on a new one:
// the data layer's box, the user kept on the row in edit, the program's write ended as a
// failed one and nothing of the row written (a new row leaves no live record); the undo
// item gives the row up.
TEST_F(PendingTest, ARowWithANumberTooWideIsNotWrittenInPart)
{
    open(20, G4K_FILE);
    const int newRow = addIcon(QStringLiteral("=NEW"));
    forms::Menu* undo = settingsItem(QStringLiteral("UNDO"));
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    const auto live = [this] {
        int n = 0;
        for (std::int32_t r = 1; r <= z4recCount(h); ++r) n += (z4go(h, r), z4deleted(h) == 0);
        return n;
    };
    const QString name = onDisk(3, 2), amount = onDisk(3, 3);
    for (const bool isNew : {false, true}) {
        SCOPED_TRACE(isNew ? "a new row" : "an existing row");
        const int row = isNew ? 5 : 3;
        if (isNew) {
            clickCell(row, 1);
            clickIcon(newRow);
        }
        ib7seam::clearBoxes();
        const int failed = count(EVNT_WRITE_FAILED), done = count(EVNT_WRITE_DONE);
        typeInto(row, 2, QStringLiteral("Za szeroka"));
        typeInto(row, 3, QStringLiteral("12345678901")); // 14 characters with the decimals: the field holds 12
        clickCell(8, 2);
        EXPECT_EQ(g()->row(), row);
        EXPECT_EQ(g4tbl(t)->editState, isNew ? G4E_NEW : G4E_EXISTING);
        EXPECT_EQ(count(EVNT_WRITE_FAILED), failed + 1) << "the program's write ends as a failed one";
        EXPECT_EQ(count(EVNT_WRITE_DONE), done);
        ASSERT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_TRUE(ib7seam::boxes()[0].title.endsWith(QStringLiteral(" nie mieści się w polu DOCS.AMT.")))
            << ib7seam::boxes()[0].title.toStdString();
        EXPECT_EQ(live(), 20);
        EXPECT_EQ(onDisk(3, 2), name);
        EXPECT_EQ(onDisk(3, 3), amount);
        EXPECT_EQ(rec(row), isNew ? 0 : 3);
        chooseAtPlace(*undo);
        EXPECT_EQ(g4tbl(t)->editState, 0);
        EXPECT_EQ(cell(row, 2), isNew ? QString() : name);
        clickCell(8, 2);
        EXPECT_EQ(g()->row(), 8);
        EXPECT_EQ(live(), 20);
    }
}

TEST_F(PendingTest, AnAbandonedLoadLeavesNoMarksOfTheRowsItReplaced)
{
    openMemory(5);
    const int del = addIcon(QStringLiteral("=DEL"));
    clickCell(2, 1);
    clickIcon(del);
    ASSERT_TRUE(state(2) & G4R_DELETED);
    typeInto(4, 2, QStringLiteral("Zmiana"));

    // The program loads again and stops at the third row.
    during = [this](int code) {
        if (code == EVNT_ROW_READ) answer[EVNT_ROW_READ] = evntI[1] == 3 ? 1 : 0;
    };
    EXPECT_EQ(g7ReadTable(t, false), -1);
    during = nullptr;
    answer.erase(EVNT_ROW_READ);
    EXPECT_EQ(rec(2), 2);
    EXPECT_EQ(g4tbl(t)->editState, 0);
    for (int i = 1; i < int(g4tbl(t)->rowStates.size()); ++i) EXPECT_EQ(state(i), 0) << i;
    ASSERT_EQ(g7WriteTable(t), 0);
    z4go(h, 2);
    EXPECT_FALSE(z4deleted(h));
    EXPECT_EQ(count(EVNT_WRITE_EDITED), 0);
}

} // namespace
