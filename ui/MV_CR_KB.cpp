/*
 * Turns the tags on a form's controls into two tables, one of focus links and one of shortcut
 * keys, and draws image buttons from strips of cells. A form registers through cr7formLoad and
 * kb7formLoad; after that cr7move walks its links, and kb7keyDown and kb7keyUp press and click its
 * shortcut controls. The tables, the held shortcut, the key names and the strips share one State
 * object. Buttons can also be pressed or blinked by number, through queued actions handed to
 * kb7runAction. The hooks in fr7modules are optional and are tested before each use.
 */
#include "ui/MV_CR_KB.h"

#include "ui/MV_FRM.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/forms.h"

#include <algorithm>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <array>
#include <exception>
#include <map>
#include <vector>

namespace {

using forms::Control;
using forms::Form;

// --- registries ---------------------------------------------------------------------

struct FocusEntry {
    // Gaps between control numbers are filled with default entries; this flag tells a real control
    // from a gap.
    bool registered = false;
    // Becomes null when the control is destroyed, so it is tested before a link is followed.
    QPointer<Control> control;
    std::array<int, 5> link{}; // up, down, enter, left, right
};

struct FocusForm {
    bool registered = false;
    QPointer<Form> form;
    std::vector<FocusEntry> entries; // by control number (index 0 unused)
};

struct KeyEntry {
    // Key code plus 256 times the shift value: Alt+F5 is 116 + 256 * 4 = 1140.
    int combo = 0;
    QPointer<Control> control;
};

struct KeyForm {
    bool registered = false;
    QPointer<Form> form;
    std::vector<KeyEntry> entries;
};

struct State {
    std::vector<FocusForm> focus; // by form number (index 0 unused)
    std::vector<KeyForm> keys;
    // Form number and entry index of the shortcut being held down; 0 and -1 mean none.
    int heldForm = 0;
    int heldEntry = -1;
    // The last combination kb7keyDown saw, and its form, kept to recognise auto-repeat.
    int lastCombo = 0;
    int lastComboForm = 0;
    std::vector<std::pair<QString, int>> keyNames;
    struct Strip {
        QPixmap pixmap;
        int rows = 0, cols = 0;
    };
    std::map<int, Strip> strips;
    bool actionsInstalled = false;
};

State& st()
{
    static State s;
    return s;
}

// The values index FocusEntry::link, whose order follows items 2 to 6 of the C section, so neither
// can be reordered alone.
enum Dir { Up = 0, Down = 1, Enter = 2, Left = 3, Right = 4 };

// Makes index n valid and never shrinks the table. Growth may move the elements, so take
// references only afterwards.
template <class T> void ensureSize(std::vector<T>& v, int n)
{
    if (int(v.size()) < n + 1) v.resize(n + 1);
}

void note(const QString& text) { showPlainMessage(text); }

// The form's number; 0 when it has none.
int numberOf(const Form& form)
{
    int n = 0;
    return fr7formNumber(form, &n) ? n : 0;
}

// Registers the form in a table; false after the note when the number is 0 or taken.
template <class T> bool registerForm(std::vector<T>& table, Form& form, const char* noteText)
{
    int n = 0;
    const bool has = fr7formNumber(form, &n);
    if (has && n < 0) return false; // forms with a negative number take no part in key handling
    // A slot counts as taken only while another live form holds it. A slot whose form was
    // destroyed is reused, and loading the same form again rebuilds its entry from empty.
    if (!has || n == 0 || (n < int(table.size()) && table[n].registered && table[n].form && table[n].form != &form)) {
        note(QString::fromUtf8(noteText));
        return false;
    }
    ensureSize(table, n);
    table[n] = T{};
    table[n].registered = true;
    table[n].form = &form;
    return true;
}

// With a widget, hidden or disabled containers count too; isVisibleTo ignores whether the window
// itself is shown yet.
bool usable(const Control& c)
{
    if (!c.visible() || !c.enabled()) return false;
    if (QWidget* w = c.widget()) return w->isVisibleTo(c.parentForm().window()) && w->isEnabled();
    return true;
}

// The caret conditions of an edit control; a control without a caret meets both.
void caretInfo(const Control& c, bool* atStart, bool* atEnd)
{
    *atStart = *atEnd = true;
    // The start needs an empty selection, while the end looks only at where the selection begins:
    // in "abc", position 3 is at the end, but position 2 with "c" selected is not.
    if (auto* t = dynamic_cast<const forms::TextBox*>(&c)) {
        *atStart = t->selStart() == 0 && t->selLength() == 0;
        *atEnd = t->selStart() >= t->text().size();
    }
}

} // namespace

