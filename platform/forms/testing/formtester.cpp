/*
 * Runs forms from test code: it supplies the QApplication, pumps events, takes pictures, logs
 * events and plays keys and mouse. The recorder replaces the handler slots of a form and its
 * controls with wrappers that log first and then call the handler they replaced. The driver finds
 * a control by name, picks the widget inside it that receives the input and sends the events
 * there. Its mouse methods process pending events before they return, while key and type leave
 * that to the caller. Methods that take a place count in pixels of the form's window.
 */
#include "platform/forms/testing/formtester.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace forms::testing {

// Returns the application that already exists, or creates one at the first call. Functions here
// that need Qt's event loop or widgets call it first, so tests need no setup of their own.
QApplication& app()
{
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
    // Must be set before the QApplication is built, since that is when Qt loads its platform
    // plugin. A value from the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so they have to live as long as it does.
    static int argc = 1;
    static char name[] = "forms_test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// With 0 or less it makes one pass over the pending events; otherwise it keeps pumping until ms
// milliseconds have passed, even when nothing is left to do.
void processEvents(int ms)
{
    app();
    if (ms <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // A short sleep, so that the loop does not keep a processor busy while no events come.
        QTest::qSleep(1);
    }
}

// Returns true as soon as cond holds and false when the time runs out first. cond is tested before
// the guard, so a condition that already holds succeeds even with a guard of 0.
bool waitUntil(const std::function<bool()>& cond, int guardMs)
{
    app();
    QDeadlineTimer guard(guardMs);
    // processEvents with a time limit never waits for an event (it drops WaitForMoreEvents)
    // and would spin; the untimed one waits, and a short tick wakes it to look at a
    // condition that no event of this process announces (a file another one writes).
    QTimer tick;
    tick.start(kWaitTickMs);
    while (!cond()) {
        if (guard.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void settle()
{
    app();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // A repaint asked for waits for the window's update request; deliver it at once.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Hidden windows have nothing to repaint.
        if (!w->isVisible()) continue;
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(w, &request);
    }
    // Handles what the repaints themselves have posted.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void runTimersFor(int ms)
{
    app();
    bool fired = false;
    QObject context; // the timer goes with it, whatever happens
    // The lambda refers to the local variable fired. Should the wait give up early, destroying
    // context cancels the timer before fired is gone.
    QTimer::singleShot(ms, Qt::PreciseTimer, &context, [&fired] { fired = true; });
    waitUntil([&fired] { return fired; });
}

// SUITE_SCREENSHOT_DIR comes first, then a screenshots folder beside SUITE_BIN_DIR, then the
// fallback. With SUITE_BIN_DIR set to /work/bin the result is /work/screenshots. The folder is
// created if needed.
QString screenshotDir()
{
    QString dir = qEnvironmentVariable("SUITE_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        const QString bin = qEnvironmentVariable("SUITE_BIN_DIR");
#ifdef SUITE_DEFAULT_SCREENSHOT_DIR
        const QString fallback = QStringLiteral(SUITE_DEFAULT_SCREENSHOT_DIR);
#else
        const QString fallback = QDir::temp().filePath(QStringLiteral("suite-screenshots"));
#endif
        dir = bin.isEmpty() ? fallback : QDir(bin).absoluteFilePath(QStringLiteral("../screenshots"));
    }
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

QString saveScreenshot(Form& form, const QString& baseName)
{
    processEvents();
    const QPixmap shot = form.window()->grab();
    const QString path = QDir(screenshotDir()).filePath(baseName + QStringLiteral(".png"));
    // An empty string tells the caller that the file could not be written.
    return shot.save(path, "PNG") ? path : QString();
}

// Reads the pixels from the screen, so the window has to be visible; otherwise the image is null.
// renderedImage has the widget paint itself instead and does not need that.
QImage screenImage(Form& form)
{
    app();
    QWidget* w = form.window();
    QScreen* screen = w->screen();
    if (!screen || !w->isVisible()) return {};
    return screen->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage renderedImage(Form& form)
{
    app();
    // The same pixel format as screenImage, so that the two can be compared directly.
    return form.window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// --- EventRecorder ----------------------------------------------------------------

namespace {

using Slot0 = std::function<void()>;
using SlotKey = std::function<void(int&, int&)>;
using SlotAscii = std::function<void(int&)>;
using SlotMouse = std::function<void(int, int, double, double)>;
using SlotUnload = std::function<void(int&, int)>;

// The wrapper holds copies of the old handler and the log pointer, not the recorder. The recorder
// may therefore go first, but the log must outlive the slots. A handler assigned later replaces
// the wrapper and is not logged.
void wrap(Slot0& slot, EventLog* log, const QString& what)
{
    Slot0 old = slot;
    slot = [log, what, old] {
        log->add(what);
        if (old) old();
    };
}

void wrap(SlotKey& slot, EventLog* log, const QString& what)
{
    SlotKey old = slot;
    slot = [log, what, old](int& k, int& s) {
        // Logged before the old handler runs, so the line shows the values as they arrived even if
        // the handler changes them. Code 65 with shift 0 ends the line with "65 0".
        log->add(QStringLiteral("%1 %2 %3").arg(what).arg(k).arg(s));
        if (old) old(k, s);
    };
}

void wrap(SlotAscii& slot, EventLog* log, const QString& what)
{
    SlotAscii old = slot;
    slot = [log, what, old](int& a) {
        log->add(QStringLiteral("%1 %2").arg(what).arg(a));
        // The argument is passed on by reference, so the old handler can still change the key.
        if (old) old(a);
    };
}

void wrap(SlotMouse& slot, EventLog* log, const QString& what)
{
    SlotMouse old = slot;
    slot = [log, what, old](int b, int s, double x, double y) {
        log->add(QStringLiteral("%1 %2 %3 %4 %5").arg(what).arg(b).arg(s).arg(x).arg(y));
        if (old) old(b, s, x, y);
    };
}

} // namespace

// Wraps the slots of the form and of the controls it has now. Controls created later are not
// logged until attach is called for them. Recording the same form twice stacks the wrappers and
// logs each event twice.
EventRecorder::EventRecorder(Form& form, EventLog& log, bool mouseMoves) : log_(&log), moves_(mouseMoves)
{
    const QString f = form.name().isEmpty() ? QStringLiteral("Form") : form.name();
    wrap(form.onLoad, log_, f + ".Load");
    wrap(form.onActivate, log_, f + ".Activate");
    wrap(form.onDeactivate, log_, f + ".Deactivate");
    wrap(form.onResize, log_, f + ".Resize");
    wrap(form.onClick, log_, f + ".Click");
    wrap(form.onDblClick, log_, f + ".DblClick");
    wrap(form.onKeyDown, log_, f + ".KeyDown");
    wrap(form.onKeyPress, log_, f + ".KeyPress");
    wrap(form.onKeyUp, log_, f + ".KeyUp");
    wrap(form.onMouseDown, log_, f + ".MouseDown");
    wrap(form.onMouseUp, log_, f + ".MouseUp");
    // Mouse moves are recorded on request only, as they can flood a log.
    if (moves_) wrap(form.onMouseMove, log_, f + ".MouseMove");
    {
        // This slot has a signature that no wrap overload takes, so it is wrapped by hand. The old
        // handler still gets cancel by reference and can stop the unload.
        SlotUnload old = form.onQueryUnload;
        EventLog* l = log_;
        form.onQueryUnload = [l, f, old](int& cancel, int mode) {
            l->add(QStringLiteral("%1.QueryUnload %2").arg(f).arg(mode));
            if (old) old(cancel, mode);
        };
    }
    wrap(form.onUnload, log_, f + ".Unload");
    for (Control* c : form.controls()) attach(*c);
}

void EventRecorder::attach(Control& c)
{
    const QString n = c.displayName();
    wrap(c.onClick, log_, n + ".Click");
    wrap(c.onDblClick, log_, n + ".DblClick");
    wrap(c.onGotFocus, log_, n + ".GotFocus");
    wrap(c.onLostFocus, log_, n + ".LostFocus");
    wrap(c.onChange, log_, n + ".Change");
    wrap(c.onKeyDown, log_, n + ".KeyDown");
    wrap(c.onKeyPress, log_, n + ".KeyPress");
    wrap(c.onKeyUp, log_, n + ".KeyUp");
    wrap(c.onMouseDown, log_, n + ".MouseDown");
    wrap(c.onMouseUp, log_, n + ".MouseUp");
    if (moves_) wrap(c.onMouseMove, log_, n + ".MouseMove");
    // The slots below exist only in certain control types, so the type is tested at run time.
    if (auto* t = dynamic_cast<Timer*>(&c)) wrap(t->onTimer, log_, n + ".Timer");
    if (auto* s = dynamic_cast<ScrollBar*>(&c)) wrap(s->onScroll, log_, n + ".Scroll");
    if (auto* l = dynamic_cast<ListBox*>(&c)) {
        auto old = l->onItemCheck;
        EventLog* log = log_;
        l->onItemCheck = [log, n, old](int item) {
            log->add(QStringLiteral("%1.ItemCheck %2").arg(n).arg(item));
            if (old) old(item);
        };
    }
    if (auto* fl = dynamic_cast<FileListBox*>(&c)) {
        wrap(fl->onPathChange, log_, n + ".PathChange");
        wrap(fl->onPatternChange, log_, n + ".PatternChange");
    }
}

// --- FormDriver -------------------------------------------------------------------

FormDriver::FormDriver(Form& form) : form_(&form) { app(); }

// Throws instead of returning null, so callers can use the result unchecked. The message gives the
// index only when it is 0 or more.
Control& FormDriver::control(const QString& name, int index) const
{
    Control* c = form_->control(name, index);
    if (!c)
        throw std::runtime_error("no control " + name.toStdString()
                                 + (index >= 0 ? "(" + std::to_string(index) + ")" : std::string()));
    return *c;
}

// Gives the control the focus and returns the widget that really has it, which may be an inner
// part of the control. If the focus is refused, or no widget has it, the control's own widget is
// used, and the window when there is none.
QWidget* FormDriver::keyTarget(Control& c) const
{
    if (c.setFocus()) {
        processEvents();
        if (QWidget* f = QApplication::focusWidget()) return f;
    }
    return c.widget() ? c.widget() : form_->window();
}

void FormDriver::key(const QString& name, int index, Qt::Key k, Qt::KeyboardModifiers mods)
{
    QWidget* w = keyTarget(control(name, index));
    QTest::keyClick(w, k, mods);
}

void FormDriver::keyCode(const QString& name, int index, int code, int shift)
{
    Qt::KeyboardModifiers mods = modifiersOf(shift);
    // Qt tells keypad keys from the others by this modifier, not by the key code.
    if (code >= vbKey::Numpad0 && code <= vbKey::Divide) mods |= Qt::KeypadModifier;
    key(name, index, qtKeyOf(code), mods);
}

// Sends the key wherever the focus is now, without moving it; with no focus it goes to the window.
void FormDriver::key(Qt::Key k, Qt::KeyboardModifiers mods)
{
    QWidget* w = QApplication::focusWidget();
    if (!w) w = form_->window();
    QTest::keyClick(w, k, mods);
}

void FormDriver::type(const QString& name, int index, const QString& text)
{
    QWidget* w = keyTarget(control(name, index));
    // A key handler may close the form or destroy the widget; the guard then turns null and the
    // typing stops.
    QPointer<QWidget> guard(w);
    for (QChar ch : text) {
        if (!guard) break;
        Qt::KeyboardModifiers mods;
        Qt::Key k = Qt::Key_unknown;
        const char16_t u = ch.unicode();
        if (u >= 'a' && u <= 'z') {
            // Qt has one key code for both cases of a letter, the capital's, so 'a' and 'A' both
            // give Key_A and differ by Shift and by the text sent.
            k = Qt::Key(Qt::Key_A + (u - 'a'));
        } else if (u >= 'A' && u <= 'Z') {
            k = Qt::Key(Qt::Key_A + (u - 'A'));
            mods = Qt::ShiftModifier;
        } else if (u >= '0' && u <= '9') {
            k = Qt::Key(Qt::Key_0 + (u - '0'));
        } else if (u == ' ') {
            k = Qt::Key_Space;
        } else if (u < 128) {
            // For printable ASCII characters Qt's key codes equal the character codes.
            k = Qt::Key(u);
        } else if (ch.isUpper()) {
            mods = Qt::ShiftModifier;
        }
        // The character travels as the event's text, so one beyond ASCII arrives properly although
        // its key stays Key_unknown.
        QTest::sendKeyEvent(QTest::Press, w, k, QString(ch), mods);
        if (!guard) break;
        QTest::sendKeyEvent(QTest::Release, w, k, QString(ch), mods);
    }
}

void FormDriver::tab(bool backwards)
{
    QWidget* w = QApplication::focusWidget();
    if (!w) w = form_->window();
    // Qt reports Shift+Tab as a key of its own, Backtab, with Shift held.
    QTest::keyClick(w, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    processEvents();
}

namespace {
// A scroll area gets its mouse events on the viewport, not on the outer widget, so clicks on lists
// have to go there.
QWidget* mouseTarget(Control& c)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(c.widget())) return area->viewport();
    return c.widget();
}
} // namespace

void FormDriver::click(const QString& name, int index, Qt::MouseButton button, QPoint pos)
{
    QWidget* w = mouseTarget(control(name, index));
    if (!w) return;
    // A negative x stands for the centre of the widget.
    if (pos.x() < 0) pos = w->rect().center();
    QTest::mouseClick(w, button, Qt::NoModifier, pos);
    processEvents();
}

void FormDriver::dblClick(const QString& name, int index, QPoint pos)
{
    QWidget* w = mouseTarget(control(name, index));
    if (!w) return;
    if (pos.x() < 0) pos = w->rect().center();
    // The old platform's sequence: press, release, double-click, release.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, pos);
    processEvents();
}

void FormDriver::clickItem(const QString& name, int index, int row)
{
    auto* list = qobject_cast<QListWidget*>(control(name, index).widget());
    if (!list || !list->item(row)) throw std::runtime_error("no list item to click");
    // visualItemRect counts in viewport pixels, which is why the click goes to the viewport.
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    processEvents();
}

// Turns a place in a control into one in the window, ready for clickAt, dragAt and wheelAt. In a
// child widget at 10, 20 of the window, the place 5, 5 becomes 15, 25.
QPoint FormDriver::placeOf(const QString& name, int index, QPoint inControl) const
{
    QWidget* w = mouseTarget(control(name, index));
    if (!w) throw std::runtime_error("control " + name.toStdString() + " has no widget");
    if (inControl.x() < 0) inControl = w->rect().center();
    return w->mapTo(form_->window(), inControl);
}

namespace {
// The widget at a place of the window and the place in its own pixels.
QWidget* widgetAt(QWidget* window, QPoint place, QPoint& local)
{
    QWidget* w = window->childAt(place);
    // childAt finds nothing on the bare background, where the window itself is the target.
    if (!w) w = window;
    local = w->mapFrom(window, place);
    return w;
}
} // namespace

void FormDriver::clickAt(QPoint place, Qt::MouseButton button)
{
    QPoint local;
    QWidget* w = widgetAt(form_->window(), place, local);
    QTest::mouseClick(w, button, Qt::NoModifier, local);
    processEvents();
}

// Presses at from, moves to to in steps and releases there. All events go to the widget under the
// press, even once the pointer has left it, as with a real mouse grab.
void FormDriver::dragAt(QPoint from, QPoint to, Qt::MouseButton button, int steps)
{
    QWidget* window = form_->window();
    QPoint local;
    QWidget* w = widgetAt(window, from, local);
    QPointer<QWidget> grabbed(w);
    auto send = [&](QEvent::Type type, QPoint place, Qt::MouseButtons held) {
        // A handler may have destroyed the widget during the drag; the remaining events are then
        // dropped.
        if (!grabbed) return;
        // Mapped anew for each event, because the widget may itself move while it is dragged.
        const QPoint at = grabbed->mapFrom(window, place);
        QMouseEvent e(type, QPointF(at), QPointF(grabbed->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(grabbed, &e);
    };
    send(QEvent::MouseButtonPress, from, button);
    processEvents();
    steps = std::max(1, steps);
    for (int i = 0; i <= steps; ++i) {
        // Counting from 0 up to steps sends steps + 1 moves: from x 0 to 100 in 4 steps gives 0,
        // 25, 50, 75 and 100. Multiplying before dividing makes the last one land exactly on to.
        const QPoint p = from + (to - from) * i / steps;
        send(QEvent::MouseMove, p, button);
        processEvents();
    }
    // The last argument lists the buttons still down after the event, so a release passes none.
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    processEvents();
}

void FormDriver::wheelAt(QPoint place, double notches)
{
    QPoint local;
    QWidget* w = widgetAt(form_->window(), place, local);
    // Qt counts 120 units to a wheel notch, so half a notch is 60; a negative value turns the
    // wheel the other way.
    QWheelEvent e(QPointF(local), QPointF(w->mapToGlobal(local)), QPoint(), QPoint(0, int(std::lround(120 * notches))),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent through the application, which passes a wheel the widget leaves to its parents.
    QApplication::sendEvent(w, &e);
    processEvents();
}

void FormDriver::closeWindow()
{
    // close() sends a close event, which the window can refuse, so it may still be open
    // afterwards.
    form_->window()->close();
    processEvents();
}

} // namespace forms::testing
