/*
 * Wraps the event slots of a form and its tagged controls so that an event first reaches an fr7
 * procedure here and then the handler that held the slot before; the slots for unloading, close
 * requests and newly loaded elements run the old handler first. The procedures read the control's
 * Tag prefix and call the matching hook of fr7modules(), passing over an empty one, or fill the
 * shared evnt arrays and call raiseEvent. Clicks and menu commands meet in fr7runTag, while a
 * key-down passes through stages until one of them sets its code to 0. Handlers can run inside one
 * another and can destroy the control they serve, so controls are held in QPointers and the key
 * state is saved per dispatch.
 */
#include "ui/MV_FRM.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/NO_POPUP.h"
#include "ui/formseam.h"
#include "ui/fwstart.h"

#include "platform/forms/forms.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <exception>

using forms::Control;
using forms::Form;

// Read here by fr7lostFocus and by data events 1 to 3; clicks, focus gains and data event 4 go
// ahead whatever its value.
int16 evntSuppress = 0;
int16 fr7skipFocus = 0;
bool fr7unlockPending = false;

namespace {

// One-shot request of fr7keepFocus: the next key-down that gets as far as focus movement skips the
// movement and clears it.
bool g_keepFocus = false;
// Set once a key takes the full route in fr7keyDown; its value at the end of the dispatch decides
// whether balloonKeyEnds is called.
bool g_keyInProgress = false;
QPointer<Control> g_lastKeyControl;
int g_keyDepth = 0; // key-downs being dispatched, one inside the other

// Name of the property that marks a form or control as wired; wiring twice would chain the
// framework's handler to itself and run it twice per event.
const char kWiredProperty[] = "_fr7wired";

QString prefixOf(const Control& c) { return ut7tagPrefix(c.tag()); }

bool in(const QString& p, std::initializer_list<const char*> set)
{
    for (const char* s : set)
        if (p == QLatin1String(s)) return true;
    return false;
}

// Runs one step of a dispatch; an error inside it is ignored and the dispatch goes on.
template <class F> void step(F&& body)
{
    // Key codes are passed to the steps by reference, so a change made before the error stays in
    // force and later stages see it.
    try {
        body();
    } catch (...) {
    }
}

// The text of a control, for the data-section events.
void setControlText(Control& c, const QString& text)
{
    // The first matching type wins; a control of none of these types gets the text as a property
    // named "text".
    if (auto* t = dynamic_cast<forms::TextBox*>(&c))
        t->setText(text);
    else if (auto* l = dynamic_cast<forms::Label*>(&c))
        l->setCaption(text);
    else if (auto* cb = dynamic_cast<forms::ComboBox*>(&c))
        cb->setText(text);
    else if (auto* b = dynamic_cast<forms::CommandButton*>(&c))
        b->setCaption(text);
    else if (auto* k = dynamic_cast<forms::CheckBox*>(&c))
        k->setCaption(text);
    else if (auto* f = dynamic_cast<forms::Frame*>(&c))
        f->setCaption(text);
    else
        c.setProperty("text", text);
}

// Clicks, focus changes and mouse buttons ask this; mouse moves and the data events do not.
bool controlEventsIgnored() { return fr7unlockPending; }

} // namespace

Fr7Modules& fr7modules()
{
    // Built at the first call, so modules can register whatever the order in which the program's
    // files are initialised.
    static Fr7Modules m;
    return m;
}

// On false the caller's variable is untouched, which is why callers preset it. The caption is
// trimmed and must be a whole number: " 3 " gives 3, while an empty caption or "3a" fails.
bool fr7formNumber(const Form& form, int* number)
{
    auto* l = form.get<forms::Label>(QStringLiteral("c7frmHndl"));
    if (!l) return false;
    bool ok = false;
    const int n = l->caption().trimmed().toInt(&ok);
    if (!ok) return false;
    *number = n;
    return true;
}

// --- wiring ---------------------------------------------------------------------------