// --- focus movement -----------------------------------------------------------------

void cr7init(int count) { st().focus.assign(std::max(count, 0) + 1, FocusForm{}); }

void kb7init(int count)
{
    // One slot more than count, as index 0 is unused: 12 forms need 13. Earlier registrations are
    // lost, so this must run before the forms load.
    st().keys.assign(std::max(count, 0) + 1, KeyForm{});
    kb7initKeys();
    kb7installActions();
}

bool cr7formLoad(Form& form)
{
    State& s = st();
    if (!registerForm(s.focus, form, "CR7:Każda forma musi mieć ustawione unikalne c7frmHndl.Caption")) return false;
    FocusForm& f = s.focus[numberOf(form)];
    for (Control* c : form.controls()) {
        QString sec = ut7tagSection(c->tag(), QStringLiteral("C"));
        // The ":" section is read only when there is no C section text.
        if (sec.isEmpty()) sec = ut7tagSection(c->tag(), QStringLiteral(":"));
        const int n = int(ut7itemVal(sec, 1));
        // Slot 0 is unused, so an own number of 0 or less leaves the control out of focus
        // movement.
        if (n <= 0) continue;
        ensureSize(f.entries, n);
        // Two controls with the same number share this slot, and the later one in the form's list
        // wins.
        FocusEntry& e = f.entries[n];
        e.registered = true;
        e.control = c;
        // Item 1 is the own number, so links start at item 2: "1, 3, 3, 3, 0, 0" gives up, down
        // and enter 3, left and right 0.
        for (int k = 0; k < 5; ++k) e.link[k] = int(ut7itemVal(sec, k + 2));
    }
    return true;
}

bool kb7formLoad(Form& form)
{
    State& s = st();
    kb7initKeys();
    kb7installActions();
    if (!registerForm(s.keys, form, "KB7: Każda forma musi mieć ustawione unikalne c7frmHndl.Caption")) return false;
    KeyForm& f = s.keys[numberOf(form)];
    for (Control* c : form.controls()) {
        const QString sec = ut7tagSection(c->tag(), QStringLiteral("K"));
        if (sec.isEmpty()) continue;
        const int code = kb7keyCode(ut7item(sec, 1));
        if (code == 0) continue;
        const int shift = int(ut7itemVal(sec, 2));
        // Entries keep the order of the form's controls. Several may carry the same combination,
        // and kb7keyDown takes the first enabled one.
        f.entries.push_back(KeyEntry{code + 256 * shift, c});
    }
    return true;
}

void cr7formUnload(Form& form)
{
    const int n = numberOf(form);
    // The pointer test matters: a form refused because its number was taken must not wipe the
    // owner's entry when it unloads.
    if (n > 0 && n < int(st().focus.size()) && st().focus[n].form == &form) st().focus[n] = FocusForm{};
}

void kb7formUnload(Form& form)
{
    State& s = st();
    const int n = numberOf(form);
    if (n > 0 && n < int(s.keys.size()) && s.keys[n].form == &form) {
        s.keys[n] = KeyForm{};
        // Without this, a later key release could click a control of another form loaded under the
        // same number.
        if (s.heldForm == n) {
            s.heldForm = 0;
            s.heldEntry = -1;
        }
    }
}

