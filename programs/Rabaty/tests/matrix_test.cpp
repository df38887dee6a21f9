// The discount matrix in this process over real tables, driven as a person does: cells
// typed in through the grid and the cell editor, the editor's and the grid's keys, the
// save of every pair, a save whose append fails midway, the reload question with added
// groups, closing in edit mode, and a second workstation (a peer process) holding a record
// of RABATY when this one begins to edit.

#include "programs/Rabaty/AA_EVNT.h"
#include "programs/Rabaty/AP_G4.h"
#include "programs/Rabaty/AP_INIT.h"
#include "programs/Rabaty/RbTblFrm.h"

#include "trade/tests/trade_fixture.h"

#include "data/T3_DBUTL.h"
#include "platform/forms/links.h"
#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "platform/testsupport/peer.h"
#include "ui/PlugFrm.h"
#include "ui/MV_IBOX.h"
#include "platform/testsupport/files.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace rabaty;

class RbMatrix : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RbTblFrm* w = nullptr;
    std::unique_ptr<forms::testing::FormDriver> drive;
    bool ended = false;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        ib7seam::enable();
        rbinit::resetForTests();
        tradetest::startWorkstation(dir.path(), QStringLiteral("STAN1"));
        a4setAllRights();
        rbInstall([this] {
            rbEndSteps();
            ended = true;
        });
        int passes = 0;
        while (rb4OpenTables() != 0) ASSERT_LT(++passes, 20);
        slow4fillDefaults(); // 3 contractor groups, 2 goods groups
        w = rbWindowCreate();
        rbShowMatrix();
        w->move(0, 0, 7200, 3600);
        drive = std::make_unique<forms::testing::FormDriver>(*w);
        forms::testing::settle();
    }
    void TearDown() override
    {
        drive.reset();
        rbinit::resetForTests();
        if (dbEngine) tradetest::closeWorkstation();
        ib7seam::disable();
        forms::testing::processEvents();
    }
    forms::Grid& grid() { return *w->DTable1; }
    QString cell(int r, int c) { return cellText(grid(), r, c); }
    // A click on the cell at its place in the window.
    void clickCell(int r, int c)
    {
        forms::Grid& g = grid();
        // A click on a window makes it the active one, as the window manager does.
        if (QWidget* top = g.widget()->window(); top && !top->isActiveWindow()) {
            top->activateWindow();
            forms::testing::waitUntil([top] { return top->isActiveWindow(); }, 5000);
        }
        const QPoint in((g.colPos(c) + g.colWidth(c) / 2) / 15, (g.rowPos(r) + g.rowHeight(r) / 2) / 15);
        drive->clickAt(drive->placeOf(QStringLiteral("DTable"), 1, in));
        forms::testing::settle();
    }
    // Keys typed into whatever has the focus, one character at a time.
    void type(const QString& text)
    {
        for (QChar ch : text) {
            QWidget* f = QApplication::focusWidget();
            ASSERT_NE(f, nullptr);
            QTest::keyClicks(f, QString(ch));
        }
        forms::testing::settle();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        drive->key(k, mods);
        forms::testing::settle();
    }
    // RABAT of every record of RABATY by (goods, contractor) group.
    std::map<std::pair<int, int>, double> stored()
    {
        std::map<std::pair<int, int>, double> r;
        z4refresh(hRabaty);
        for (std::int32_t rec = 1; rec <= z4recCount(hRabaty); ++rec) {
            z4go(hRabaty, rec);
            r[{int(z4readLong(hRabaty, 2)), int(z4readLong(hRabaty, 3))}] = z4readDouble(hRabaty, 4);
        }
        return r;
    }
    QStringList boxTitles() const
    {
        QStringList r;
        for (const ib7seam::Box& b : ib7seam::boxes()) r << b.title;
        return r;
    }
};

