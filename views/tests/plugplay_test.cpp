// The delayed follow steps on a real table window offscreen, on the set clock: the skip
// bar's step after its delay, the row-change step of a table that follows relations, the
// delays from the program's settings, and the relation operations with the switch off.
#include "views/MV_PLUG_PLAY.h"
#include "views/fwviews.h"

#include "views/tests/g4ev_fixture.h"

#include "data/BQ_FILE.h"
#include "data/CB_Z4REC.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

namespace {

class FollowSteps : public viewstest::EventsTest {
protected:
    int interval = 0;
    std::int64_t armedAt = 0;
    int steps = 0;

    void SetUp() override
    {
        EventsTest::SetUp();
        rel7resetForTests();
        fw7install({fw7FollowSteps});
        // Count the steps that run, then run them.
        tim7setRunner(QStringLiteral("G4"), [this](const QString& action) {
            ++steps;
            rel7runStep(action);
        });
    }
    // A shown table window, with the test's clock attached after the window's own.
    void show(int n, int kind = G4K_FILE)
    {
        open(n, kind);
        tim7attachClock(1, [this](int ms) {
            interval = ms;
            armedAt = sysclock::tickMs();
        });
    }
    void TearDown() override
    {
        rel7resetForTests();
        fl4.iniPath.clear();
        EventsTest::TearDown();
    }
    // Lets `ms` of the suite clock pass, firing the clock whenever its interval since it
    // was armed runs out.
    void run(int ms)
    {
        const std::int64_t end = sysclock::tickMs() + ms;
        while (interval > 0 && armedAt + interval <= end) {
            sysclock::advanceMs(armedAt + interval - sysclock::tickMs());
            tim7tick(1);
        }
        sysclock::advanceMs(end - sysclock::tickMs());
    }
};

TEST_F(FollowSteps, SkipBarMovesRunStepOneOnceAfterTheLastMove)
{
    show(300);
    const std::int32_t first = rec(1);
    for (int value : {300, 450, 600}) {
        window->skip[0]->setValue(value);
        ASSERT_EQ(tim7pendingCount(), 1);
        run(100);
    }
    EXPECT_EQ(rec(1), first);
    run(199); // 299 ms after the last move
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(rec(1), first);
    run(1);
    EXPECT_EQ(steps, 1);
    EXPECT_NE(rec(1), first) << "the rows follow the bar";
    EXPECT_FALSE(rel7stepRunning());
    run(2000);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(tim7pendingCount(), 0);

    const QString png = forms::testing::saveScreenshot(*window, QStringLiteral("views_follow_skip_bar"));
    EXPECT_FALSE(png.isEmpty());
}

TEST_F(FollowSteps, ADraggedSkipBarMovesTheRowsOnceTheDelayHasPassed)
{
    show(300);
    const std::int32_t first = rec(1);
    auto* bar = qobject_cast<QScrollBar*>(window->skip[0]->widget());
    ASSERT_NE(bar, nullptr);
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = opt.sliderValue = bar->value();
    opt.pageStep = bar->pageStep();
    opt.singleStep = bar->singleStep();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    const QPoint from = thumb.center();
    const QPoint to(from.x(), bar->height() / 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    for (int y = from.y(); y <= to.y(); y += 10) QTest::mouseMove(bar, QPoint(from.x(), y));
    QTest::mouseMove(bar, to);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    forms::testing::processEvents();
    ASSERT_GT(bar->value(), 100) << "the thumb was dragged";
    EXPECT_EQ(rec(1), first);
    run(299);
    EXPECT_EQ(rec(1), first);
    run(1);
    EXPECT_EQ(steps, 1);
    EXPECT_GT(rec(1), first + 30);
}

TEST_F(FollowSteps, RowChangeOfARelatedTableRestoresOnlyFocusAndSelection)
{
    show(20, G4K_FILE | G4K_RELATED);
    place(2, 1);
    focusGrid();
    key(forms::vbKey::Down);
    ASSERT_EQ(tim7pendingCount(), 1);
    ASSERT_EQ(tim7pendingText(0), QStringLiteral("G4,2"));
    const int row = g()->row();
    const std::int32_t top = rec(1);
    const std::int32_t recNo = z4recNo(h);
    // Something narrowed the selection meanwhile.
    {
        G4Suppress s(1);
        g()->setSelStartCol(2);
        g()->setSelEndCol(2);
    }
    run(749);
    EXPECT_EQ(steps, 0);
    run(1);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(forms::Screen::activeControl(), g());
    EXPECT_EQ(g()->selStartCol(), g()->fixedCols());
    EXPECT_EQ(g()->selEndCol(), g()->cols() - 1);
    EXPECT_EQ(g()->selStartRow(), row);
    EXPECT_EQ(g()->row(), row);
    EXPECT_EQ(rec(1), top);
    // The table stands on the current row's record; no relation publishes it.
    EXPECT_NE(z4recNo(h), recNo);
    EXPECT_EQ(z4recNo(h), rec(row));
}

TEST_F(FollowSteps, DelaysComeFromTheProgramsKeysAtEveryTableCreation)
{
    QTemporaryDir dir;
    fl4.iniPath = dir.filePath("Solvanta.ini");
    fl4.ownSection = QStringLiteral("Dokumenty");
    ASSERT_TRUE(ut7iniPut("Dokumenty", QStringLiteral("OpóźnieniePrzewijania"), "120", fl4.iniPath));
    ASSERT_TRUE(ut7iniPut("Dokumenty", QStringLiteral("OpóźnieniePrzyjęciaDDE"), "nie", fl4.iniPath));
    rel7setDelay(2, 5);
    show(50);
    EXPECT_EQ(rel7delay(1), 120);
    EXPECT_EQ(rel7delay(2), 750);
    EXPECT_EQ(rel7delay(3), 1500); // not a number: the default
    rel7follow(1);
    run(119);
    EXPECT_EQ(steps, 0);
    run(1);
    EXPECT_EQ(steps, 1);
    // Asking again replaces the step queued before.
    rel7follow(3);
    rel7follow(1);
    ASSERT_EQ(tim7pendingCount(), 1);
    EXPECT_EQ(tim7pendingText(0), QStringLiteral("G4,1"));
}

TEST_F(FollowSteps, RelationsWithTheSwitchOff)
{
    // Before the table is shown nothing is defined.
    ib7seam::answer(IB7_YES);
    rel7define(3, 1, QStringLiteral("Towar"), 1, QStringLiteral("towar"), 1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains(QString::fromUtf16(rel7DefineTooEarly)));
    EXPECT_EQ(rel7relation(3, 1), nullptr);

    show(20, G4K_FILE | G4K_RELATED);
    EXPECT_FALSE(rel7switch());
    window->sign->setCaption(QStringLiteral("-"));
    const std::int32_t top = rec(1);
    const std::int32_t recNo = z4recNo(h);
    for (std::int16_t index : {1, 100, -1, -2}) {
        EXPECT_FALSE(rel7receive(t, index));
        EXPECT_EQ(window->sign->caption(), QStringLiteral("*"));
        EXPECT_EQ(rec(1), top);
        EXPECT_EQ(z4recNo(h), recNo);
        EXPECT_EQ(ends, 0);
    }
    EXPECT_FALSE(rel7refresh(t));

    // Kind 0 is reported and the definition goes on; a relation gets its label once.
    ib7seam::enable();
    ib7seam::answer(IB7_YES);
    rel7define(t, 2, QStringLiteral("Towar"), 0, QStringLiteral("bez rodzaju"), 4);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains(QString::fromUtf16(rel7DefineNoKind)));
    ASSERT_NE(rel7relation(t, 2), nullptr);
    EXPECT_EQ(rel7relation(t, 2)->text, QStringLiteral("bez rodzaju"));
    EXPECT_EQ(rel7relation(t, 1)->flags, 0);
    rel7define(t, 2, QStringLiteral("Kontrahent"), 2, QStringLiteral("zakres"), 5);
    EXPECT_EQ(rel7relation(t, 2)->flags, 2);
    EXPECT_EQ(rel7relation(t, 2)->item, QStringLiteral("Kontrahent"));
    EXPECT_EQ(window->controlArray(QStringLiteral("RelLine")).size(), 1u);
    EXPECT_EQ(ends, 0);
}

} // namespace