// Derives a direction from the key, checks that the start control can give the key up (caret, list
// or grid at its edge), walks the links, and last decides whether the key is consumed by setting
// keyCode to 0. Every early return leaves the key to the control.
void cr7move(int formNumber, int n, int& keyCode, int& shift)
{
    State& s = st();
    if (n == 0 || shift != 0 || formNumber <= 0 || formNumber >= int(s.focus.size())) return;
    FocusForm& f = s.focus[formNumber];
    if (!f.registered || n < 0 || n >= int(f.entries.size()) || !f.entries[n].registered || !f.entries[n].control)
        return;
    Control& start = *f.entries[n].control;
    // The "." section, when present, overrides the tag's prefix as the kind; kinds not listed
    // below take no part in focus movement.
    QString kind = ut7tagSection(start.tag(), QStringLiteral("."));
    if (kind.isEmpty()) kind = ut7tagPrefix(start.tag());

    enum class Kind { Edit, List, Grid } k;
    if (kind == QLatin1String("C7") || kind == QLatin1String("CX") || kind == QLatin1String("I7")
        || kind == QLatin1String("I"))
        k = Kind::Edit;
    else if (kind == QLatin1String("L"))
        k = Kind::List;
    else if (kind == QLatin1String("T"))
        k = Kind::Grid;
    else
        return;

    int dir = -1;
    bool allowed = true;
    bool atStart = true, atEnd = true;
    caretInfo(start, &atStart, &atEnd);
    // Only Left and Right depend on the caret; Enter passes this stage without a condition, and Up
    // and Down are restricted further for lists and grids.
    switch (keyCode) {
        case 13: dir = Enter; break;
        case 37:
            dir = Left;
            allowed = atStart;
            break;
        case 39:
            dir = Right;
            allowed = atEnd;
            break;
        case 38: dir = Up; break;
        case 40: dir = Down; break;
        default: return;
    }
    if (k == Kind::List) {
        int index = -1, count = 0;
        if (auto* l = dynamic_cast<forms::ListBox*>(&start)) {
            index = l->listIndex();
            count = l->listCount();
        } else if (auto* c = dynamic_cast<forms::ComboBox*>(&start)) {
            index = c->listIndex();
            count = c->listCount();
        }
        // Up leaves at index 0 or below, Down at the last index: with 5 items that is 4. An empty
        // list with index -1 lets both through, as count - 1 is also -1.
        if (dir == Up) allowed = index <= 0;
        if (dir == Down) allowed = index == count - 1;
    } else if (k == Kind::Grid) {
        if (dir != Up && dir != Down) return;
        int row = 0, rows = 0;
        auto& gr = fr7modules().gridRow;
        if (!gr || !gr(start, row, rows)) return;
        // With 10 rows, Up leaves from row 0 or 1 and Down from row 8 or 9.
        allowed = dir == Up ? row <= 1 : row >= rows - 2;
    }
    if (!allowed) return;

    // Follow the links: a hidden or disabled target passes the walk on along its own link.
    int cur = n;
    int steps = 0;
    // The limit of 30 hops ends the walk when links between unusable controls form a ring.
    for (int guard = 0; guard < 30; ++guard) {
        const int link = f.entries[cur].link[dir];
        // A link of 0, or one to a gap or a destroyed control, ends the walk, and cur stays at the
        // last control reached.
        if (link < 1 || link >= int(f.entries.size()) || !f.entries[link].registered || !f.entries[link].control) break;
        ++steps;
        cur = link;
        Control& target = *f.entries[link].control;
        // A usable control may still refuse the focus; the walk then goes on from it.
        if (usable(target) && target.setFocus()) break;
    }

    switch (k) {
        case Kind::Edit:
            // Enter is consumed only when at least one link was followed. An arrow is consumed
            // unless the link of the control where the walk stopped is negative, so a link of 0
            // swallows the key without moving.
            if (dir == Enter) {
                if (steps > 0) keyCode = 0;
            } else if (f.entries[cur].link[dir] >= 0) {
                keyCode = 0;
            }
            break;
        case Kind::List:
            // Enter stays in keyCode even if the focus has moved, so the caller can still act on
            // it.
            if (dir != Enter) keyCode = 0;
            break;
        case Kind::Grid: keyCode = 0; break;
    }
}

