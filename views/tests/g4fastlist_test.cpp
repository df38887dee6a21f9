// The quick-choice list of a table window: column sets, ranges and user filters of the
// active grid's table, chosen with keys and clicks on a real window, and applied from
// the record that was current.
#include "views/FsEditFrm.h"
#include "views/fwviews.h"
#include "views/g4fastlist.h"
#include "views/g4print.h"
#include "views/t2commands.h"
#include "views/tests/g4ev_fixture.h"

#include "platform/forms/panel3d.h"
#include "ui/MV_UTILS.h"
#include "ui/formseam.h"

namespace {

using namespace viewstest;

// The tests share one path: openWith shows a grid of n records, run opens the list with a command
// such as =FILTER, and listKey or a click picks an entry. The checks then read the grid, the
// status line and the recorded events.
class FastList : public EventsTest {
protected:
    void SetUp() override
    {
        firstGrid = 1;
        EventsTest::SetUp();
        t2resetForTests();
        // The list keeps state in globals such as g4fastListKind, which outlive a test, so it is
        // reset before each one.
        g4fastListResetForTests();
        fw7install({fw7TableCommands});
    }
    void TearDown() override
    {
        fsEditFrmResetForTests();
        EventsTest::TearDown();
    }

    // Must come first in a test, since list and panel are null until it has run. Status sections
    // 0, 1 and 2 go to columns 0, 1 and 2; the tests read the range, filter and column set names
    // back from them. A failed ASSERT in here returns from this helper only, and the test body
    // goes on.
    void openWith(int n)
    {
        open(n);
        st7init(window->status, 0, 1, 2, -1, -1, -1);
        list = window->get<forms::ListBox>(QStringLiteral("FastList"));
        panel = window->get<forms::Panel3D>(QStringLiteral("FSTPanel"));
        ASSERT_TRUE(list && panel);
    }

    // The last number, 4000, is the width asked for; the list ends up about 150 narrower. Pending
    // events are processed so that visibility and focus have settled before the caller checks
    // them.
    void run(const QString& command)
    {
        t2command(*window->find, command, 600, 300, 4000);
        forms::testing::processEvents();
    }
    void listKey(int code) { driver->keyCode(QStringLiteral("FastList"), -1, code); }

    forms::ListBox* list = nullptr;
    forms::Panel3D* panel = nullptr;
};

TEST_F(FastList, NoFiltersGiveAnEmptyListAndEnterAppliesNothing)
{
    openWith(10);
    run(QStringLiteral("=FILTER"));
    ASSERT_TRUE(panel->visible());
    EXPECT_EQ(list->listCount(), 0);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(g4fastListKind, QStringLiteral("FILTER"));
    EXPECT_EQ(ut7tagSection(list->tag(), QStringLiteral("H")), QStringLiteral("11"));
    // Enter on an empty list still closes the panel and returns the focus to the grid, but no
    // apply event is raised.
    listKey(13);
    EXPECT_FALSE(panel->visible());
    EXPECT_EQ(count(EVNT_FILTER_APPLY), 0);
    EXPECT_TRUE(g()->hasFocus());
    EXPECT_EQ(rec(1), 1);
}

TEST_F(FastList, ColumnSetSwitchKeepsTheCurrentRecordAtTheTop)
{
    openWith(30);
    u4newTblDef(h, 2, 1, 2, QStringLiteral("Krótki"));
    u4addCol(1, 1200, QStringLiteral("Numer"), QString());
    u4addCol(3, 1500, QStringLiteral("Wartość"), QString());
    u4newTblDef(h, 3, 1, 2, QStringLiteral("Nazwy"));
    u4addCol(2, 3000, QStringLiteral("Kontrahent"), QString());
    // Row 5 shows record 5, so record 5 has to be in row 1 after the switch.
    place(5, 1);
    run(QStringLiteral("=DEFTBL"));
    ASSERT_EQ(list->listCount(), 3);
    EXPECT_EQ(list->list(1), QStringLiteral("Krótki"));
    EXPECT_EQ(list->listIndex(), 0);
    // Each of the three entries takes 210 and the frame 60, which gives 690.
    EXPECT_EQ(list->height(), 3 * 210 + 60);
    EXPECT_EQ(panel->width(), list->width() + 120);
    EXPECT_NEAR(list->width(), 4000 - 150, forms::Screen::twipsPerPixelX());
    EXPECT_FALSE(driver->screenshot(QStringLiteral("g4_fast_list")).isEmpty());
    // Up on the first entry selects the last, Down on the last the first.
    listKey(38);
    EXPECT_EQ(list->listIndex(), 2);
    listKey(40);
    EXPECT_EQ(list->listIndex(), 0);
    listKey(40);
    ASSERT_EQ(list->listIndex(), 1);
    // Counted just before Enter, so that only the event raised by this choice is checked and not
    // earlier ones from opening the table.
    const int applies = count(EVNT_COLSET_BEFORE);
    listKey(13);
    EXPECT_EQ(count(EVNT_COLSET_BEFORE), applies + 1);
    EXPECT_FALSE(panel->visible());
    EXPECT_EQ(g4colCount(t), 2);
    EXPECT_EQ(rec(1), 5);
    // Amounts are 12,50 times the record number, so record 5 has 62,50. Field 3 is now in column
    // 2, because the chosen set leaves out field 2.
    EXPECT_EQ(cell(1, 2), QStringLiteral("62,50"));
    EXPECT_EQ(st7getText(2), QStringLiteral("Krótki"));
    const Raised* done = last(EVNT_COLSET_DONE);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->i[0], t);
    EXPECT_EQ(done->i[1], 2);
    EXPECT_EQ(g()->row(), 1);
    EXPECT_TRUE(g()->hasFocus());

