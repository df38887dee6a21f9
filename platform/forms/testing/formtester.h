#pragma once
// Test support for windows: runs forms on the offscreen platform, sends keys and
// clicks to a control addressed by name and index, records the events that a
// form's handlers saw, and saves screenshots (PNG) for a person to look at.

#include "platform/forms/forms.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QApplication;
class QImage;

namespace forms::testing {

// The program's QApplication, created on first use (offscreen unless the
// environment chooses a platform).
QApplication& app();
// Runs pending events (and waits up to ms milliseconds while doing so).
void processEvents(int ms = 0);
// Runs events until cond holds; false when it did not within the guard (which only stops
// a test that would otherwise hang, so it is long). Between events the wait sleeps, looking
// at cond again at least every kWaitTickMs.
inline constexpr int kWaitTickMs = 5;
bool waitUntil(const std::function<bool()>& cond, int guardMs = 60000);
// Runs pending events and paints every repaint that windows have asked for, now (Qt
// would do it on its next update round): afterwards nothing more is on its way.
void settle();
// Runs events until a single-shot timer of ms has fired: every timer due before it has
// had its turn by then (timers fire in the order they fall due).
void runTimersFor(int ms);

// The folder screenshots go to: $SUITE_SCREENSHOT_DIR, else build/<preset>/screenshots
// beside the build's bin/ folder, else a folder in the temp folder. Created on use.
QString screenshotDir();
// Saves a PNG of the form's window as <dir>/<baseName>.png; returns its path
// (empty when it could not be written).
QString saveScreenshot(Form& form, const QString& baseName);
// What the screen holds where the form's window stands (QScreen::grabWindow): on the
// offscreen platform the window's contents as last flushed, null while nothing of it has
// reached the screen. saveScreenshot renders the window afresh, whatever the screen has.
QImage screenImage(Form& form);
// The form's window as it paints itself now (QWidget::grab), in screenImage's format.
QImage renderedImage(Form& form);

class EventLog {
public:
    void add(const QString& entry) { entries_ << entry; }
    const QStringList& entries() const { return entries_; }
    void clear() { entries_.clear(); }
    int count(const QString& entry) const { return int(entries_.count(entry)); }
    QString joined() const { return entries_.join(QStringLiteral(" | ")); }

private:
    QStringList entries_;
};

// Records every event of a form and its controls as "Name.Event" (keys with their
// code and shift: "Text1.KeyDown 65 2", KeyPress with its code, mouse with button
// and twips). Handlers set before the recorder keep running after the record is
// written; they see (and may change) the same arguments. Mouse moves are recorded
// only when asked.
class EventRecorder {
public:
    EventRecorder(Form& form, EventLog& log, bool mouseMoves = false);
    // Records a control loaded after the recorder was made.
    void attach(Control& c);

private:
    EventLog* log_;
    bool moves_;
};

class FormDriver {
public:
    explicit FormDriver(Form& form);

    // The control; a missing control fails the test (std::runtime_error).
    Control& control(const QString& name, int index = -1) const;
    // Gives the control the focus (as a click would) and sends a key press and release.
    void key(const QString& name, int index, Qt::Key key, Qt::KeyboardModifiers mods = {});
    // A key with a classic code and shift word.
    void keyCode(const QString& name, int index, int keyCode, int shift = 0);
    // A key to whatever has the focus.
    void key(Qt::Key key, Qt::KeyboardModifiers mods = {});
    // Types text into the control, a character at a time (Polish letters included).
    void type(const QString& name, int index, const QString& text);
    // Tab or Shift+Tab from the focused control.
    void tab(bool backwards = false);
    // A left click (or another button) at pos in pixels of the control (its centre by
    // default); lists take the click on their item area.
    void click(const QString& name, int index = -1, Qt::MouseButton button = Qt::LeftButton,
               QPoint pos = QPoint(-1, -1));
    void dblClick(const QString& name, int index = -1, QPoint pos = QPoint(-1, -1));
    // Clicks item row of a list box.
    void clickItem(const QString& name, int index, int row);

    // Places of the window, in pixels of its top-level widget, and what a person does
    // there: the widget that lies at the place (the topmost visible one) gets the event,
    // as it would from the pointer.
    // The place of a point inside a control (pixels of its widget; its centre by default).
    QPoint placeOf(const QString& name, int index = -1, QPoint inControl = QPoint(-1, -1)) const;
    void clickAt(QPoint place, Qt::MouseButton button = Qt::LeftButton);
    // Presses the button at `from`, moves the pointer with it held (a first move where it
    // was pressed, then `steps` equal moves to `to`), and releases it there; the widget pressed on gets the moves and
    // the release, as the pointer's grab gives them.
    void dragAt(QPoint from, QPoint to, Qt::MouseButton button, int steps = 3);
    // Turns the mouse wheel at the place by notches (positive: away from the user; a
    // touchpad turns by parts of one).
    void wheelAt(QPoint place, double notches);
    // Asks the window to close as its close button does.
    void closeWindow();
    QString screenshot(const QString& baseName) { return saveScreenshot(*form_, baseName); }

private:
    QWidget* keyTarget(Control& c) const;
    Form* form_;
};

} // namespace forms::testing