namespace {

// A handler may unload the form, and with it the control whose event it is: the control's
// event slot, this closure among it, is then destroyed while it still runs. So every
// chained closure first copies what it calls and reads nothing of its own afterwards.
void chainVoid(std::function<void()>& slot, std::function<void()> fw)
{
    std::function<void()> old = slot;
    slot = [fw = std::move(fw), old] {
        const std::function<void()> first = fw, then = old;
        first();
        if (then) then();
    };
}

// A code of 0 means the key is used up, so the earlier handler is not called; otherwise it sees
// the code as the framework left it.
void chainKey(std::function<void(int&, int&)>& slot, std::function<void(int&, int&)> fw)
{
    std::function<void(int&, int&)> old = slot;
    slot = [fw = std::move(fw), old](int& k, int& s) {
        const std::function<void(int&, int&)> first = fw, then = old;
        first(k, s);
        if (then && k != 0) then(k, s);
    };
}

} // namespace

void fr7wireControl(Control& control)
{
    if (control.property(kWiredProperty).toBool()) return;
    control.setProperty(kWiredProperty, true);
    QPointer<Control> self(&control);
    Control* c = &control;
    // Makes a parameterless handler of a call on the control; it does nothing once the control is
    // destroyed.
    auto guardedCall = [self](auto f) {
        return [self, f] {
            const QPointer<Control> control = self;
            if (control) f(*control);
        };
    };
    {
        std::function<void()> old = c->onClick;
        c->onClick = [self, old] {
            // Copies: a click that unloads the form destroys this closure (see chainVoid).
            const QPointer<Control> control = self;
            const std::function<void()> then = old;
            if (!control) return;
            fr7click(*control);
            // Stricter than chainVoid: when the click destroyed the control, the program's own
            // click handler is not run either.
            if (control && then) then();
        };
    }
    chainVoid(c->onGotFocus, guardedCall([](Control& x) { fr7gotFocus(x); }));
    chainVoid(c->onLostFocus, guardedCall([](Control& x) { fr7lostFocus(x); }));
    using Mouse = std::function<void(int, int, double, double)>;
    auto chainMouse = [self](Mouse& slot, void (*fw)(Control&, int, int, double, double)) {
        Mouse old = slot;
        slot = [self, old, fw](int b, int s, double x, double y) {
            const QPointer<Control> control = self;
            const Mouse then = old;
            const auto first = fw;
            if (!control) return;
            first(*control, b, s, x, y);
            if (control && then) then(b, s, x, y);
        };
    };
    chainMouse(c->onMouseDown, &fr7mouseDown);
    chainMouse(c->onMouseUp, &fr7mouseUp);
    chainMouse(c->onMouseMove, &fr7mouseMove);
    // The hook is looked up at each event, so a module registered after the wiring still takes
    // effect.
    chainVoid(c->onMouseLeave, guardedCall([](Control& x) {
                  if (auto& f = fr7modules().balloonMouseLeave) f(x);
              }));
}

