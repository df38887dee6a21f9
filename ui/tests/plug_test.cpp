// The DDE endpoint, the client operations, the balloon client and the waited commands,
// with real programs (the doubles play Solvshell, tipserver, Kasa and Osoby).

#include <QWidget>
#include "ui/fwstart.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_SPY.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"
#include "ui/tests/dde_fixture.h"

#include "platform/forms/forms.h"
#include "platform/forms/links.h"
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "platform/system/sysproc.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using ddetest::Endpoint;
using ddetest::spinUntil;

// --- The endpoint's own commands ------------------------------------------------------

TEST_F(Endpoint, ActivateRestoresAMinimisedWindowAndBringsItOntoTheScreen)
{
    start(QStringLiteral("Kasa"));
    EXPECT_EQ(ft7execute(QStringLiteral("Kasa"), QStringLiteral("T_MINIMISE")), QStringLiteral("OK"));
    // The first field of T_STATE is the window state, 1 for minimised and 0 for normal. Of the
    // others used here, fields 1 and 3 add up to the right edge, 2 is the top and 5 the screen's
    // right edge.
    EXPECT_TRUE(ft7execute(QStringLiteral("Kasa"), QStringLiteral("T_STATE")).startsWith(QStringLiteral("1,")));
    EXPECT_EQ(ft7execute(QStringLiteral("Kasa"), QStringLiteral("ACTIVATE")), QStringLiteral("ACTIVE"));
    QStringList st = ft7execute(QStringLiteral("Kasa"), QStringLiteral("T_STATE")).split(',');
    ASSERT_EQ(st.size(), 7);
    EXPECT_EQ(st[0], QStringLiteral("0")) << "restored to normal";

    // 500 twips past the right edge: moved back so that its right edge is the screen's.
    EXPECT_EQ(ft7execute(QStringLiteral("Kasa"), QStringLiteral("T_OFFRIGHT")), QStringLiteral("OK"));
    st = ft7execute(QStringLiteral("Kasa"), QStringLiteral("T_STATE")).split(',');
    ASSERT_EQ(st.size(), 7);
    const int px = forms::Screen::twipsPerPixelX(); // geometry is kept in whole pixels
    EXPECT_NEAR(st[1].toInt() + st[3].toInt(), st[5].toInt() + 500, px);
    EXPECT_EQ(ft7execute(QStringLiteral("Kasa"), QStringLiteral("ACTIVATE")), QStringLiteral("ACTIVE"));
    st = ft7execute(QStringLiteral("Kasa"), QStringLiteral("T_STATE")).split(',');
    ASSERT_EQ(st.size(), 7);
    // The window's frame, outside the form's size, ends at the screen's right edge.
    EXPECT_LE(st[1].toInt() + st[3].toInt(), st[5].toInt()) << st.join(',').toStdString();
    // The lower bound leaves 20 pixels for the window's frame. Without it a window thrown far to
    // the left would pass as well.
    EXPECT_GE(st[1].toInt() + st[3].toInt(), st[5].toInt() - 20 * px) << st.join(',').toStdString();
    EXPECT_EQ(st[2], QStringLiteral("600")) << "the top stays";
}