// --- key names ------------------------------------------------------------------------

void kb7initKeys()
{
    auto& names = st().keyNames;
    // Filled once; after cr7kbResetForTests the list is empty and the next call fills it again.
    if (!names.empty()) return;
    static const std::pair<const char*, int> table[] = {
        {"KEY_LBUTTON", 1},    {"KEY_RBUTTON", 2},   {"KEY_CANCEL", 3},      {"KEY_MBUTTON", 4},
        {"KEY_BACK", 8},       {"KEY_TAB", 9},       {"KEY_CLEAR", 12},      {"KEY_RETURN", 13},
        {"KEY_SHIFT", 16},     {"KEY_CONTROL", 17},  {"KEY_MENU", 18},       {"KEY_PAUSE", 19},
        {"KEY_CAPITAL", 20},   {"KEY_ESCAPE", 27},   {"KEY_SPACE", 32},      {"KEY_PRIOR", 33},
        {"KEY_NEXT", 34},      {"KEY_END", 35},      {"KEY_HOME", 36},       {"KEY_LEFT", 37},
        {"KEY_UP", 38},        {"KEY_RIGHT", 39},    {"KEY_DOWN", 40},       {"KEY_SELECT", 41},
        {"KEY_PRINT", 42},     {"KEY_EXECUTE", 43},  {"KEY_SNAPSHOT", 44},   {"KEY_INSERT", 45},
        {"KEY_DELETE", 46},    {"KEY_HELP", 47},     {"KEY_NUMPAD0", 96},    {"KEY_NUMPAD1", 97},
        {"KEY_NUMPAD2", 98},   {"KEY_NUMPAD3", 99},  {"KEY_NUMPAD4", 100},   {"KEY_NUMPAD5", 101},
        {"KEY_NUMPAD6", 102},  {"KEY_NUMPAD7", 103}, {"KEY_NUMPAD8", 104},   {"KEY_NUMPAD9", 105},
        {"KEY_MULTIPLY", 106}, {"KEY_ADD", 107},     {"KEY_SEPARATOR", 108}, {"KEY_SUBTRACT", 109},
        {"KEY_DECIMAL", 110},  {"KEY_DIVIDE", 111},  {"KEY_F1", 112},        {"KEY_F2", 113},
        {"KEY_F3", 114},       {"KEY_F4", 115},      {"KEY_F5", 116},        {"KEY_F6", 117},
        {"KEY_F7", 118},       {"KEY_F8", 119},      {"KEY_F9", 120},        {"KEY_F10", 121},
        {"KEY_F11", 122},      {"KEY_F12", 123},     {"KEY_F13", 124},       {"KEY_F14", 125},
        {"KEY_F15", 126},      {"KEY_F16", 127},     {"KEY_NUMLOCK", 144},   {"KEY_?", 191},
    };
    names.reserve(std::size(table));
    for (const auto& [n, c] : table) names.emplace_back(QLatin1String(n), c);
}

int kb7keyCode(const QString& name)
{
    kb7initKeys();
    const QString n = name.trimmed().toUpper();
    // A single character is its own code after trimming and upper-casing, so " f " gives 70
    // without a look at the names.
    if (n.size() == 1) return n[0].unicode();
    for (const auto& [k, c] : st().keyNames)
        if (k == n) return c;
    return 0;
}

// --- image buttons --------------------------------------------------------------------

void kbfsetStrip(int i, const QPixmap& strip, int rows, int cols)
{
    // A strip already stored under i is replaced. Negative counts become 0, which the readers
    // treat as no strip.
    st().strips[i] = State::Strip{strip, std::max(rows, 0), std::max(cols, 0)};
}

int kbfstripColumns(int i)
{
    auto it = st().strips.find(i);
    return it == st().strips.end() ? 0 : it->second.cols;
}

