// Forms: Controls in design order, control arrays, geometry in twips, the key
// preview, focus events, Show/Hide/Unload and their events.

#include "platform/forms/tests/test_forms.h"

#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

using namespace forms;
using forms::test::FormsTest;
using forms::test::str;
using forms::testing::EventLog;
using forms::testing::EventRecorder;
using forms::testing::FormDriver;

namespace {

// A form with a known design order: a title label, the array Pole(0..3), a frame
// with a check box, and a button.
class SampleForm : public Form {
public:
    // The member initialisers below run before this body, so the label, frame, check box and
    // button are added first and the four text boxes last. Moving an add() between the two places
    // changes the design order that the tests compare.
    SampleForm() : Form(QStringLiteral("Sample"))
    {
        for (int i = 0; i < 4; ++i) {
            pole[i] = add<TextBox>(QStringLiteral("Pole"), i);
            pole[i]->move(1500, 300 + 400 * i, 3000, 285);
            // Tags count from 1 while indexes count from 0: element 0 carries "CX<C 1,...". The
            // tests use this to tell which element a copy came from.
            pole[i]->setTag(QStringLiteral("CX<C %1,0,0,0,0,0>").arg(i + 1));
        }
        ramka->move(120, 2000, 4000, 900);
        // Measured from the frame's corner, not the form's: with the frame at (120, 2000) the box
        // lies at (240, 2240) of the form.
        znacznik->move(120, 240, 2000, 255);
        ok->move(120, 3000, 1215, 375);
        ok->setCaption(QStringLiteral("OK"));
    }
    Label* tytul = add<Label>(QStringLiteral("Tytul"));
    // Null until the constructor's body fills it.
    TextBox* pole[4] = {};
    Frame* ramka = add<Frame>(QStringLiteral("Ramka"));
    // Has to stay below ramka: members are initialised in the order they are declared, and this
    // one passes the frame on as its container.
    CheckBox* znacznik = add<CheckBox>(QStringLiteral("Znacznik"), ramka);
    CommandButton* ok = add<CommandButton>(QStringLiteral("OK"));
};

} // namespace

TEST_F(FormsTest, ControlsWalkInDesignOrder)
{
    SampleForm f;
    QStringList names;
    for (Control* c : f.controls()) names << c->displayName();
    EXPECT_EQ(str(names.join(' ')), "Tytul Ramka Znacznik OK Pole(0) Pole(1) Pole(2) Pole(3)")
        << "members initialised in the class body come before the constructor's";
    // Stops the test on a wrong count, since the next line reads the first entry.
    ASSERT_EQ(f.controlCount(), 8);
    EXPECT_EQ(f.controls()[0], f.tytul);
    EXPECT_EQ(&f.znacznik->parentForm(), &f);
    EXPECT_EQ(f.znacznik->container(), f.ramka);
}

TEST_F(FormsTest, ControlArrayIsAddressedByIndex)
{
    SampleForm f;
    for (int i = 0; i < 4; ++i) {
        Control* c = f.control(QStringLiteral("pole"), i); // names ignore case
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(c, f.pole[i]);
        EXPECT_EQ(c->index(), i);
        EXPECT_EQ(str(c->tag()), str(QStringLiteral("CX<C %1,0,0,0,0,0>").arg(i + 1)));
    }
    EXPECT_EQ(f.control(QStringLiteral("Pole")), nullptr) << "an array needs an index";
    EXPECT_EQ(f.control(QStringLiteral("Pole"), 4), nullptr);
    EXPECT_EQ(f.tytul->index(), -1);
    const auto arr = f.controlArray(QStringLiteral("POLE"));
    // The loop below reads four entries, so a shorter array must end the test here.
    ASSERT_EQ(arr.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(arr[i]->index(), i);
    EXPECT_EQ(f.get<TextBox>(QStringLiteral("Pole"), 2), f.pole[2]);
    // The element exists but is a text box; get() answers a wrong type with null, just as it would
    // be tested for by a caller.
    EXPECT_EQ(f.get<Label>(QStringLiteral("Pole"), 2), nullptr);
}

TEST_F(FormsTest, DuplicateControlIsAProgrammingError)
{
    SampleForm f;
    // Three ways to clash: an index already taken, a name that differs only in case from an
    // existing control, and an index given to a name that belongs to a single control.
    EXPECT_THROW(f.add<TextBox>(QStringLiteral("Pole"), 1), std::logic_error);
    EXPECT_THROW(f.add<TextBox>(QStringLiteral("tytul")), std::logic_error);
    EXPECT_THROW(f.add<TextBox>(QStringLiteral("Tytul"), 0), std::logic_error);
    // A refused add() must leave nothing behind, so the count is still the 8 of the design.
    EXPECT_EQ(f.controlCount(), 8);
}

TEST_F(FormsTest, RunTimeElementCopiesTheLowestElement)
{
    SampleForm f;
    f.pole[0]->setMaxLength(7);
    f.pole[0]->setText(QStringLiteral("abc"));
    Control* c = f.loadElement(QStringLiteral("Pole"), 4);
    ASSERT_NE(c, nullptr);
    auto* t = dynamic_cast<TextBox*>(c);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->index(), 4);
    EXPECT_FALSE(t->visible()) << "a loaded element starts hidden";
    EXPECT_EQ(t->maxLength(), 7);
    // The 1 in the tag belongs to element 0, which shows that the copy was taken from the lowest
    // index and not from the nearest, element 3.
    EXPECT_EQ(str(t->tag()), "CX<C 1,0,0,0,0,0>");
    EXPECT_EQ(t->left(), 1500);
    EXPECT_EQ(t->width(), 3000);
    // A loaded element goes to the end of the form's controls, here also the end of its array.
    EXPECT_EQ(f.controls().back(), c);
    EXPECT_EQ(f.loadElement(QStringLiteral("Pole"), 4), nullptr) << "index taken";
    EXPECT_EQ(f.loadElement(QStringLiteral("Tytul"), 1), nullptr) << "not an array";
    // Element 0 was made with add(), and only elements made by loadElement can be unloaded; the
    // call reports false and changes nothing.
    EXPECT_FALSE(f.unloadElement(QStringLiteral("Pole"), 0)) << "design-time element";
    EXPECT_TRUE(f.unloadElement(QStringLiteral("Pole"), 4));
    EXPECT_EQ(f.control(QStringLiteral("Pole"), 4), nullptr);
    EXPECT_EQ(f.controlCount(), 8);
}

