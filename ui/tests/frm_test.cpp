// Form dispatch on real forms: commands from Tags, the main window's close, the error
// trap on the way, the data-section events, focus events and the window keys.

#include "ui/tests/frm_fixture.h"

#include "platform/forms/forms.h"

#include <QApplication>
#include <QTest>
#include <stdexcept>

using namespace uitest;
using forms::testing::FormDriver;

namespace {

// The form shared by most tests here. Default member initialisers run before the constructor body,
// so the control pointers declared below are already set when the body assigns Tags and positions.
// The tests compare the Tag parts with the event parameters, so a changed Tag needs changed
// expectations too.
class MainForm : public forms::Form {
public:
    MainForm() : Form(QStringLiteral("Glowna"))
    {
        // Expected back from a click as "=OK" in evntS[0], "FB" in evntS[1] and the whole Tag in
        // evntS[3]. The equals sign stays part of the command, whereas a command written after a
        // space, as in the menu's Tag, arrives without that space.
        ok->setTag(QStringLiteral("FB<C=OK><K KEY_RETURN,1><M 3,0>"));
        ok->setStretch(true);
        ok->move(120, 120, 600, 600);
        fx->setTag(QStringLiteral("FX<C=OK>"));
        fx->setStretch(true);
        fx->move(900, 120, 600, 600);
        pole->setTag(QStringLiteral("CX<D KONTRAHENT><C 1,0,0,0,0,0>"));
        pole->move(120, 900, 3000, 300);
        menuPlik->setCaption(QStringLiteral("&Plik"));
        menuNowy->setCaption(QStringLiteral("&Nowy"));
        menuNowy->setTag(QStringLiteral("M<C NOWY><% z menu>"));
        move(0, 0, 6000, 4000);
    }
    forms::Image* ok = add<forms::Image>(QStringLiteral("Przycisk"), 0);
    forms::Image* fx = add<forms::Image>(QStringLiteral("Przycisk"), 1);
    forms::TextBox* pole = add<forms::TextBox>(QStringLiteral("Pole"));
    forms::Menu* menuPlik = add<forms::Menu>(QStringLiteral("mnuPlik"));
    // Must stay below menuPlik: members are initialised in declaration order, and this one passes
    // menuPlik on as its parent.
    forms::Menu* menuNowy = add<forms::Menu>(QStringLiteral("mnuNowy"), menuPlik);
};

// Adds picture strip 3 to the common fixture, so that the image buttons have cells to show.
class Frm : public FrmTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it resets the framework and runs kb7init; the strip
        // is then registered on that fresh state.
        FrmTest::SetUp();
        kbfsetStrip(3, stripPixmap(4, 4), 4, 4);
    }
};

} // namespace

TEST_F(Frm, ImageButtonClickRaisesTheCommand)
{
    MainForm f;
    fr7setupForm(f, 1);
    f.show();
    FormDriver d(f);
    // Starts at -2, a value the final check does not accept, so the test also fails if the hook
    // never sampled the picture.
    int cellWhileRaised = -2;
    // The cell has to be read inside the hook, while the command is being raised. A look after
    // click() returned could not tell whether the button was already back to normal when the
    // program got its event.
    during = [&](int code) {
        if (code == EVNT_COMMAND) cellWhileRaised = kbfshownCell(*f.ok);
    };
    d.click(QStringLiteral("Przycisk"), 0);
    ASSERT_EQ(count(EVNT_COMMAND), 1);
    const Raised* e = last(EVNT_COMMAND);
    EXPECT_EQ(str(e->s0), "=OK");
    EXPECT_EQ(str(e->s1), "FB");
    EXPECT_EQ(str(e->s2), "");
    EXPECT_EQ(str(e->s3), "FB<C=OK><K KEY_RETURN,1><M 3,0>");
    EXPECT_EQ(e->i1, 1);
    EXPECT_EQ(e->o0, f.ok);
    EXPECT_EQ(e->f0, &f);
    // Mouse down showed the pressed cell, mouse up the normal one before the click.
    EXPECT_EQ(cellWhileRaised, 0);
}