QPixmap kbfstripCell(int i, int cell)
{
    auto it = st().strips.find(i);
    if (it == st().strips.end()) return QPixmap();
    const State::Strip& s = it->second;
    // The counts are tested first because they are divisors in the next step.
    if (s.rows <= 0 || s.cols <= 0 || cell < 0 || cell >= s.rows * s.cols || s.pixmap.isNull()) return QPixmap();
    const int w = s.pixmap.width() / s.cols, h = s.pixmap.height() / s.rows;
    // Cells run row by row: with 4 columns of 40 x 20 pixels, cell 6 is row 1, column 2, cut at x
    // 80, y 20.
    return s.pixmap.copy((cell % s.cols) * w, (cell / s.cols) * h, w, h);
}

namespace {

// The cell number is kept on the control itself, so no table needs clearing when the control goes.
const char kCellProperty[] = "_kbfCell";

// Shows column `col` of the button's strip row (-1: the row's last column); a strip or
// cell that does not exist leaves the picture as it was.
void showCell(Control& c, int col)
{
    const QString m = ut7tagSection(c.tag(), QStringLiteral("M"));
    if (m.isEmpty()) return;
    const int strip = int(ut7itemVal(m, 1));
    const int row = int(ut7itemVal(m, 2));
    const int cols = kbfstripColumns(strip);
    if (cols <= 0) return;
    // With 4 columns, row 2 and col -1 give 2 * 4 + 3 = 11, the highlighted cell.
    const int cell = row * cols + (col < 0 ? cols - 1 : col);
    const QPixmap p = kbfstripCell(strip, cell);
    if (p.isNull()) return;
    if (auto* img = dynamic_cast<forms::Image*>(&c))
        img->setPicture(p);
    else if (auto* pb = dynamic_cast<forms::PictureBox*>(&c))
        pb->setPicture(p);
    else
        return;
    // Reached only after a picture was set, so a failed attempt keeps the number of the cell still
    // on view.
    c.setProperty(kCellProperty, cell);
}

bool isImagePrefix(const QString& p)
{
    return p == QLatin1String("F") || p == QLatin1String("FB") || p == QLatin1String("FX");
}

} // namespace

int kbfshownCell(const Control& control)
{
    const QVariant v = control.property(kCellProperty);
    return v.isValid() ? v.toInt() : -1;
}

void kbfshowButton(Control& control) { showCell(control, 0); }

void kbfdownButton(Control& control, int button)
{
    if (button != 1) return;
    auto& pressed = fr7modules().balloonPressed;
    // The hook can refuse the press by returning false; the picture then stays as it is.
    if (pressed && !pressed(control)) return;
    showCell(control, 1);
}

namespace {

// Without the lookup hook no number finds a button, and the callers return 0.
Control* numberedButton(int n)
{
    auto& lookup = fr7modules().balloonButton;
    return lookup ? lookup(n) : nullptr;
}

QString prefixOf(const Control& c) { return ut7tagPrefix(c.tag()); }

// Keeps exceptions from reaching the caller: the text is shown after the procedure's name and the
// result is 0, the same as for a button not found.
template <class F> int guardedButton(const char* what, F&& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        note(QLatin1String(what) + QString::fromUtf8(e.what()));
    } catch (...) {
        note(QLatin1String(what) + QStringLiteral("nieznany błąd"));
    }
    return 0;
}

// Form number -10 sends the button to the messageBox hooks. Being negative, it also keeps that
// form out of both tables.
bool onMessageBox(const Control& c)
{
    int n = 0;
    return fr7formNumber(c.parentForm(), &n) && n == -10;
}

bool balloonAllows(Control& c)
{
    // A missing hook counts as permission.
    auto& lets = fr7modules().balloonLetsAct;
    return !lets || lets(c);
}

} // namespace