// The part down to KeyPreview is repeated at every call, so a second call can renumber the form;
// the wiring below it is done once.
void fr7setupForm(Form& form, int number)
{
    fr7seam::watchPlaces(form);
    auto* label = form.get<forms::Label>(QStringLiteral("c7frmHndl"));
    if (!label) label = form.add<forms::Label>(QStringLiteral("c7frmHndl"));
    label->setVisible(false);
    label->setCaption(QString::number(number));
    // The hidden labels of the help-balloon client's error reporting and the key code.
    for (const char* name : {"ft7stackCtrl", "ft7exeptionCtrl", "KeyCode"}) {
        if (form.get<forms::Label>(QString::fromLatin1(name))) continue;
        form.add<forms::Label>(QString::fromLatin1(name))->setVisible(false);
    }
    auto* timer = form.get<forms::Timer>(QStringLiteral("Timer1"));
    if (!timer) {
        timer = form.add<forms::Timer>(QStringLiteral("Timer1"));
        timer->setEnabled(false);
        timer->setInterval(500);
    }
    // A Timer1 the form brought along keeps its interval but is stopped as well.
    timer->setEnabled(false);
    form.setKeyPreview(true);

    // A form wired before ends here, so a later call does not wire controls added since; they need
    // onElementLoaded or fr7wireControl.
    if (form.property(kWiredProperty).toBool()) return;
    form.setProperty(kWiredProperty, true);
    QPointer<Form> self(&form);
    chainVoid(form.onActivate, [self] {
        if (self) fr7activate(*self);
    });
    chainVoid(form.onDeactivate, [self] {
        if (self) fr7deactivate(*self);
    });
    chainKey(form.onKeyDown, [self](int& k, int& s) {
        if (self) fr7keyDown(*self, k, s);
    });
    chainKey(form.onKeyUp, [self](int& k, int& s) {
        if (self) fr7keyUp(*self, k, s);
    });
    {
        // Chained like the other keys: a character set to 0 is used up and does not reach the old
        // handler.
        std::function<void(int&)> old = form.onKeyPress;
        form.onKeyPress = [self, old](int& a) {
            const QPointer<Form> owner = self;
            const std::function<void(int&)> then = old;
            if (owner) fr7keyPress(*owner, a);
            if (then && a != 0) then(a);
        };
    }
    chainVoid(form.onLoad, [self] {
        if (!self) return;
        cr7formLoad(*self);
        kb7formLoad(*self);
    });
    {
        std::function<void(int&)> old = form.onUnload;
        // The old handler goes first because it may set cancel; the cr7 and kb7 unload calls
        // follow only when cancel is still 0 and the form still exists.
        form.onUnload = [self, old](int& cancel) {
            if (old) old(cancel);
            if (self && cancel == 0) {
                cr7formUnload(*self);
                kb7formUnload(*self);
            }
        };
    }
    // Assigned, not chained: a handler that Timer1 had before is replaced.
    timer->onTimer = [self] {
        if (self) fr7timer(*self);
    };
    // Elements loaded at run time (buttons, icons, pictures of a control array) get the
    // framework's events as the designed ones have.
    {
        std::function<void(Control&)> old = form.onElementLoaded;
        // A loaded element is wired even without a Tag. The event procedures read the Tag afresh
        // each time, so one set later is honoured.
        form.onElementLoaded = [old](Control& c) {
            if (old) old(c);
            fr7wireControl(c);
        };
    }
    for (Control* c : form.controls()) {
        // A designed control without a Tag stays unwired; if it gets one later, fr7wireControl
        // must be called for it.
        if (c == label || c == timer || c->tag().isEmpty()) continue;
        fr7wireControl(*c);
    }
    // For a form already loaded the onLoad slot wired above comes too late, so its two calls are
    // made here.
    if (form.isLoaded()) {
        cr7formLoad(form);
        kb7formLoad(form);
    }
}

// Call it once per window: no mark is kept, and a second call would raise the closing event twice
// for one request.
void fr7wireMainWindow(Form& form)
{
    std::function<void(int&, int)> old = form.onQueryUnload;
    form.onQueryUnload = [old](int& cancel, int mode) {
        if (old) old(cancel, mode);
        fr7queryUnload(cancel, mode);
    };
}

// --- form events ----------------------------------------------------------------------

void fr7activate(Form& form)
{
    if (auto& f = fr7modules().balloonActivate) f(form);
    tim7attachForm(form);
}

void fr7deactivate(Form& form)
{
    if (auto& f = fr7modules().balloonDeactivate) f(form);
}

void fr7queryUnload(int& cancel, int mode)
{
    (void)mode;
    cancel = 1; // the main window itself is never unloaded here
    evntS[0].clear(); // a close request, not the suite's end
    // The unload is already refused, so an answer other than 0 leaves the program running with its
    // window open.
    if (raiseEvent(EVNT_CLOSING, EVSRC_GENERAL, 0) == 0) appEnd();
}

void fr7timer(Form& form)
{
    int n = 0;
    // The clock stops itself when tim7tick answers false. A form without a number never reaches
    // tim7tick and is stopped too.
    if (!fr7formNumber(form, &n) || !tim7tick(n)) {
        if (auto* t = form.get<forms::Timer>(QStringLiteral("Timer1"))) {
            t->setEnabled(false);
            t->setInterval(0);
        }
    }
}

