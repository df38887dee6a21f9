// The utilities that work on forms and controls: Tag sections of controls, window
// placement, positions through panels, the repaint lock and the show procedures.

#include "ui/tests/frm_fixture.h"

#include "platform/forms/forms.h"

#include <QImage>
#include <QWidget>

using namespace uitest;

namespace {
class Utils : public FrmTest { };
} // namespace

TEST_F(Utils, TagSectionsOfAControl)
{
    forms::Form f(QStringLiteral("T"));
    auto* b = f.add<forms::CommandButton>(QStringLiteral("B"));
    b->setTag(QStringLiteral("FB<C=OK><H 5>"));
    ut7tagSetSection(*b, QStringLiteral("H 7"));
    EXPECT_EQ(str(b->tag()), "FB<C=OK><H 7>");
    // A section the tag does not have yet is added at the end, and its leading blanks are dropped.
    ut7tagSetSection(*b, QStringLiteral("  L 12"));
    EXPECT_EQ(str(b->tag()), "FB<C=OK><H 7><L 12>");
    ut7tagDelSection(*b, QStringLiteral("C"));
    EXPECT_EQ(str(b->tag()), "FB<H 7><L 12>");
    // Deleting a section that is not there leaves the tag as it was.
    ut7tagDelSection(*b, QStringLiteral("K"));
    EXPECT_EQ(str(b->tag()), "FB<H 7><L 12>");
}

TEST_F(Utils, PlaceWindowByWord)
{
    forms::Form f(QStringLiteral("Okno"));
    f.show();
    f.move(100, 100, 4500, 3000);
    forms::testing::processEvents();
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    // The size is read back after the events have run, because the expected places depend on the
    // size the window really has. The tolerance of 15 below leaves room for rounding.
    const int fw = f.width(), fh = f.height();
    ut7placeWindow(f, QStringLiteral("middle"));
    EXPECT_NEAR(f.left(), (sw - fw) / 2, 15);
    EXPECT_NEAR(f.top(), (sh - fh) / 2, 15);
    ut7placeWindow(f, QStringLiteral("LEFT"));
    // LEFT keeps a fifth of the free width on the left and RIGHT the same on the right. With a
    // screen of 15000 and a window of 5000 the free width is 10000, so the left edges are 2000 and
    // 8000, and 5000 for MIDDLE. Upper and lower case count alike.
    EXPECT_NEAR(f.left(), (sw - fw) / 5, 15);
    ut7placeWindow(f, QStringLiteral("Right"));
    EXPECT_NEAR(f.left(), sw - fw - (sw - fw) / 5, 15);
    ut7placeWindow(f, QStringLiteral("UP"));
    // UP rests the lower edge on the middle of the screen, or uses 0 if the window is too tall for
    // that; DOWN puts the upper edge on the middle.
    EXPECT_NEAR(f.top(), std::max(0, sh / 2 - fh), 15);
    ut7placeWindow(f, QStringLiteral("DOWN"));
    EXPECT_NEAR(f.top(), sh / 2, 15);
    const int before = f.left();
    // An unknown word must leave the window where it is.
    ut7placeWindow(f, QStringLiteral("GDZIEŚ"));
    EXPECT_EQ(f.left(), before);
}