TEST_F(Frm, MenuEntryRaisesTheMenuEvent)
{
    MainForm f;
    fr7setupForm(f, 4);
    f.show();
    // A leftover from an earlier event. If the menu raiser did not clear evntS[3], the hook would
    // record "stare" instead of an empty string.
    evntS[3] = QStringLiteral("stare");
    f.menuNowy->choose();
    ASSERT_EQ(count(EVNT_MENU), 1);
    const Raised* e = last(EVNT_MENU);
    EXPECT_EQ(str(e->s0), "NOWY");
    EXPECT_EQ(str(e->s1), "M");
    EXPECT_EQ(str(e->s2), "z menu");
    EXPECT_EQ(str(e->s3), "") << "a menu passes no Tag";
    EXPECT_EQ(e->i1, 4);
    EXPECT_EQ(count(EVNT_COMMAND), 0);
}

// The form never goes through fr7setupForm; only its button is wired. The raiser then has no form
// number to pass and must leave evntI[1] as it finds it, which the marker 77 shows.
TEST_F(Frm, FormWithoutNumberLeavesTheFormNumberAlone)
{
    forms::Form f(QStringLiteral("Bez"));
    auto* b = f.add<forms::CommandButton>(QStringLiteral("B"));
    b->setTag(QStringLiteral("FB<C ZAPISZ>"));
    fr7wireControl(*b);
    evntI[1] = 77;
    b->click();
    ASSERT_EQ(count(EVNT_COMMAND), 1);
    EXPECT_EQ(last(EVNT_COMMAND)->i1, 77);
    EXPECT_EQ(str(last(EVNT_COMMAND)->s0), "ZAPISZ");
}

TEST_F(Frm, ClosingTheMainWindowAsksTheProgram)
{
    MainForm f;
    fr7setupForm(f, 1);
    fr7wireMainWindow(f);
    f.show();
    FormDriver d(f);
    // Any event code listed in answer gets that result from the fixture's hook. Here the non-zero
    // result 2 refuses the close, and the 0 set further down lets it through.
    answer[EVNT_CLOSING] = 2;
    d.closeWindow();
    EXPECT_EQ(count(EVNT_CLOSING), 1);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(f.visible()) << "a refusal keeps the window open";
    EXPECT_TRUE(f.isLoaded());

    answer[EVNT_CLOSING] = 0;
    d.closeWindow();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(appEndCalled());
    // The program is still asked on this third close, so the event count goes from 2 to 3, while
    // the end procedure's count stays at 1.
    d.closeWindow(); // appEnd runs once however often it is reached
    EXPECT_EQ(count(EVNT_CLOSING), 3);
    EXPECT_EQ(ends, 1);
}