TEST(RbTexts, TypedDiscountsRatesAndMargins)
{
    fm4initFormats();
    struct Case {
        const char* typed;
        const char* cell;
    };
    for (const Case& c : {Case{"150", "0%"}, Case{"-5", "0%"}, Case{"x", "0%"}, Case{"12.5", "12,5%"},
                          Case{"12,5", "12,5%"}, Case{"100", "100%"}, Case{"7%", "7%"}, Case{"", "0%"}})
        EXPECT_EQ(rb4NormPercent(QString::fromUtf8(c.typed)), QString::fromUtf8(c.cell)) << c.typed;
    EXPECT_EQ(rb4RateText(QStringLiteral("0,15")), QStringLiteral("0.15%"));
    EXPECT_EQ(rb4RateText(QStringLiteral("-3")), QStringLiteral("0%"));
    EXPECT_EQ(rb4RateText(QStringLiteral("34%")), QStringLiteral("34%"));
    // A margin is read as every typed number is: "12,5%" is 12,5, not its whole part.
    EXPECT_EQ(rb4MarginText(QStringLiteral("12,5%")), QStringLiteral("12,5"));
    EXPECT_EQ(rb4MarginText(QStringLiteral("12.5")), QStringLiteral("12,5"));
    EXPECT_EQ(rb4MarginText(QStringLiteral("10%")), QStringLiteral("10"));
}

TEST_F(RbMatrix, TypedCellsAreNormalisedAndTheSaveWritesEveryPair)
{
    ASSERT_EQ(grid().rows(), 4); // heading, 2 goods groups, the empty row
    ASSERT_EQ(grid().cols(), 5);
    EXPECT_EQ(cell(1, 1), QStringLiteral("0%"));
    EXPECT_TRUE(stored().empty());
    struct Typed {
        int r, c;
        const char* text;
        const char* shown;
    };
    const Typed typed[] = {{1, 1, "150", "0%"},     {1, 2, "-5", "0%"},      {1, 3, "x", "0%"},
                           {2, 1, "12.5", "12,5%"}, {2, 2, "12,5", "12,5%"}, {2, 3, "5", "5%"}};
    for (const Typed& t : typed) {
        clickCell(t.r, t.c);
        type(QString::fromUtf8(t.text));
        if (t.r == 2 && t.c == 3) {
            EXPECT_TRUE(w->TEdit1->visible());
            drive->screenshot(QStringLiteral("rabaty_matrix_editor"));
        }
        key(Qt::Key_Return);
        EXPECT_EQ(cell(t.r, t.c), QString::fromUtf8(t.shown)) << t.text;
    }
    EXPECT_TRUE(rbEditMode);
    // Enter on the last data cell of the last row goes to column 1 of the same row.
    EXPECT_EQ(grid().row(), 2);
    EXPECT_EQ(grid().col(), 1);
    key(Qt::Key_F6);
    EXPECT_FALSE(rbEditMode);
    const auto s = stored();
    ASSERT_EQ(s.size(), 6u); // every pair, those with 0 % too
    EXPECT_DOUBLE_EQ(s.at({1, 1}), 0.0);
    EXPECT_DOUBLE_EQ(s.at({2, 1}), 12.5);
    EXPECT_DOUBLE_EQ(s.at({2, 3}), 5.0);
    // What the documents program reads for the pair.
    EXPECT_EQ(du4discountPct(fl4.branchId, 2, 2).toText(), QStringLiteral("12.5"));
}

TEST_F(RbMatrix, EditorKeysAndTheEmptyRowAndColumnNeverBecomeCurrent)
{
    // The grid's own arrows do not reach the empty row and column.
    clickCell(2, 3);
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    EXPECT_EQ(grid().row(), 2);
    EXPECT_EQ(grid().col(), 3);
    // Ins and Enter write back the old value normalised without edit mode.
    setCellText(grid(), 2, 3, QStringLiteral("3.50%"));
    w->TUndo->setCaption(QStringLiteral("3.50%"));
    key(Qt::Key_Insert);
    EXPECT_TRUE(w->TEdit1->visible());
    key(Qt::Key_Return);
    EXPECT_EQ(cell(2, 3), QStringLiteral("3,5%"));
    EXPECT_FALSE(rbEditMode);
    // Right at the end of the last data column commits and stays; Down on the last row stays.
    clickCell(2, 3);
    type(QStringLiteral("4"));
    key(Qt::Key_Right);
    EXPECT_EQ(cell(2, 3), QStringLiteral("4%"));
    EXPECT_EQ(grid().col(), 3);
    type(QStringLiteral("6"));
    key(Qt::Key_Down);
    EXPECT_EQ(grid().row(), 2);
    EXPECT_EQ(cell(2, 3), QStringLiteral("6%"));
    // Up commits and moves; Esc gives the cell back the text it had when it became current.
    type(QStringLiteral("9"));
    key(Qt::Key_Up);
    EXPECT_EQ(grid().row(), 1);
    EXPECT_EQ(cell(2, 3), QStringLiteral("9%"));
    const QString before = cell(1, 3);
    type(QStringLiteral("77"));
    key(Qt::Key_Escape);
    EXPECT_EQ(cell(1, 3), before);
    EXPECT_FALSE(w->TEdit1->visible());
}