TEST_F(Utils, BoxesBesideAnAnchor)
{
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    // The first group is the call: flag 1 asks for the left side and 2 for upward, followed by the
    // box size and the anchor rectangle. The second is the answer: the position, and a result that
    // uses the same values for the side really taken.
    struct Case {
        int flags, w, h, ax, ay, aw, ah;
        int x, y, result;
    };
    // The box overlaps the anchor by 75. On the right that is 1000 + 500 - 75 = 1425, on the left
    // 4000 - 3000 + 75 = 1075. Upward aligns the lower edges: 5000 + 300 - 2000 = 3300. If the
    // wanted side has no room the other is taken, so an anchor at 50 gives 475 in spite of flag 1.
    const Case next[] = {
        {0, 3000, 2000, 1000, 1000, 500, 300, 1425, 1000, 0}, // right, downward
        {1, 3000, 2000, 4000, 1000, 500, 300, 1075, 1000, 1}, // left
        {1, 3000, 2000, 50, 1000, 500, 300, 475, 1000, 0}, // too near the left edge
        {0, 3000, 2000, sw - 100, 1000, 90, 300, sw - 100 - 3000 + 75, 1000, 1},
        {2, 3000, 2000, 1000, 5000, 500, 300, 1425, 3300, 2}, // upward
        {2, 3000, 2000, 1000, 500, 500, 300, 1425, 60, 0}, // upward gives way
        {0, 3000, 2000, 1000, sh - 500, 500, 300, 1425, sh - 2000 - 120, 2},
    };
    for (const Case& c : next) {
        // Both start at -1, a value no case expects, so an output that was not written shows up.
        int x = -1, y = -1;
        EXPECT_EQ(ut7placeNextTo(c.flags, &x, &y, c.w, c.h, c.ax, c.ay, c.aw, c.ah), c.result) << c.ax << "," << c.ay;
        EXPECT_EQ(x, c.x) << c.ax << "," << c.ay;
        EXPECT_EQ(y, c.y) << c.ax << "," << c.ay;
    }
    // Across, the sums are the same as above, but two vertical cases differ. When upward has no
    // room the box starts level with the anchor, 500 and not 60. When downward has no room the
    // lower edges are aligned, where ut7placeNextTo keeps 120 from the bottom of the screen.
    const Case beside[] = {
        {0, 3000, 2000, 1000, 1000, 500, 300, 1425, 1000, 0},
        {1, 3000, 2000, 4000, 1000, 500, 300, 1075, 1000, 1},
        {1, 3000, 2000, 1000, 1000, 500, 300, 1425, 1000, 0}, // no room on the left
        {0, 3000, 2000, sw - 1000, 1000, 500, 300, sw - 1000 - 3000 + 75, 1000, 1},
        {2, 3000, 2000, 1000, 5000, 500, 300, 1425, 3300, 2},
        {2, 3000, 2000, 1000, 500, 500, 300, 1425, 500, 0},
        {0, 3000, 2000, 1000, sh - 500, 500, 300, 1425, sh - 500 - 2000 + 300, 2},
    };
    for (const Case& c : beside) {
        int x = -1, y = -1;
        EXPECT_EQ(ut7placeBeside(c.flags, &x, &y, c.w, c.h, c.ax, c.ay, c.aw, c.ah), c.result) << c.ax << "," << c.ay;
        EXPECT_EQ(x, c.x) << c.ax << "," << c.ay;
        EXPECT_EQ(y, c.y) << c.ax << "," << c.ay;
    }
}

TEST_F(Utils, ControlPositionThroughPanels)
{
    forms::Form f(QStringLiteral("Panele"));
    auto* p0 = f.add<forms::Frame>(QStringLiteral("Panel"), 0);
    auto* p4 = f.add<forms::Frame>(QStringLiteral("Panel"), 4, p0);
    p0->move(300, 600, 5000, 4000);
    p4->move(150, 240, 3000, 2000);
    auto* b = f.add<forms::CommandButton>(QStringLiteral("B"), p4);
    b->move(90, 45, 600, 300);
    // The P section names the panels whose offsets are to be added, here 0 and 4. The result is
    // their number, 2, and the position becomes 540 and 885.
    b->setTag(QStringLiteral(" <H 257><P 0,4>"));
    int x = 0, y = 0;
    EXPECT_EQ(ut7controlPos(*b, &x, &y), 2);
    EXPECT_EQ(x, 90 + 150 + 300);
    EXPECT_EQ(y, 45 + 240 + 600);
    // Without a P section only the control's own position comes back, although its parents have
    // not changed. The tag, not the real nesting, decides.
    b->setTag(QStringLiteral("FB"));
    EXPECT_EQ(ut7controlPos(*b, &x, &y), 0);
    EXPECT_EQ(x, 90);
    EXPECT_EQ(&ut7parentForm(*b), &f);

    f.show();
    forms::testing::processEvents();
    int cx = 0, cy = 0;
    ut7clientOrigin(f, &cx, &cy);
    // The side borders are equal, so one is half of the difference in width. What remains of the
    // difference in height, less the lower border, lies above the client area.
    const int border = (f.width() - f.scaleWidth()) / 2;
    EXPECT_EQ(cx, f.left() + border);
    EXPECT_EQ(cy, f.top() + f.height() - f.scaleHeight() - border);
}