namespace {

// Key codes 37 left, 38 up, 39 right and 40 down.
bool isArrow(int k) { return k >= 37 && k <= 40; }

// Alt+arrows move the form by a hundredth of the screen, Alt+Shift+arrows resize it by
// a fiftieth; the form stays reachable on the screen.
void windowKeys(Form& form, int& keyCode, int shift)
{
    // The shift state is compared exactly, so a further modifier held down leaves the key alone.
    if (!isArrow(keyCode) || (shift != 4 && shift != 5)) return;
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    if (sw <= 0 || sh <= 0) return;
    if (shift == 4) {
        int left = form.left(), top = form.top();
        // Whole-number division: on a screen 1920 wide the step is 19, and the left edge stays
        // between 0 and 1824 when moved by key.
        const int dx = sw / 100, dy = sh / 100;
        switch (keyCode) {
            case 38: top = std::max(0, top - dy); break;
            case 37: left = std::max(0, left - dx); break;
            case 40: top = std::min(top + dy, sh * 95 / 100); break;
            case 39: left = std::min(left + dx, sw * 95 / 100); break;
        }
        if (left != form.left() || top != form.top()) form.move(left, top);
    } else {
        int w = form.width(), h = form.height();
        // One step is also the smallest size: 1920 / 50 gives 38, so the width is kept between 38
        // and 1920.
        const int dx = sw / 50, dy = sh / 50;
        switch (keyCode) {
            case 38: h = std::max(dy, h - dy); break;
            case 37: w = std::max(dx, w - dx); break;
            case 40: h = std::min(h + dy, sh); break;
            case 39: w = std::min(w + dx, sw); break;
        }
        if (w != form.width() || h != form.height()) form.move(form.left(), form.top(), w, h);
    }
    // The key is used up even when the form was at its limit and did not move.
    keyCode = 0;
}

} // namespace

// The stages are the list, kb7keyDown, the balloon check, the control's own keys, focus movement
// and the window keys. Their order is their priority, since a stage that sets keyCode to 0 keeps
// the key from the later ones.
void fr7keyDown(Form& form, int& keyCode, int& shift)
{
    // A key that arrives while a handler of an earlier one still runs (it waits in a
    // modal form or box) is dispatched inside it: the earlier dispatch gets its own
    // key state back when the later one ends.
    struct Enclosing {
        // The outermost key-down finds depth 0 and is not nested; one arriving inside it finds 1
        // and is.
        bool nested = g_keyDepth++ > 0;
        bool keyInProgress = g_keyInProgress;
        QPointer<Control> lastKeyControl = g_lastKeyControl;
        ~Enclosing()
        {
            --g_keyDepth;
            // The outermost dispatch restores nothing, so fr7lastKeyControl still answers after
            // the key is done.
            if (!nested) return;
            g_keyInProgress = keyInProgress;
            g_lastKeyControl = lastKeyControl;
        }
    } enclosing;
    Fr7Modules& m = fr7modules();
    // Runs before the active control is read, so a focus change made by this hook counts for the
    // rest of the dispatch.
    if (m.balloonKeyDown) step([&] { m.balloonKeyDown(form); });
    QPointer<Control> active = form.activeControl();
    g_lastKeyControl = active;
    g_keyInProgress = false;
    // However the dispatch ends, a key in progress ends its balloon key (before the
    // enclosing dispatch's state comes back).
    struct Finish {
        // This object must stay declared after the enclosing one: destructors run in reverse
        // order, and it needs the key state of its own dispatch.
        Form& form;
        Fr7Modules& m;
        ~Finish()
        {
            // The call goes through step because an exception leaving a destructor would end the
            // program.
            if (g_keyInProgress && m.balloonKeyEnds) step([&] { m.balloonKeyEnds(form); });
        }
    } finish{form, m};
    // Taken once from the control active at the start; it keeps its value when the list handler
    // makes another control active.
    const bool hasList = active && ut7tagHas(active->tag(), QStringLiteral("L"));

    const bool balloon = m.balloonShowing && m.balloonShowing();
    // Without a balloon, arrows skip kb7keyDown and the balloon check, and g_keyInProgress stays
    // false unless a handler sets it.
    if (isArrow(keyCode) && !balloon) {
        if (hasList) {
            step([&] {
                if (m.listKeyDown && active) {
                    // The hook takes a plain pointer by reference, so a local carries the control
                    // in and brings back the one the handler chose.
                    Control* a = active;
                    m.listKeyDown(a, keyCode, shift);
                    active = a;
                }
            });
            // In a list a plain arrow ends here even if the handler left its code, so it moves no
            // focus. With Alt (bit 4) it goes on and can reach windowKeys.
            if (!(shift & 4)) return;
        }
    } else {
        g_keyInProgress = true;
        step([&] { kb7keyDown(form, keyCode, shift); });
        if (keyCode == 0) return;
        if (hasList && active) {
            step([&] {
                if (m.listKeyDown && active) {
                    Control* a = active;
                    m.listKeyDown(a, keyCode, shift);
                    active = a;
                }
            });
            if (keyCode == 0) return;
        }
        step([&] {
            // A refused key still gets its balloonKeyEnds, as g_keyInProgress is already set. If
            // the hook throws, the code is unchanged and the key counts as accepted.
            if (m.balloonKeyBegins && !m.balloonKeyBegins(form, keyCode, shift)) keyCode = 0;
        });
        if (keyCode == 0) return;
    }

    // The active control's own keys.
    if (active) {
        // The prefix is read only now because the list handler may have changed the active
        // control.
        const QString p = prefixOf(*active);
        step([&] {
            if (in(p, {"T", "E", "FL", "FE", "PL"})) {
                if (m.gridKeyDown) m.gridKeyDown(*active, p, keyCode, shift);
            } else if (p == QLatin1String("C7")) {
                if (m.c7KeyDown) m.c7KeyDown(*active, keyCode, shift);
            }
        });
        if (keyCode == 0) return;
    }

    // Focus movement along the control's links.
    if (g_keepFocus) {
        g_keepFocus = false;
    } else if (active) {
        step([&] {
            const QString c = ut7tagSection(active->tag(), QStringLiteral("C"));
            int number = 0;
            // The first item of the C section, taken as a number, is the starting place within the
            // form; without a C section or a form number nothing moves.
            if (!c.isEmpty() && fr7formNumber(form, &number)) cr7move(number, int(ut7itemVal(c, 1)), keyCode, shift);
        });
        // A handler run by the move may have called fr7keepFocus; clearing it here keeps that
        // request from reaching the next key.
        g_keepFocus = false;
        if (keyCode == 0) return;
    }

    // Comes last, so Alt+arrows move or resize the form only when no earlier stage used the key.
    step([&] { windowKeys(form, keyCode, shift); });
}