TEST_F(FormsTest, GeometryInTwips)
{
    SampleForm f;
    EXPECT_EQ(Screen::twipsPerPixelX(), 15);
    EXPECT_EQ(Screen::twipsPerPixelY(), 15);
    // At 15 twips a pixel this is x 1500/15 = 100, y 300/15 = 20, width 3000/15 = 200 and height
    // 255/15 = 17.
    f.tytul->move(1500, 300, 3000, 255);
    const QRect g = f.tytul->widget()->geometry();
    EXPECT_EQ(g.x(), 100);
    EXPECT_EQ(g.y(), 20);
    EXPECT_EQ(g.width(), 200);
    EXPECT_EQ(g.height(), 17);
    EXPECT_EQ(f.tytul->left(), 1500);
    EXPECT_EQ(f.tytul->top(), 300);
    EXPECT_EQ(f.tytul->width(), 3000);
    EXPECT_EQ(f.tytul->height(), 255);
    // One coordinate set alone must leave the others: x becomes 3000/15 = 200 pixels and the top
    // stays at 300.
    f.tytul->setLeft(3000);
    EXPECT_EQ(f.tytul->widget()->x(), 200);
    EXPECT_EQ(f.tytul->top(), 300);
    // Inside a frame the coordinates are the frame's.
    EXPECT_EQ(f.znacznik->left(), 120);
    // The twips 120 and 240 come out as 8 and 16 pixels from the frame's own corner.
    EXPECT_EQ(f.znacznik->widget()->mapTo(f.ramka->widget(), QPoint(0, 0)), QPoint(8, 16));
    // The form's size.
    f.move(1500, 1500, 6000, 4500);
    f.show();
    EXPECT_EQ(f.width(), 6000);
    EXPECT_EQ(f.height(), 4500);
    EXPECT_EQ(f.scaleWidth(), Screen::toTwipsX(f.client()->width()));
    EXPECT_EQ(f.scaleHeight(), Screen::toTwipsY(f.client()->height()));
    EXPECT_LE(f.scaleWidth(), 6000) << "the window manager's border is outside the form's size";
    EXPECT_EQ(f.left(), 1500);
    // A menu bar takes its height from the scale area.
    const int before = f.scaleHeight();
    f.add<Menu>(QStringLiteral("mnuPlik"))->setCaption(QStringLiteral("&Plik"));
    // Asks for the place and size the form already has. The outer height must stay 4500, so the
    // menu bar's height has to come out of the client area.
    f.move(f.left(), f.top(), f.width(), f.height());
    EXPECT_EQ(f.height(), 4500);
    EXPECT_EQ(f.scaleHeight(), before - Screen::toTwipsY(f.menuBar()->height()));
    EXPECT_EQ(Screen::width(), QApplication::primaryScreen()->geometry().width() * 15);
}

TEST_F(FormsTest, ShowRaisesLoadResizeActivateThenGotFocus)
{
    SampleForm f;
    EventLog log;
    // Made before show(), since Load is raised inside it and would be missed otherwise.
    EventRecorder rec(f, log);
    f.show();
    ASSERT_GE(log.entries().size(), 4) << str(log.joined());
    // Compares the first four entries alone, which leaves open whether show() raises more after
    // them.
    EXPECT_EQ(str(log.entries().mid(0, 4).join(" | ")),
              "Sample.Load | Sample.Resize | Sample.Activate | Znacznik.GotFocus")
        << str(log.joined());
    EXPECT_EQ(Screen::activeForm(), &f);
    // The label and the frame come earlier in the order but are passed over, so the check box
    // inside the frame is the first that takes the focus.
    EXPECT_EQ(f.activeControl(), f.znacznik) << "the first in TabIndex order";
    EXPECT_EQ(Screen::activeControl(), f.znacznik);
    log.clear();
    // Runs and paints whatever is pending. The log must stay empty, which means show() had raised
    // its events before it returned and callers need not run the event loop.
    forms::testing::settle();
    EXPECT_EQ(log.entries().size(), 0) << "nothing arrives later: " << str(log.joined());
}