TEST_F(Utils, RepaintLockNestsAndLetsEventsRunOnceSuppressed)
{
    forms::Form a(QStringLiteral("A"));
    forms::Form b(QStringLiteral("B"));
    a.show();
    // Locks on the same form are counted, so two of them need two unlocks before the window
    // repaints.
    ut7lockUpdate(&a);
    ut7lockUpdate(&a);
    EXPECT_FALSE(a.window()->updatesEnabled());
    EXPECT_EQ(ut7lockCount(), 2);
    ut7unlockUpdate(&a);
    EXPECT_FALSE(a.window()->updatesEnabled());

    int16 seen = -1;
    bool ignored = false;
    // This waits in the event queue until the last unlock runs the pending events, and records the
    // marks as an event handler would see them at that moment.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            seen = evntSuppress;
            ignored = fr7unlockPending;
        },
        Qt::QueuedConnection);
    // Any value other than 0 and 666 would do: it shows that the unlock restores the earlier mark
    // and does not merely clear it.
    evntSuppress = 5;
    ut7unlockUpdate(&a);
    EXPECT_TRUE(a.window()->updatesEnabled());
    EXPECT_EQ(seen, 666);
    EXPECT_TRUE(ignored);
    EXPECT_EQ(evntSuppress, 5) << "the previous mark comes back";
    EXPECT_FALSE(fr7unlockPending);
    // The mark is global and would otherwise carry over into later tests.
    evntSuppress = 0;

    // Locking another form releases the first; unlocking a form that is not locked
    // releases everything.
    ut7lockUpdate(&a);
    // Only one form can be locked at a time, so the count starts again at 1 for the second form.
    ut7lockUpdate(&b);
    EXPECT_TRUE(a.window()->updatesEnabled());
    EXPECT_EQ(ut7lockedForm(), &b);
    EXPECT_EQ(ut7lockCount(), 1);
    ut7unlockUpdate(&a);
    EXPECT_TRUE(b.window()->updatesEnabled());
    EXPECT_EQ(ut7lockedForm(), nullptr);
}

// A window shown and exposed while its repaint lock holds: the platform's expose and the
// window's first update request are both handled under the lock (Qt drops them while the
// updates are off). The unlock must still bring the whole window to the screen, with
// nothing but the program's own event loop afterwards.
TEST_F(Utils, AWindowExposedUnderTheRepaintLockReachesTheScreen)
{
    forms::Form f(QStringLiteral("Ekran"));
    f.setBackColor(forms::rgb(0, 128, 0));
    auto* l = f.add<forms::Label>(QStringLiteral("Napis"));
    l->setCaption(QStringLiteral("Wczytuję DOKUMENTY ..."));
    l->move(120, 120, 3000, 300);
    f.move(600, 600, 4800, 2400);
    f.show();
    // The lock comes before any event is handled, so the first expose falls under it.
    ut7lockUpdate(&f);
    forms::testing::processEvents();
    EXPECT_TRUE(f.window()->isVisible());
    ut7unlockUpdate(&f);
    const QImage rendered = forms::testing::renderedImage(f);
    ASSERT_FALSE(rendered.isNull());
    // The screen is filled by later events, so the test waits up to ten seconds for it to match
    // the image rendered directly from the form.
    EXPECT_TRUE(forms::testing::waitUntil([&] { return forms::testing::screenImage(f) == rendered; }, 10000))
        << "the screen holds " << (forms::testing::screenImage(f).isNull() ? "nothing" : "other pixels")
        << " of the window";

    // A window on the screen already: what changed under the lock reaches the screen at the unlock.
    ut7lockUpdate(&f);
    l->setCaption(QStringLiteral("Dokumenty"));
    forms::testing::processEvents();
    ut7unlockUpdate(&f);
    const QImage again = forms::testing::renderedImage(f);
    // The new caption must change the picture, or the comparison that follows could pass with the
    // old content still on the screen.
    EXPECT_NE(again, rendered);
    EXPECT_TRUE(forms::testing::waitUntil([&] { return forms::testing::screenImage(f) == again; }, 10000));
    forms::testing::saveScreenshot(f, QStringLiteral("ui_repaint_lock_screen"));
}

TEST_F(Utils, ClicksWhileTheUnlockRunsEventsAreIgnored)
{
    forms::Form f(QStringLiteral("F"));
    auto* b = f.add<forms::CommandButton>(QStringLiteral("B"));
    b->setTag(QStringLiteral("FB<C X>"));
    fr7setupForm(f, 1);
    f.show();
    ut7lockUpdate(&f);
    // The click is queued so that it arrives inside the unlock, while that handles pending events.
    // The second click, made after the unlock, shows that the button does work and that only the
    // moment made the difference.
    QMetaObject::invokeMethod(
        qApp, [&] { b->click(); }, Qt::QueuedConnection);
    ut7unlockUpdate(&f);
    EXPECT_EQ(count(EVNT_COMMAND), 0);
    b->click();
    EXPECT_EQ(count(EVNT_COMMAND), 1);
}

