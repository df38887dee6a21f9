// Focus links, shortcut keys, image button looks and the queued button actions, on
// real forms with real key events.

#include "ui/tests/frm_fixture.h"

#include "platform/forms/forms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <stdexcept>

using namespace uitest;
using forms::testing::FormDriver;

namespace {

// Five edit fields Pole(1..5) whose Tags the test sets, and a button.
class FieldsForm : public forms::Form {
public:
    FieldsForm() : Form(QStringLiteral("Pola"))
    {
        for (int i = 1; i <= 5; ++i) {
            pole[i] = add<forms::TextBox>(QStringLiteral("Pole"), i);
            pole[i]->move(100, 100 + 400 * i, 2500, 300);
        }
        move(0, 0, 6000, 4500);
    }
    // Slot 0 stays null, so that a subscript equals the control's index, 1 to 5.
    forms::TextBox* pole[6] = {};
};

class Keys : public FrmTest {
protected:
    QStringList reached; // keys that reached a field's own KeyDown

    // Tags and KeyDown recorders are set on the fields before fr7setupForm is called on the form.
    // The handlers write to the fixture, which outlives the form because the form is a local of
    // the test body.
    void setup(FieldsForm& f, const std::vector<QString>& tags)
    {
        for (int i = 1; i <= 5; ++i) {
            // A list shorter than five leaves the remaining fields without a tag: with three tags,
            // field 4 fails the test 3 >= 4 and gets an empty string.
            f.pole[i]->setTag(tags.size() >= size_t(i) ? tags[i - 1] : QString());
            forms::TextBox* p = f.pole[i];
            // An entry reads "index:key", so "1:37" is Left in Pole(1). A key consumed by the
            // form's link handling leaves no entry.
            p->onKeyDown = [this, p](int& k, int&) { reached << QStringLiteral("%1:%2").arg(p->index()).arg(k); };
        }
        fr7setupForm(f, 1);
        f.show();
        forms::testing::processEvents();
    }
    static int focused(FieldsForm& f)
    {
        for (int i = 1; i <= 5; ++i)
            if (f.pole[i]->hasFocus()) return i;
        // 0 cannot be mistaken for a field, as the indexes start at 1.
        return 0;
    }
};

} // namespace

// A link lists the field's own number, then the targets for Up, Down, Enter, Left and Right. A
// target of 0 means no link.
TEST_F(Keys, LinksMoveTheFocusAndSwallowTheKey)
{
    FieldsForm f;
    // The blanks in the first tag are deliberate: it must be read just like the compact ones.
    setup(f, {"CX <C 1, 3, 3, 3, 0, 0>", "CX<C 2,0,0,0,0,0>", "CX<C 3,1,1,1,1,1>"});
    FormDriver d(f);
    struct Case {
        int key;
        int to;
    };
    // Up is 38, Down 40 and Enter 13. Every case addresses Pole(1), although the case before it
    // left the focus on field 3.
    for (Case c : {Case{38, 3}, Case{40, 3}, Case{13, 3}}) {
        d.keyCode(QStringLiteral("Pole"), 1, c.key);
        EXPECT_EQ(focused(f), c.to) << c.key;
    }
    EXPECT_TRUE(reached.isEmpty()) << str(reached.join(' '));

    // Left and Right: no link, the caret at the edge: the key stays and is swallowed.
    f.pole[1]->setText(QStringLiteral("abc"));
    f.pole[1]->setFocus();
    f.pole[1]->setSelStart(0);
    d.key(Qt::Key_Left);
    // With "abc" the right edge is position 3, the text length, where Right has nowhere to go.
    f.pole[1]->setSelStart(3);
    d.key(Qt::Key_Right);
    EXPECT_EQ(focused(f), 1);
    EXPECT_TRUE(reached.isEmpty()) << str(reached.join(' '));
    // Inside the text the caret conditions fail and the arrow moves the caret.
    f.pole[1]->setSelStart(1);
    d.key(Qt::Key_Left);
    // This is the sole entry, which also confirms that the two arrows at the edges never reached
    // the handler.
    EXPECT_EQ(reached, QStringList({"1:37"}));
    EXPECT_EQ(f.pole[1]->selStart(), 0);
}