namespace {

// Three text boxes in tab order and a form that watches every key.
class KeyForm : public Form {
public:
    KeyForm() : Form(QStringLiteral("Klucze"))
    {
        // With the preview on, the form's key handlers run before those of the focused control;
        // most of the key tests below rely on it.
        setKeyPreview(true);
        for (int i = 0; i < 3; ++i) pole[i]->move(120, 120 + 400 * i, 3000, 285);
    }
    // The braces are evaluated from left to right, so the tab order follows the index: 0, 1, 2.
    // Pole(0) therefore has the focus after show().
    TextBox* pole[3] = {add<TextBox>(QStringLiteral("Pole"), 0), add<TextBox>(QStringLiteral("Pole"), 1),
                        add<TextBox>(QStringLiteral("Pole"), 2)};
};

} // namespace

TEST_F(FormsTest, KeyReachesFormFirstThenControl)
{
    KeyForm f;
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    FormDriver d(f);
    // The focus is on Pole(0) after show(), so the driver first moves it, which gives the two
    // focus entries at the head of the log. KeyDown then carries the key's code, 65, and KeyPress
    // the character's, 97. Change comes after both KeyPress entries, so a handler can still alter
    // the character.
    d.key(QStringLiteral("Pole"), 1, Qt::Key_A);
    EXPECT_EQ(str(log.joined()),
              "Pole(0).LostFocus | Pole(1).GotFocus | Klucze.KeyDown 65 0 | Pole(1).KeyDown 65 0 | "
              "Klucze.KeyPress 97 | Pole(1).KeyPress 97 | Pole(1).Change | Klucze.KeyUp 65 0 | Pole(1).KeyUp 65 0");
    EXPECT_EQ(str(f.pole[1]->text()), "a");
}

TEST_F(FormsTest, KeySetToZeroByTheFormNeverReachesTheTextBox)
{
    KeyForm f;
    // The handler gets the key by reference, and setting it to 0 stops it there: the control gets
    // no KeyDown and no character follows. The code is that of the key, so 'X' matches x with or
    // without Shift.
    f.onKeyDown = [](int& key, int& shift) {
        if (key == vbKey::F1 || (key == 'P' && shift == CtrlMask) || key == 'X') key = 0;
    };
    f.onKeyPress = [](int& ascii) {
        if (ascii == 'q') ascii = 0;
    };
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    FormDriver d(f);
    d.type(QStringLiteral("Pole"), 0, QStringLiteral("aXbqc"));
    EXPECT_EQ(str(f.pole[0]->text()), "abc") << "X went no further than KeyDown, q than KeyPress";
    EXPECT_EQ(log.count(QStringLiteral("Pole(0).KeyDown 88 1")), 0) << str(log.joined());
    EXPECT_EQ(log.count(QStringLiteral("Pole(0).KeyPress 88")), 0);
    EXPECT_EQ(log.count(QStringLiteral("Pole(0).KeyPress 113")), 0);
    // The form's own record of the q is there although its handler sets it to 0, because the
    // recorder writes its entry before it runs the handler it found.
    EXPECT_EQ(log.count(QStringLiteral("Klucze.KeyPress 113")), 1);
    log.clear();
    d.key(QStringLiteral("Pole"), 0, Qt::Key_F1);
    // Ctrl is 2 in the shift word, so this arrives as 80 with 2 and matches the handler's test for
    // P with Ctrl alone.
    d.key(QStringLiteral("Pole"), 0, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(log.count(QStringLiteral("Pole(0).KeyDown 112 0")), 0);
    EXPECT_EQ(log.count(QStringLiteral("Pole(0).KeyDown 80 2")), 0);
    EXPECT_EQ(log.count(QStringLiteral("Klucze.KeyDown 80 2")), 1);
    EXPECT_EQ(str(f.pole[0]->text()), "abc");
}

TEST_F(FormsTest, ShiftWordOfKeyCombinations)
{
    KeyForm f;
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    FormDriver d(f);
    // The shift word is a sum: Shift 1, Ctrl 2, Alt 4. Alt with Ctrl gives 6 and Alt with Shift
    // gives 5.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* seen;
    } cases[] = {
        {Qt::Key_X, Qt::AltModifier, "Klucze.KeyDown 88 4"},
        {Qt::Key_X, Qt::ControlModifier, "Klucze.KeyDown 88 2"},
        {Qt::Key_X, Qt::ShiftModifier, "Klucze.KeyDown 88 1"},
        {Qt::Key_F5, Qt::AltModifier | Qt::ControlModifier, "Klucze.KeyDown 116 6"},
        {Qt::Key_Return, Qt::NoModifier, "Klucze.KeyDown 13 0"},
        {Qt::Key_Escape, Qt::NoModifier, "Klucze.KeyDown 27 0"},
        {Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier, "Klucze.KeyDown 40 5"},
    };
    for (const auto& c : cases) {
        log.clear();
        d.key(QStringLiteral("Pole"), 2, c.key, c.mods);
        // The one entry is counted and the log is not compared as a whole, because moving the
        // focus and pressing a modifier add entries of their own.
        EXPECT_EQ(log.count(QString::fromLatin1(c.seen)), 1) << c.seen << " in " << str(log.joined());
    }
}