void fr7keyPress(Form& form, int& keyAscii)
{
    Fr7Modules& m = fr7modules();
    if (m.balloonKeyPress && !m.balloonKeyPress(keyAscii)) {
        keyAscii = 0;
        return;
    }
    Control* active = form.activeControl();
    if (!active) return;
    const QString p = prefixOf(*active);
    // A "T" control with an L section goes to the grid, not to the list. Both hooks get the
    // character by value and so cannot swallow it.
    if (p != QLatin1String("T") && ut7tagHas(active->tag(), QStringLiteral("L"))) {
        if (m.listKeyPress) m.listKeyPress(*active, keyAscii);
    } else if (p == QLatin1String("T") && keyAscii >= 32) {
        if (m.gridKeyPress) m.gridKeyPress(*active, keyAscii);
    }
}

void fr7keyUp(Form& form, int& keyCode, int& shift)
{
    kb7keyUp(form, keyCode, shift);
    if (keyCode == 0) return;
    // Read after kb7keyUp, so a focus change made there counts.
    Control* active = form.activeControl();
    if (active && prefixOf(*active) == QLatin1String("T") && fr7modules().gridKeyUp)
        fr7modules().gridKeyUp(*active, keyCode, shift);
}

// --- control events ---------------------------------------------------------------------

void fr7click(Control& control)
{
    if (controlEventsIgnored()) return;
    Fr7Modules& m = fr7modules();
    // A refusal comes before balloonClickBegin, so a refused click has neither a begin nor an end.
    if (m.balloonLetsAct && !m.balloonLetsAct(control)) return;
    QPointer<Control> self(&control);
    if (m.balloonClickBegin) m.balloonClickBegin(control);
    if (!self) return;
    fr7runTag(control);
    // The end call is left out when the command destroyed the control, so not every
    // balloonClickBegin is followed by one.
    if (self && m.balloonClickEnd) m.balloonClickEnd(control);
}

void fr7gotFocus(Control& control)
{
    if (controlEventsIgnored()) return;
    Fr7Modules& m = fr7modules();
    if (m.balloonBlocksFocus && m.balloonBlocksFocus(control)) return;
    if (fr7skipFocus > 0) {
        // A gain clears the counter whatever its value, while a loss may leave 1.
        fr7skipFocus = 0;
        return;
    }
    const QString p = prefixOf(control);
    if (p == QLatin1String("T")) {
        if (m.gridGotFocus) m.gridGotFocus(control, p);
    } else if (p == QLatin1String("C7")) {
        if (m.c7GotFocus) m.c7GotFocus(control);
    }
}