TEST_F(Frm, HookErrorIsShownAndTheClickGoesOn)
{
    MainForm f;
    fr7setupForm(f, 1);
    int ended = 0;
    fr7modules().balloonClickEnd = [&](forms::Control&) { ++ended; };
    // The fixture records the event before it calls this, so the exception leaves the hook with
    // the event already stored. The framework has to catch it, show its text with the event
    // number, and still reach balloonClickEnd.
    during = [](int code) {
        if (code == EVNT_COMMAND) throw std::runtime_error("Brak tabeli DOKUMENT");
    };
    f.show();
    FormDriver(f).click(QStringLiteral("Przycisk"), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(str(messages[0]), "Error mirvaEvent (Brak tabeli DOKUMENT) evnt=101");
    EXPECT_EQ(ended, 1) << "the raiser goes on after the hook's error";
}

TEST_F(Frm, ObsoleteButtonOnlySaysSo)
{
    MainForm f;
    fr7setupForm(f, 1);
    f.show();
    FormDriver(f).click(QStringLiteral("Przycisk"), 1);
    EXPECT_EQ(messages, QStringList({QStringLiteral("Buttony FX nie działają, zastąpione przez FB ....")}));
    EXPECT_TRUE(events.empty());
}

// No module hooks are installed here, so a click on any of these prefixes, or on a Tag with no
// prefix at all, must end without an event and without a message.
TEST_F(Frm, PrefixesWithoutTheirModuleDoNothing)
{
    forms::Form f(QStringLiteral("Inne"));
    fr7setupForm(f, 2);
    for (const char* tag :
         {"PM<C 1>", "FS<C 1>", "FP<C 1>", "T<C 1>", "FL", "PL", "FE", "SM<C x>", "CO<C x>", "<C x>"}) {
        // These buttons are added after fr7setupForm, so each is wired by hand below. The control
        // count grows with every add, which gives each button its own index under the shared name
        // "B".
        auto* b = f.add<forms::CommandButton>(QStringLiteral("B"), f.controlCount());
        b->setTag(QLatin1String(tag));
        fr7wireControl(*b);
        b->click();
    }
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(messages.empty());
}

// Checks which hook each prefix reaches and how the position for a standard command is worked out.
// The three numbers in the Tag are a left offset, a top offset and a width, added to the control's
// place on the form.
TEST_F(Frm, TagPrefixesRouteToTheirModules)
{
    forms::Form f(QStringLiteral("Okno"));
    auto* panel = f.add<forms::Frame>(QStringLiteral("Panel"), 2);
    panel->move(300, 420, 5000, 3000);
    auto* seek = f.add<forms::CommandButton>(QStringLiteral("Szukaj"), panel);
    seek->move(90, 45, 600, 300);
    // The button sits in a panel, so the panel's position counts too: left 300 + 90 + 600 = 990,
    // top 420 + 45 + 0 = 465. The width 4000 is passed on unchanged.
    seek->setTag(QStringLiteral("F<C=SEEK,600,0,4000><P 2>"));
    auto* print = f.add<forms::CommandButton>(QStringLiteral("Drukuj"));
    print->move(990, 195, 600, 300);
    // Left 990 + 100 = 1090 and top 195 + 50 = 245. The width 0 in the Tag comes out as the
    // default 4500.
    print->setTag(QStringLiteral("F<C=PRINT,100,50,0>"));
    auto* tab = f.add<forms::CommandButton>(QStringLiteral("Zakladka"));
    tab->setTag(QStringLiteral("FS<C 2>"));
    auto* grid = f.add<forms::ListBox>(QStringLiteral("Siatka"));
    grid->setTag(QStringLiteral("PL"));
    fr7setupForm(f, 3);

    QStringList seen;
    // The hooks are set after the form was wired, so a wired control has to look up its module at
    // the moment of the click and not when it is wired.
    fr7modules().standardCommand = [&](forms::Control&, const QString& cmd, int l, int t, int w) {
        seen << QStringLiteral("%1 %2 %3 %4").arg(cmd).arg(l).arg(t).arg(w);
    };
    fr7modules().tabClick = [&](forms::Control& c) { seen << "tab " + c.name(); };
    fr7modules().gridClick = [&](forms::Control& c, const QString& p) { seen << p + " " + c.name(); };
    seek->click();
    print->click();
    // Hiding the button drops only the left offset: left is 990 instead of 1090, while top keeps
    // its 50 and stays 245.
    print->setVisible(false);
    fr7click(*print); // an invisible control gets no horizontal offset
    tab->click();
    fr7click(*grid);
    EXPECT_EQ(seen,
              QStringList(
                  {"=SEEK 990 465 4000", "=PRINT 1090 245 4500", "=PRINT 990 245 4500", "tab Zakladka", "PL Siatka"}));
}

TEST_F(Frm, DataSectionEvents)
{
    MainForm f;
    fr7setupForm(f, 1);
    // Plays the program's part by writing into the shared event parameters. The fixture has copied
    // them before this runs, so the recorded events hold what was passed in, not what is answered
    // here.
    during = [](int code) {
        if (code == EVNT_CTRL_DATA2) evntS[1] = QStringLiteral("Nowy tekst");
        if (code == EVNT_CTRL_DATA4) {
            evntI[0] = int16(evntI[0] + 1);
            evntI[1] = 9;
        }
    };
    // With the result 1 the second data event takes the text from evntS[1] into the control.
    answer[EVNT_CTRL_DATA2] = 1;
    fr7dataEvent1(*f.pole);
    fr7dataEvent2(*f.pole);
    EXPECT_EQ(str(f.pole->text()), "Nowy tekst");
    ASSERT_EQ(codes(), QList<int>({140, 141}));
    EXPECT_EQ(str(events[0].s0), "KONTRAHENT");

    // Both numbers are passed by reference and read back from evntI[0] and evntI[1] after the
    // event: 4 becomes 5 by the hook's increment, and 5 is replaced by 9.
    int16 a = 4, b = 5;
    fr7dataEvent4(*f.pole, a, b);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 9);

    // Stops the third data event, so no code 142 appears in the list, while the fourth still
    // raises 143. The variable is global and is therefore set back to 0 straight after.
    evntSuppress = 12;
    fr7dataEvent3(*f.pole);
    fr7dataEvent4(*f.pole, a, b); // the fourth is not suppressed
    evntSuppress = 0;
    EXPECT_EQ(codes(), QList<int>({140, 141, 143, 143}));
}