TEST_F(RbMatrix, WithoutRight98ADigitOrDelChangesNothing)
{
    a4User.USERACCESS[98 - 1] = QLatin1Char('0');
    ib7seam::setDefault(IB7_OK);
    clickCell(1, 1);
    type(QStringLiteral("5"));
    EXPECT_FALSE(w->TEdit1->visible());
    EXPECT_EQ(cell(1, 1), QStringLiteral("0%"));
    key(Qt::Key_Delete);
    EXPECT_EQ(cell(1, 1), QStringLiteral("0%"));
    EXPECT_FALSE(rbEditMode);
    // "=WRITE" outside edit mode writes nothing.
    key(Qt::Key_F6);
    EXPECT_TRUE(stored().empty());
}

TEST_F(RbMatrix, AnAppendFailingAtTheFifthPairKeepsEditModeAndTheNextSaveWritesAll)
{
    clickCell(1, 1);
    type(QStringLiteral("8"));
    key(Qt::Key_Return);
    ASSERT_TRUE(rbEditMode);
    rbseam::failAppendAt(5);
    ib7seam::answer(IB7_OK);
    key(Qt::Key_F6);
    EXPECT_TRUE(rbEditMode);
    EXPECT_TRUE(boxTitles().join('|').contains(QStringLiteral("Nie udało się zapisać wszystkich rabatów")));
    EXPECT_EQ(stored().size(), 4u);
    EXPECT_EQ(cell(1, 1), QStringLiteral("8%"));
    key(Qt::Key_F6);
    EXPECT_FALSE(rbEditMode);
    EXPECT_EQ(stored().size(), 6u);
    EXPECT_DOUBLE_EQ(stored().at({1, 1}), 8.0);
}

TEST_F(RbMatrix, AddedGroupsAreDroppedByReadNoAndRegisteredBySave)
{
    // A rate or a margin that is no number: its box, and no group added.
    ib7seam::answer(IB7_OK, QStringLiteral("Hurt duży"));
    ib7seam::answer(IB7_OK, QStringLiteral("12,,5"));
    ib7seam::answer(IB7_OK);
    w->mNowaOs->choose();
    forms::testing::settle();
    ib7seam::answer(IB7_OK, QStringLiteral("Papier"));
    ib7seam::answer(IB7_OK, QStringLiteral("abc"));
    ib7seam::answer(IB7_OK);
    w->mNowaTow->choose();
    forms::testing::settle();
    EXPECT_EQ(grid().cols(), 5);
    EXPECT_EQ(grid().rows(), 4);
    QStringList titles;
    for (const auto& b : ib7seam::boxes()) titles << b.title;
    EXPECT_TRUE(titles.contains(QStringLiteral("'12,,5' nie jest liczbą dla pola Odsetki karne.")));
    EXPECT_TRUE(titles.contains(QStringLiteral("'abc' nie jest liczbą dla pola Marża.")))
        << titles.join('|').toStdString();
    ib7seam::answer(IB7_OK, QStringLiteral("Hurt duży"));
    ib7seam::answer(IB7_OK, QStringLiteral("0,15"));
    w->mNowaOs->choose();
    forms::testing::settle();
    ib7seam::answer(IB7_OK, QStringLiteral("Papier"));
    ib7seam::answer(IB7_OK, QStringLiteral("12,5%"));
    w->mNowaTow->choose();
    forms::testing::settle();
    ASSERT_EQ(grid().cols(), 6);
    ASSERT_EQ(grid().rows(), 5);
    EXPECT_EQ(cell(0, 4), QStringLiteral("Hurt duży"));
    EXPECT_EQ(cell(3, 0), QStringLiteral("Papier"));
    EXPECT_EQ(grid().rowHeight(4), 5000);
    EXPECT_EQ(rbParties.back().text2, QStringLiteral("0.15%"));
    // The margin typed is read as every typed number is: "12,5%" is 12,5.
    EXPECT_EQ(rbGoods.back().text2, QStringLiteral("12,5"));
    // "=READ" and No: the question names the groups; they are gone.
    ib7seam::answer(IB7_NO);
    key(Qt::Key_F7);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_TRUE(ib7seam::boxes().back().title.contains(QStringLiteral("Dodano również nowe grupy")));
    EXPECT_EQ(grid().cols(), 5);
    EXPECT_EQ(grid().rows(), 4);
    EXPECT_EQ(slow4groupSize(fl4.branchId, 6), 3);
    // Added again and saved: registered in the dictionary with their texts.
    ib7seam::answer(IB7_OK, QStringLiteral("Hurt duży"));
    ib7seam::answer(IB7_OK, QStringLiteral("-3"));
    w->mNowaOs->choose();
    key(Qt::Key_F6);
    EXPECT_EQ(slow4groupSize(fl4.branchId, 6), 4);
    EXPECT_EQ(slow4getText(fl4.branchId, 6, 4, 7), QStringLiteral("0%"));
    EXPECT_EQ(stored().size(), 8u);
}