TEST_F(FormsTest, WithoutKeyPreviewTheFormSeesNoKeysOfControls)
{
    KeyForm f;
    // Undoes what the KeyForm constructor set.
    f.setKeyPreview(false);
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    FormDriver d(f);
    // Pole(0) already has the focus from show(), so the log holds no focus events, and with the
    // preview off none from the form either.
    d.key(QStringLiteral("Pole"), 0, Qt::Key_B);
    EXPECT_EQ(str(log.joined()), "Pole(0).KeyDown 66 0 | Pole(0).KeyPress 98 | Pole(0).Change | Pole(0).KeyUp 66 0");
}

TEST_F(FormsTest, KeyPressCarriesCp1250CodeAndCanReplaceTheCharacter)
{
    KeyForm f;
    std::vector<int> seen;
    f.pole[0]->onKeyPress = [&](int& a) {
        // Stored before the replacement, so the list holds the codes as typed.
        seen.push_back(a);
        // The Polish letter needs a case of its own: 0xB9 is outside 'a' to 'z', and 0xB9 - 32
        // would be 0x99, not the 0xA5 of its capital.
        if (a == 0xB9)
            a = 0xA5; // ą typed, Ą shown
        else if (a >= 'a' && a <= 'z')
            a -= 32; // upper-case letters
    };
    f.show();
    FormDriver d(f);
    d.type(QStringLiteral("Pole"), 0, QStringLiteral("zą Łę"));
    EXPECT_EQ(seen, (std::vector<int>{'z', 0xB9, ' ', 0xA3, 0xEA}));
    // Only z and ą are replaced. The blank, Ł (0xA3) and ę (0xEA) match neither branch and go
    // through as typed.
    EXPECT_EQ(str(f.pole[0]->text()), "ZĄ Łę");
}

TEST_F(FormsTest, TabMovesFocusLostThenGot)
{
    KeyForm f;
    f.show();
    ASSERT_EQ(f.activeControl(), f.pole[0]);
    EventLog log;
    EventRecorder rec(f, log);
    FormDriver d(f);
    d.tab();
    EXPECT_EQ(str(log.joined()), "Pole(0).LostFocus | Pole(1).GotFocus");
    EXPECT_EQ(f.activeControl(), f.pole[1]);
    log.clear();
    // Going back sends Shift as well, so the entries are filtered to those of the focus before
    // they are compared.
    d.tab(true);
    // Shift itself is a key of its own (KeyDown 16 1) before the focus moves.
    EXPECT_EQ(str(log.entries().filter(QStringLiteral("Focus")).join(" | ")), "Pole(1).LostFocus | Pole(0).GotFocus");
    EXPECT_EQ(log.count(QStringLiteral("Klucze.KeyDown 16 1")), 1) << str(log.joined());
}

TEST_F(FormsTest, ActiveControlDuringLostFocusIsTheNewOne)
{
    KeyForm f;
    Control* seen = nullptr;
    // Reads the active control while the event runs; by the time setFocus returns, the answer
    // would no longer tell anything about the moment of LostFocus.
    f.pole[0]->onLostFocus = [&] { seen = f.activeControl(); };
    f.show();
    // Pole(0) holds the focus after show(), so this makes it lose it. The handler has to run
    // inside this call, as no events are processed before the check.
    ASSERT_TRUE(f.pole[2]->setFocus());
    EXPECT_EQ(seen, f.pole[2]);
}

TEST_F(FormsTest, TabIndexAndTabStopDecideTheOrder)
{
    KeyForm f;
    // Moving the last box to 0 pushes the others up by one: Pole(0) goes from 0 to 1 and Pole(1)
    // from 1 to 2.
    f.pole[2]->setTabIndex(0);
    EXPECT_EQ(f.pole[2]->tabIndex(), 0);
    EXPECT_EQ(f.pole[0]->tabIndex(), 1);
    EXPECT_EQ(f.pole[1]->tabIndex(), 2);
    f.pole[0]->setTabStop(false);
    f.show();
    EXPECT_EQ(f.activeControl(), f.pole[2]);
    FormDriver d(f);
    // From index 0, Pole(2), Tab passes over index 1, which has no tab stop, and lands on index 2,
    // Pole(1).
    d.tab();
    EXPECT_EQ(f.activeControl(), f.pole[1]) << "Pole(0) has no tab stop";
    EXPECT_TRUE(f.pole[0]->setFocus()) << "but takes the focus from code";
    EXPECT_EQ(f.activeControl(), f.pole[0]);
}

TEST_F(FormsTest, SetFocusRefusedWhereTheOldPlatformRaisedAnError)
{
    KeyForm f;
    EXPECT_FALSE(f.pole[0]->setFocus()) << "form not shown";
    f.show();
    // Pole(0) has the focus here, so hiding one of the other boxes and disabling the other does
    // not move it.
    f.pole[1]->setVisible(false);
    f.pole[2]->setEnabled(false);
    EXPECT_FALSE(f.pole[1]->setFocus());
    EXPECT_FALSE(f.pole[2]->setFocus());
    // Visible and enabled are kept apart: hiding a box does not make it read as disabled.
    EXPECT_TRUE(f.pole[1]->enabled());
    EXPECT_FALSE(f.pole[1]->visible());
    EXPECT_FALSE(f.pole[2]->enabled());
    Label* l = f.add<Label>(QStringLiteral("Opis"));
    EXPECT_FALSE(l->setFocus()) << "a label never takes the focus";
}