// Follows the focus between two fields. Only B carries a C7 Tag, so the c7 hooks speak for B
// alone, and the list "bound" shows which gains and losses got through at each step.
TEST_F(Frm, LostFocusRaisesItsEventUnlessSkippedOrSuppressed)
{
    forms::Form f(QStringLiteral("Pola"));
    auto* a = f.add<forms::TextBox>(QStringLiteral("A"));
    auto* b = f.add<forms::TextBox>(QStringLiteral("B"));
    a->setTag(QStringLiteral("CX<C 1,0,0,2,0,0>"));
    b->setTag(QStringLiteral("C7<C 2,0,0,1,0,0>"));
    a->move(100, 100, 2000, 300);
    b->move(100, 600, 2000, 300);
    fr7setupForm(f, 5);
    QStringList bound;
    fr7modules().c7GotFocus = [&](forms::Control& c) { bound << "got " + c.name(); };
    fr7modules().c7LostFocus = [&](forms::Control& c) { bound << "lost " + c.name(); };
    f.show();
    // Lets the form settle with the focus on A; otherwise the first move to B would not count as a
    // loss for A.
    forms::testing::processEvents();

    b->setFocus();
    forms::testing::processEvents();
    ASSERT_EQ(count(EVNT_LOST_FOCUS), 1);
    EXPECT_EQ(str(last(EVNT_LOST_FOCUS)->s0), "CX<C 1,0,0,2,0,0>");
    EXPECT_EQ(last(EVNT_LOST_FOCUS)->o0, a);
    EXPECT_EQ(bound, QStringList({"got B"}));

    // Suppression covers just this setFocus call, so it works on handlers that run inside the
    // call. B's loss then gives neither an event nor a "lost B" entry.
    evntSuppress = 3;
    a->setFocus();
    evntSuppress = 0;
    EXPECT_EQ(count(EVNT_LOST_FOCUS), 1);

    // A skip marker of 10001 or more skips the loss and the following gain.
    fr7skipFocus = 10001;
    b->setFocus();
    forms::testing::processEvents();
    EXPECT_EQ(count(EVNT_LOST_FOCUS), 1);
    EXPECT_EQ(fr7skipFocus, 0);
    EXPECT_EQ(bound, QStringList({"got B"}));

    // 1234 (a form shown without being modal) skips only the loss.
    fr7skipFocus = 1234;
    a->setFocus();
    forms::testing::processEvents();
    EXPECT_EQ(count(EVNT_LOST_FOCUS), 1);
    EXPECT_EQ(fr7skipFocus, 0);
    EXPECT_EQ(bound, QStringList({"got B"})) << "B's loss was skipped";
    // The marker has been used up, so this move counts in full again: A's loss raises the second
    // event and B's gain adds the second "got B".
    b->setFocus();
    forms::testing::processEvents();
    EXPECT_EQ(count(EVNT_LOST_FOCUS), 2);
    EXPECT_EQ(bound, QStringList({"got B", "got B"}));
}

TEST_F(Frm, AltArrowsMoveAndAltShiftArrowsResizeWithinTheScreen)
{
    MainForm f;
    fr7setupForm(f, 1);
    f.show();
    forms::testing::processEvents();
    FormDriver d(f);
    const int sh = forms::Screen::height();
    f.move(600, 0);
    forms::testing::processEvents();
    // The position is read back instead of assumed to be 0, since the window system may place the
    // window elsewhere than asked.
    const int top0 = f.top();
    d.keyCode(QStringLiteral("Pole"), -1, 38, 4); // Alt+Up at the top
    EXPECT_EQ(f.top(), top0);
    d.keyCode(QStringLiteral("Pole"), -1, 40, 4);
    EXPECT_GT(f.top(), top0);
    const int left0 = f.left();
    d.keyCode(QStringLiteral("Pole"), -1, 37, 4);
    EXPECT_LT(f.left(), left0);

    // Far more steps than needed to reach the limit, so that the height is tested against the
    // bound and not merely after some growth. The single Alt+Shift+Up afterwards shows the window
    // can still shrink from there.
    for (int i = 0; i < 80; ++i) d.keyCode(QStringLiteral("Pole"), -1, 40, 5); // Alt+Shift+Down
    EXPECT_LE(f.height(), sh);
    const int h = f.height();
    d.keyCode(QStringLiteral("Pole"), -1, 38, 5);
    EXPECT_LT(f.height(), h);
    EXPECT_EQ(str(f.pole->text()), "") << "window keys never reach the control";
}