    // A refusal at 106 leaves the grid as it is.
    answer[EVNT_COLSET_BEFORE] = 1;
    run(QStringLiteral("=DEFTBL"));
    listKey(40);
    listKey(40);
    listKey(13);
    EXPECT_EQ(g4colCount(t), 2);
    // The one event is from the first switch; the refused choice adds none.
    EXPECT_EQ(count(EVNT_COLSET_DONE), 1);
}

TEST_F(FastList, TheHookMayChangeTheFilterExpression)
{
    openWith(20);
    u4addFilter(h, 1, QStringLiteral("Duże"), QStringLiteral("AMT > 100"));
    // The hook runs while the event is being raised and overwrites the expression in evntS[1].
    // With the declared limit of 100 the first match would be record 9 (112,50), so seeing record
    // 17 proves that the changed text was used.
    during = [](int code) {
        if (code == EVNT_FILTER_APPLY) evntS[1] = QStringLiteral("AMT > 200");
    };
    run(QStringLiteral("=FILTER"));
    ASSERT_EQ(list->listCount(), 1);
    listKey(13);
    const Raised* f = last(EVNT_FILTER_APPLY);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->s0, QStringLiteral("Duże"));
    EXPECT_EQ(f->handle, h);
    EXPECT_EQ(rec(1), 17); // 212,50: the first record above 200 after record 1
    // Record 16 is exactly 200,00 and fails the strict comparison, so only records 17 to 20 pass
    // and row 5 stays empty.
    EXPECT_EQ(rec(4), 20);
    EXPECT_EQ(rec(5), 0);
    EXPECT_EQ(st7getText(1), QStringLiteral("Duże"));
}

TEST_F(FastList, AFilterThatHidesTheCurrentLastRowShowsTheFirstRecordsThatPass)
{
    openWith(5);
    u4addFilter(h, 1, QStringLiteral("Małe"), QStringLiteral("AMT < 40"));
    // Record 5 (62,50) fails the filter and no record follows it, so there is nothing to show from
    // the current place on. Only records 1 to 3 (12,50 to 37,50) are below 40.
    place(5, 1);
    run(QStringLiteral("=FILTER"));
    listKey(13);
    EXPECT_EQ(rec(1), 1);
    EXPECT_EQ(rec(3), 3);
    EXPECT_EQ(rec(4), 0);
    EXPECT_EQ(cell(1, 1), docNumber(1));
}

TEST_F(FastList, AFilterThatDoesNotParseIsSwitchedOff)
{
    openWith(20);
    u4addFilter(h, 1, QStringLiteral("Zepsuty"), QStringLiteral("AMT >> ("));
    place(3, 1);
    // Sets the answer for the message box that the bad expression brings up.
    ib7seam::setDefault(IB7_YES);
    run(QStringLiteral("=FILTER"));
    listKey(13);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    const ib7seam::Box& box = ib7seam::boxes()[0];
    EXPECT_TRUE((box.title + box.description).contains(QStringLiteral("Nie rozumiem wyrażenia")));
    // The expression is emptied and the grid starts at record 3 with record 4 after it, so the
    // failed filter hides nothing and the place is kept.
    EXPECT_TRUE(z4getFilterExpr(h).isEmpty());
    EXPECT_EQ(rec(1), 3);
    EXPECT_EQ(rec(2), 4);
}

TEST_F(FastList, ARangeChosenWithAClick)
{
    openWith(20);
    u4addRange(h, 1, QStringLiteral("Bez porządku"), QString(), 0, QString(), 0, QString(), QString());
    u4addRange(h, 2, QStringLiteral("Według daty"), QString(), RANGE_KEYS, QStringLiteral("DDATE"), 0, QString(),
               QString());
    place(4, 1);
    run(QStringLiteral("=SORT"));
    ASSERT_EQ(list->listCount(), 2);
    EXPECT_EQ(ut7tagSection(list->tag(), QStringLiteral("H")), QStringLiteral("9"));
    // A range without an order tag is ignored.
    driver->clickItem(QStringLiteral("FastList"), -1, 0);
    EXPECT_FALSE(panel->visible());
    EXPECT_EQ(count(EVNT_RANGE_APPLY), 0);
    run(QStringLiteral("=SORT"));
    driver->clickItem(QStringLiteral("FastList"), -1, 1);
    EXPECT_FALSE(panel->visible());
    ASSERT_EQ(count(EVNT_RANGE_APPLY), 1);
    EXPECT_EQ(st7getText(0), QStringLiteral("Według daty"));
    EXPECT_EQ(u4getCurRange(h), 2);
    EXPECT_EQ(rec(1), 4); // the first record of the range at or after the remembered one
}

TEST_F(FastList, EscapeAndLostFocusCloseTheList)
{
    openWith(10);
    run(QStringLiteral("=SORT"));
    ASSERT_TRUE(panel->visible());
    EXPECT_EQ(list->listCount(), 0);
    // Shown again while open: only the grid gets the focus.
    EXPECT_EQ(g4fastListShow(*g(), 600, 300, 4000, *window->find, QStringLiteral("?")), 0);
    EXPECT_TRUE(g()->hasFocus());
    EXPECT_FALSE(panel->visible());
    EXPECT_EQ(g4fastListShow(*g(), 600, 300, 4000, *window->find, QStringLiteral("?")), 1);
    // A kind the list does not know still opens it, with NIC as its first entry.
    EXPECT_EQ(list->list(0), QStringLiteral("NIC"));
    listKey(27);
    EXPECT_FALSE(panel->visible());
    EXPECT_TRUE(g()->hasFocus());
}

} // namespace