TEST_F(RbMatrix, ClosingInEditModeAsksAndCancelOrAFailedDictionaryWriteKeepsItRunning)
{
    clickCell(1, 2);
    type(QStringLiteral("3"));
    key(Qt::Key_Return);
    ASSERT_TRUE(rbEditMode);
    ib7seam::answer(IB7_CANCEL);
    drive->closeWindow();
    forms::testing::settle();
    EXPECT_FALSE(ended);
    EXPECT_TRUE(ib7seam::boxes().back().title.startsWith(QStringLiteral("Rabaty były zmieniane")));
    // A pending group that the dictionary refuses: Yes fails and the program stays.
    ib7seam::answer(IB7_OK, QStringLiteral("Nowa"));
    ib7seam::answer(IB7_OK, QStringLiteral("10%"));
    w->mNowaTow->choose();
    slow4resetForTests(); // the dictionary's table is no longer reachable: the add fails
    ib7seam::answer(IB7_YES);
    ib7seam::answer(IB7_OK);
    drive->closeWindow();
    forms::testing::settle();
    EXPECT_FALSE(ended);
    EXPECT_TRUE(rbEditMode);
    EXPECT_TRUE(boxTitles().join('|').contains(QStringLiteral("Nie można w tej chwili dodać nowych grup")));
}

// The suite manager's end of the suite (a change of user among them) reaches the program
// through its hot link while the matrix is being edited: it ends without the save question,
// and nothing of the edit is stored.
TEST_F(RbMatrix, TheSuitesEndInEditModeEndsWithoutAskingAndSavesNothing)
{
    clickCell(2, 1);
    type(QStringLiteral("7"));
    key(Qt::Key_Return);
    ASSERT_TRUE(rbEditMode);
    ib7seam::clearBoxes();
    forms::ControlLink& hot = forms::link(*plugFrm().HotLine);
    ASSERT_TRUE(hot.onLinkNotify);
    hot.onLinkNotify(); // no suite manager answers the request: the suite has ended
    forms::testing::settle();
    plugSuiteEndsResetForTests();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(ib7seam::boxes().empty()) << boxTitles().join('|').toStdString();
    EXPECT_TRUE(stored().empty());
}