TEST_F(Frm, Timer1IsTheClockOfTheActiveForm)
{
    MainForm a;
    MainForm b;
    fr7setupForm(a, 1);
    fr7setupForm(b, 2);
    // MainForm declares neither this timer nor the label c7frmHndl; fr7setupForm adds both. The
    // hidden label carries the form number as its caption.
    auto* t1 = a.get<forms::Timer>(QStringLiteral("Timer1"));
    auto* t2 = b.get<forms::Timer>(QStringLiteral("Timer1"));
    ASSERT_NE(t1, nullptr);
    EXPECT_FALSE(t1->enabled());
    EXPECT_TRUE(a.keyPreview());
    auto* label = a.get<forms::Label>(QStringLiteral("c7frmHndl"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(str(label->caption()), "1");
    EXPECT_FALSE(label->visible());

    a.show();
    EXPECT_EQ(tim7clockForm(), 1);
    // Queuing an action is what starts the clock: the timer was disabled until now, and it gets
    // the action's delay as its interval.
    tim7putAction(QStringLiteral("SEND_IDT,0000042"), 300);
    EXPECT_TRUE(t1->enabled());
    EXPECT_EQ(t1->interval(), 300);

    b.show();
    EXPECT_EQ(tim7clockForm(), 2);
    EXPECT_TRUE(t2->enabled());
    EXPECT_EQ(t2->interval(), 300) << "the armed delay restarts on the new clock";
    // The old form's timer stops at its next tick and runs nothing.
    sysclock::advanceMs(300);
    // Ticks are called by hand after moving the test clock, so no real time passes. The old form's
    // timer has to notice that it is no longer the clock and leave the queued action for t2.
    t1->onTimer();
    EXPECT_FALSE(t1->enabled());
    EXPECT_EQ(t1->interval(), 0);
    EXPECT_EQ(count(EVNT_TIMER), 0);
    t2->onTimer();
    ASSERT_EQ(count(EVNT_TIMER), 1);
    EXPECT_EQ(str(last(EVNT_TIMER)->s0), "SEND_IDT,0000042");
    EXPECT_FALSE(t2->enabled()) << "an empty queue leaves the clock stopped";
}

// A window that took the clock on its activation is closed and no window is activated
// after it (no window manager hands the activation back): the next action still runs, on
// the clock of the window that had it before.
TEST_F(Frm, ClockGoesBackWhenItsWindowIsClosedWithoutAnotherActivated)
{
    // The window that holds the clock is only unloaded in the first round, and also deleted in the
    // second, where a kept pointer to its timer would dangle.
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "closed and deleted" : "closed");
        tim7resetForTests();
        // The recorded events carry over from one round to the next, so each round counts from
        // here: the first expects 1 timer event, the second 2.
        const int before = count(EVNT_TIMER);
        MainForm a;
        auto* b = new MainForm;
        fr7setupForm(a, 1);
        fr7setupForm(*b, 2);
        a.show();
        b->show();
        ASSERT_EQ(tim7clockForm(), 2);
        b->unload();
        if (deleted) delete b;
        tim7putAction(QStringLiteral("LOAD_RDESK"), 300);
        auto* t1 = a.get<forms::Timer>(QStringLiteral("Timer1"));
        EXPECT_EQ(tim7clockForm(), 1);
        EXPECT_TRUE(t1->enabled());
        EXPECT_EQ(t1->interval(), 300);
        sysclock::advanceMs(300);
        t1->onTimer();
        ASSERT_EQ(count(EVNT_TIMER), before + 1);
        EXPECT_EQ(str(last(EVNT_TIMER)->s0), "LOAD_RDESK");
        if (!deleted) delete b;
    }
    // A program's clock on a form it never loads keeps the clock.
    tim7resetForTests();
    MainForm a;
    MainForm hidden;
    fr7setupForm(a, 1);
    fr7setupForm(hidden, 3);
    a.show();
    auto* clock = hidden.get<forms::Timer>(QStringLiteral("Timer1"));
    // The form is never shown, so its clock is chosen explicitly. Being not loaded must not be
    // mistaken for being closed, or the clock would go back to form 1.
    tim7setTimer(*clock);
    tim7putAction(QStringLiteral("LOAD_RDESK"), 300);
    EXPECT_EQ(tim7clockForm(), 3);
    EXPECT_EQ(clock->interval(), 300);
}