// Shows only the pressed look; the click itself belongs to kbfpressButtonUp. Returns -1 when the
// button was found, except that a message box button gives its hook's answer.
int kbfpressButton(int n)
{
    return guardedButton("kbfpressButton: ", [&]() -> int {
        Control* c = numberedButton(n);
        if (!c) return 0;
        if (onMessageBox(*c)) return fr7modules().messageBoxPress ? fr7modules().messageBoxPress(*c) : 0;
        const QString p = prefixOf(*c);
        if (auto* b = dynamic_cast<forms::CommandButton*>(c))
            b->setPushed(true);
        else if (p != QLatin1String("FS") && p != QLatin1String("FP"))
            showCell(*c, 1);
        return -1;
    });
}

int kbfpressButtonUp(int n)
{
    return guardedButton("kbfpressButtonUp: ", [&]() -> int {
        Control* c = numberedButton(n);
        if (!c) return 0;
        if (onMessageBox(*c)) return fr7modules().messageBoxRelease ? fr7modules().messageBoxRelease(*c) : 0;
        const QString p = prefixOf(*c);
        if (p == QLatin1String("FS")) {
            // When balloonAllows refuses, nothing happens but the result is still -1, not a
            // failure.
            if (balloonAllows(*c) && fr7modules().tabClick) fr7modules().tabClick(*c);
        } else if (p == QLatin1String("FP")) {
            if (balloonAllows(*c) && fr7modules().pocketOpen) fr7modules().pocketOpen(*c);
        } else {
            // The normal look comes back before the click, so a click that throws does not leave
            // the button looking pressed.
            if (auto* b = dynamic_cast<forms::CommandButton*>(c))
                b->setPushed(false);
            else
                showCell(*c, 0);
            fr7click(*c);
        }
        return -1;
    });
}

int kb7blinkStep(int n, int phase)
{
    return guardedButton("kb7blinkStep: ", [&]() -> int {
        Control* c = numberedButton(n);
        if (!c) return 0;
        if (onMessageBox(*c)) return fr7modules().messageBoxBlink ? fr7modules().messageBoxBlink(*c, phase) : 0;
        const QString p = prefixOf(*c);
        if (p == QLatin1String("FP")) {
            if (fr7modules().pocketHighlight) fr7modules().pocketHighlight(*c, phase);
        } else if (auto* b = dynamic_cast<forms::CommandButton*>(c)) {
            // Phase 1 is the lit half, with yellow text or the strip's last column; any other
            // phase puts back black text or the normal cell.
            b->setForeColor(phase == 1 ? forms::rgb(255, 255, 0) : forms::rgb(0, 0, 0));
        } else {
            showCell(*c, phase == 1 ? -1 : 0);
        }
        return -1;
    });
}

// --- shortcut keys ----------------------------------------------------------------------

namespace {

// Both indexes are checked again because kb7init or a reload may have changed the table since the
// key went down.
Control* heldControl()
{
    State& s = st();
    if (s.heldForm <= 0 || s.heldForm >= int(s.keys.size())) return nullptr;
    KeyForm& f = s.keys[s.heldForm];
    if (s.heldEntry < 0 || s.heldEntry >= int(f.entries.size())) return nullptr;
    return f.entries[s.heldEntry].control;
}

// Only the controls that showed a pressed look get their normal look back: selector
// tabs and pockets keep the pictures their module drew.
void releaseLook(Control& c)
{
    if (auto* b = dynamic_cast<forms::CommandButton*>(&c))
        b->setPushed(false);
    else if (isImagePrefix(prefixOf(c)))
        kbfshowButton(c);
}

} // namespace

