/*
 * Plays scripted input on a window instead of waiting for a person: run() shows a form modeless,
 * takes steps off the front of one queue and turns them into synthetic key and mouse events until
 * the form closes. The steps come from step(), called directly or for the lines of a script file,
 * and sit with the log path and the record of shown windows in a single process-wide Seam. The
 * environment is read lazily through enabled(), unless enable() or disable() has already settled
 * the matter. Separately, watchPlaces() collects forms whose screen positions and texts a timer
 * writes to a file. The helpers at the end read escapes, mask passwords and handle log and script
 * files without keeping state.
 */
#include "ui/formseam.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/forms.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <deque>

namespace {

enum class Verb { Type, Key, Click, Command, Wait };

// One parsed script line. Command and Wait put their whole operand into argument and leave control
// empty; the other verbs name a control first.
struct Step {
    Verb verb = Verb::Type;
    QString form;
    QString control; // name
    // -1 means that no brackets were written: "Input" gives -1, while "Input(0)" gives 0.
    int index = -1;
    QString argument;
    QString line; // as written
};

struct Seam {
    bool on = false;
    // Set once the environment has been looked at, or once enable() or disable() has been called,
    // so a later enabled() cannot overturn that choice.
    bool envRead = false;
    // Shared by all windows, including one opened by a step of another, so its order is the order
    // in which windows must ask for steps.
    std::deque<Step> steps;
    std::function<void(forms::Form&)> look;
    std::vector<fr7seam::Shown> shown;
    QString logPath;
};

Seam& seam()
{
    // Allocated and not deleted, so the state stays usable while other static objects are
    // destroyed at exit.
    static Seam* s = new Seam;
    return *s;
}

void log(const QString& line)
{
    Seam& s = seam();
    if (s.logPath.isEmpty()) return;
    fr7seam::appendLogLine(s.logPath, line);
}

// A type step as written, with the typed text given as shown.
QString typedLine(const Step& st, const QString& shownText)
{
    return st.form + QStringLiteral(" type ") + st.control
        + (st.index >= 0 ? QStringLiteral("(%1)").arg(st.index) : QString()) + QLatin1Char(' ') + shownText;
}

// A step as a refusal quotes it: typed text is always masked, since the box it was meant
// for (in another window, or missing) cannot be looked at and may be a password box.
QString quotedLine(const Step& st)
{
    return st.verb == Verb::Type ? typedLine(st, fr7seam::maskOf(st.argument)) : st.line;
}

// Callers rely on this not returning: they use a pointer right after the check that leads here.
// The log line goes first because qFatal() ends the process.
[[noreturn]] void scriptError(const forms::Form& form, const QString& why)
{
    log(QStringLiteral("!\t") + form.name() + QLatin1Char('\t') + why);
    qFatal("fr7seam: %s (window %s)", qPrintable(why), qPrintable(form.name()));
}

void readEnvironment()
{
    Seam& s = seam();
    if (s.envRead) return;
    // Set even when neither variable turns out to be present, so later calls do not read the
    // environment again.
    s.envRead = true;
    fr7seam::fromEnvironment("SUITE_FORM_SCRIPT", "SUITE_FORM_LOG", "fr7seam: the script", fr7seam::enable,
                             fr7seam::setLog, fr7seam::loadScript);
}

bool parseControl(const QString& text, QString* name, int* index)
{
    // Anchored at both ends, so "Input(1)" gives the name Input and index 1, while "Input(1)x" or
    // "1Input" is refused. The outputs are written after a match and otherwise left alone.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)(?:\\((\\d+)\\))?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return false;
    *name = m.captured(1);
    *index = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
    return true;
}

// Delivers what an action has posted or queued, so that its handlers have run before the next step
// looks at the window.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Keys go to the widget that really holds the focus, which may be a child inside the control or
// another widget if a focus handler moved it. The result may be null when the control has no
// widget, so callers test it.
QWidget* keyTarget(forms::Control& c)
{
    if (c.setFocus()) {
        settle();
        if (QWidget* f = QApplication::focusWidget()) return f;
    }
    return c.widget();
}

void sendKey(QWidget* w, int qtKey, Qt::KeyboardModifiers mods, const QString& text)
{
    // Handling the press may destroy the widget, for instance when the key closes its window; the
    // release is then dropped.
    QPointer<QWidget> guard(w);
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QCoreApplication::sendEvent(w, &press);
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QCoreApplication::sendEvent(w, &release);
}

void typeText(forms::Control& c, const QString& text)
{
    // The target is chosen once for the whole text. If a handler moves the focus halfway, the
    // remaining characters still go to the first widget, and typing stops if that widget is
    // destroyed.
    QWidget* w = keyTarget(c);
    if (!w) return;
    QPointer<QWidget> guard(w);
    for (QChar ch : text) {
        if (!guard) break;
        Qt::KeyboardModifiers mods;
        // A character outside the ranges below keeps Key_unknown and reaches the widget through
        // the event's text alone.
        int k = Qt::Key_unknown;
        const char16_t u = ch.unicode();
        if (u >= 'a' && u <= 'z') {
            // Qt has one key code per letter: 'c' gives Key_A + 2, which is Key_C, and 'C' gives
            // the same code with Shift added.
            k = Qt::Key_A + (u - 'a');
        } else if (u >= 'A' && u <= 'Z') {
            k = Qt::Key_A + (u - 'A');
            mods = Qt::ShiftModifier;
        } else if (u >= '0' && u <= '9') {
            k = Qt::Key_0 + (u - '0');
        } else if (u == ' ') {
            k = Qt::Key_Space;
        } else if (u < 128 && u >= 32) {
            // Qt's key codes for printable ASCII equal the character codes, so '-' (45) is
            // Key_Minus. No Shift is reported for these, even for a character such as '!'.
            k = u;
        } else if (ch.isUpper()) {
            mods = Qt::ShiftModifier;
        }
        sendKey(w, k, mods, QString(ch));
        settle();
    }
}

// Takes pos in w's own coordinates; w must not be null. The release reports no button as held,
// since the left one has just gone up.
void clickAt(QWidget* w, QPoint pos)
{
    QPointer<QWidget> guard(w);
    const QPointF local(pos);
    const QPointF global(w->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    if (!guard) return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

QWidget* mouseTarget(forms::Control& c)
{
    // A scroll area receives its mouse events on the viewport, and item rectangles are measured
    // there too, so clicks must go to it rather than to the outer frame.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(c.widget())) return area->viewport();
    return c.widget();
}

forms::Control* commandControl(forms::Form& form, const QString& command)
{
    // The first usable match wins. Hidden or disabled controls are passed over, so several may
    // carry the same command as long as one can be clicked.
    for (forms::Control* c : form.controls()) {
        if (ut7tagSection(c->tag(), QStringLiteral("C")) != command) continue;
        // The control's own flag is not enough: the widget's isVisible() is also false when a
        // parent is hidden.
        if (!c->visible() || !c->enabled() || !c->widget() || !c->widget()->isVisible()) continue;
        return c;
    }
    return nullptr;
}

void play(forms::Form& form, const Step& st)
{
    // Wait and Command name no control, so both are finished before the lookup below, which would
    // otherwise abort the script.
    if (st.verb == Verb::Wait) {
        // The window stays on screen, its events running, until the test's file appears.
        while (!QFileInfo::exists(st.argument)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Keeps the polling from occupying a processor core while no events arrive. The loop
            // has no time limit of its own.
            QThread::msleep(10);
        }
        return;
    }
    if (st.verb == Verb::Command) {
        forms::Control* c = commandControl(form, st.argument);
        if (!c) scriptError(form, QStringLiteral("no visible, enabled control runs \"%1\"").arg(st.argument));
        if (QWidget* w = mouseTarget(*c)) clickAt(w, w->rect().center());
        settle();
        return;
    }
    forms::Control* c = form.control(st.control, st.index);
    if (!c) scriptError(form, QStringLiteral("no control %1 for \"%2\"").arg(st.control, quotedLine(st)));
    switch (st.verb) {
        case Verb::Type: typeText(*c, st.argument); break;
        case Verb::Key: {
            // The items count from 1: in "KEY_RETURN,1" the first is the key's name and the second
            // the shift bits.
            const int code = kb7keyCode(ut7item(st.argument, 1));
            const int shift = int(ut7itemVal(st.argument, 2));
            if (code == 0) scriptError(form, QStringLiteral("unknown key in \"%1\"").arg(quotedLine(st)));
            QWidget* w = keyTarget(*c);
            if (!w) break;
            QString text;
            // Return (13) and Escape (27) carry their control character as text, as a keyboard's
            // events do. Other keys go with empty text, so they bring no character to insert; that
            // is the job of a type step.
            if (code == 13) text = QStringLiteral("\r");
            if (code == 27) text = QString(QChar(27));
            sendKey(w, forms::qtKeyOf(code), forms::modifiersOf(shift), text);
            break;
        }
        case Verb::Click: {
            QWidget* w = mouseTarget(*c);
            if (!w) break;
            QPoint pos = w->rect().center();
            // Without an argument the click lands in the middle of the control. With one the
            // control must be a list, and item 2 is its third entry.
            if (!st.argument.isEmpty()) {
                auto* list = qobject_cast<QListWidget*>(c->widget());
                const int item = st.argument.toInt();
                if (!list || !list->item(item))
                    scriptError(form, QStringLiteral("no list item for \"%1\"").arg(quotedLine(st)));
                // Scrolled first, because visualItemRect() is relative to the viewport and an item
                // out of view would give a point outside it.
                list->scrollToItem(list->item(item));
                pos = list->visualItemRect(list->item(item)).center();
            }
            clickAt(w, pos);
            break;
        }
        // Both verbs have returned above; they are listed to keep the switch complete.
        case Verb::Command:
        case Verb::Wait: break;
    }
    settle();
}

// A form counts as closed when it is destroyed, unloaded or hidden. The pointer is tested first,
// since a destroyed form leaves it null.
bool isOpen(const QPointer<forms::Form>& form) { return form && form->isLoaded() && form->visible(); }

} // namespace

namespace fr7seam {

void enable()
{
    Seam& s = seam();
    s.on = true;
    // An explicit call takes the place of the environment. The log path is left as it is, so
    // setLog() may come before or after.
    s.envRead = true;
    s.steps.clear();
    s.shown.clear();
    s.look = nullptr;
}

void disable()
{
    Seam& s = seam();
    s.on = false;
    // Without this the next enabled() could read the environment and switch the seam on again. The
    // record of shown windows is kept, so a test can still read it.
    s.envRead = true;
    s.steps.clear();
    s.look = nullptr;
}

bool enabled()
{
    readEnvironment();
    return seam().on;
}

bool step(const QString& line, QString* error)
{
    // Returns false so that a refusal is a single return statement; the caller may pass no error
    // string.
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // The third group starts after exactly one blank and keeps any further ones. "PassFrm type
    // Input(0) KOWALSKI" splits into PassFrm, type and "Input(0) KOWALSKI".
    static const QRegularExpression re(QStringLiteral("^\\s*(\\S+)\\s+(\\S+)(?: (.*))?$"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch()) return fail(QStringLiteral("a step needs a window and a verb"));
    Step st;
    st.form = m.captured(1);
    st.line = line;
    const QString verb = m.captured(2).toLower();
    // The text after the verb and one blank.
    QString rest = m.captured(3);
    if (verb == QLatin1String("command")) {
        st.verb = Verb::Command;
        st.argument = rest.trimmed();
        if (st.argument.isEmpty()) return fail(QStringLiteral("a command step needs its command"));
    } else if (verb == QLatin1String("wait")) {
        st.verb = Verb::Wait;
        st.argument = rest.trimmed();
        if (st.argument.isEmpty()) return fail(QStringLiteral("a wait step needs its file"));
    } else {
        if (verb == QLatin1String("type"))
            st.verb = Verb::Type;
        else if (verb == QLatin1String("key"))
            st.verb = Verb::Key;
        else if (verb == QLatin1String("click"))
            st.verb = Verb::Click;
        else
            return fail(QStringLiteral("unknown verb \"%1\"").arg(verb));
        while (rest.startsWith(QLatin1Char(' '))) rest.remove(0, 1);
        // The first blank ends the control's name and the argument starts right after it, so a
        // second blank belongs to the text: "Input(0)  AB" types " AB".
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        const QString control = blank < 0 ? rest : rest.left(blank);
        if (!parseControl(control, &st.control, &st.index))
            return fail(QStringLiteral("\"%1\" is not a control").arg(control));
        QString arg = blank < 0 ? QString() : rest.mid(blank + 1);
        // Blanks count in typed text, so it is not trimmed. With no text the argument is empty and
        // the step types nothing.
        st.argument = st.verb == Verb::Type ? fr7seam::unescapeText(arg, true) : arg.trimmed();
        if (st.verb == Verb::Key && st.argument.isEmpty()) return fail(QStringLiteral("a key step needs its key"));
    }
    // Reached after every check has passed, so a refused line leaves the queue unchanged.
    seam().steps.push_back(st);
    return true;
}

bool loadScript(const QString& path, QString* error)
{
    return readScriptLines(path, error, [error](const QString& line, int n) {
        QString why;
        if (step(line, &why)) return true;
        if (error) *error = QStringLiteral("line %1: %2").arg(n).arg(why);
        return false;
    });
}

int pendingSteps() { return int(seam().steps.size()); }
void onShown(std::function<void(forms::Form&)> look) { seam().look = std::move(look); }
const std::vector<Shown>& shown() { return seam().shown; }
void setLog(const QString& path) { seam().logPath = path; }

bool run(forms::Form& form)
{
    if (!enabled()) return false;
    Seam& s = seam();
    // Any event handled from here on may destroy the form, so the loop asks this pointer before
    // touching the reference again.
    QPointer<forms::Form> guard(&form);
    form.show(0);
    settle();
    s.shown.push_back(Shown{form.name(), form.caption(), {}});
    // An index rather than a reference: a step may open another window, whose own run() appends to
    // the vector and may move its elements.
    const size_t record = s.shown.size() - 1;
    log(QStringLiteral("shown\t") + form.name() + QLatin1Char('\t') + form.caption());
    if (s.look) s.look(form);
    settle();
    while (isOpen(guard)) {
        if (s.steps.empty()) scriptError(form, QStringLiteral("no scripted step closes the window"));
        const Step st = s.steps.front();
        if (st.form.compare(form.name(), Qt::CaseInsensitive) != 0)
            scriptError(form, QStringLiteral("the next step \"%1\" is for another window").arg(quotedLine(st)));
        // Removed before it is played, because a click that opens a second window enters run()
        // again, and that call must find its own step at the front.
        s.steps.pop_front();
        s.shown[record].steps << st.line;
        QString logged = st.line;
        // Decided before the step is played, while the control can still be examined; afterwards
        // the window may be gone.
        if (st.verb == Verb::Type) {
            forms::Control* target = form.control(st.control, st.index);
            // A box that cannot be found cannot be told from a password box.
            if (!target || fr7seam::isSecretInput(target->widget())) logged = quotedLine(st);
        }
        log(QStringLiteral("step\t") + form.name() + QLatin1Char('\t') + logged);
        play(form, st);
    }
    // A destroyed form can no longer give its name, so the name comes from the record.
    log(QStringLiteral("closed\t") + (guard ? guard->name() : s.shown[record].form));
    return true;
}

} // namespace fr7seam

// --- The places of the windows for a test from outside --------------------------------------

namespace {

struct Places {
    QString path;
    bool read = false;
    std::vector<QPointer<forms::Form>> forms;
    QPointer<QTimer> timer;
    // The text last prepared for the file, compared to avoid rewriting it when nothing has
    // changed.
    QString last;
};

Places& places()
{
    static Places p;
    // The path is fixed at the first call, so the application's name must be set before then.
    if (!p.read) {
        p.read = true;
        p.path = qEnvironmentVariable("SUITE_FORM_PLACES");
        // One file per program: the programs a test starts share the variable.
        if (!p.path.isEmpty()) p.path += QLatin1Char('.') + QCoreApplication::applicationName();
    }
    return p;
}

// The input line of a password box (one that hides what is typed), or nullptr.
const QLineEdit* secretLine(const QWidget* widget)
{
    const auto* le = qobject_cast<const QLineEdit*>(widget);
    // A composite control holds its input line as a child, so the first one below the widget is
    // examined. Every echo mode other than Normal counts as hiding.
    if (!le && widget) le = widget->findChild<const QLineEdit*>();
    return le && le->echoMode() != QLineEdit::Normal ? le : nullptr;
}

QString oneLine(QString t)
{
    // Backslashes go first; otherwise those added by the later replacements would be doubled.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    // The pair is replaced before its single characters, so one Windows line break becomes one
    // escape and not two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    t.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
    return t;
}

QString placesText()
{
    QString out;
    const auto tab = QLatin1Char('\t');
    for (const QPointer<forms::Form>& f : places().forms) {
        if (!f || !f->isLoaded() || !f->window() || !f->window()->isVisible()) continue;
        QWidget* w = f->window();
        const QPoint o = w->mapToGlobal(QPoint(0, 0));
        out += QStringLiteral("form\t") + f->name() + tab + oneLine(f->caption()) + tab + QString::number(o.x()) + tab
            + QString::number(o.y()) + tab + QString::number(w->width()) + tab + QString::number(w->height()) + tab
            + (w->isActiveWindow() ? QLatin1Char('1') : QLatin1Char('0')) + tab
            + QString::number(w->windowHandle() ? w->windowHandle()->winId() : 0) + QLatin1Char('\n');
        for (forms::Control* c : f->controls()) {
            // A menu title where it stands on the menu bar, an item while its menu is open.
            if (auto* m = qobject_cast<forms::Menu*>(c)) {
                if (!m->visible()) continue;
                QWidget* host = nullptr;
                QRect r;
                if (forms::Menu* parent = m->parentMenu()) {
                    QMenu* sub = parent->action()->menu();
                    // While the menu is closed, host stays null and the item is left out below.
                    if (sub && sub->isVisible()) host = sub, r = sub->actionGeometry(m->action());
                } else if (QMenuBar* bar = f->menuBar(); bar && bar->isVisible()) {
                    host = bar, r = bar->actionGeometry(m->action());
                }
                if (!host || r.isEmpty()) continue;
                const QPoint p = host->mapToGlobal(r.topLeft());
                out += QStringLiteral("control\t") + f->name() + tab + c->name() + tab + QString::number(c->index())
                    + tab + oneLine(ut7tagSection(c->tag(), QStringLiteral("C"))) + tab
                    + (c->enabled() ? QLatin1Char('1') : QLatin1Char('0')) + tab + QString::number(p.x()) + tab
                    + QString::number(p.y()) + tab + QString::number(r.width()) + tab + QString::number(r.height())
                    + tab + oneLine(m->caption()) + QLatin1Char('\n');
                continue;
            }
            QWidget* cw = c->widget();
            // Leaves out controls hidden by any parent up to the window, such as those on a page
            // not in front, and widgets that are not inside this window.
            if (!cw || !cw->isVisibleTo(w) || !w->isAncestorOf(cw)) continue;
            const QPoint p = cw->mapToGlobal(QPoint(0, 0));
            // The order of the tests matters: the password test precedes those for input controls,
            // so a hidden text becomes its mask before a later branch could copy it. A list
            // without a current entry falls through and leaves the text empty.
            QString text;
            if (auto* l = qobject_cast<forms::Label*>(c))
                text = l->caption();
            else if (fr7seam::isSecretInput(cw))
                text = fr7seam::maskOf(secretLine(cw)->text());
            else if (auto* t = qobject_cast<forms::TextBox*>(c))
                text = t->text();
            else if (auto* m = qobject_cast<forms::MaskEdBox*>(c))
                text = m->text();
            else if (auto* o = qobject_cast<forms::OptionButton*>(c))
                text = o->caption();
            else if (auto* l = qobject_cast<forms::ListBox*>(c); l && l->listIndex() >= 0)
                text = l->list(l->listIndex());
            else if (auto* b = qobject_cast<forms::ComboBox*>(c))
                text = b->text();
            out += QStringLiteral("control\t") + f->name() + tab + c->name() + tab + QString::number(c->index()) + tab
                + oneLine(ut7tagSection(c->tag(), QStringLiteral("C"))) + tab
                + (c->enabled() ? QLatin1Char('1') : QLatin1Char('0')) + tab + QString::number(p.x()) + tab
                + QString::number(p.y()) + tab + QString::number(cw->width()) + tab + QString::number(cw->height())
                + tab + oneLine(text) + QLatin1Char('\n');
            // The tabs of a tab row where they stand, so a test clicks a tab as a person does.
            if (auto* t = qobject_cast<forms::TabControl*>(c)) {
                if (auto* bar = cw->findChild<QTabBar*>()) {
                    for (int i = 0; i < bar->count(); ++i) {
                        const QRect r = bar->tabRect(i);
                        // Skipped tabs keep their number: with tab 1 of three hidden, the lines
                        // carry 0 and 2.
                        if (!bar->isTabVisible(i) || r.isEmpty()) continue;
                        const QPoint tp = bar->mapToGlobal(r.topLeft());
                        out += QStringLiteral("tab\t") + f->name() + tab + c->name() + tab + QString::number(c->index())
                            + tab + QString::number(i) + tab
                            + (bar->isTabEnabled(i) ? QLatin1Char('1') : QLatin1Char('0')) + tab
                            + QString::number(tp.x()) + tab + QString::number(tp.y()) + tab + QString::number(r.width())
                            + tab + QString::number(r.height()) + tab + oneLine(t->tabCaption(i)) + QLatin1Char('\n');
                    }
                }
            }
            if (auto* g = qobject_cast<forms::Grid*>(c)) {
                QStringList tops, lefts;
                // Limits the output for long grids. With 500 rows and top row 100, last is 140;
                // with 10 rows it is 10.
                const int last = std::min(g->rows(), g->topRow() + 40);
                // Starts at row 0 even when rows are scrolled away, so a position in the list
                // equals the row number.
                for (int r = 0; r < last; ++r) tops << QString::number(forms::Screen::toPixelsY(g->rowPos(r)));
                for (int k = 0; k < g->cols(); ++k) lefts << QString::number(forms::Screen::toPixelsX(g->colPos(k)));
                out += QStringLiteral("grid\t") + f->name() + tab + c->name() + tab + QString::number(c->index()) + tab
                    + QString::number(g->topRow()) + tab + QString::number(g->fixedRows()) + tab
                    + QString::number(g->rows()) + tab + tops.join(QLatin1Char(',')) + tab
                    + lefts.join(QLatin1Char(',')) + QLatin1Char('\n');
                // The texts of the rows it shows: the heading rows, then those from the top row.
                for (int r = 0; r < last; ++r) {
                    // With one fixed row, top row 100 and last 140, this leaves row 0 and rows 100
                    // to 139.
                    if (r >= g->fixedRows() && r < g->topRow()) continue;
                    QString row = QStringLiteral("cells\t") + f->name() + tab + c->name() + tab
                        + QString::number(c->index()) + tab + QString::number(r);
                    for (int k = 0; k < g->cols(); ++k) row += tab + oneLine(g->cellText(r, k));
                    out += row + QLatin1Char('\n');
                }
            }
        }
    }
    return out;
}

void writePlaces()
{
    Places& p = places();
    // The writer's process id heads the file: a reader takes the places of a program that has
    // ended as none, whatever the file kept of its last moments (a box just answered, written
    // at most every 200 ms, outlives a program that ends at once).
    const QString text = QStringLiteral("pid\t") + QString::number(QCoreApplication::applicationPid())
        + QLatin1Char('\n') + placesText();
    if (text == p.last) return;
    p.last = text;
    // Kept beside the target because rename() swaps a file in one step within a single file
    // system; a reader then sees the old or the new content, not half of it.
    const QString part = p.path + QStringLiteral(".part");
    QFile f(part);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    f.write(text.toUtf8());
    // Flushes the buffered text before the rename makes the file visible under its final name.
    f.close();
    ::rename(QFile::encodeName(part).constData(), QFile::encodeName(p.path).constData());
}

} // namespace

namespace fr7seam {

void watchPlaces(forms::Form& form)
{
    Places& p = places();
    if (p.path.isEmpty()) return;
    // A form set up again is not listed twice. Entries of destroyed forms stay as null pointers,
    // which placesText() skips.
    for (const QPointer<forms::Form>& f : p.forms)
        if (f == &form) return;
    p.forms.emplace_back(&form);
    if (!p.timer) {
        // Owned by the application object, which must exist by now. It fires whenever events are
        // processed, including during a wait step.
        p.timer = new QTimer(QCoreApplication::instance());
        p.timer->setInterval(200);
        QObject::connect(p.timer, &QTimer::timeout, [] { writePlaces(); });
        p.timer->start();
    }
}

} // namespace fr7seam

namespace fr7seam {

QString unescapeText(const QString& text, bool blankEscape)
{
    QString r;
    r.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it stands.
        if (text[i] == u'\\' && i + 1 < text.size()) {
            // Steps over the escaped character, so the second of two backslashes cannot begin
            // another escape.
            const QChar n = text[++i];
            if (n == u'n')
                r += u'\n';
            else if (n == u'r')
                r += u'\r';
            else if (n == u't')
                r += u'\t';
            else if (blankEscape && n == u's')
                r += u' ';
            else
                r += n;
        } else {
            r += text[i];
        }
    }
    return r;
}

bool isSecretInput(const QWidget* widget) { return secretLine(widget) != nullptr; }

QString maskOf(const QString& text) { return text.isEmpty() ? QString() : kSecretMask; }

void appendLogLine(const QString& path, const QString& line)
{
    QFile f(path);
    // Opened and closed for each line, so a message logged just before qFatal() has already been
    // written.
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write((line + QLatin1Char('\n')).toUtf8());
}

bool readScriptLines(const QString& path, QString* openError, const std::function<bool(const QString&, int)>& take)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (openError) *openError = f.errorString();
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    int n = 0;
    for (QString line : lines) {
        // Counts skipped lines too, so the number agrees with the one an editor shows.
        ++n;
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#'))) continue;
        // The line goes on untrimmed, since trailing blanks may belong to typed text. On a refusal
        // openError is not set here; explaining it is left to take.
        if (!take(line, n)) return false;
    }
    return true;
}

void fromEnvironment(const char* scriptVariable, const char* logVariable, const char* who, void (*enable)(),
                     void (*setLog)(const QString&), bool (*loadScript)(const QString&, QString*))
{
    const QString script = qEnvironmentVariable(scriptVariable);
    const QString logFile = qEnvironmentVariable(logVariable);
    if (script.isEmpty() && logFile.isEmpty()) return;
    // Must come before the script is loaded, because this seam's enable() clears the queue.
    enable();
    if (!logFile.isEmpty()) setLog(logFile);
    if (!script.isEmpty()) {
        QString error;
        if (!loadScript(script, &error)) qFatal("%s %s cannot be used: %s", who, qPrintable(script), qPrintable(error));
    }
}

} // namespace fr7seam
