// The standard commands of a table window on its active grid (DTable(1)), run through
// the fast icon's Tag as the form framework runs them, the settings menu, and the quick
// search with its one-line input window typed into by the modal windows' seam.
#include "views/FsEditFrm.h"
#include "views/fwviews.h"
#include "views/g4fastlist.h"
#include "views/g4print.h"
#include "views/t2commands.h"
#include "views/tests/g4ev_fixture.h"

#include "platform/forms/menu.h"
#include "platform/forms/panel3d.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_UTILS.h"
#include "ui/formseam.h"

namespace {

using namespace viewstest;

// Checks what table commands and settings do to the grid, its records and the events raised to the
// program. A test opens its table, sets the program's replies in answer, runs a command and then
// reads events, rec and ends. The reply steers the command: it can stop a close, refuse a row
// write or replace the search text. A modal window holds up its caller until it closes, so its
// keys are queued on the seam before the command that shows it. The helpers use window and h, so a
// table has to be open before they are called.
class Commands : public EventsTest {
protected:
    void SetUp() override
    {
        // Commands act on the active grid, which is 1 unless changed, so the fixture's table has
        // to stand in that grid.
        firstGrid = 1;
        EventsTest::SetUp();
        t2resetForTests();
        g4fastListResetForTests();
        g4printResetForTests();
        fw7install({fw7TableCommands});
        fr7seam::enable();
    }
    void TearDown() override
    {
        fr7seam::disable();
        // fsEditFrm() keeps its text after g4fastEdit has returned, so it is reset to keep one
        // test's input out of the next.
        fsEditFrmResetForTests();
        EventsTest::TearDown();
    }

    // Runs a command as a click on a fast icon with the Tag "F<C command,600,0,4000>".
    void run(const QString& command)
    {
        if (!icon) {
            icon = window->add<forms::Image>(QStringLiteral("FIcon"));
            icon->move(60, 5280, 300, 300);
        }
        // For =CLOSE the Tag becomes F<C =CLOSE,600,0,4000>.
        icon->setTag(QStringLiteral("F<C %1,600,0,4000>").arg(command));
        fr7runTag(*icon);
        forms::testing::processEvents();
    }

    // The seek range on the number tag: its caption is the quick search's question.
    void declareSeekRange()
    {
        // Needs h, so the table must be open first. The range is added as number 1 and then made
        // current by that same number.
        u4addRange(h, 1, QStringLiteral("Numery"), QStringLiteral("Numer dokumentu"), 0, QStringLiteral("NR"), 0,
                   QString(), QString());
        u4setCurRange(h, 1);
    }

