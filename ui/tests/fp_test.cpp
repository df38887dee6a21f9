// Selector tabs and function pockets on a real table window: real clicks and shortcut
// keys, the program's answer to event 101, the looks drawn from the strips.

#include "ui/tests/frm_fixture.h"
#include "ui/fwstart.h"
#include "ui/tests/table_window.h"

#include "ui/MV_FP.h"

#include <QImage>

using namespace uitest;
using forms::testing::FormDriver;

namespace {

QColor cellColor(int c) { return QColor(40 + 5 * c, 200 - 3 * c, 120); }

// A strip whose cells are plain colours that tell them apart.
QPixmap cells(int rows, int cols, int w, int h)
{
    QPixmap p(cols * w, rows * h);
    QPainter g(&p);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) g.fillRect(c * w, r * h, w, h, cellColor(r * cols + c));
    return p;
}

// The cell a picture shows at a point (-1 none).
int cellAt(const QPixmap& p, QPoint at = QPoint(2, 2))
{
    if (p.isNull()) return -1;
    const QColor c = p.toImage().pixelColor(at);
    for (int i = 0; i < 40; ++i)
        if (cellColor(i) == c) return i;
    return -2;
}

class Pockets : public FrmTest {
protected:
    QStringList told;

    void SetUp() override
    {
        FrmTest::SetUp();
        fp7resetForTests();
        fw7install({fw7Pockets});
        kbfsetStrip(5, cells(1, 8, 80, 32), 1, 8);
        kbfsetStrip(4, cells(6, 5, 96, 28), 6, 5);
        Fp7Balloon& b = fp7balloon();
        b.tabChosen = [this](forms::Control& c) { told << QStringLiteral("tab %1").arg(c.index()); };
        b.pocketChosen = [this](forms::Control& c) { told << QStringLiteral("pocket %1").arg(c.index()); };
        b.lessonStep = [this](int n, const QString& name) { told << QStringLiteral("step %1 %2").arg(n).arg(name); };
    }
    static int tabCell(TableWindow& f, int i) { return cellAt(f.tab[i]->picture(), QPoint(1, 30)); }
    static int pocketCell(TableWindow& f, int i) { return cellAt(f.pocket[i]->picture()); }
    static QString pocketCells(TableWindow& f)
    {
        QStringList s;
        for (int i = 0; i < 6; ++i) s << QString::number(pocketCell(f, i));
        return s.join(' ');
    }
};

} // namespace

TEST_F(Pockets, ChoosingTheCurrentTabRaisesAgainAndRedrawsIt)
{
    TableWindow f;
    fr7setupForm(f, 1);
    f.show();
    forms::testing::processEvents();
    FormDriver d(f);
    d.click(QStringLiteral("funSel"), 2);
    ASSERT_EQ(count(EVNT_COMMAND), 1);
    EXPECT_EQ(str(last(EVNT_COMMAND)->s0), "=Z2");
    EXPECT_EQ(last(EVNT_COMMAND)->f0, &f);
    EXPECT_EQ(fp7currentTab(), 2);
    EXPECT_EQ(tabCell(f, 2), 6); // selected
    EXPECT_EQ(tabCell(f, 1), 0); // the old current tab, unselected, shape of tab 1
    EXPECT_EQ(str(told.join(',')), "tab 2");

    f.tab[2]->setPicture(kbfstripCell(5, 3));
    d.click(QStringLiteral("funSel"), 2);
    EXPECT_EQ(count(EVNT_COMMAND), 2);
    EXPECT_EQ(tabCell(f, 2), 6);
    EXPECT_EQ(fp7currentTab(), 2);
}

TEST_F(Pockets, ATabTheProgramRefusesKeepsTheOldTabAndDrawsNothing)
{
    TableWindow f;
    fr7setupForm(f, 1);
    f.show();
    forms::testing::processEvents();
    answer[EVNT_COMMAND] = 1;
    FormDriver d(f);
    d.click(QStringLiteral("funSel"), 3);
    EXPECT_EQ(count(EVNT_COMMAND), 1);
    EXPECT_EQ(fp7currentTab(), 1);
    EXPECT_EQ(tabCell(f, 1), -1);
    EXPECT_EQ(tabCell(f, 3), -1);
    EXPECT_TRUE(told.isEmpty());

    // A program that chooses another tab while it handles the event keeps its choice.
    answer.clear();
    bool nested = false;
    during = [&](int code) {
        if (code != EVNT_COMMAND || nested) return;
        nested = true;
        fp7selectTab(*f.tab[4]);
    };
    d.keyCode(QStringLiteral("DTable"), 1, 116, 2); // Ctrl+F5: tab 5
    EXPECT_EQ(fp7currentTab(), 4);
    EXPECT_EQ(tabCell(f, 4), 6);
    EXPECT_EQ(tabCell(f, 5), -1); // releasing the shortcut leaves the tab's picture alone
}