void fr7lostFocus(Control& control)
{
    if (controlEventsIgnored()) return;
    Fr7Modules& m = fr7modules();
    if (m.balloonBlocksFocus && m.balloonBlocksFocus(control)) return;
    // Tested before the skip counter, so a suppressed loss does not use up a skip.
    if (evntSuppress != 0) return;
    if (fr7skipFocus > 0) {
        // A value of 10001 or more covers a loss and the gain after it: 10001 becomes 1 here, and
        // the gain turns 1 into 0. A plain 1 is used up by the loss alone.
        fr7skipFocus = fr7skipFocus >= 10001 ? 1 : 0;
        return;
    }
    QPointer<Control> self(&control);
    // The event carries the whole Tag, not one section; the answer of raiseEvent is not used.
    evntS[0] = control.tag();
    evntO[0] = &control;
    raiseEvent(EVNT_LOST_FOCUS, EVSRC_GENERAL, 0);
    // The program's handler may have unloaded the form, so the control is checked before its Tag
    // is read again.
    if (!self) return;
    const QString p = prefixOf(control);
    if (in(p, {"FL", "PL", "T", "E"})) {
        if (m.gridLostFocus) m.gridLostFocus(control, p);
    } else if (p == QLatin1String("C7")) {
        if (m.c7LostFocus) m.c7LostFocus(control);
    }
}

void fr7mouseDown(Control& control, int button, int shift, double x, double y)
{
    // The balloon client hears of the press even while control events are ignored.
    if (auto& f = fr7modules().balloonMouseDown) f(control);
    if (controlEventsIgnored()) return;
    const QString p = prefixOf(control);
    if (in(p, {"F", "FX", "FB"}))
        kbfdownButton(control, button);
    else if (p == QLatin1String("T") && fr7modules().gridMouse)
        fr7modules().gridMouse(control, true, button, shift, x, y);
}

void fr7mouseUp(Control& control, int button, int shift, double x, double y)
{
    if (controlEventsIgnored()) return;
    const QString p = prefixOf(control);
    if (in(p, {"F", "FX", "FB"}))
        kbfshowButton(control);
    else if (p == QLatin1String("T") && fr7modules().gridMouse)
        fr7modules().gridMouse(control, false, button, shift, x, y);
}

void fr7mouseMove(Control& control, int button, int shift, double x, double y)
{
    (void)button;
    (void)shift;
    if (auto& f = fr7modules().balloonMouseMove) f(control, x, y);
}

bool fr7dragOver(Control&, Control&) { return true; }
bool fr7dragDrop(Control&, Control&) { return true; }

namespace {

// Sends the control's D section in evntS[0] and the control in evntO[3]. An answer of 1 means
// evntS[1] holds the new text; it is not cleared beforehand, so the handler must set it when
// answering 1.
void dataEvent(Control& control, int16 code, bool suppressible)
{
    if (suppressible && evntSuppress != 0) return;
    QPointer<Control> self(&control);
    evntF[0] = &control.parentForm();
    evntO[3] = &control;
    evntS[0] = ut7tagSection(control.tag(), QStringLiteral("D"));
    if (raiseEvent(code, EVSRC_GENERAL, 0) == 1 && self) setControlText(control, evntS[1]);
}

} // namespace

void fr7dataEvent1(Control& control) { dataEvent(control, EVNT_CTRL_DATA1, true); }
void fr7dataEvent2(Control& control) { dataEvent(control, EVNT_CTRL_DATA2, true); }
void fr7dataEvent3(Control& control) { dataEvent(control, EVNT_CTRL_DATA3, true); }

// The two numbers travel through evntI[0] and evntI[1] and are read back whatever the answer. The
// event is not suppressible, so it is raised even while evntSuppress is set.
void fr7dataEvent4(Control& control, int16& a, int16& b)
{
    evntI[0] = a;
    evntI[1] = b;
    dataEvent(control, EVNT_CTRL_DATA4, false);
    a = evntI[0];
    b = evntI[1];
}

// --- Tags ---------------------------------------------------------------------------------