    // Null until the first run, which creates the icon in the current window; later runs only
    // change its Tag. GoogleTest builds a new fixture object for each test, so the pointer does
    // not outlive its window into another test.
    forms::Image* icon = nullptr;
};

TEST_F(Commands, ActiveGridDefaultsToOne)
{
    // A positive argument stores a new grid number and returns the one held before, while 0 and -1
    // only read. The four calls give 1, then 1 while storing 3, then 3, then 3 while storing 1,
    // which leaves the default in place.
    EXPECT_EQ(t2activeTable(0), 1);
    EXPECT_EQ(t2activeTable(3), 1);
    EXPECT_EQ(t2activeTable(-1), 3);
    EXPECT_EQ(t2activeTable(1), 3);
}

TEST_F(Commands, CloseAsksTheProgramFirst)
{
    open(5);
    // A non-zero reply to EVNT_CLOSING keeps the window open, so ends stays 0 until the reply is
    // set back to 0.
    answer[EVNT_CLOSING] = 1;
    run(QStringLiteral("=CLOSE"));
    EXPECT_EQ(count(EVNT_CLOSING), 1);
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(appEndCalled());
    answer[EVNT_CLOSING] = 0;
    run(QStringLiteral("=CLOSE"));
    EXPECT_EQ(ends, 1);
}

TEST_F(Commands, AnUnwritablePendingRowDropsEveryCommand)
{
    open(20);
    answer[EVNT_WRITE_EDITED] = 4; // the program refuses the write
    declareSeekRange();
    const QStringList commands = {"=CLOSE", "=TBLREFRESH", "=SORT", "=SEEK", "=NEW", "=DEL", "=PRINT"};
    for (const QString& c : commands) {
        // Each round starts its own edit of row 2, so every command in the list meets a pending
        // row.
        ASSERT_EQ(g4startRowEdit(t, 2), 0) << c.toStdString();
        const int rows = g()->rows();
        // Marks where this command's events begin, so the loop below leaves out those raised by
        // starting the edit.
        const int raised = int(events.size());
        run(c);
        // The count runs on over the rounds: 1 after =CLOSE, 7 after =PRINT. Each command
        // therefore tries the write exactly once.
        EXPECT_EQ(count(EVNT_WRITE_EDITED), commands.indexOf(c) + 1) << c.toStdString();
        for (size_t i = size_t(raised); i < events.size(); ++i)
            EXPECT_TRUE(events[i].code == EVNT_ROW_LEAVE || events[i].code == EVNT_WRITE_EDITED)
                << c.toStdString() << " raised " << events[i].code;
        EXPECT_EQ(g()->rows(), rows);
        EXPECT_EQ(rec(2), 2);
        EXPECT_TRUE(fr7seam::shown().empty());
        EXPECT_FALSE(window->get<forms::Panel3D>(QStringLiteral("FSTPanel"))->visible());
        // Unlocks before the next round starts a new edit of the same row.
        z4unlock(h);
    }
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(z4deleted(h));
}

TEST_F(Commands, SeekWithoutARangeCaptionOnlyFocusesTheGrid)
{
    open(5);
    u4addRange(h, 1, QStringLiteral("Numery"), QString(), 0, QStringLiteral("NR"), 0, QString(), QString());
    u4setCurRange(h, 1);
    // The focus is moved off the grid first, otherwise the last check would pass even if the
    // command did nothing.
    window->find->setFocus();
    forms::testing::processEvents();
    run(QStringLiteral("=SEEK"));
    EXPECT_TRUE(fr7seam::shown().empty());
    EXPECT_EQ(count(EVNT_SEEK), 0);
    EXPECT_TRUE(g()->hasFocus());
}

TEST_F(Commands, QuickSearchAndTheProgramsAnswer)
{
    struct Case {
        int answer;
        QString hookText;
        std::int32_t firstRecord;
    };
    const Case cases[] = {
        {0, QString(), 5}, // the typed key
        {2, QStringLiteral("FV000012"), 12}, // the hook's text instead
        {1, QStringLiteral("FV000012"), 1}, // no search at all
    };
    open(20);
    declareSeekRange();
    // The table window stands in the focus and key registries as form 1, as a program
    // registers its main window; the input window, which shares that number, shows no note.
    QStringList notes;
    setPlainMessageProc([&notes](const QString& t) { notes << t; });
    cr7init(4);
    kb7init(4);
    ASSERT_TRUE(cr7formLoad(*window));
    ASSERT_TRUE(kb7formLoad(*window));
    for (const Case& c : cases) {
        // Each case expects exactly one shown window, so the seam is started afresh.
        fr7seam::enable();
        // A search leaves the found record in the first row, so the range, the position and the
        // painted rows are put back before the next case.
        z4rangeClear(h);
        z4top(h);
        g4paintRows(t, 1, g()->rows() - 1);
        place(2, 1);
        events.clear();
        answer[EVNT_SEEK] = c.answer;
        // Runs while the event is being raised, which lets the test put its text into evntS[1] as
        // a program's handler would.
        during = [&](int code) {
            if (code == EVNT_SEEK) evntS[1] = c.hookText;
        };
        fr7seam::step(QStringLiteral("FsEditFrm key FastEdit KEY_RETURN"));
        // The text is typed when the window appears and the queued Enter then accepts it.
        fr7seam::onShown([first = &c == &cases[0]](forms::Form& f) {
            forms::testing::FormDriver(f).type(QStringLiteral("FastEdit"), -1, QStringLiteral("fv000005"));
            if (first) { EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("t2_quick_search")).isEmpty()); }
        });
        run(QStringLiteral("=SEEK"));
        ASSERT_EQ(fr7seam::shown().size(), 1u);
        EXPECT_EQ(fr7seam::shown()[0].caption, QStringLiteral("Numer dokumentu"));
        const Raised* seek = last(EVNT_SEEK);
        ASSERT_NE(seek, nullptr);
        // The event carries the text as typed, in lower case, yet the first case still finds
        // record 5.
        EXPECT_EQ(seek->s0, QStringLiteral("fv000005"));
        EXPECT_EQ(seek->i[0], 1);
        EXPECT_EQ(seek->i[1], t);
        EXPECT_EQ(seek->handle, dbSlot(h));
        EXPECT_EQ(rec(1), c.firstRecord) << c.answer;
        // A search makes the found record the first row and moves the cursor there. The low bit of
        // the reply suppresses the search, so row 2 from place(2, 1) is kept.
        EXPECT_EQ(g()->row(), (c.answer & 1) ? 2 : 1);
        EXPECT_TRUE(g()->hasFocus());
        during = nullptr;
    }
    EXPECT_TRUE(notes.isEmpty()) << notes.join(QLatin1Char('|')).toStdString();
    // The message procedure holds a reference to notes, so it is removed before that list goes out
    // of scope.
    setPlainMessageProc(nullptr);
}