TEST_F(FormsTest, HidingTheFocusedControlMovesTheFocusOn)
{
    KeyForm f;
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    // The focus goes to the next box in tab order, and both events are raised before setVisible
    // returns.
    f.pole[0]->setVisible(false);
    EXPECT_EQ(str(log.joined()), "Pole(0).LostFocus | Pole(1).GotFocus");
}

TEST_F(FormsTest, QueryUnloadWithCancelKeepsTheFormOpen)
{
    KeyForm f;
    int answer = 1;
    // Takes the answer by reference, so the test can change the reply later without a new handler.
    // The unnamed second argument is the reason for the unload.
    f.onQueryUnload = [&](int& cancel, int) { cancel = answer; };
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    FormDriver d(f);
    d.closeWindow();
    EXPECT_TRUE(f.visible());
    EXPECT_TRUE(f.isLoaded());
    EXPECT_FALSE(f.unload());
    EXPECT_TRUE(f.visible());
    // The number after QueryUnload is that reason: 0 for the window's close button, 1 for unload()
    // called from code. No Unload follows, because the refusal comes before it.
    EXPECT_EQ(str(log.joined()), "Klucze.QueryUnload 0 | Klucze.QueryUnload 1");
    log.clear();
    answer = 0;
    d.closeWindow();
    EXPECT_FALSE(f.visible());
    EXPECT_FALSE(f.isLoaded());
    EXPECT_EQ(str(log.joined()), "Klucze.QueryUnload 0 | Klucze.Unload 0");
}

TEST_F(FormsTest, UnloadEventCanCancelToo)
{
    KeyForm f;
    int cancel = 1;
    // The second chance to refuse: QueryUnload has no handler here, so the unload gets this far
    // and is stopped by a value other than 0.
    f.onUnload = [&](int& c) { c = cancel; };
    f.show();
    EXPECT_FALSE(f.unload());
    EXPECT_TRUE(f.visible());
    cancel = 0;
    EXPECT_TRUE(f.unload());
    EXPECT_FALSE(f.visible());
    EXPECT_TRUE(f.unload()) << "unloading an unloaded form does nothing";
}

TEST_F(FormsTest, ShowAfterUnloadLoadsAgainAndDropsRunTimeElements)
{
    KeyForm f;
    int loads = 0;
    f.onLoad = [&] { ++loads; };
    f.show();
    // Loaded while the form is up, so the unload below has a run-time element to drop; the three
    // boxes of the design stay.
    ASSERT_NE(f.loadElement(QStringLiteral("Pole"), 3), nullptr);
    ASSERT_TRUE(f.unload());
    EXPECT_EQ(f.control(QStringLiteral("Pole"), 3), nullptr);
    f.show();
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(f.visible());
    f.hide();
    EXPECT_TRUE(f.isLoaded()) << "Hide does not unload";
    // Load ran for the first show() and for the one after the unload. Hiding keeps the form
    // loaded, so the third show() leaves the count at 2.
    f.show();
    EXPECT_EQ(loads, 2);
}

TEST_F(FormsTest, ModalShowReturnsWhenTheFormIsHidden)
{
    KeyForm f;
    bool ranInside = false;
    // The timer must be started from inside show(1), which does not return until the form goes
    // away; code placed after the call would come too late to close it. The 10 ms let the modal
    // wait begin first.
    f.onActivate = [&] {
        QTimer::singleShot(10, &f, [&] {
            // Noted while the form is up, because isModal() and visible() are both false once
            // show(1) has returned.
            ranInside = f.isModal() && f.visible();
            f.pole[0]->setText(QStringLiteral("wpisane"));
            f.hide();
        });
    };
    f.show(1);
    EXPECT_TRUE(ranInside);
    EXPECT_FALSE(f.visible());
    EXPECT_FALSE(f.isModal());
    // A hidden form keeps its controls, so the caller can read what was entered after the modal
    // call.
    EXPECT_EQ(str(f.pole[0]->text()), "wpisane");
}

TEST_F(FormsTest, ModalShowReturnsWhenTheFormUnloads)
{
    KeyForm f;
    // The same wait, ended by unloading the form instead of hiding it.
    f.onActivate = [&] { QTimer::singleShot(10, &f, [&] { f.unload(); }); };
    f.show(1);
    EXPECT_FALSE(f.isLoaded());
}