// The -1 stands in the Left place. At caret 0 a target of 0 would swallow the key, as the test
// above shows; -1 hands it to the field's own KeyDown, and the focus still stays.
TEST_F(Keys, NegativeLinkLetsTheKeyThrough)
{
    FieldsForm f;
    setup(f, {"CX<C 1,0,0,2,-1,0>", "CX<C 2,0,0,0,0,0>"});
    FormDriver d(f);
    f.pole[1]->setText(QStringLiteral("ab"));
    f.pole[1]->setFocus();
    f.pole[1]->setSelStart(0);
    d.key(Qt::Key_Left);
    EXPECT_EQ(reached, QStringList({"1:37"}));
    EXPECT_EQ(focused(f), 1);
}

// Enter on 1 leads to 3, which is disabled, so the walk follows that field's own Enter link and
// ends on 5. A disabled field therefore still needs a valid tag to keep the chain whole.
TEST_F(Keys, DisabledTargetPassesTheWalkOn)
{
    FieldsForm f;
    setup(f, {"CX<C 1,0,0,3,0,0>", "", "CX<C 3,0,0,5,0,0>", "", "CX<C 5,0,0,1,0,0>"});
    f.pole[3]->setEnabled(false);
    FormDriver d(f);
    d.keyCode(QStringLiteral("Pole"), 1, 13);
    EXPECT_EQ(focused(f), 5);
}

// Enter leads from 1 to 2, on to 3 and back to 2, all hidden, so the walk never finds a place to
// stop. It has to give up by itself, leaving the focus where it was.
TEST_F(Keys, LoopThroughHiddenControlsStops)
{
    FieldsForm f;
    setup(f, {"CX<C 1,0,0,2,0,0>", "CX<C 2,0,0,3,0,0>", "CX<C 3,0,0,2,0,0>"});
    f.pole[2]->setVisible(false);
    f.pole[3]->setVisible(false);
    FormDriver d(f);
    d.keyCode(QStringLiteral("Pole"), 1, 13);
    EXPECT_EQ(focused(f), 1);
    EXPECT_TRUE(reached.isEmpty()) << "Enter after a walk of steps is consumed";
}

TEST_F(Keys, KeepFocusStopsTheMoveForThatKey)
{
    FieldsForm f;
    setup(f, {"C7<C 1,0,0,2,0,0>", "C7<C 2,0,0,1,0,0>"});
    int calls = 0;
    // The counter rises only for Enter, because the key is compared first. The first Enter sees 0
    // and asks to keep the focus; the second sees 1 and lets the link to field 2 work.
    fr7modules().c7KeyDown = [&](forms::Control&, int& k, int&) {
        if (k == 13 && calls++ == 0) fr7keepFocus();
    };
    FormDriver d(f);
    d.keyCode(QStringLiteral("Pole"), 1, 13);
    EXPECT_EQ(focused(f), 1);
    d.keyCode(QStringLiteral("Pole"), 1, 13);
    EXPECT_EQ(focused(f), 2) << "the flag holds for one key only";
}

// A list needs Up and Down for its own rows, so its links for them apply only at the ends. Enter
// both follows the link and reaches the list's own handler.
TEST_F(Keys, ListMovesAtItsEndsAndKeepsEnter)
{
    forms::Form f(QStringLiteral("Lista"));
    auto* list = f.add<forms::ListBox>(QStringLiteral("Lista"));
    auto* next = f.add<forms::TextBox>(QStringLiteral("Dalej"));
    list->move(100, 100, 2000, 1200);
    next->move(100, 1500, 2000, 300);
    for (const char* s : {"a", "b", "c"}) list->addItem(QLatin1String(s));
    list->setTag(QStringLiteral("CO<.L><C 1,2,2,2,0,0>"));
    next->setTag(QStringLiteral("CX<C 2,1,1,1,0,0>"));
    int enters = 0;
    list->onKeyDown = [&](int& k, int&) {
        if (k == 13) ++enters;
    };
    fr7setupForm(f, 6);
    f.show();
    FormDriver d(f);
    // Row 1 is the middle of rows 0 to 2, so the first Down still has a row to go to and the
    // second one does not.
    list->setListIndex(1);
    // Index -1 addresses a control that was added without an index.
    d.keyCode(QStringLiteral("Lista"), -1, 40);
    EXPECT_TRUE(list->hasFocus()) << "Down inside the list moves in the list";
    EXPECT_EQ(list->listIndex(), 2);
    d.keyCode(QStringLiteral("Lista"), -1, 40);
    EXPECT_TRUE(next->hasFocus());
    d.keyCode(QStringLiteral("Lista"), -1, 13);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(enters, 1) << "Enter on a list is never consumed";
}