TEST_F(Pockets, OpeningPocket3WhilePocket1IsOpen)
{
    TableWindow f;
    fr7setupForm(f, 1);
    f.show();
    forms::testing::processEvents();
    fp7current(1);
    FormDriver d(f);
    d.click(QStringLiteral("FunPocket"), 3);
    ASSERT_EQ(count(EVNT_COMMAND), 1);
    EXPECT_EQ(str(last(EVNT_COMMAND)->s0), "=S4");
    EXPECT_EQ(fp7current(), 3);
    // Cells row x 5 + k: 0 closed (k 0), 1 closed, 2 above the open one, 3 open.
    EXPECT_EQ(str(pocketCells(f)), "0 5 12 16 -1 -1");
    EXPECT_EQ(str(told.join(',')), "pocket 3,step 1 SZUF3");

    // Opening the open pocket again only tells the balloon client.
    d.click(QStringLiteral("FunPocket"), 3);
    EXPECT_EQ(count(EVNT_COMMAND), 1);
    EXPECT_EQ(str(told.join(',')), "pocket 3,step 1 SZUF3,pocket 3");

    // Alt+F5 opens pocket 5 by its shortcut.
    d.keyCode(QStringLiteral("DTable"), 1, 116, 4);
    EXPECT_EQ(fp7current(), 5);
    EXPECT_EQ(str(pocketCells(f)), "0 5 10 15 22 26");
}

TEST_F(Pockets, APocketTheProgramRefusesIsDrawnClosedAndTheOpenOneOpenAgain)
{
    TableWindow f;
    fr7setupForm(f, 1);
    f.show();
    forms::testing::processEvents();
    fp7current(2);
    answer[EVNT_COMMAND] = 7;
    FormDriver d(f);
    d.click(QStringLiteral("FunPocket"), 4);
    EXPECT_EQ(fp7current(), 2);
    EXPECT_EQ(str(pocketCells(f)), "-1 7 11 -1 -1 -1");
    EXPECT_TRUE(told.isEmpty());

    // Pocket 0 has no star section: no lesson step; the first opening counts pocket 1
    // as the open one.
    answer.clear();
    fp7current(0);
    d.click(QStringLiteral("FunPocket"), 0);
    EXPECT_EQ(fp7current(), 0); // 0 was already current
    EXPECT_EQ(count(EVNT_COMMAND), 1);
    d.click(QStringLiteral("FunPocket"), 1);
    EXPECT_EQ(fp7current(), 1);
    EXPECT_EQ(str(pocketCells(f)), "2 6 11 -1 -1 -1");
    EXPECT_EQ(str(told.join(',')), "pocket 0,pocket 1,step 1 SZUF1");
}

TEST_F(Pockets, AHighlightShowsLook3AndLook4AboveTheOpenPocket)
{
    TableWindow f;
    fr7setupForm(f, 1);
    fp7current(3);
    auto& blink = fr7modules().pocketHighlight;
    ASSERT_TRUE(blink);
    blink(*f.pocket[1], 1);
    blink(*f.pocket[2], 1);
    blink(*f.pocket[3], 1);
    EXPECT_EQ(str(pocketCells(f)), "-1 8 14 18 -1 -1");
    blink(*f.pocket[1], 0);
    blink(*f.pocket[2], 0);
    blink(*f.pocket[3], 0);
    EXPECT_EQ(str(pocketCells(f)), "-1 5 12 16 -1 -1");
}

TEST_F(Pockets, WithoutTheModuleTabsAndPocketsDoNothing)
{
    fr7resetForTests();
    cr7init(19);
    kb7init(19);
    TableWindow f;
    fr7setupForm(f, 1);
    f.show();
    forms::testing::processEvents();
    FormDriver d(f);
    d.click(QStringLiteral("funSel"), 2);
    d.click(QStringLiteral("FunPocket"), 2);
    EXPECT_EQ(count(EVNT_COMMAND), 0);
    EXPECT_EQ(fp7currentTab(), 1);
    EXPECT_EQ(fp7current(), 0);
}

TEST_F(Pockets, TheCaptionCellFollowsTheTabNumberAndState)
{
    TableWindow f;
    struct Case {
        int state, number;
        const char* caption;
        int cell;
    };
    for (Case c : {Case{1, 1, "Ab", 0}, Case{1, 2, "Ab", 1}, Case{1, 6, "Ab", 5}, Case{1, 7, "Ab", 0},
                   Case{1, 12, "Ab", 5}, Case{0, 3, "Ab", 6}, Case{0, 3, "", 7}, Case{1, 3, "", 7}}) {
        ASSERT_TRUE(fp7drawCaption(f, 5, c.state, QString::fromUtf8(c.caption), c.number));
        EXPECT_EQ(cellAt(QPixmap::fromImage(f.work->image()), QPoint(1, 30)), c.cell) << c.number;
    }
    EXPECT_FALSE(fp7drawCaption(f, 9, 1, QStringLiteral("Ab"), 1)); // no such strip

    // The caption stands lower on the lower tab shapes: rows above it keep the cell's colour.
    auto firstInkRow = [&](int state, int number) {
        fp7drawCaption(f, 5, state, QStringLiteral("Faktury"), number);
        const QImage img = f.work->image();
        const QColor plain = img.pixelColor(1, 30);
        for (int y = 0; y < 32; ++y)
            for (int x = 10; x < 60; ++x)
                if (img.pixelColor(x, y) != plain) return y;
        return -1;
    };
    const int lowest = firstInkRow(1, 1), highest = firstInkRow(1, 6), selected = firstInkRow(0, 1);
    EXPECT_GE(lowest, 16);
    EXPECT_EQ(lowest - highest, 10);
    EXPECT_GE(selected, 5);
    EXPECT_LT(selected, highest);
}