void kb7keyDown(Form& form, int& keyCode, int& shift)
{
    State& s = st();
    const int n = numberOf(form);
    // The pointer must match too, or a form refused for a taken number would fire the owner's
    // shortcuts.
    if (n <= 0 || n >= int(s.keys.size()) || !s.keys[n].registered || s.keys[n].form != &form) return;
    const int c = keyCode + 256 * shift;
    // Another combination pressed during a hold cancels it: the look is restored and no click
    // follows.
    if (s.heldForm == n && c != s.lastCombo) {
        if (Control* held = heldControl()) releaseLook(*held);
        s.heldForm = 0;
        s.heldEntry = -1;
    }
    // Auto-repeat reports the same combination repeatedly; stopping here makes one hold count as
    // one press.
    if (c == s.lastCombo && s.lastComboForm == n) return;
    s.lastCombo = c;
    s.lastComboForm = n;
    KeyForm& f = s.keys[n];
    for (int i = 0; i < int(f.entries.size()); ++i) {
        KeyEntry& e = f.entries[i];
        if (e.combo != c || !e.control || !e.control->enabled()) continue;
        Control& ctl = *e.control;
        if (auto& pressed = fr7modules().balloonPressed) pressed(ctl);
        if (isImagePrefix(prefixOf(ctl)))
            showCell(ctl, 2);
        else if (auto* b = dynamic_cast<forms::CommandButton*>(&ctl))
            b->setPushed(true);
        // Only the press is shown now; kb7keyUp finds the control through these two values and
        // clicks it.
        s.heldForm = n;
        s.heldEntry = i;
        keyCode = 0;
        shift = 0;
        return;
    }
}

void kb7keyUp(Form& form, int& keyCode, int& shift)
{
    (void)shift;
    State& s = st();
    // Cleared on every release, even with nothing held, so that pressing the same combination
    // again is not mistaken for auto-repeat.
    s.lastCombo = 0;
    const int n = numberOf(form);
    if (n <= 0 || s.heldForm != n) return;
    Control* held = heldControl();
    // The hold is cleared after the control is fetched but before the click, so key events raised
    // during the click find nothing held.
    s.heldForm = 0;
    s.heldEntry = -1;
    // The control may have been destroyed during the hold; the key is then left unconsumed.
    if (!held) return;
    releaseLook(*held);
    keyCode = 0;
    fr7click(*held);
}

// --- queued button actions -----------------------------------------------------------------

namespace {
constexpr int kBlinkStepMs = 25;
} // namespace

void kb7runAction(const QString& text)
{
    const QString name = ut7item(text, 1);
    auto tell = [](const QString& t) {
        if (auto& f = fr7modules().balloonTell) f(t);
    };
    if (name == QLatin1String("KB7PRESS_BUTTON")) {
        const int n = int(ut7itemVal(text, 2));
        const int t = int(ut7itemVal(text, 3));
        if (!kbfpressButton(n)) tell(QStringLiteral("CANCEL"));
        // "KB7PRESS_BUTTON,5,200" presses button 5 and queues "KB7PRESS_BUTTONUP,5" with delay
        // 200. The release is queued even when the press failed.
        tim7putDelayed(QStringLiteral("KB7PRESS_BUTTONUP,%1").arg(n), t);
    } else if (name == QLatin1String("KB7PRESS_BUTTONUP")) {
        if (!kbfpressButtonUp(int(ut7itemVal(text, 2)))) tell(QStringLiteral("CANCEL"));
    } else if (name == QLatin1String("KB7BLINKBUTTON")) {
        const int n = int(ut7itemVal(text, 2));
        // A period below the queue's own step (0, or no number at all) is raised to it: the
        // blink would otherwise queue itself ahead of every other delayed action for ever.
        const int period = std::max(kBlinkStepMs, int(ut7itemVal(text, 3)));
        // The text carries the phase shown last: 0 shows phase 1 and queues 1, which next time
        // shows 0. Each run queues the next, and nothing in this function ends the chain.
        const int phase = 1 - int(ut7itemVal(text, 4));
        kb7blinkStep(n, phase);
        tim7putAction(QStringLiteral("KB7BLINKBUTTON,%1,%2,%3").arg(n).arg(period).arg(phase), period);
    }
}

// Called from kb7formLoad as well as kb7init, so the runner is present even if a form loads
// without kb7init.
void kb7installActions() { tim7setRunner(QStringLiteral("KB7"), kb7runAction); }

// The runner given to the timer queue is not part of State and is not removed here.
void cr7kbResetForTests() { st() = State{}; }