// Names are read without regard to case or outer blanks. Function keys count up from 111, so F5 is
// 111 + 5 = 116 and F16 is 127; a single letter gives its capital's code, and an unknown or empty
// name gives 0.
TEST_F(Keys, KeyNames)
{
    struct Case {
        const char* name;
        int code;
    };
    for (Case c : {Case{"KEY_RETURN", 13}, Case{"key_f5", 116}, Case{" KEY_F16 ", 127}, Case{"KEY_?", 191},
                   Case{"KEY_NUMLOCK", 144}, Case{"P", 80}, Case{"f", 70}, Case{"KEY_NIC", 0}, Case{"", 0}})
        EXPECT_EQ(kb7keyCode(QLatin1String(c.name)), c.code) << c.name;
}

// A shortcut acts like a mouse press: key down shows the pressed look, and the command is raised
// when the key comes up.
TEST_F(Keys, ShortcutPressesWhileHeldAndClicksOnRelease)
{
    forms::Form f(QStringLiteral("Skroty"));
    auto* pole = f.add<forms::TextBox>(QStringLiteral("Pole"));
    pole->move(100, 100, 2000, 300);
    auto* b = f.add<forms::Image>(QStringLiteral("Przycisk"));
    // In the K part the number after the key is the modifier: 4 is Alt here and 2 is Ctrl on the
    // next button. The M part names strip 3, row 1.
    b->setTag(QStringLiteral("FB<C ODSWIEZ><K KEY_F5,4><M 3,1>"));
    auto* p = f.add<forms::CommandButton>(QStringLiteral("Drukuj"));
    p->setTag(QStringLiteral("FB<C DRUKUJ><K P,2>"));
    auto* g = f.add<forms::CommandButton>(QStringLiteral("Gasnie"));
    g->setTag(QStringLiteral("FB<C NIE><K F>"));
    g->setEnabled(false);
    kbfsetStrip(3, stripPixmap(4, 4), 4, 4);
    int presses = 0;
    fr7modules().balloonPressed = [&](forms::Control&) {
        ++presses;
        return true;
    };
    fr7setupForm(f, 7);
    f.show();
    pole->setFocus();
    forms::testing::processEvents();
    // The key events go to the widget that really has the focus, so they pass through the form's
    // normal key handling; without one the test cannot continue.
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);

    QTest::keyPress(w, Qt::Key_F5, Qt::AltModifier); // Alt down, then F5
    for (int i = 0; i < 3; ++i) { // held: the key repeats
        // The last argument marks the event as an auto-repeat, which is how a held key differs
        // from new presses.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F5, Qt::AltModifier, QString(), true);
        QApplication::sendEvent(w, &repeat);
    }
    // One real press and three repeats count as a single press.
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(kbfshownCell(*b), 6) << "key-pressed cell of row 1 in a strip of 4 columns";
    EXPECT_EQ(count(EVNT_COMMAND), 0);
    QTest::keyRelease(w, Qt::Key_F5, Qt::AltModifier);
    EXPECT_EQ(count(EVNT_COMMAND), 1);
    EXPECT_EQ(str(last(EVNT_COMMAND)->s0), "ODSWIEZ");
    // Back to the row's normal look: row 1 times 4 columns is cell 4, and the key-pressed look was
    // 4 + 2 = 6.
    EXPECT_EQ(kbfshownCell(*b), 4);

    QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(str(last(EVNT_COMMAND)->s0), "DRUKUJ");
    QTest::keyClick(w, Qt::Key_F); // its button is disabled: the key is typed
    // Still 2, from Alt+F5 and Ctrl+P; the plain F went into the text field instead.
    EXPECT_EQ(count(EVNT_COMMAND), 2);
    EXPECT_EQ(str(pole->text()), "f");
}