void fr7runTag(Control& control)
{
    Fr7Modules& m = fr7modules();
    // Tag and sections are copied before commandBegins runs, so the command is the one that was
    // clicked even if that hook changes the Tag.
    const QString tag = control.tag();
    const QString p = ut7tagPrefix(tag);
    const QString c = ut7tagSection(tag, QStringLiteral("C"));
    if (in(p, {"M", "FB", "F", "SM", "PM", "FP"}) && m.commandBegins) {
        QPointer<Control> self(&control);
        // A command held back ends here, and so does one whose control vanished while the open
        // cell editor was taken in.
        if (!m.commandBegins(control.parentForm()) || !self) return;
    }
    if (p == QLatin1String("PM")) {
        pm7rowClick(&control, -1);
    } else if (p == QLatin1String("M") || p == QLatin1String("FB")) {
        Form& form = control.parentForm();
        // For "FB<C=OK>" evntS[0] is "=OK", evntS[1] is "FB" and evntS[3] the whole Tag; for a
        // menu entry evntS[3] is empty.
        evntS[0] = c;
        evntS[1] = p;
        evntS[2] = ut7tagSection(tag, QStringLiteral("%"));
        evntS[3] = p == QLatin1String("M") ? QString() : tag;
        int n = 0;
        // Without a form number evntI[1] keeps the value it had from an earlier event.
        if (fr7formNumber(form, &n)) evntI[1] = int16(n);
        evntO[0] = &control;
        evntF[0] = &form;
        raiseEvent(p == QLatin1String("M") ? EVNT_MENU : EVNT_COMMAND, EVSRC_GENERAL, 0);
    } else if (p == QLatin1String("FS")) {
        if (m.tabClick) m.tabClick(control);
    } else if (p == QLatin1String("FP")) {
        if (m.pocketOpen) m.pocketOpen(control);
    } else if (in(p, {"FL", "PL", "T", "FE"})) {
        if (m.gridClick) m.gridClick(control, p);
    } else if (p == QLatin1String("FX")) {
        showPlainMessage(QStringLiteral("Buttony FX nie działają, zastąpione przez FB ...."));
    } else if (p == QLatin1String("SM")) {
        if (m.settingsCommand) m.settingsCommand(control, c);
    } else if (p == QLatin1String("F")) {
        // Items 2 to 4 of the C section are an offset right, an offset down and a width. With the
        // control at 300,200 and the items 100,50,0 the command gets left 400, top 250 and the
        // default width 4500.
        int x = 0, y = 0;
        ut7controlPos(control, &x, &y);
        const int dx = int(ut7itemVal(c, 2));
        const int dy = int(ut7itemVal(c, 3));
        int width = int(ut7itemVal(c, 4));
        if (width == 0) width = 4500;
        // For a hidden control the offset to the right is dropped, but the one down still applies:
        // the same example gives left 300, top 250.
        const int left = control.visible() ? x + dx : x;
        if (m.standardCommand) m.standardCommand(control, ut7item(c, 1), left, y + dy, width);
    }
}

// Lends the command to the form's control dm7ctrl and clicks it, so a menu command passes the same
// balloon checks as a real click. With help number 12 "<H 12>" is added to the Tag; a form without
// dm7ctrl does nothing.
void fr7menuCommand(Form& form, int helpNumber, const QString& tagText)
{
    Control* dm = form.control(QStringLiteral("dm7ctrl"));
    if (!dm) return;
    QString t = tagText;
    if (helpNumber > 0) t += QStringLiteral("<H %1>").arg(helpNumber);
    dm->setTag(t);
    fr7click(*dm);
}

void fr7keepFocus() { g_keepFocus = true; }
// Null before the first key-down, when no control was active, and after that control was
// destroyed.
Control* fr7lastKeyControl() { return g_lastKeyControl; }
bool fr7keyInProgress() { return g_keyInProgress; }
// Switching it off during a dispatch keeps balloonKeyEnds from being called at its end; switching
// it on causes the call even for an arrow key.
void fr7setKeyInProgress(bool on) { g_keyInProgress = on; }

void fr7resetForTests()
{
    evntSuppress = 0;
    fr7skipFocus = 0;
    fr7unlockPending = false;
    g_keepFocus = false;
    g_keyInProgress = false;
    g_lastKeyControl = nullptr;
    g_keyDepth = 0;
    // All hooks are dropped, so a test must register its modules again; forms wired earlier keep
    // their wiring.
    fr7modules() = Fr7Modules{};
    fw7resetForTests();
    cr7kbResetForTests();
}