TEST_F(Commands, EscapeInTheInputWindowCancelsAndKeepsTheText)
{
    open(5);
    forms::Form& w = *window;
    fr7seam::step(QStringLiteral("FsEditFrm type FastEdit abc"));
    fr7seam::step(QStringLiteral("FsEditFrm key FastEdit KEY_ESCAPE"));
    // After the window come the x and y offsets and the width, in twips: 300 puts the top at y +
    // 300 and 3000 is the width checked below. The queued Escape makes the call return false.
    EXPECT_FALSE(g4fastEdit(w, -50000, 300, 3000, QStringLiteral("Szukaj:")));
    EXPECT_EQ(fsEditFrm().fastEdit->text(), QStringLiteral("abc"));
    EXPECT_EQ(g4fastEditAnswer, 0);
    // Placed by the window's client area, never left of the screen edge; 680 twips high.
    int x = 0, y = 0;
    ut7clientOrigin(w, &x, &y);
    EXPECT_NEAR(fsEditFrm().top(), y + 300, forms::Screen::twipsPerPixelY());
    EXPECT_NEAR(fsEditFrm().height(), 680, forms::Screen::twipsPerPixelY());
    EXPECT_NEAR(fsEditFrm().width(), 3000, forms::Screen::twipsPerPixelX());
    // Enter confirms; -1 is reset to 0, other answers stay.
    fr7seam::step(QStringLiteral("FsEditFrm key FastEdit KEY_RETURN"));
    EXPECT_TRUE(g4fastEdit(w, 100, 300, 3000, QStringLiteral("Szukaj:")));
    // The abc left by the cancelled call is gone, so the second call began with an empty box.
    EXPECT_EQ(fsEditFrm().fastEdit->text(), QString());
    g4fastEditAnswer = -1;
    g4fastEditReset(w);
    EXPECT_EQ(g4fastEditAnswer, 0);
    g4fastEditAnswer = 1;
    g4fastEditReset(w);
    EXPECT_EQ(g4fastEditAnswer, 1);
}

TEST_F(Commands, ColumnSetsOfAMemoryTableAreNotOffered)
{
    open(5, G4K_MEMORY);
    fillMemory(3);
    run(QStringLiteral("=DEFTBL"));
    EXPECT_FALSE(window->get<forms::Panel3D>(QStringLiteral("FSTPanel"))->visible());
    // Both commands use FSTPanel, so seeing it here shows that its absence after =DEFTBL was a
    // refusal.
    run(QStringLiteral("=SORT")); // the ranges are offered
    EXPECT_TRUE(window->get<forms::Panel3D>(QStringLiteral("FSTPanel"))->visible());
}

TEST_F(Commands, DeleteOnAHiddenGridDoesNothing)
{
    open(5);
    g()->setVisible(false);
    place(2, 1);
    run(QStringLiteral("=DEL"));
    EXPECT_EQ(count(EVNT_ROW_DELETE), 0);
    // z4deleted reports on the current record, so the table is first moved to record 2.
    z4go(h, 2);
    EXPECT_FALSE(z4deleted(h));
    g()->setVisible(true);
    run(QStringLiteral("=DEL"));
    z4go(h, 2);
    EXPECT_TRUE(z4deleted(h));
}