TEST_F(RbMatrix, ASecondWorkstationHoldingARecordGetsTheRetryQuestion)
{
    clickCell(1, 1);
    type(QStringLiteral("2"));
    key(Qt::Key_Return);
    key(Qt::Key_F6);
    ASSERT_EQ(stored().size(), 6u);
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock RABATY 1")), QStringLiteral("locked 0"));
    // No leaves the cell as it was.
    ib7seam::answer(IB7_NO);
    clickCell(1, 2);
    type(QStringLiteral("4"));
    EXPECT_EQ(ib7seam::boxes().back().title.left(34), QStringLiteral("Nie mogę zablokować danych. Prawdo"));
    EXPECT_FALSE(rbEditMode);
    EXPECT_EQ(cell(1, 2), QStringLiteral("0%"));
    EXPECT_FALSE(w->TEdit1->visible());
    // Yes after the other workstation let go: edit mode begins.
    ASSERT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
    clickCell(1, 2);
    type(QStringLiteral("4"));
    EXPECT_TRUE(rbEditMode);
    key(Qt::Key_Return);
    EXPECT_EQ(cell(1, 2), QStringLiteral("4%"));
    peer.ask(QStringLiteral("end"));
}

// The key that begins edit mode reloads the matrix: Esc (and Del, Esc) give the cell back
// its own text, not the first cell's, and F6 stores nothing new for the pair.
TEST_F(RbMatrix, EscOnTheKeyThatBeginsEditModeKeepsTheCellsOwnText)
{
    clickCell(2, 3);
    type(QStringLiteral("5"));
    key(Qt::Key_Return);
    clickCell(1, 1);
    type(QStringLiteral("2"));
    key(Qt::Key_Return);
    key(Qt::Key_F6);
    ASSERT_FALSE(rbEditMode);
    for (bool del : {false, true}) {
        SCOPED_TRACE(del);
        clickCell(2, 3);
        if (del)
            key(Qt::Key_Delete);
        else
            type(QStringLiteral("7"));
        EXPECT_TRUE(rbEditMode);
        key(Qt::Key_Escape);
        EXPECT_EQ(cell(2, 3), QStringLiteral("5%"));
        key(Qt::Key_F6);
        EXPECT_DOUBLE_EQ(stored().at({2, 3}), 5.0);
        EXPECT_DOUBLE_EQ(stored().at({1, 1}), 2.0);
    }
}

// The matrix is read once the lock is held: another workstation's save made while the
// retry question is shown is what edit mode starts from, and the next save keeps it.
TEST_F(RbMatrix, ASaveMadeWhileTheRetryQuestionIsShownIsKept)
{
    clickCell(1, 1);
    type(QStringLiteral("2"));
    key(Qt::Key_Return);
    key(Qt::Key_F6);
    ASSERT_EQ(stored().size(), 6u);
    std::int32_t pair21 = 0;
    for (std::int32_t rec = 1; rec <= z4recCount(hRabaty); ++rec) {
        z4go(hRabaty, rec);
        if (z4readLong(hRabaty, 2) == 2 && z4readLong(hRabaty, 3) == 1) pair21 = rec;
    }
    ASSERT_GT(pair21, 0);
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock RABATY 1")), QStringLiteral("locked 0"));
    // While the question is shown the other workstation saves 33 % for pair (2, 1) and
    // lets go; Yes begins edit mode on what it saved.
    QString saved;
    ib7seam::onShown([&peer, &saved, pair21](InfoBoxFrm&) {
        if (!saved.isEmpty()) return;
        saved = peer.ask(QStringLiteral("rabat %1 33").arg(pair21));
        peer.ask(QStringLiteral("unlock"));
    });
    ib7seam::answer(IB7_YES);
    clickCell(1, 2);
    type(QStringLiteral("4"));
    ib7seam::onShown(nullptr);
    EXPECT_EQ(saved, QStringLiteral("rabat 0"));
    EXPECT_TRUE(rbEditMode);
    key(Qt::Key_Return);
    EXPECT_EQ(cell(2, 1), QStringLiteral("33%"));
    key(Qt::Key_F6);
    EXPECT_DOUBLE_EQ(stored().at({2, 1}), 33.0);
    EXPECT_DOUBLE_EQ(stored().at({1, 2}), 4.0);
    EXPECT_DOUBLE_EQ(stored().at({1, 1}), 2.0);
    peer.ask(QStringLiteral("end"));
}