TEST_F(FormsTest, ActivateAndDeactivateBetweenForms)
{
    KeyForm a;
    Form b(QStringLiteral("Drugi"));
    TextBox* t = b.add<TextBox>(QStringLiteral("Tekst"));
    EventLog log;
    // Both recorders write to one log, so the order of events between the two forms can be
    // compared.
    EventRecorder ra(a, log);
    EventRecorder rb(b, log);
    a.show();
    log.clear();
    b.show();
    EXPECT_EQ(Screen::activeForm(), &b);
    // The new form is loaded and sized while the old one is still active; only then does the old
    // one get Deactivate, followed by the new one's Activate and focus.
    EXPECT_EQ(str(log.joined()), "Drugi.Load | Drugi.Resize | Klucze.Deactivate | Drugi.Activate | Tekst.GotFocus")
        << "no LostFocus for a switch of windows";
    log.clear();
    // Setting the focus in a form that is not active activates it first. That form had kept
    // Pole(0) as its active control, so the move to Pole(1) still raises LostFocus and GotFocus.
    a.pole[1]->setFocus();
    EXPECT_EQ(Screen::activeForm(), &a);
    EXPECT_EQ(str(log.joined()), "Drugi.Deactivate | Klucze.Activate | Pole(0).LostFocus | Pole(1).GotFocus");
    EXPECT_EQ(b.activeControl(), t) << "the other form keeps its active control";
}

TEST_F(FormsTest, ShowWithoutActivationKeepsTheActiveForm)
{
    KeyForm a;
    Form b(QStringLiteral("Drugi"));
    // Gives the second form something that could take the focus, so staying inactive is not merely
    // for lack of a control.
    b.add<TextBox>(QStringLiteral("Tekst"));
    a.show();
    b.showNoActivate();
    EXPECT_TRUE(b.visible());
    EXPECT_EQ(Screen::activeForm(), &a);
}