TEST_F(Commands, NewRowOnAFileGrid)
{
    open(20);
    place(3, 1);
    const int rows = g()->rows();
    run(QStringLiteral("=NEW"));
    EXPECT_EQ(g()->rows(), rows);
    // The new row takes row 3 and has no record yet, hence 0. Record 3 moves down to row 4 while
    // the row count stays the same.
    EXPECT_EQ(rec(3), 0);
    EXPECT_EQ(rec(4), 3);
}

TEST_F(Commands, ShowDeletedInEveryLiveTableAtOnce)
{
    h = makeDocs(8, true);
    declareDocs(h);
    z4hideDeleted(h, 1);
    TableWindow& w = showWindow(2);
    g4evSetupTableWindow(w);
    std::int16_t def = 1;
    const g4tHandle a = u4paintTable(h, w.grid[0], def, G4K_FILE);
    // Both grids read through the one handle h, so the table is put back to its top before the
    // second is painted.
    z4top(h);
    const g4tHandle b = u4paintTable(h, w.grid[1], def, G4K_FILE);
    // One of the first four records is deleted. While it is hidden row 4 shows record 5, and once
    // it is shown row 4 shows record 4.
    EXPECT_EQ(g4rowRecNo(a, 4), 5);
    EXPECT_EQ(g4rowRecNo(b, 4), 5);
    forms::Menu* item = settingsItem(QStringLiteral("SHOW_DEL"));
    item->choose();
    forms::testing::processEvents();
    EXPECT_TRUE(item->checked());
    EXPECT_EQ(g4rowRecNo(a, 4), 4);
    EXPECT_EQ(g4rowRecNo(b, 4), 4);
    item->choose();
    forms::testing::processEvents();
    EXPECT_FALSE(item->checked());
    EXPECT_EQ(g4rowRecNo(a, 4), 5);
    EXPECT_EQ(g4rowRecNo(b, 4), 5);
}

TEST_F(Commands, WindowSettings)
{
    open(5);
    TableWindow& w = *window;
    const int height = w.height();
    forms::Menu* status = settingsItem(QStringLiteral("SHOW_STATUS"));
    status->choose();
    EXPECT_TRUE(status->checked());
    status->choose();
    EXPECT_FALSE(status->checked());
    EXPECT_FALSE(w.status->visible());
    EXPECT_FALSE(w.sign->visible());
    EXPECT_NEAR(w.height(), height + 30, 2 * forms::Screen::twipsPerPixelY());

    forms::Menu* top = settingsItem(QStringLiteral("ON_TOP"));
    top->choose();
    EXPECT_TRUE(w.topmost());
    top->choose();
    EXPECT_FALSE(w.topmost());

    // Bold text: the grid and its cell editor; the tick shows the first live table's
    // grid is not bold.
    forms::Menu* bold = settingsItem(QStringLiteral("TBLBOLD"));
    // The checks compare with the starting font, whichever it is. From plain text the grid turns
    // bold and the item is unticked; from bold text it turns plain and the item is ticked.
    const bool was = g()->font().bold;
    bold->choose();
    EXPECT_EQ(g()->font().bold, !was);
    EXPECT_EQ(w.get<forms::MaskEdBox>(QStringLiteral("TEdit"), 1)->font().bold, !was);
    EXPECT_EQ(bold->checked(), was);

    // Undo: the pending row is shown from its record again and the edit ends.
    ASSERT_EQ(g4startRowEdit(t, 2), 0);
    place(2, 1);
    // Changes only the text in the grid, so the record still holds its number for the undo to
    // bring back.
    g()->setText(QStringLiteral("ZMIANA"));
    settingsItem(QStringLiteral("UNDO"))->choose();
    EXPECT_EQ(g4tbl(t)->editState, 0);
    EXPECT_EQ(cell(2, 1), docNumber(2));
    Peer peer;
    // The peer must open the table itself before it can ask for the lock on record 2.
    ASSERT_EQ(peer.ask("open " + tables.folder() + "/DOCS"), QStringLiteral("1"));
    EXPECT_EQ(peer.ask(QStringLiteral("lock 2")), QStringLiteral("0"));
}

} // namespace