// F11 fills the selection as the menu entry "&Wstaw rabat" does; an icon pressed with the
// right button drags the icon column.
TEST_F(RbMatrix, F11FillsTheSelectionAndTheIconColumnDrags)
{
    // The cells (1, 1) to (2, 2) selected by a drag of the mouse.
    forms::Grid& g = grid();
    const auto place = [&](int r, int c) {
        return drive->placeOf(QStringLiteral("DTable"), 1,
                              QPoint((g.colPos(c) + g.colWidth(c) / 2) / 15, (g.rowPos(r) + g.rowHeight(r) / 2) / 15));
    };
    clickCell(1, 1);
    drive->dragAt(place(1, 1), place(2, 2), Qt::LeftButton);
    forms::testing::settle();
    ASSERT_EQ(grid().selEndRow(), 2);
    ASSERT_EQ(grid().selEndCol(), 2);
    ASSERT_EQ(grid().selStartRow(), 1);
    ASSERT_EQ(grid().selStartCol(), 1);
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK, QStringLiteral("7"));
    key(Qt::Key_F11);
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("Rabat do wstawienia do zaznaczonych komórek tabeli:")});
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) EXPECT_EQ(cell(r, c), QStringLiteral("7%")) << r << c;
    EXPECT_EQ(cell(1, 3), QStringLiteral("0%"));
    EXPECT_TRUE(rbEditMode);

    std::vector<int> tops;
    for (int i = 0; i <= 2; ++i) {
        forms::Control* c = w->control(QStringLiteral("FastIcon"), i);
        ASSERT_NE(c, nullptr) << i;
        tops.push_back(c->top());
    }
    const int py = forms::Screen::twipsPerPixelY();
    const QPoint at = drive->placeOf(QStringLiteral("FastIcon"), 1);
    drive->dragAt(at, at + QPoint(0, 300 / py), Qt::RightButton);
    for (int i = 0; i <= 2; ++i)
        EXPECT_EQ(w->control(QStringLiteral("FastIcon"), i)->top(), tops[size_t(i)] + 300) << i;
}

TEST_F(RbMatrix, ThePrintPanelListsTheProgramsReportsAndItsListWrapsUpwards)
{
    const QString reports = dir.path() + QStringLiteral("/RAPORTY");
    QDir().mkpath(reports);
    ASSERT_TRUE(writeReportStub(reports + QStringLiteral("/rab1.mvr"), "Rabaty wg grup", 16));
    ASSERT_TRUE(writeReportStub(reports + QStringLiteral("/rab2.MVR"), "Rabaty kontrahenta", 16 | 2));
    ASSERT_TRUE(writeReportStub(reports + QStringLiteral("/rab3.mvr"), "", 16));
    ASSERT_TRUE(writeReportStub(reports + QStringLiteral("/dok.mvr"), "Faktura", 2));
    ASSERT_TRUE(writeReportStub(reports + QStringLiteral("/rab4.rpt"), "Inny format", 16));
    t2stdCommand(*w->DTable1, QStringLiteral("=PRINT"), 0, 300, 0);
    forms::testing::settle();
    forms::ListBox& list = *w->PrintList;
    ASSERT_TRUE(w->PrintPanel->visible());
    EXPECT_EQ(w->PrintCaption->caption(), QStringLiteral("Drukuj..."));
    ASSERT_EQ(list.listCount(), 3);
    EXPECT_EQ(list.list(0), QStringLiteral(" 1. Rabaty wg grup"));
    EXPECT_TRUE(list.list(2).startsWith(QStringLiteral(" 3. /"))); // no title: the path
    drive->screenshot(QStringLiteral("rabaty_print_panel"));
    const struct {
        Qt::Key key;
        int index;
    } steps[] = {{Qt::Key_Up, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_Up, 0}, {Qt::Key_Up, 2}};
    for (const auto& st : steps) {
        key(st.key);
        EXPECT_EQ(list.listIndex(), st.index);
    }
    key(Qt::Key_Escape);
    EXPECT_FALSE(w->PrintPanel->visible());
    // Without right 6 the panel does not open.
    a4User.USERACCESS[6 - 1] = QLatin1Char('0');
    ib7seam::setDefault(IB7_OK);
    t2stdCommand(*w->DTable1, QStringLiteral("=VIEW"), 0, 300, 0);
    EXPECT_FALSE(w->PrintPanel->visible());
}

} // namespace