TEST_F(FormsTest, WindowPropertiesInClassicTerms)
{
    KeyForm f;
    f.setCaption(QStringLiteral("Zamówienia"));
    EXPECT_EQ(str(f.window()->windowTitle()), "Zamówienia");
    f.setTopmost(true);
    f.setShowInTaskbar(false);
    f.setControlBox(false);
    f.setBorderStyle(borderStyle::FixedSingle);
    f.show();
    const Qt::WindowFlags fl = f.window()->windowFlags();
    EXPECT_TRUE(fl & Qt::WindowStaysOnTopHint);
    // The type is compared under the mask because Qt's window types share bits: Tool is made of
    // the bits of Popup and Dialog, so testing with a plain & would match those as well.
    EXPECT_EQ(fl & Qt::WindowType_Mask, Qt::Tool) << "not in the task bar";
    EXPECT_FALSE(fl & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(f.visible()) << "changing the flags keeps the form shown";
    f.setWindowState(2);
    // The window system may take up a new state after the call has returned, so the test waits
    // until the form reports it.
    EXPECT_TRUE(forms::testing::waitUntil([&] { return f.windowState() == 2; }));
    f.setWindowState(0);
    EXPECT_TRUE(forms::testing::waitUntil([&] { return f.windowState() == 0; }));
}

TEST_F(FormsTest, MouseEventsInOrderWithTwips)
{
    KeyForm f;
    Label* l = f.add<Label>(QStringLiteral("Etykieta"));
    l->move(1500, 1500, 1500, 300);
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    FormDriver d(f);
    // Positions reach the handlers in twips of the control: pixel (10, 4) becomes 150 and 60.
    d.click(QStringLiteral("Etykieta"), -1, Qt::LeftButton, QPoint(10, 4));
    EXPECT_EQ(str(log.joined()), "Etykieta.MouseDown 1 0 150 60 | Etykieta.MouseUp 1 0 150 60 | Etykieta.Click");
    log.clear();
    d.click(QStringLiteral("Etykieta"), -1, Qt::RightButton, QPoint(10, 4));
    // The right button is 2 in the events and raises no Click.
    EXPECT_EQ(str(log.joined()), "Etykieta.MouseDown 2 0 150 60 | Etykieta.MouseUp 2 0 150 60");
    log.clear();
    // The second press comes as DblClick in place of a second MouseDown, and its release as a
    // MouseUp without another Click. Pixel (50, 10) gives 750 and 150.
    d.dblClick(QStringLiteral("Etykieta"), -1, QPoint(50, 10));
    EXPECT_EQ(str(log.joined()),
              "Etykieta.MouseDown 1 0 750 150 | Etykieta.MouseUp 1 0 750 150 | Etykieta.Click | "
              "Etykieta.DblClick | Etykieta.MouseUp 1 0 750 150");
}

TEST_F(FormsTest, ButtonClickedByMouseAndBySpace)
{
    KeyForm f;
    CommandButton* b = f.add<CommandButton>(QStringLiteral("Zapisz"));
    b->setCaption(QStringLiteral("&Zapisz"));
    b->move(120, 2000, 1215, 375);
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    FormDriver d(f);
    d.click(QStringLiteral("Zapisz"));
    EXPECT_EQ(log.count(QStringLiteral("Zapisz.Click")), 1) << str(log.joined());
    EXPECT_EQ(f.activeControl(), b);
    log.clear();
    d.key(QStringLiteral("Zapisz"), -1, Qt::Key_Space);
    EXPECT_EQ(log.count(QStringLiteral("Zapisz.Click")), 1) << str(log.joined());
    log.clear();
    b->setEnabled(false);
    // A click from code is ignored as well while the button is disabled.
    b->click();
    EXPECT_EQ(log.count(QStringLiteral("Zapisz.Click")), 0);
}

TEST_F(FormsTest, HandlerErrorIsReportedAndTheEventGoesOn)
{
    KeyForm f;
    QString where, what;
    forms::onHandlerError = [&](const QString& w, const QString& m) {
        where = w;
        what = m;
    };
    // The exception must not escape from setText. It is caught around the handler and passed to
    // the hook as the control's display name and the exception's message.
    f.pole[0]->onChange = [] { throw std::runtime_error("zły stan"); };
    f.pole[0]->setText(QStringLiteral("x"));
    EXPECT_EQ(str(where), "Pole(0)");
    EXPECT_EQ(str(what), "zły stan");
    // The text was in place before Change ran, so a failing handler does not take it back.
    EXPECT_EQ(str(f.pole[0]->text()), "x");
}

TEST_F(FormsTest, DestroyingAShownFormRaisesNothing)
{
    // Declared outside the block because the handlers hold a pointer to it and it is read after
    // the form is gone.
    EventLog log;
    {
        // Held by pointer so the form can be destroyed at a chosen point, while the recorder is
        // still there.
        auto f = std::make_unique<KeyForm>();
        f->show();
        f->pole[2]->setFocus();
        EventRecorder rec(*f, log);
        log.clear();
        // The form dies while shown and with the focus on a box, where Qt would move the focus and
        // hide the window; none of this may reach the handlers. The recorder outlives it without
        // harm, as it keeps just a log pointer and a flag.
        f.reset();
    }
    EXPECT_EQ(log.entries().size(), 0) << str(log.joined());
    // The screen must forget the form as well, or it would hand out a pointer to a destroyed
    // object.
    EXPECT_EQ(Screen::activeForm(), nullptr);
}

TEST_F(FormsTest, ComboKeysAreDispatchedOnce)
{
    Form f(QStringLiteral("F"));
    f.setKeyPreview(true);
    auto* c = f.add<ComboBox>(QStringLiteral("Miasto"));
    c->move(120, 120, 2000, 315);
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    FormDriver d(f);
    d.key(QStringLiteral("Miasto"), -1, Qt::Key_Return);
    d.type(QStringLiteral("Miasto"), -1, QStringLiteral("ł"));
    // The counts must be exactly 1: a key passed on from an inner widget to its parent and
    // dispatched again there would be logged twice.
    EXPECT_EQ(log.count(QStringLiteral("F.KeyDown 13 0")), 1) << str(log.joined());
    EXPECT_EQ(log.count(QStringLiteral("Miasto.KeyDown 13 0")), 1);
    // 179 is 0xB3, the letter ł in code page 1250, not its Unicode value.
    EXPECT_EQ(log.count(QStringLiteral("Miasto.KeyPress 179")), 1);
    EXPECT_EQ(str(c->text()), "ł");
    EXPECT_EQ(log.count(QStringLiteral("Miasto.Change")), 1) << "typing is a Change";
}

TEST_F(FormsTest, AltLetterIsAKeyFirstThenTheAccessKey)
{
    KeyForm f;
    auto* b = f.add<CommandButton>(QStringLiteral("Zapisz"));
    b->setCaption(QStringLiteral("&Zapisz"));
    b->move(120, 2000, 1215, 375);
    auto* ch = f.add<CheckBox>(QStringLiteral("Druk"));
    ch->setCaption(QStringLiteral("&Drukuj"));
    ch->move(1500, 2000, 1215, 255);
    // Has to be added directly before the text box below: the label's access key goes to the
    // control that follows it in tab order.
    auto* l = f.add<Label>(QStringLiteral("Et"));
    l->setCaption(QStringLiteral("&Uwagi"));
    auto* uwagi = f.add<TextBox>(QStringLiteral("Uwagi"));
    uwagi->move(120, 2500, 1215, 285);
    bool swallowQ = false;
    // Holds the flag by reference, so the same Alt+Z is let through the first time and swallowed
    // the second.
    f.onKeyDown = [&](int& k, int& s) {
        if (swallowQ && k == 'Z' && s == AltMask) k = 0;
    };
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    FormDriver d(f);
    d.key(QStringLiteral("Pole"), 0, Qt::Key_Z, Qt::AltModifier);
    // indexOf gives -1 for an entry that is absent, so this comparison alone would pass with both
    // missing; the counts below prove that each was raised once.
    EXPECT_GE(log.entries().indexOf(QStringLiteral("Zapisz.Click")),
              log.entries().indexOf(QStringLiteral("Klucze.KeyDown 90 4")));
    EXPECT_EQ(log.count(QStringLiteral("Klucze.KeyDown 90 4")), 1) << str(log.joined());
    EXPECT_EQ(log.count(QStringLiteral("Zapisz.Click")), 1);
    EXPECT_EQ(f.activeControl(), b);
    log.clear();
    swallowQ = true;
    d.key(QStringLiteral("Pole"), 0, Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(log.count(QStringLiteral("Zapisz.Click")), 0) << "a key set to 0 has no access key either";
    // The access key of a check box toggles it, here from 0 to 1.
    d.key(QStringLiteral("Pole"), 0, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(ch->value(), 1);
    d.key(QStringLiteral("Pole"), 0, Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(f.activeControl(), uwagi) << "a label's access key focuses the next control";
    log.clear();
    d.key(QStringLiteral("Zapisz"), -1, Qt::Key_Return);
    EXPECT_EQ(log.count(QStringLiteral("Zapisz.Click")), 1) << "Enter clicks the focused button";
}

TEST_F(FormsTest, ResizeFromCodeIsRaisedAtOnce)
{
    KeyForm f;
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    int seenWidth = 0;
    // The present handler is copied into old before the new one is assigned. It is the recorder's,
    // and without the call to it the log would no longer get Resize.
    f.onResize = [&, old = f.onResize] {
        if (old) old();
        seenWidth = f.scaleWidth();
    };
    // 1500 twips are 100 pixels. The event must come within this call, since the count is checked
    // before any events run.
    f.setWidth(f.width() + 1500);
    EXPECT_EQ(log.count(QStringLiteral("Klucze.Resize")), 1) << str(log.joined());
    // The handler read the same width as is read now, so the new size was already in force when
    // Resize was raised.
    EXPECT_EQ(seenWidth, f.scaleWidth());
    f.setLeft(f.left() + 150);
    EXPECT_EQ(log.count(QStringLiteral("Klucze.Resize")), 1) << "a move is no resize";
    // Qt's own resize event may still be on its way; once it has been handled, it must not raise a
    // second Resize for the same size.
    forms::testing::settle();
    EXPECT_EQ(log.count(QStringLiteral("Klucze.Resize")), 1) << str(log.joined());
}

TEST_F(FormsTest, ASideGivenAloneKeepsTheOtherAsTheUserLeftIt)
{
    KeyForm f;
    f.move(0, 0, 6000, 4500);
    f.show();
    forms::testing::settle();
    // The window manager's resize, then the program widens the window by one side.
    f.window()->resize(500, 360);
    forms::testing::settle();
    const int height = f.height();
    // Code last asked for a height of 4500 twips, but the window has been resized since. Setting
    // the width must use the height it has now and not bring the old one back.
    f.setWidth(f.width() + 1500);
    EXPECT_EQ(f.height(), height);
    EXPECT_EQ(f.window()->height(), 360);
    f.window()->resize(480, 340);
    forms::testing::settle();
    const int width = f.width();
    // The same the other way round: the width left by the second resize must survive setting the
    // height.
    f.setHeight(f.height() + 150);
    EXPECT_EQ(f.width(), width);
}

TEST_F(FormsTest, FormWithoutFocusableControlsGetsKeysAndClicks)
{
    Form f(QStringLiteral("Pusty"));
    Label* l = f.add<Label>(QStringLiteral("Napis"));
    l->setCaption(QStringLiteral("Brak pól"));
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    // Sent straight to the window, as there is no control to take the focus. The form gets the
    // keys although its key preview was not switched on.
    QTest::keyClick(f.window(), Qt::Key_Escape);
    EXPECT_EQ(str(log.joined()), "Pusty.KeyDown 27 0 | Pusty.KeyPress 27 | Pusty.KeyUp 27 0");
    log.clear();
    // Pixel (150, 100) of the client area is reported as 150 * 15 = 2250 and 100 * 15 = 1500.
    QTest::mouseClick(f.client(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    EXPECT_EQ(str(log.joined()), "Pusty.MouseDown 1 0 2250 1500 | Pusty.MouseUp 1 0 2250 1500 | Pusty.Click");
}

TEST_F(FormsTest, LabelAutoSizeFitsItsCaption)
{
    Form f(QStringLiteral("F"));
    Label* l = f.add<Label>(QStringLiteral("Napis"));
    l->setAutoSize(true);
    l->setCaption(QStringLiteral("Należność do zapłaty w złotych"));
    EXPECT_GE(l->widget()->width(), l->widget()->sizeHint().width());
    // Kept to show that the label also shrinks: a size that could only grow would pass the check
    // above and fail the one below.
    const int wide = l->width();
    l->setCaption(QStringLiteral("Już"));
    EXPECT_LT(l->width(), wide);
}

TEST_F(FormsTest, ModalFormHiddenByItsOwnActivateDoesNotWait)
{
    // Both ways of going away are tried, each with a new form.
    for (bool unload : {false, true}) {
        KeyForm f;
        f.onActivate = [&] {
            if (unload)
                f.unload();
            else
                f.hide();
        };
        // Activate runs inside show(1), before the wait begins. The form is gone by then, so a
        // wait started regardless would have nothing left to end it and the test would hang.
        f.show(1); // returns at once
        EXPECT_FALSE(f.visible());
        EXPECT_FALSE(f.isModal());
        // Hiding leaves the form loaded and unloading does not, so the expected answer is the
        // opposite of the loop's flag.
        EXPECT_EQ(f.isLoaded(), !unload);
    }
}

TEST_F(FormsTest, VisiblePropertyShowsAndHides)
{
    KeyForm f;
    // The form was not loaded yet, so setting the property has to load it first, as show() does.
    f.setVisible(true);
    EXPECT_TRUE(f.isLoaded());
    EXPECT_TRUE(f.visible());
    f.setVisible(false);
    EXPECT_FALSE(f.visible());
    EXPECT_TRUE(f.isLoaded());
}