TEST_F(Utils, ShowProceduresSetTheFocusSkipMarker)
{
    forms::Form f(QStringLiteral("Pokaz"));
    auto* t = f.add<forms::TextBox>(QStringLiteral("T"));
    t->setTag(QStringLiteral("C7<C 1,0,0,0,0,0>"));
    fr7setupForm(f, 2);
    int gains = 0;
    // The module's focus handler is replaced by a counter, so a focus event that gets past the
    // skip marker is noticed.
    fr7modules().c7GotFocus = [&](forms::Control&) { ++gains; };
    ut7showForm(f, 0);
    forms::testing::processEvents();
    EXPECT_TRUE(f.visible());
    EXPECT_EQ(gains, 0) << "the focus that the show gave is not the user's";
    // The marker must be used up by the show, or the user's next focus change would be skipped as
    // well.
    EXPECT_EQ(fr7skipFocus, 0);

    ut7topmost(f);
    EXPECT_TRUE(f.topmost());
    ut7notTopmost(f);
    EXPECT_FALSE(f.topmost());
    // Here 0 hides the window and 4 shows it. In ut7setWindowPos the last argument decides: 0x80
    // hides, while 0x40 shows the window at the position and size given.
    ut7showWindow(f, 0);
    EXPECT_FALSE(f.visible());
    ut7showWindow(f, 4);
    EXPECT_TRUE(f.visible());
    ut7setWindowPos(f, 0, 0, 0, 0, 0, 0x80);
    EXPECT_FALSE(f.visible());
    ut7setWindowPos(f, 0, 600, 450, 3000, 2400, 0x40);
    forms::testing::processEvents();
    EXPECT_TRUE(f.visible());
    EXPECT_EQ(f.left(), 600);
    EXPECT_EQ(f.top(), 450);
    EXPECT_EQ(f.width(), 3000);

    // A modal show sets the marker to 1 before the form runs.
    forms::Form m(QStringLiteral("Modal"));
    int16 seen = -1;
    // Hiding the form from its own activation ends the modal show; without that ut7showForm would
    // not return and the test would hang.
    m.onActivate = [&] {
        seen = fr7skipFocus;
        m.hide();
    };
    ut7showForm(m, 1);
    EXPECT_EQ(seen, 1);
}

TEST_F(Utils, CursorGlidesToItsTarget)
{
    ut7freeCursor();
    int x = 0, y = 0;
    // Freeing the cursor has put it in the middle of the screen, a known start for the glides.
    ut7cursorPos(&x, &y);
    EXPECT_NEAR(x, forms::Screen::width() / 2, 15);
    EXPECT_NEAR(y, forms::Screen::height() / 2, 15);
    ut7glideCursorFast(1500, 900, 1); // the frozen clock makes the waits instant
    ut7cursorPos(&x, &y);
    EXPECT_EQ(x, 1500);
    EXPECT_EQ(y, 900);
    ut7glideCursor(3000, 3000, 1);
    ut7cursorPos(&x, &y);
    EXPECT_EQ(x, 3000);
    // The glide must leave the default pointer shape behind.
    EXPECT_EQ(forms::Screen::mousePointer(), forms::mousePointer::Default);
}

TEST_F(Utils, MenuCommandRunsThroughTheHiddenControl)
{
    forms::Form f(QStringLiteral("Tabela"));
    // The framework looks for this control by name and uses it to carry the tag of a menu command
    // that has no control of its own.
    auto* dm = f.add<forms::Label>(QStringLiteral("dm7ctrl"));
    dm->setVisible(false);
    fr7setupForm(f, 3);
    // The prefix M makes it a menu event and FB a command event. The number 431 is added to the
    // tag as an H section, while 0 adds none. The event text is the C section, including an equals
    // sign if there is one.
    fr7menuCommand(f, 431, QStringLiteral("M<C=CLOSE>"));
    // The test stops here if no event came, because the next line uses the recorded event through
    // a pointer.
    ASSERT_EQ(count(EVNT_MENU), 1);
    EXPECT_EQ(str(last(EVNT_MENU)->s0), "=CLOSE");
    EXPECT_EQ(str(dm->tag()), "M<C=CLOSE><H 431>");
    fr7menuCommand(f, 0, QStringLiteral("FB<C ZAPISZ>"));
    EXPECT_EQ(str(last(EVNT_COMMAND)->s0), "ZAPISZ");
    EXPECT_EQ(str(dm->tag()), "FB<C ZAPISZ>");
}