// A row holds four looks. For row 1 these are cell 4 normal, 5 pressed by mouse, 6 pressed by key
// and 7 lit while blinking.
TEST_F(Keys, ImageCellsOfAStripRow)
{
    forms::Form f(QStringLiteral("Obrazy"));
    auto* b = f.add<forms::Image>(QStringLiteral("Przycisk"));
    b->setTag(QStringLiteral("FB<C X><M 3,1>"));
    auto* bad = f.add<forms::Image>(QStringLiteral("Zly"));
    bad->setTag(QStringLiteral("FB<C X><M 9,0>"));
    kbfsetStrip(3, stripPixmap(4, 4), 4, 4);
    kbfshowButton(*b);
    EXPECT_EQ(kbfshownCell(*b), 4);
    // Looks at the picture itself, since the recorded cell number alone would not prove that
    // anything was drawn.
    EXPECT_EQ(b->picture().toImage().pixelColor(5, 5), QColor(40, 0, 0));
    kbfdownButton(*b, 2);
    EXPECT_EQ(kbfshownCell(*b), 4) << "only the left button presses";
    kbfdownButton(*b, 1);
    EXPECT_EQ(kbfshownCell(*b), 5);
    kbfshowButton(*bad); // a strip that does not exist leaves the picture alone
    // -1 means that no cell has been shown on this control.
    EXPECT_EQ(kbfshownCell(*bad), -1);

    fr7modules().balloonButton = [&](int n) -> forms::Control* { return n == 1 ? b : nullptr; };
    // The button actions answer -1 for success and 0 for failure, as for number 2 below, which
    // resolves to no control.
    EXPECT_EQ(kb7blinkStep(1, 1), -1);
    EXPECT_EQ(kbfshownCell(*b), 7);
    EXPECT_EQ(kb7blinkStep(1, 0), -1);
    EXPECT_EQ(kbfshownCell(*b), 4);
    EXPECT_EQ(kb7blinkStep(2, 1), 0);
}

// Follows one queued press: due after 50 ms, it pushes button 4 and queues the release, which
// comes 200 ms later and raises the command.
TEST_F(Keys, QueuedPressOfANumberedButton)
{
    forms::Form f(QStringLiteral("Zdalny"));
    auto* b = f.add<forms::CommandButton>(QStringLiteral("Zapisz"));
    b->setTag(QStringLiteral("FB<C ZAPISZ>"));
    fr7setupForm(f, 8);
    f.show();
    QStringList told;
    fr7modules().balloonTell = [&](const QString& t) { told << t; };
    fr7modules().balloonButton = [&](int n) -> forms::Control* { return n == 4 ? b : nullptr; };

    auto* t = f.get<forms::Timer>(QStringLiteral("Timer1"));
    // Moves the test clock and then calls the timer handler by hand, so nothing really waits. The
    // clock has to move first, or the handler would find the action not yet due.
    auto tick = [&](int ms) {
        sysclock::advanceMs(ms);
        t->onTimer();
    };
    tim7putAction(QStringLiteral("KB7PRESS_BUTTON,4,200"), 50);
    tick(50);
    EXPECT_TRUE(b->pushed());
    EXPECT_EQ(count(EVNT_COMMAND), 0);
    EXPECT_EQ(tim7pendingText(0), QStringLiteral("KB7PRESS_BUTTONUP,4"));
    tick(200);
    EXPECT_FALSE(b->pushed());
    EXPECT_EQ(count(EVNT_COMMAND), 1);

    // A number the list does not hold fails: the balloon client hears "CANCEL".
    tim7putAction(QStringLiteral("KB7PRESS_BUTTON,9,0"), 10);
    tick(10);
    EXPECT_EQ(told, QStringList({"CANCEL"}));
    EXPECT_EQ(tim7pendingCount(), 0) << "a press time of 0 queues no release";
    EXPECT_EQ(count(EVNT_TIMER), 0) << "KB7 actions never reach the hook";

    // Blinking goes on until its actions are removed.
    tim7putAction(QStringLiteral("KB7BLINKBUTTON,4,100,0"), 100);
    tick(100);
    // The first step lights the caption yellow and the next returns it to black, one step per 100
    // ms.
    EXPECT_EQ(b->foreColor(), forms::rgb(255, 255, 0));
    tick(100);
    EXPECT_EQ(b->foreColor(), forms::rgb(0, 0, 0));
    EXPECT_EQ(tim7delAction(QStringLiteral("KB7BLINKBUTTON")), 1);
    EXPECT_EQ(tim7pendingCount(), 0);

    // A period of 0, or one that is no number, starves no other delayed action.
    for (const char* period : {"0", "x"}) {
        SCOPED_TRACE(period);
        // The count carries over from one pass to the next, so only the increase is compared.
        const int before = count(EVNT_TIMER);
        tim7putAction(QStringLiteral("KB7BLINKBUTTON,4,%1,0").arg(QLatin1String(period)), 5);
        // An action without the KB7 prefix reaches the hook as EVNT_TIMER, which makes its arrival
        // countable.
        tim7putAction(QStringLiteral("INNA"), 300);
        // Twenty ticks of 25 ms cover 500 ms, well past the 300 ms at which INNA is due, and the
        // limit ends the loop if it never arrives.
        for (int i = 0; i < 20 && count(EVNT_TIMER) == before; ++i) tick(25);
        EXPECT_EQ(count(EVNT_TIMER), before + 1);
        // Blinking with a bad period is still queued once and must be removed before the next
        // pass.
        EXPECT_EQ(tim7delAction(QStringLiteral("KB7BLINKBUTTON")), 1);
    }
}

