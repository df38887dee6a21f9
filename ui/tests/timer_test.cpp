#include "ui/MV_EVENT.h"
#include "ui/MV_TIMER.h"

#include "platform/system/sysclock.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Runs the queue the way a form's timer would: the clock fires when its interval has
// passed on the suite clock; records what reached the hook and when.
class Queue : public ::testing::Test {
protected:
    int interval = 0;
    QStringList ran; // "text@ms"
    QStringList framework; // actions run by framework runners
    std::int64_t t0 = 0;

    void SetUp() override
    {
        resetProgramForTests();
        tim7resetForTests();
        sysclock::setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        t0 = sysclock::tickMs();
        registerProgram(
            [this](int16& code, int16&, int16&, int16& result) {
                result = 0;
                if (code == EVNT_TIMER) ran << QString("%1@%2").arg(evntS[0]).arg(sysclock::tickMs() - t0);
            },
            nullptr);
        tim7setRunner("KB7", [this](const QString& t) { framework << t; });
        tim7attachClock(1, [this](int ms) { interval = ms; });
    }

    // Lets `ms` of time pass, firing the clock whenever its interval runs out.
    void run(int ms)
    {
        const std::int64_t end = sysclock::tickMs() + ms;
        while (interval > 0 && sysclock::tickMs() + interval <= end) {
            sysclock::advanceMs(interval);
            tim7tick(1);
        }
        sysclock::advanceMs(end - sysclock::tickMs());
    }
};

} // namespace

TEST_F(Queue, LaterActionQueuedFirstRunsInTimeOrder)
{
    tim7putAction("A", 500);
    tim7putAction("B", 200);
    run(1000);
    EXPECT_EQ(ran, QStringList({"B@200", "A@500"}));
}

TEST_F(Queue, TiesRunInQueueOrder)
{
    tim7putAction("A", 300);
    tim7putAction("B", 300);
    tim7putAction("C", 100);
    tim7putAction("D", 100);
    run(1000);
    EXPECT_EQ(ran, QStringList({"C@100", "D@125", "A@325", "B@327"}));
}

TEST_F(Queue, DeleteByNameRemovesEveryCopy)
{
    tim7putAction("G4,1", 100);
    tim7putAction("X", 150);
    tim7putAction("G4,2", 200);
    tim7putAction("Y", 300);
    EXPECT_EQ(tim7delAction("G4"), 2);
    EXPECT_EQ(tim7pendingCount(), 2);
    run(1000);
    // The removed first slot's time no longer counts: X follows at its own relative delay.
    EXPECT_EQ(ran, QStringList({"X@50", "Y@150"}));
}

TEST_F(Queue, FrameworkActionsNeverReachTheHook)
{
    tim7putAction("SEND_IDT,0000042", 50);
    tim7putAction("KB7PRESS_BUTTON,3,200", 60);
    run(100);
    EXPECT_EQ(ran, QStringList({"SEND_IDT,0000042@50"}));
    EXPECT_EQ(framework, QStringList({"KB7PRESS_BUTTON,3,200"}));
}

TEST_F(Queue, DelayedWithZeroQueuesNothing)
{
    tim7putDelayed("A", 0);
    EXPECT_EQ(tim7pendingCount(), 0);
    EXPECT_EQ(interval, 0);
}

TEST_F(Queue, FullRingRefusesWithAMessageAndKeepsThePending)
{
    QString shown;
    setPlainMessageProc([&](const QString& t) { shown = t; });
    for (int i = 0; i < 30; ++i) tim7putAction(QString("A%1").arg(i), 100 + i);
    EXPECT_TRUE(shown.isEmpty());
    tim7putAction("Nadmiar", 1);
    EXPECT_TRUE(shown.startsWith("tim7putAction: "));
    EXPECT_EQ(tim7pendingCount(), 30);
    EXPECT_EQ(tim7pendingText(0), "A0");
    run(1000);
    EXPECT_EQ(ran.size(), 30);
}

TEST_F(Queue, OtherFormsTickDoesNotRunAndAnEarlyTickWaits)
{
    tim7putAction("A", 300);
    EXPECT_FALSE(tim7tick(2));
    sysclock::advanceMs(100);
    EXPECT_TRUE(tim7tick(1)); // too early: re-armed for the rest
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(interval, 200);
    sysclock::advanceMs(200);
    tim7tick(1);
    EXPECT_EQ(ran, QStringList({"A@300"}));
}

TEST_F(Queue, ClockMovesToTheNewlyActiveForm)
{
    tim7putAction("A", 300);
    sysclock::advanceMs(100);
    tim7attachClock(7, [this](int ms) { interval = ms; }); // the armed delay restarts
    EXPECT_EQ(interval, 300);
    EXPECT_EQ(tim7clockForm(), 7);
    sysclock::advanceMs(300);
    tim7tick(7);
    EXPECT_EQ(ran, QStringList({"A@400"}));
}