TEST_F(Endpoint, CatalogueCommandsAnswerInTalkMaster)
{
    start(QStringLiteral("Kasa"));
    const QString kasa = QStringLiteral("Kasa");
    struct Case {
        const char* command;
        const char* answer;
    } cases[] = {
        {"FORGET_LASTMSG", "DONE"},
        {"GET_FOCUS", "FOCUSON,0"},
        {"LOCK_INPUT", "ERROR"},
        {"SET_VALUE,4,TAK", "ERROR"}, // no answer of its own: the previous one stays
        {"SET_FOCUS,3", "CANCEL"},
        {"DOIT,120,340", "DO_SET,120,340"},
        {"GET_APPSTATE", "APPSTATE,"},
        {"BLINK_BUTTON,3,7", "BLINKING,3"},
        {"DKFIND,B,0000042", "HOOK:DKFIND,B,0000042"},
        {"T_NOANSWER", "HOOK:DKFIND,B,0000042"}, // the hook did not answer
        {"DKFIND,B,0000042", "HOOK:DKFIND,B,0000042"},
    };
    // The rows share one running program and must keep their order, since a command without an
    // answer returns what the one before it left: SET_VALUE shows the "ERROR" of LOCK_INPUT, and
    // T_NOANSWER the text of the first DKFIND.
    for (const Case& c : cases)
        EXPECT_EQ(ft7execute(kasa, QString::fromUtf8(c.command)), QString::fromUtf8(c.answer)) << c.command;
    // The same command twice is carried out twice; the endpoint's own commands never
    // reach the hook.
    EXPECT_EQ(countLog(QStringLiteral("Kasa EVENT 130 DKFIND,B,0000042")), 2);
    EXPECT_FALSE(hasLog(QStringLiteral("Kasa EVENT 130 GET_FOCUS")));
    EXPECT_EQ(ft7execute(kasa, QStringLiteral("NO_BLINK")), QStringLiteral("NOBLINKS"));

    // What the blink queues, on this program's own endpoint (its queue's clock does not
    // run here, so the action stays where it was put).
    tim7attachClock(1, [](int) {});
    // linkApplication names this very process, which is then client and endpoint at once; that is
    // why its queue can be read directly after each command.
    const QString me = forms::linkApplication();
    EXPECT_EQ(ft7execute(me, QStringLiteral("BLINK_BUTTON,3,7")), QStringLiteral("BLINKING,3"));
    ASSERT_EQ(tim7pendingCount(), 1);
    // The queued action carries the command's two numbers, 3 and 7, followed by a 0.
    EXPECT_EQ(tim7pendingText(0), QStringLiteral("KB7BLINKBUTTON,3,7,0"));
    EXPECT_EQ(ft7execute(me, QStringLiteral("BLINK_BUTTON,2,1")), QStringLiteral("BLINKING,2"));
    ASSERT_EQ(tim7pendingCount(), 1) << "a second blink replaces the first";
    EXPECT_EQ(tim7pendingText(0), QStringLiteral("KB7BLINKBUTTON,2,1,0"));
    EXPECT_EQ(ft7execute(me, QStringLiteral("NO_BLINK")), QStringLiteral("NOBLINKS"));
    EXPECT_EQ(tim7pendingCount(), 0);
    // SEND_KEYS sets no answer, so the "NOBLINKS" of the command before comes back. That command
    // also emptied the queue, which is why the keys are found at index 0.
    EXPECT_EQ(ft7execute(me, QStringLiteral("SEND_KEYS,{F5}")), QStringLiteral("NOBLINKS"));
    EXPECT_EQ(tim7pendingText(0), QStringLiteral("FT7SEND_KEYS,{F5}"));
    EXPECT_TRUE(commands.isEmpty()) << "the endpoint's own commands never reach the hook";
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(Endpoint, PokedTextsAreCarriedOutAsCommands)
{
    // This process is the endpoint: a text poked into its FlyHLine reaches its hook.
    forms::Form f;
    auto* label = f.add<forms::Label>(QStringLiteral("Talk"));
    const QString me = forms::linkApplication();
    pl7connect(me, 0);
    ASSERT_TRUE(pl7connected());
    ASSERT_TRUE(pl7linkItem(*label, QStringLiteral("FlyHLine")));
    // A text of blanks is refused: the poke returns false and the hook hears nothing.
    EXPECT_FALSE(pl7poke(*label, QStringLiteral("   ")));
    EXPECT_TRUE(commands.isEmpty());
    // The same text is poked twice on purpose. The second poke leaves the item's text as it was,
    // so an endpoint that acted just on a changed text would carry it out once.
    EXPECT_TRUE(pl7poke(*label, QStringLiteral("NREFRESH,0000007")));
    EXPECT_TRUE(pl7poke(*label, QStringLiteral("NREFRESH,0000007")));
    EXPECT_EQ(commands, QStringList({"NREFRESH,0000007", "NREFRESH,0000007"}));
    EXPECT_EQ(plugFrm().TalkMaster->caption(), QStringLiteral("A:NREFRESH,0000007"));
}

TEST_F(Endpoint, TerminateEndsTheProgramWithoutAskingTheHook)
{
    // The double reads this from the environment it inherits, so it must be set before start. It
    // would refuse if asked, so an end without EVENT 110 in the log shows that TERMINATE does not
    // put the question.
    qputenv("SUITE_DOUBLE_REFUSE", "5");
    start(QStringLiteral("Kasa"));
    ft7execute(QStringLiteral("Kasa"), QStringLiteral("TERMINATE"));
    ASSERT_TRUE(waitLog(QStringLiteral("Kasa appEnd")));
    EXPECT_FALSE(hasLog(QStringLiteral("Kasa EVENT 110")));
    EXPECT_TRUE(ib7seam::boxes().empty()) << "the end was no failure of the sender";
}

TEST_F(Endpoint, SuiteManagerBroadcastAsksTheHookWhichMayRefuse)
{
    // The suite manager has to run before Kasa, because a program links to it when it starts; one
    // that is already running gets no link.
    start(QStringLiteral("Solvshell"));
    EXPECT_TRUE(hasLog(QStringLiteral("Solvshell READY 0"))) << "the suite manager does not link to itself";
    // Set after Solvshell has started, so that Kasa is the one to inherit it. The value counts
    // refusals: with 1 the first question is refused and the second accepted.
    qputenv("SUITE_DOUBLE_REFUSE", "1");
    start(QStringLiteral("Kasa"), true);

    EXPECT_EQ(ft7execute(QStringLiteral("Solvshell"), QStringLiteral("BROADCAST")), QStringLiteral("SENT"));
    // The broadcast returns "SENT" before Kasa has dealt with it, so the test waits for the log
    // line and not for the answer.
    ASSERT_TRUE(waitLog(QStringLiteral("Kasa EVENT 110")));
    // Refused: the program runs on and answers.
    EXPECT_TRUE(ft7execute(QStringLiteral("Kasa"), QStringLiteral("T_STATE")).startsWith(QStringLiteral("0,")));
    EXPECT_EQ(countLog(QStringLiteral("Kasa EVENT 110")), 1) << "one broadcast, one question";

    // The second broadcast is heard too, and accepted.
    EXPECT_EQ(ft7execute(QStringLiteral("Solvshell"), QStringLiteral("BROADCAST")), QStringLiteral("SENT"));
    ASSERT_TRUE(waitLog(QStringLiteral("Kasa appEnd")));
    // The log runs on through the whole test, so this is the sum of both broadcasts, one question
    // each.
    EXPECT_EQ(countLog(QStringLiteral("Kasa EVENT 110")), 2);
    EXPECT_FALSE(hasLog(QStringLiteral("Kasa MESSAGE")));
}

TEST_F(Endpoint, KilledSuiteManagerCountsAsTheEnd)
{
    start(QStringLiteral("Solvshell"));
    start(QStringLiteral("Kasa"), true);
    EXPECT_FALSE(plugFrm().hotLineLinked()) << "this process started before the suite manager: no link";

    QString pid;
    // The double logs its process number as the third word of its START line: "Solvshell START
    // 4711" gives 4711. SIGKILL then leaves it no chance to broadcast an end, so the lost link is
    // all that Kasa can notice.
    for (const QString& l : lines())
        if (l.startsWith(QStringLiteral("Solvshell START "))) pid = l.section(' ', 2, 2);
    ASSERT_FALSE(pid.isEmpty());
    ::kill(pid_t(pid.toLongLong()), SIGKILL);
    ASSERT_TRUE(waitLog(QStringLiteral("Kasa appEnd")));
    EXPECT_EQ(countLog(QStringLiteral("Kasa EVENT 110")), 1);
}

// A suite manager that goes while a program's user keeps it (he cancelled the end, or its
// question still stands) never leaves the program running in that user's name for a later
// login: the program ends whatever the answer, asked once more if it was kept already.
TEST_F(Endpoint, AProgramKeptByItsUserEndsWhenTheSuiteManagerGoes)
{
    // The two roads differ in how the user keeps the program. With asking "0" the question is
    // answered with a refusal; with "1" it is still open when the suite manager dies.
    struct Road {
        const char* name;
        const char* refuse;
        const char* asking;
        // How often EVENT 110 must appear. In the first road the broadcast asks once and the loss
        // of the suite manager once more, giving 2; in the second the open question is not put
        // again, giving 1.
        int questions;
    };
    for (const Road& r : {Road{"kept before", "5", "0", 2}, Road{"question standing", "5", "1", 1}}) {
        SCOPED_TRACE(r.name);
        // The doubles are found through the log, so they are killed before it is removed. The log
        // must then start empty: lines left from the first road would satisfy waitLog too early
        // and push the second road's count above 1.
        ddetest::killStartedDoubles(log_);
        QFile::remove(log_);
        QFile::remove(progs_.filePath(QStringLiteral("Solvshell")));
        QFile::remove(progs_.filePath(QStringLiteral("Kasa")));
        start(QStringLiteral("Solvshell"));
        qputenv("SUITE_DOUBLE_REFUSE", r.refuse);
        qputenv("SUITE_DOUBLE_ASKING", r.asking);
        start(QStringLiteral("Kasa"), true);
        EXPECT_EQ(ft7execute(QStringLiteral("Solvshell"), QStringLiteral("BROADCAST")), QStringLiteral("SENT"));
        ASSERT_TRUE(waitLog(QStringLiteral("Kasa EVENT 110")));
        // In the first road the kill must wait until the suite manager has heard of the refusal,
        // or it could overtake the answer. The second road has no answer to wait for.
        if (r.questions == 2) ASSERT_TRUE(waitLog(QStringLiteral("Solvshell EVENT 130 ENDKEPT,Kasa")));
        QString pid;
        for (const QString& l : lines())
            if (l.startsWith(QStringLiteral("Solvshell START "))) pid = l.section(' ', 2, 2);
        ASSERT_FALSE(pid.isEmpty());
        ::kill(pid_t(pid.toLongLong()), SIGKILL);
        // REFUSE is 5, more than the questions put, so Kasa ends here although its hook never
        // agrees.
        ASSERT_TRUE(waitLog(QStringLiteral("Kasa appEnd"))) << lines().join('\n').toStdString();
        EXPECT_EQ(countLog(QStringLiteral("Kasa EVENT 110")), r.questions);
    }
}

// --- Client operations ------------------------------------------------------------------

TEST_F(Endpoint, ConnectStartsAProgramOnlyWhenTheFlagsSaySo)
{
    // The program is installed but not running. That separates the two flag values: 0 just looks
    // for a running peer, 6 may start one.
    install(QStringLiteral("Kasa"));
    pl7connect(QStringLiteral("Kasa"), 0);
    EXPECT_FALSE(pl7connected());
    pl7connect(QStringLiteral("Brak"), 6); // no such file: nothing to start
    EXPECT_FALSE(pl7connected());

    pl7connect(QStringLiteral("Kasa"), 6);
    ASSERT_TRUE(waitLog(QStringLiteral("Kasa READY")));
    EXPECT_EQ(countLog(QStringLiteral("Kasa START")), 1) << lines().join('\n').toStdString();
    pl7connect(QStringLiteral("Kasa"), 0);
    EXPECT_TRUE(pl7connected());
    EXPECT_EQ(forms::link(*plugFrm().Plug).linkMode(), 0) << "the presence test leaves Plug unlinked";
    // Connecting to the running program must not start a second one, so the count stays at 1.
    EXPECT_EQ(countLog(QStringLiteral("Kasa START")), 1);
}

TEST_F(Endpoint, SendCommandAnswersInTalkSlaveAndIsSilentWithoutThePeer)
{
    start(QStringLiteral("Kasa"));
    forms::Form f;
    auto* sign = f.add<forms::Label>(QStringLiteral("Spy"));
    // The spy label shows when a command is under way; both a delivered command and a failed one
    // must put it back to kIdle.
    spy7setLabel(sign);
    pl7sendCommand(QStringLiteral("Kasa"), QStringLiteral("DKFIND,B,0000005"));
    EXPECT_EQ(plugFrm().TalkSlave->caption(), QStringLiteral("HOOK:DKFIND,B,0000005"));
    EXPECT_EQ(sign->caption(), spy7::kIdle);

    // The label holds kIdle from the first command. Another text is put in so that the check
    // proves that the failed command wrote it again.
    sign->setCaption(QStringLiteral("x"));
    pl7sendCommand(QStringLiteral("Brak"), QStringLiteral("DKFIND,B,0000005"));
    EXPECT_EQ(sign->caption(), spy7::kIdle);
    // Unlike ft7execute, which opens a box when the program is gone, pl7sendCommand drops the
    // command without a word.
    EXPECT_TRUE(ib7seam::boxes().empty());
}

// --- Waited commands --------------------------------------------------------------------

TEST_F(Endpoint, ExecuteWithoutAProgramReturnsTalkSlavesText)
{
    // With an empty program name nothing is sent, so the text placed here comes back unchanged.
    plugFrm().TalkSlave->setCaption(QStringLiteral("POPRZEDNIA"));
    EXPECT_EQ(ft7execute(QString(), QStringLiteral("USERNAME")), QStringLiteral("POPRZEDNIA"));
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(Endpoint, SilentPeerAsksWhetherToWaitAndNoGivesUp)
{
    start(QStringLiteral("Kasa"));
    // The time limit belongs to the link of TalkSlave, which ft7execute uses. It is set short
    // enough for T_SLOW to overrun it.
    forms::link(*plugFrm().TalkSlave).setLinkTimeout(5);
    // The answer is laid ready before the call, because the box opens and is answered inside
    // ft7execute.
    ib7seam::answer(IB7_NO);
    // A single "*" means that the user gave up waiting; "**" is the answer when the program could
    // not be reached.
    EXPECT_EQ(ft7execute(QStringLiteral("Kasa"), QStringLiteral("T_SLOW")), QStringLiteral("*"));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    const ib7seam::Box& box = ib7seam::boxes()[0];
    // The low four bits hold the button set: 4149 is 259 x 16 + 5, so set 5.
    EXPECT_EQ(box.flags, 4149);
    EXPECT_EQ(box.title,
              QStringLiteral("ft7execute:\n\rNie mogę się doczekać na odpowiedź:\n\rT_SLOW\n\rCzekać dalej?"));
    EXPECT_EQ(box.buttons, QStringList({"Retry", "No"})) << "button set 5 of the flags";
    // Giving up also cuts the link, so an answer that comes late has no open link to TalkSlave.
    EXPECT_EQ(forms::link(*plugFrm().TalkSlave).linkMode(), 0);
}

TEST_F(Endpoint, SilentPeerWaitingOnExecutesTheCommandAgain)
{
    start(QStringLiteral("Kasa"));
    forms::link(*plugFrm().TalkSlave).setLinkTimeout(10);
    ib7seam::answer(IB7_RETRY);
    // "SLOW:2" is the answer to the second execution. Waiting on does not resume the first one, so
    // the peer carries the command out twice, as the log count below confirms; a command with
    // effects would have them twice.
    EXPECT_EQ(ft7execute(QStringLiteral("Kasa"), QStringLiteral("T_SLOW")), QStringLiteral("SLOW:2"));
    EXPECT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(countLog(QStringLiteral("Kasa EVENT 130 T_SLOW")), 2);
}

TEST_F(Endpoint, ExecuteFollowsTheProgramTalkSlaveIsLinkedTo)
{
    start(QStringLiteral("Kasa"));
    start(QStringLiteral("Osoby"));
    EXPECT_EQ(ft7execute(QStringLiteral("Kasa"), QStringLiteral("X")), QStringLiteral("HOOK:X"));
    pl7sendCommand(QStringLiteral("Osoby"), QStringLiteral("Y"));
    // TalkSlave now follows Osoby: the next command for Kasa goes to Kasa all the same.
    EXPECT_EQ(ft7execute(QStringLiteral("Kasa"), QStringLiteral("Z")), QStringLiteral("HOOK:Z"));
    // Both doubles would answer "HOOK:Z", so the returned text cannot tell who was asked. The log
    // can.
    EXPECT_TRUE(hasLog(QStringLiteral("Kasa EVENT 130 Z")));
    EXPECT_FALSE(hasLog(QStringLiteral("Osoby EVENT 130 Z")));
}

TEST_F(Endpoint, ExecuteToAProgramThatIsGoneReportsTheFailure)
{
    // A default answer serves however many boxes the failure opens, and the last of them is the
    // one examined below.
    ib7seam::setDefault(IB7_OK);
    EXPECT_EQ(ft7execute(QStringLiteral("Brak"), QStringLiteral("USERNAME")), QStringLiteral("**"));
    ASSERT_FALSE(ib7seam::boxes().empty());
    const ib7seam::Box& box = ib7seam::boxes().back();
    EXPECT_EQ(box.kind, QStringLiteral("modeless"));
    EXPECT_TRUE(box.title.startsWith(QStringLiteral("ft7execute:"))) << box.title.toStdString();
    EXPECT_TRUE(box.title.endsWith(QStringLiteral("\n\rCmd=USERNAME\n\rApp=Brak"))) << box.title.toStdString();
    EXPECT_EQ(box.description, QStringLiteral("Cmd =USERNAME"));
}

// --- Balloons ---------------------------------------------------------------------------

namespace {

// A form with a control carrying balloon 431, one without, and a grid.
class BalloonForm : public forms::Form {
public:
    // The controls are ready when this body runs, though they are declared below it: default
    // member initialisers run after the base class is built and before the constructor's body.
    BalloonForm() : Form(QStringLiteral("Balony"))
    {
        tagged->setTag(QStringLiteral("FB<C=OK><H 431>"));
        tagged->move(300, 300, 1200, 400);
        plain->setTag(QStringLiteral("FB<C=NIE>"));
        plain->move(300, 900, 1200, 400);
        // 500 is the grid's base number. The column's field is added to it, so with the fixture's
        // hook column 2 asks for 520 and column 1 for 510.
        grid->setTag(QStringLiteral("T<G 1><H 500>"));
        grid->move(300, 1500, 4000, 1500);
        grid->setCols(3);
        grid->setRows(4);
        for (int c = 0; c < 3; ++c) grid->setColWidth(c, 1000);
        for (int r = 0; r < 4; ++r) grid->setRowHeight(r, 240);
        move(0, 0, 6000, 4000);
    }
    forms::CommandButton* tagged = add<forms::CommandButton>(QStringLiteral("Tak"));
    forms::CommandButton* plain = add<forms::CommandButton>(QStringLiteral("Nie"));
    forms::Grid* grid = add<forms::Grid>(QStringLiteral("Siatka"));
};

// Runs the balloon queue on a held clock. The queue's request for a timer ends up in interval, and
// run() plays that timer by moving the clock and ticking, so delays of seconds pass at once and to
// the millisecond.
class Balloons : public Endpoint {
protected:
    void SetUp() override
    {
        Endpoint::SetUp();
        sysclock::setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        tim7attachClock(1, [this](int ms) { interval = ms; });
        fh7setGridFieldHook([](forms::Control&, int column) { return column * 10; });
        // The pointer stays at 300, 200 pixels throughout. The balloon's place is worked out from
        // it, while the moves passed to fr7mouseMove give just the offset inside the control.
        QCursor::setPos(300, 200);
    }
    void TearDown() override
    {
        sysclock::useRealTime();
        Endpoint::TearDown();
    }
    // Lets ms pass on the suite clock, running the queue as the form's timer would.
    void run(int ms)
    {
        // The interval is read anew on each pass, since a tick may change or stop it. A tick due
        // exactly at the end still runs, so run(700) includes an action due at 700 ms; the rest of
        // the time passes without a tick.
        const std::int64_t end = sysclock::tickMs() + ms;
        while (interval > 0 && sysclock::tickMs() + interval <= end) {
            sysclock::advanceMs(interval);
            tim7tick(1);
        }
        sysclock::advanceMs(end - sysclock::tickMs());
    }
    QStringList pending() const
    {
        QStringList out;
        for (int i = 0; i < tim7pendingCount(); ++i) out << tim7pendingText(i);
        return out;
    }
    int interval = 0;
};

} // namespace

TEST_F(Balloons, DelayZeroAsksForNothing)
{
    BalloonForm f;
    fh7setBalloonDelay(0);
    fr7mouseMove(*f.tagged, 0, 0, 100, 100);
    fr7mouseMove(*f.plain, 0, 0, 100, 100);
    EXPECT_TRUE(pending().isEmpty());
}

TEST_F(Balloons, OneRequestPerControlAndTheHideFollowsWithin700ms)
{
    start(QStringLiteral("tipserver"));
    BalloonForm f;
    fh7setBalloonDelay(1000);
    fr7mouseMove(*f.tagged, 0, 0, 100, 100);
    fr7mouseMove(*f.tagged, 0, 0, 300, 150);
    // The control's corner is the pointer in twips less the offset inside the control. At 15 twips
    // per pixel the first move gives 4400, 2900, while the second would give 4200, 2850; finding
    // the first pair shows that the second move was ignored.
    const int tw = forms::Screen::twipsPerPixelX();
    const QString me = forms::linkApplication();
    // The first move names the control's place; the second changes nothing.
    const QString request = QStringLiteral("%1,431,%2,%3,%4,%5")
                                .arg(me)
                                .arg(300 * tw - 100)
                                .arg(200 * tw - 100)
                                .arg(f.tagged->width())
                                .arg(f.tagged->height());
    EXPECT_EQ(pending().filter(QStringLiteral("FH7ASK")), QStringList({QStringLiteral("FH7ASK,") + request}));
    run(1000);
    // The tip server is a process of its own, so its log is awaited in real time after the held
    // clock has let the request go.
    ASSERT_TRUE(waitLog(QStringLiteral("tipserver EVENT 130 ") + request));
    EXPECT_EQ(fh7linkState(), 1);

    // Leaving for a control without a balloon hides it within 700 ms.
    fr7mouseMove(*f.plain, 0, 0, 10, 10);
    // The request has already run and the plain control has no balloon, so the hide is all that
    // waits. With a delay of 1000 it is due after 500 ms.
    EXPECT_EQ(pending(), QStringList({"FH7HIDE"}));
    run(700);
    EXPECT_TRUE(pending().isEmpty());
    ASSERT_TRUE(waitLog(QStringLiteral("tipserver EVENT 130 HIDE")));

    // Back on the same control: asked again.
    fr7mouseMove(*f.tagged, 0, 0, 100, 100);
    EXPECT_EQ(pending().filter(QStringLiteral("FH7ASK")).size(), 1);
}

TEST_F(Balloons, GridCellsAddTheirFieldAndAnotherRowAsksAgain)
{
    BalloonForm f;
    // Column 2 begins at 2045 twips and row 1 at 270, with a line of 15 before each cell.
    fh7setBalloonDelay(400);
    // Row 1, column 2: the cell at 15 + 1000 + 15 + 1000 + 15 across, 15 + 240 + 15 down.
    fr7mouseMove(*f.grid, 0, 0, 2100, 300);
    QStringList asks = pending().filter(QStringLiteral("FH7ASK"));
    ASSERT_EQ(asks.size(), 1);
    const int tw = forms::Screen::twipsPerPixelX();
    const QString me = forms::linkApplication();
    // The cell's corner is the pointer less the offset plus the cell's start, then 50 further left
    // and 150 further up. At 15 twips per pixel that is 4395, 2820. The size grows by the same
    // margins on both sides: 1000 + 100 and 240 + 300.
    EXPECT_EQ(asks[0],
              QStringLiteral("FH7ASK,%1,520,%2,%3,1100,540")
                  .arg(me)
                  .arg(300 * tw - 2100 + 2045 - 50)
                  .arg(200 * tw - 300 + 270 - 150));
    // Within the cell: nothing new.
    tim7resetForTests();
    // Just the queue is emptied; the balloon client still remembers the cell it asked for, which
    // is what the next move relies on.
    tim7attachClock(1, [this](int ms) { interval = ms; });
    fr7mouseMove(*f.grid, 0, 0, 2200, 400);
    EXPECT_TRUE(pending().isEmpty());
    // The next row in the same column asks again.
    fr7mouseMove(*f.grid, 0, 0, 2200, 600);
    asks = pending().filter(QStringLiteral("FH7ASK"));
    ASSERT_EQ(asks.size(), 1);
    // Row 2 begins at 525, so 600 lies in it. The field depends on the column alone, so the number
    // stays 520 although the request is new.
    EXPECT_TRUE(asks[0].startsWith(QStringLiteral("FH7ASK,%1,520,").arg(me)));
    // Another column: another field.
    fr7mouseMove(*f.grid, 0, 0, 1200, 600);
    EXPECT_TRUE(pending().filter(QStringLiteral("FH7ASK"))[0].startsWith(QStringLiteral("FH7ASK,%1,510,").arg(me)));
}

TEST_F(Balloons, HideDelayIsHalfAShortBalloonDelayAndAtMost700)
{
    BalloonForm f;
    QStringList ran;
    // Taken once for both halves, so the times in the second half count from here too.
    const std::int64_t t0 = sysclock::tickMs();
    auto record = [&] {
        // The runner for FH7 actions is replaced by one that notes name and time, so nothing is
        // sent and no tip server is needed.
        tim7setRunner(QStringLiteral("FH7"), [&](const QString& t) {
            ran << QStringLiteral("%1@%2").arg(ut7item(t, 1)).arg(sysclock::tickMs() - t0);
        });
    };
    record();
    fh7setBalloonDelay(600);
    // Asking queues a hide of the balloon asked before, then the request.
    fr7mouseMove(*f.tagged, 0, 0, 10, 10);
    run(600);
    EXPECT_EQ(ran, QStringList({"FH7HIDE@300", "FH7ASK@600"}));

    fh7resetForTests();
    // The reset calls for the balloon part to be installed again, and record comes after it so
    // that the noting runner is the one in force.
    fw7install({fw7Balloons});
    record();
    ran.clear();
    fh7setBalloonDelay(5000);
    fr7mouseMove(*f.plain, 0, 0, 10, 10); // nothing was asked for: nothing to hide
    fr7mouseMove(*f.tagged, 0, 0, 10, 10);
    run(1000);
    // The second half starts at 600 ms. Half of 5000 would be 2500, but the cap of 700 holds,
    // which gives 1300. The request itself is due at 5600, after run(1000) has stopped at 1600.
    EXPECT_EQ(ran, QStringList({"FH7HIDE@1300"}));
}

TEST_F(Balloons, NoTipServerTurnsBalloonsOffForTheRun)
{
    BalloonForm f;
    fh7setBalloonDelay(500);
    // No tip server is installed here, so none can be started. The failed send sets the link state
    // to -2, and from then on requests are refused and mouse moves queue nothing, even with a
    // delay set.
    EXPECT_EQ(fh7send(QStringLiteral("Kasa,1,0,0,10,10")), -10);
    EXPECT_EQ(fh7linkState(), -2);
    EXPECT_FALSE(fh7ask(QStringLiteral("Kasa,1,0,0,10,10")));
    fr7mouseMove(*f.tagged, 0, 0, 10, 10);
    EXPECT_TRUE(pending().isEmpty());
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(Balloons, MissingTipServerIsStartedOnceAndGetsTheRequest)
{
    // Starting a program takes real time, which the fixture's held clock would not show.
    sysclock::useRealTime();
    install(QStringLiteral("tipserver"));
    EXPECT_EQ(fh7send(QStringLiteral("Kasa,7,1,2,3,4")), 1);
    EXPECT_EQ(fh7linkState(), 1);
    ASSERT_TRUE(waitLog(QStringLiteral("tipserver EVENT 130 Kasa,7,1,2,3,4")));
    // The second send uses the link made by the first, so the START count below stays at 1.
    EXPECT_EQ(fh7send(QStringLiteral("FASTHIDE")), 1);
    ASSERT_TRUE(waitLog(QStringLiteral("tipserver EVENT 130 FASTHIDE")));
    EXPECT_EQ(countLog(QStringLiteral("tipserver START")), 1);
}

// --- The lesson box and the framework's hidden labels -------------------------------------

TEST(LessonBox, ShowsItsTextsAndAnswersByButtonAndKeys)
{
    forms::testing::app();
    ft7boxFrm& box = ft7boxForm();
    QString shot;
    // ft7showBox returns once the box is closed, so the click must be queued beforehand; it runs
    // from the event loop while the box is open.
    QTimer::singleShot(0, [&] {
        forms::testing::settle();
        shot = forms::testing::saveScreenshot(box, QStringLiteral("ft7boxFrm"));
        forms::testing::FormDriver(box).click(QStringLiteral("bClose"));
    });
    const int16 a = ft7showBox(QStringLiteral("Lekcja: wystawienie faktury"),
                               QStringLiteral("Zaznacz pozycję dokumentu i naciśnij klawisz Enter, aby "
                                              "przejść do edycji. Żółta ramka pokazuje, gdzie jesteś.\r\n\r\n"
                                              "Przycisk „Zamknij” kończy podpowiedź."));
    EXPECT_EQ(a, 6);
    EXPECT_FALSE(shot.isEmpty());
    EXPECT_FALSE(QImage(shot).isNull());
    // Layout after resize: the title and the text at 1080 twips, the button near the bottom.
    EXPECT_EQ(box.lTitle->left(), 1080);
    EXPECT_EQ(box.tText->top(), 1065);
    EXPECT_EQ(box.bClose->top(), box.Panel1->height() - 420);

    for (auto [key, answer] : {std::pair{Qt::Key_Escape, 0}, std::pair{Qt::Key_Return, 6},
                               std::pair{Qt::Key_Backspace, 0}, std::pair{Qt::Key_Space, 6}}) {
        // An answer of -1 matches no case, so a key that did nothing cannot pass on the answer
        // left by the key before it.
        ft7setBoxAnswer(-1);
        // The key is copied under its own name because before C++20 a lambda cannot capture a
        // structured binding directly.
        QTimer::singleShot(0, [&box, key = key] {
            forms::testing::settle();
            forms::testing::FormDriver(box).key(key);
        });
        EXPECT_EQ(ft7showBox(QStringLiteral("T"), QStringLiteral("x")), answer) << key;
    }
}

TEST(FrameworkForm, SetupAddsTheHiddenLabelsOnce)
{
    forms::testing::app();
    forms::Form f;
    fr7setupForm(f, 3);
    fr7setupForm(f, 3);
    for (const char* name : {"ft7stackCtrl", "ft7exeptionCtrl", "KeyCode"}) {
        auto* l = f.get<forms::Label>(QString::fromLatin1(name));
        ASSERT_NE(l, nullptr) << name;
        EXPECT_FALSE(l->visible());
        // get would find a label even if the second setup had added another of the same name, so
        // the controls are counted.
        int same = 0;
        for (forms::Control* c : f.controls())
            if (c->name() == QLatin1String(name)) ++same;
        EXPECT_EQ(same, 1) << name;
    }
}