// One timer interval holds at most 65535 ms. A delay of 100000 ms therefore runs as 65535 and then
// 34465, and the first tick raises nothing.
TEST_F(Frm, LongDelaysAreCountedInParts)
{
    MainForm a;
    fr7setupForm(a, 1);
    a.show();
    auto* t = a.get<forms::Timer>(QStringLiteral("Timer1"));
    tim7putAction(QStringLiteral("PÓŹNO"), 100000);
    EXPECT_EQ(t->interval(), 65535);
    sysclock::advanceMs(65535);
    t->onTimer();
    EXPECT_EQ(count(EVNT_TIMER), 0);
    EXPECT_EQ(t->interval(), 100000 - 65535);
    sysclock::advanceMs(100000 - 65535);
    t->onTimer();
    EXPECT_EQ(count(EVNT_TIMER), 1);
}

TEST_F(Frm, RealTimerRunsAQueuedAction)
{
    // The fixture sets the clock to a fixed time, which the other tests advance by hand. Here the
    // real timer ticks, so the clock must run too for the action to fall due.
    sysclock::useRealTime();
    MainForm a;
    fr7setupForm(a, 1);
    a.show();
    tim7putAction(QStringLiteral("FLOODHIDE"), 30);
    ASSERT_TRUE(forms::testing::waitUntil([&] { return count(EVNT_TIMER) > 0; }));
    ASSERT_EQ(count(EVNT_TIMER), 1);
    EXPECT_EQ(str(last(EVNT_TIMER)->s0), "FLOODHIDE");
}

TEST_F(Frm, ClockOfAProgramWithoutFrameworkFormsRaisesEveryAction)
{
    forms::Form host(QStringLiteral("Serwer"));
    auto* zegar = host.add<forms::Timer>(QStringLiteral("Zegar"));
    // No fr7setupForm here: the program's own timer is connected to tim7onTimer by hand and then
    // named as the clock.
    zegar->onTimer = [] { tim7onTimer(); };
    tim7setTimer(*zegar);
    int nestedInterval = -1;
    during = [&](int code) {
        // Nests only once. Without the second condition the next action's event would tick inside
        // itself again and overwrite the interval noted the first time.
        if (code != EVNT_TIMER || nestedInterval != -1) return;
        tim7onTimer(); // a tick while a tick is handled waits 100 ms
        nestedInterval = zegar->interval();
    };
    tim7putAction(QStringLiteral("KB7PRESS_BUTTON,1,10"), 40);
    tim7putAction(QStringLiteral("BALLOON,5"), 60);
    EXPECT_TRUE(zegar->enabled());
    EXPECT_EQ(zegar->interval(), 40);
    sysclock::advanceMs(40);
    zegar->onTimer();
    EXPECT_EQ(nestedInterval, 100);
    // The first tick came at 40 ms, so 20 more reach the 60 ms of the second action. It must run
    // now although the nested tick had set the interval to 100.
    sysclock::advanceMs(20);
    zegar->onTimer();
    ASSERT_EQ(count(EVNT_TIMER), 2);
    EXPECT_EQ(str(events[0].s0), "KB7PRESS_BUTTON,1,10");
    EXPECT_EQ(str(events[1].s0), "BALLOON,5");
    EXPECT_FALSE(zegar->enabled());
}

// A key sent to form b while a's key is still being handled must not end a's key or clear its
// state. The inner key is an arrow without Alt, and it calls neither balloon hook, so both counts
// stay at 1.
TEST_F(Frm, KeyDispatchedInsideAnotherLeavesTheOuterKeyState)
{
    MainForm a;
    MainForm b;
    fr7setupForm(a, 1);
    fr7setupForm(b, 2);
    int begun = 0, ended = 0;
    bool innerRan = false;
    fr7modules().balloonKeyBegins = [&](forms::Form& f, int, int) {
        ++begun;
        if (&f == &a && !innerRan) {
            // A handler of the key on a waits; an arrow key reaches b meanwhile.
            innerRan = true;
            int key = 38, shift = 0;
            fr7keyDown(b, key, shift);
            EXPECT_TRUE(fr7keyInProgress());
        }
        return true;
    };
    fr7modules().balloonKeyEnds = [&](forms::Form& f) {
        EXPECT_EQ(&f, &a);
        ++ended;
    };
    int key = 65, shift = 0;
    fr7keyDown(a, key, shift);
    EXPECT_TRUE(innerRan);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    // No key-up has been sent, so a's key still counts as in progress after fr7keyDown returns.
    EXPECT_TRUE(fr7keyInProgress());
}