// Setting up two forms under one number gives no note; the clash is reported when the second one
// loads, once for CR7 and once for KB7.
TEST_F(Keys, DuplicateFormNumberIsRefusedWithANote)
{
    forms::Form a(QStringLiteral("A"));
    forms::Form b(QStringLiteral("B"));
    fr7setupForm(a, 3);
    fr7setupForm(b, 3);
    a.load();
    EXPECT_TRUE(messages.isEmpty());
    b.load();
    EXPECT_EQ(messages,
              QStringList({QStringLiteral("CR7:Każda forma musi mieć ustawione unikalne c7frmHndl.Caption"),
                           QStringLiteral("KB7: Każda forma musi mieć ustawione unikalne c7frmHndl.Caption")}));
}

// Buttons of the form set up under -10 are handed to the messageBox handlers, whose -1 comes back
// as the action's own result. The button's pushed state stays untouched.
TEST_F(Keys, MessageBoxButtonsUseTheMessageBoxesOwnPress)
{
    forms::Form box(QStringLiteral("Komunikat"));
    auto* tak = box.add<forms::CommandButton>(QStringLiteral("Tak"));
    fr7setupForm(box, -10);
    QStringList seen;
    fr7modules().balloonButton = [&](int n) -> forms::Control* { return n == 1 ? tak : nullptr; };
    fr7modules().messageBoxPress = [&](forms::Control& c) {
        seen << "press " + c.name();
        return -1;
    };
    fr7modules().messageBoxRelease = [&](forms::Control& c) {
        seen << "release " + c.name();
        return -1;
    };
    fr7modules().messageBoxBlink = [&](forms::Control&, int phase) {
        seen << QStringLiteral("blink %1").arg(phase);
        return -1;
    };
    EXPECT_EQ(kbfpressButton(1), -1);
    EXPECT_EQ(kb7blinkStep(1, 1), -1);
    EXPECT_EQ(kbfpressButtonUp(1), -1);
    EXPECT_EQ(seen, QStringList({"press Tak", "blink 1", "release Tak"}));
    EXPECT_FALSE(tak->pushed());
    EXPECT_TRUE(events.empty()) << "the message box's buttons are not framework commands";
}

// Looking up the button throws inside all three actions. Each catches the error, answers 0 and
// notes it, so the exception never reaches the caller.
TEST_F(Keys, AnErrorInAButtonActionIsNotedUnderTheActionsOwnName)
{
    fr7modules().balloonButton = [](int) -> forms::Control* { throw std::runtime_error("brak przycisku"); };
    EXPECT_EQ(kbfpressButton(1), 0);
    EXPECT_EQ(kbfpressButtonUp(1), 0);
    EXPECT_EQ(kb7blinkStep(1, 1), 0);
    EXPECT_EQ(messages,
              QStringList({QStringLiteral("kbfpressButton: brak przycisku"),
                           QStringLiteral("kbfpressButtonUp: brak przycisku"),
                           QStringLiteral("kb7blinkStep: brak przycisku")}));
}
