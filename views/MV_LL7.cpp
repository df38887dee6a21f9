// Lookup lists: definitions, the interruptible search, filling, completing, placing and
// showing the list, closing it, and its keys, mouse and paging.
#include "views/MV_LL7.h"

#include "views/MV_C7.h"

#include "data/CB_HOOKS.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/screen.h"
#include "platform/text/cp1250.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

// Handles are indexes into this vector. ll7init gives it numDefs + 1 entries, so index 0 stays
// free and a handle of 0 can mean "no list". It is replaced only by ll7init and ll7resetForTests,
// so a reference to an entry holds while a list is in use, even across events.
std::vector<ll7DefRec> ll7Def;

namespace {

using forms::Control;
using forms::Grid;
using forms::MaskEdBox;
using forms::TextBox;

// Upper limit of ll7DefRec::rows; ll7setLook, attach and setupGrid clamp to 1..20. The row buffer
// has one slot more, index 20, which ll7moveRows uses as its work slot when the grid already shows
// 20 rows.
constexpr int kMaxRows = 20;
const QChar kRecMark(0x00F7); // "÷" between a row's key and its record number

// One row being built: its text (cells separated by tabs) and its picture.
struct BufferRow {
    QString text;
    // strip 0 or cell -1 means no picture; putRow draws one only when strip is above 0 and cell is
    // at least 0.
    int strip = 0;
    int cell = -1;
    int column = 0;
};

// One state shared by all lists: there is a single row buffer and a single search, so a second
// list can't be searched while the first one still is.
struct State {
    int numDefs = -1; // -1: ll7init not called
    int used = 0;
    // List handle by field number and database slot, both counted from 1; 0 means the field has no
    // list.
    std::array<std::array<std::int16_t, maxDatabases + 1>, maxDbFields + 1> fieldMap{};
    std::array<BufferRow, kMaxRows + 1> rows{};
    // Rows held in the buffer, blank padding included. When rows are built downwards it is also
    // the index of the next one; fetchRows keeps a separate index for building upwards.
    int built = 0;
    // 0 idle, 1 a search runs, 2 a search runs and is to start again with the current text. Set to
    // 1 or 2 by searchBegin, back to 1 when the restart is taken, to 0 by searchEnd.
    std::int16_t searchState = 0;
    // Ends the running search without showing rows. It wins over a restart, and searchBegin and
    // searchEnd clear it.
    bool stopAsked = false;
    // Set by searchStep when there is no further record to add after the matches. fetchRows obeys
    // it in mode 1 and clears it in the other modes.
    bool endReached = false;
    // The text a list starts from: attach copies it into lastText, and ll7boxClose stores the last
    // remembered text here for the next opening.
    QString entryText;
    QPointer<Control> focusCtrl;
    bool trimRemembered = false;
};
State g;

// --- small helpers ------------------------------------------------------------------

bool validHandle(int h) { return h >= 1 && h < int(ll7Def.size()); }

// Sets evntSuppress for a scope and puts the previous value back.
class Suppress {
public:
    // The key and mouse handlers of this file return at once while evntSuppress is not 0.
    // Suppress(0) does the opposite for a scope: it lets them work while pending events are
    // processed.
    explicit Suppress(int16 code = 7) : saved_(evntSuppress) { evntSuppress = code; }
    ~Suppress() { evntSuppress = saved_; }
    Suppress(const Suppress&) = delete;
    Suppress& operator=(const Suppress&) = delete;

private:
    int16 saved_;
};

// Reads the two kinds of edit a list can serve; another kind of control gives an empty text, and
// its caret counts as 0.
QString editText(const Control& c)
{
    if (auto* t = qobject_cast<const TextBox*>(&c)) return t->text();
    if (auto* m = qobject_cast<const MaskEdBox*>(&c)) return m->text();
    return QString();
}

int editCaret(const Control& c)
{
    if (auto* t = qobject_cast<const TextBox*>(&c)) return t->selStart();
    if (auto* m = qobject_cast<const MaskEdBox*>(&c)) return m->selStart();
    return 0;
}

void setCaret(Control& c, int pos)
{
    pos = std::max(pos, 0);
    if (auto* t = qobject_cast<TextBox*>(&c)) t->setSelStart(pos);
    if (auto* m = qobject_cast<MaskEdBox*>(&c)) m->setSelStart(pos);
}

// Sets the text; its Change handling runs.
void setText(Control& c, const QString& text)
{
    if (auto* t = qobject_cast<TextBox*>(&c)) t->setText(text);
    if (auto* m = qobject_cast<MaskEdBox*>(&c)) m->setText(text);
}

// Sets the text without Change handling, keeping the caret.
void setEditTextQuiet(Control& c, const QString& text)
{
    // The caret is read before the text is replaced and set afterwards, because setting a text may
    // move it. A caller that wants it elsewhere, as complete does, sets it after this call.
    Suppress s;
    const int caret = editCaret(c);
    setText(c, text);
    setCaret(c, caret);
}

QString rtrim(const QString& s)
{
    int n = int(s.size());
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

// A cell may hold several lines; only the first goes into the edit, so "ABC\rsecond line" gives
// "ABC".
QString cutAtCr(const QString& s)
{
    const int cr = s.indexOf(QLatin1Char('\r'));
    return cr < 0 ? s : s.left(cr);
}

// Column 0 is the key with its record number, so column 1 is the first column of the definition. A
// column beyond the last one gives an empty text.
QString cellOf(const QString& rowText, int col) { return rowText.section(QLatin1Char('\t'), col, col); }

// A cell of the grid, read without moving anything the user sees.
QString gridCell(Grid& grid, int row, int col)
{
    // A row or column outside the grid gives an empty text, which recordOfCell turns into record
    // 0. Callers can therefore pass curRow -1 or an old row number without testing it first.
    if (row < 0 || row >= grid.rows() || col < 0 || col >= grid.cols()) return QString();
    Suppress s;
    const int r = grid.row(), c = grid.col();
    grid.setRow(row);
    grid.setCol(col);
    const QString t = grid.text();
    grid.setRow(r);
    grid.setCol(c);
    return t;
}

// Reads the record number behind the mark: "ABC÷152" gives 152. A blank row has no mark and gives
// 0, which callers take as "no record here".
std::int32_t recordOfCell(const QString& col0)
{
    const int at = col0.indexOf(kRecMark);
    if (at < 0) return 0;
    return col0.mid(at + 1).trimmed().toInt();
}

void processPending()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// Moves the focus to a control; the marker is set only when the focus really moves, so
// that it is taken by the focus events of this move.
void focusTo(Control& c, int16 marker)
{
    if (c.hasFocus()) return;
    if (marker != 0) fr7skipFocus = marker;
    // A refused focus raises no focus events that would take the marker, so it is withdrawn;
    // otherwise it would suppress the next, unrelated move. The comparison leaves alone a marker
    // that a handler has set meanwhile.
    if (!c.setFocus() && marker != 0 && fr7skipFocus == marker) fr7skipFocus = 0;
}

bool gridHasFocus(const Grid& grid) { return grid.hasFocus(); }

// The window's print panel (its controls' Tags start with "PL") has the focus: it prints
// what the open list points at, so the list stays while the panel is up.
bool printPanelHasFocus(const forms::Form& form)
{
    const Control* a = form.activeControl();
    return a && ut7tagPrefix(a->tag()) == QLatin1String("PL");
}

// Puts a blank before a number that isn't negative, as BASIC's Str$ does: 5 gives " 5" and -5
// gives "-5".
QString strText(int n) { return n >= 0 ? QStringLiteral(" %1").arg(n) : QString::number(n); }

// --- run state ------------------------------------------------------------------------

bool stopOrRestart() { return g.stopAsked || g.searchState == 2; }

// True when a search already runs. The call then comes from events which that search lets through,
// so instead of nesting it only asks the outer loop to start again, and the caller must return at
// once without calling searchEnd.
bool searchBegin()
{
    if (g.searchState != 0) {
        g.searchState = 2;
        return true;
    }
    g.searchState = 1;
    g.stopAsked = false;
    return false;
}

// Between steps: lets pending events run once; true when a stop or restart is asked (a
// restart is taken).
bool searchCheck()
{
    if (g.stopAsked) return true;
    if (g.searchState != 2) {
        Suppress s(0);
        processPending();
    }
    if (g.stopAsked) return true;
    if (g.searchState == 2) {
        g.searchState = 1;
        return true;
    }
    return false;
}

// Inside the record loops: lets pending events run once (with evntSuppress cleared, so
// that the edit's Change handling can ask for the restart).
bool searchInterrupted()
{
    if (stopOrRestart()) return true;
    {
        Suppress s(0);
        processPending();
    }
    return stopOrRestart();
}

void searchStop() { g.stopAsked = true; }
void searchEnd()
{
    g.searchState = 0;
    g.stopAsked = false;
}

// --- rows -----------------------------------------------------------------------------

void clearRows(int from)
{
    for (int i = 0; i <= kMaxRows; ++i) {
        BufferRow& r = g.rows[size_t(i)];
        r.strip = 0;
        r.cell = -1;
        r.column = 0;
        if (i >= from) r.text.clear();
    }
}

// Builds buffer row n from the list table's current record (events 1 and 2).
void fillRow(int h, Grid* grid, int n)
{
    ll7DefRec& d = ll7Def[size_t(h)];
    const dbHndl t = d.table;
    const std::int32_t rec = z4recNo(t);
    evntL[0] = rec;
    evntI[6] = int16(n);
    evntI[7] = int16(h);
    evntO[2] = grid;
    // An answer other than 0 means the program dealt with the row itself: the text below isn't
    // built and EVNT_ROW_SHOWN isn't raised.
    if (raiseEvent(EVNT_ROW_READ, EVSRC_LIST, t) != 0) return;
    // Record 152 with key "ABC" and two columns gives "ABC÷152", a tab, the first column, a tab,
    // the second. takeRow and ll7moveRows find the record again through this first cell, so its
    // form must match recordOfCell.
    QString s = z4keyValue(t) + kRecMark + QString::number(rec);
    for (int i = 1; i <= d.colCount; ++i) {
        const ll7Col& c = d.cols[size_t(i)];
        s += QLatin1Char('\t') + c.before + (c.field > 0 ? z4readText(t, c.field) : QString()) + c.after;
    }
    g.rows[size_t(n)].text = s;
    // The event fields are shared by all events, and handlers or reads in between may have changed
    // them, so they are set again before the second event.
    evntL[0] = rec;
    evntI[6] = int16(n);
    evntI[7] = int16(h);
    evntO[2] = grid;
    raiseEvent(EVNT_ROW_SHOWN, EVSRC_LIST, t);
}

void padRows(int h)
{
    const ll7DefRec& d = ll7Def[size_t(h)];
    if (!(d.flags & LL7_OPEN_NO_MATCH) && g.built == 0) return;
    while (g.built < d.rows) g.rows[size_t(g.built++)].text.clear();
}

// One record back from where a search stopped, to show the records around a text without
// a match. A list with a prefix stays on its key range: past its first or last record the
// table stands on the other side of the group, so it is brought back to the range's end.
// Answers z4inRange's code for the record it stands on (0: inside).
std::int16_t stepBack(dbHndl t)
{
    z4skip(t, -1);
    if (!z4filterTrue(t)) z4skip(t, 1);
    const std::int16_t in = z4inRange(t);
    if (in == 4) z4top(t);
    if (in == 3) z4bottom(t);
    return z4inRange(t);
}

// Makes the search key: trimmed, in capitals and with the prefix in front, so prefix "07" and
// typed " ab " give "07AB". With a prefix it also sets the table's key range, so it must run
// before the seek. An empty edit then still gives the prefix as the key, not an empty one.
QString seekText(const ll7DefRec& d, const QString& typed)
{
    QString t = cp1250::upperText(typed.trimmed());
    if (d.prefixOn) {
        // The call gets a copy, so it can't change the tag kept in the definition.
        QString tag = d.tag;
        z4setRange(d.table, 3, tag, d.prefix, d.prefix);
        t = d.prefix + t;
    }
    return t;
}

// Adds records that need not match the text. Mode 1 goes on after the matches from the record the
// search stopped at; 2 starts at the beginning of the tag or prefix; 4 starts a little before the
// place where the text would stand; 8 serves an empty text from the record searchStep chose. An
// interrupted run returns without padding, so the caller must test for a stop or restart before
// showing the rows.
void fetchRows(int h, int mode)
{
    ll7DefRec& d = ll7Def[size_t(h)];
    const dbHndl t = d.table;
    int start = g.built, dir = 1;
    bool none = false;
    // The end reached by the search concerns only the records after its matches.
    if (mode != 1) g.endReached = false;
    if (mode == 2) {
        QString tag = d.tag;
        none = z4seek(t, tag, d.prefixOn ? d.prefix : QString()) == 3;
    } else if (mode == 4) {
        // searchStep has already stepped back once, so the rows start up to two records before the
        // place where its seek stopped.
        none = stepBack(t) != 0;
        d.firstKey = z4keyValue(t);
    } else if (mode == 8) {
        if (d.flags & LL7_LAST_RECORDS) {
            // For the last records the table stands on the last one and is read backwards, so the
            // buffer is filled from its bottom row up to keep the order of the keys.
            start = d.rows - 1;
            dir = -1;
        }
        none = z4inRange(t) != 0;
    }
    if (stopOrRestart()) return;
    const int first = start;
    if (!none && !z4eof(t) && !g.endReached) {
        while (g.built < d.rows) {
            fillRow(h, nullptr, start);
            ++g.built;
            start += dir;
            if (searchInterrupted()) return;
            // Returns before the skip, so the table stays on the last record built. Rows built
            // upwards need no move in this case, since they fill the buffer from row 0.
            if (g.built >= d.rows) return;
            if (z4skip(t, dir) != 0) break;
        }
    }
    // With 8 rows and only 3 records, rows 7, 6 and 5 were built: first is 7, from is 5, and rows
    // 5 to 7 go to 0 to 2. Rows 3 to 7 are then emptied so that no record shows twice.
    if (dir < 0 && g.built > 0) {
        // The rows were built from the bottom up: move them to the top.
        const int from = first - g.built + 1;
        for (int i = 0; i < g.built; ++i) g.rows[size_t(i)] = g.rows[size_t(from + i)];
        for (int i = g.built; i <= first; ++i) g.rows[size_t(i)] = BufferRow{};
    }
    padRows(h);
}

void fillRest(int h, int mode)
{
    if (ll7Def[size_t(h)].flags & LL7_FILL)
        fetchRows(h, mode);
    else
        padRows(h);
}

// The search step: 0 interrupted, 1 empty text over an empty table, 2 empty text, 3 the
// text lies beyond the last key, 4 no key begins with it, 5 the rows are full of
// matches, 6 fewer matches than rows, 7 one match, 8 one match equal to the text.
int searchStep(int h)
{
    ll7DefRec& d = ll7Def[size_t(h)];
    const dbHndl t = d.table;
    g.endReached = false;
    const QString typed = d.edit ? editText(*d.edit) : QString();
    const QString key = seekText(d, typed);
    QString tag = d.tag;
    if (key.isEmpty()) {
        std::int16_t rc;
        if (d.flags & LL7_LAST_RECORDS) {
            // z4bottom works in the table's current tag. When that is another one, the seek is
            // made just to switch to the list's tag, and its answer isn't needed.
            if (dbRanges[size_t(t)].tag.compare(d.tag, Qt::CaseInsensitive) != 0) z4seek(t, tag, QString());
            rc = z4bottom(t);
        } else {
            rc = z4seek(t, tag, QString());
            if (rc != 0) rc = z4top(t);
        }
        return rc != 0 ? 1 : 2;
    }
    std::int16_t rc = z4seek(t, tag, key);
    // The first value beyond the keys that begin with the text. A key below it is a match, and the
    // first key at or above it ends the matches.
    const QString bound = z4upperBound(key);
    if (rc != 0) {
        g.endReached = true;
    } else if (z4keyCompare(z4keyValue(t), bound) >= 0) {
        // The seek found a record, but its key lies past the bound, so none begins with the text.
        // It is treated like the seek's own answer 2 and ends as result 4.
        g.endReached = true;
        rc = 2;
    }
    if (stopOrRestart()) return 0;
    if (rc != 0) {
        stepBack(t);
        return rc == 2 ? 4 : 3;
    }
    d.firstKey = z4keyValue(t);
    while (g.built < d.rows && !g.endReached) {
        fillRow(h, d.list, g.built);
        ++g.built;
        // Events are let in only from the second row on, so a single match is built and reported
        // without a pause.
        if (g.built > 1 && searchInterrupted()) return 0;
        if (g.built >= d.rows) break; // full: the next record is not needed
        if (z4skip(t, 1) != 0) {
            g.endReached = true;
            break;
        }
        // Leaves the table on the first record after the matches, which is where fetchRows goes on
        // in mode 1.
        if (z4keyCompare(z4keyValue(t), bound) >= 0) break;
    }
    if (g.built == 1) {
        // The return text is compared in capitals and without trailing blanks: typed "abc "
        // against "ABC" gives 8. Result 8 doesn't complete, so a text already whole keeps the
        // user's own spelling.
        const QString ret = rtrim(cutAtCr(cellOf(g.rows[0].text, d.returnCol)));
        return cp1250::upperText(ret) == cp1250::upperText(rtrim(typed)) ? 8 : 7;
    }
    return g.built < d.rows ? 6 : 5;
}

// Completes the edit text from buffer row 0.
void complete(int h)
{
    ll7DefRec& d = ll7Def[size_t(h)];
    if (!d.edit) return;
    Suppress s;
    const QString row = g.rows[0].text;
    const QString text = rtrim(cutAtCr(cellOf(row, d.returnCol)));
    setEditTextQuiet(*d.edit, text);
    // setEditTextQuiet puts the caret back to where it was, so it is moved to the end here: "AB"
    // completed to "ABCD" has the caret at 4. evntSuppress stays set throughout, so the completion
    // doesn't start a new search.
    setCaret(*d.edit, int(text.size()));
    if (d.flags & LL7_RELATION) xr7setPendingText(cellOf(row, 1), d.relTable, d.relField);
}

// Keeps the text, caret and length as the last state with a match. ll7boxOpen returns to it when
// it refuses a character and compares against it to tell typing from deleting. `unique` is -1 for
// a single match, otherwise 0.
void remember(ll7DefRec& d, std::int16_t unique)
{
    if (d.edit) {
        d.lastText = editText(*d.edit);
        d.caret = std::int16_t(editCaret(*d.edit));
    }
    d.lastLen = std::int16_t(d.lastText.size());
    d.uniqueMatch = unique;
}

// Handle 0 means "look in the control's Tag". The sign is dropped, because a negative handle only
// tells ll7boxOpen to close; an unknown handle gives 0.
int handleOf(std::int16_t handle, const Control& c)
{
    int h = handle != 0 ? std::abs(int(handle)) : std::abs(int(ll7tagHndl(c)));
    return validHandle(h) ? h : 0;
}

// A list grid's mouse goes to the list handlers (a click takes the row under it) and its
// focus lost to another control than the edit closes the list. The panels of ll7addPanel
// are wired when made; a grid a form made itself is wired when a bound field's list first
// uses it. The grid's own handlers set before run first.
void wireList(Grid& grid)
{
    // The property keeps a grid from being wired twice, which would take a click twice.
    if (grid.property("ll7wired").toBool()) return;
    grid.setProperty("ll7wired", true);
    QPointer<Grid> self(&grid);
    auto down = grid.onMouseDown;
    grid.onMouseDown = [self, down](int b, int s, double x, double y) {
        // The grid's earlier handler may delete the grid, so the list's own part runs only if it
        // still exists.
        if (down) down(b, s, x, y);
        if (self) ll7listMouseDown(*self);
    };
    auto up = grid.onMouseUp;
    grid.onMouseUp = [self, up](int b, int s, double x, double y) {
        if (up) up(b, s, x, y);
        if (self) ll7listMouseUp(*self);
    };
    auto dbl = grid.onDblClick;
    grid.onDblClick = [self, dbl] {
        if (dbl) dbl();
        if (self) ll7listClick(*self);
    };
    // The list's grid losing the focus to another control than its edit closes it.
    auto lost = grid.onLostFocus;
    grid.onLostFocus = [self, lost] {
        if (lost) lost();
        if (!self) return;
        const int h = handleOf(0, *self);
        if (h == 0) return;
        ll7DefRec& d = ll7Def[size_t(h)];
        // By now the form already names the control that gets the focus, so this tells a move to
        // the edit, or back to the grid, from a real departure.
        Control* now = self->parentForm().activeControl();
        if (d.isOpen && d.edit && now != d.edit.data() && now != self.data() && !printPanelHasFocus(self->parentForm()))
            ll7boxClose(std::int16_t(h), *d.edit);
    };
}

// Ties the definition to this edit and to the grid of its panel and starts afresh: no match yet,
// list closed, buffer empty. Later searches with the same edit keep this state until ll7boxClose
// sets attached to 0.
void attach(int h, Control& edit)
{
    ll7DefRec& d = ll7Def[size_t(h)];
    d.list = edit.parentForm().get<Grid>(QStringLiteral("LibList"), d.panel);
    // A bound field takes the clicked row as it is; a grid cell's editor takes its text on
    // the keys that leave it, so its lists keep to the keys.
    if (d.list && ut7tagPrefix(edit.tag()) == QLatin1String("C7")) wireList(*d.list);
    d.edit = &edit;
    d.attached = -1;
    d.uniqueMatch = 0;
    // The entry text counts as the first accepted text, so a refused first character brings it
    // back.
    d.lastText = g.entryText;
    d.lastLen = std::int16_t(d.lastText.size());
    d.caret = 0;
    d.isOpen = 0;
    g.built = 0;
    if ((d.flags & LL7_ROWS_FROM_PANEL) && d.list) {
        Grid& grid = *d.list;
        // A row is put in so that rowHeight(0) has a row to measure. With a panel 2000 high, the
        // grid at top 0, rows 240 high and one line each, 2000 / 255 gives 7 rows.
        grid.addItem(QString(), 0);
        Control* panel = grid.container();
        const int ph = panel ? panel->height() : grid.height();
        const int n = (ph - grid.top()) / (15 + d.rowLines * grid.rowHeight(0));
        d.rows = std::int16_t(std::clamp(n, 1, kMaxRows));
    }
}

void placePanel(int h)
{
    ll7DefRec& d = ll7Def[size_t(h)];
    if (!d.edit || !d.list) return;
    int x = 0, y = 0;
    ut7controlPos(*d.edit, &x, &y);
    // An open list keeps its place and width; only a closed one is moved to the edit.
    if (d.isOpen) return;
    Grid& grid = *d.list;
    Control* panel = grid.container();
    const int ew = d.edit->width();
    int pw, gw;
    // The panel takes the defined width only when that is more than 60 wider than the edit. For an
    // edit of 1200, a width of 3000 gives a panel of 3000 and a grid of 2985, while a width of
    // 1000 gives 1260 and 1245.
    if (d.width > ew + 60) {
        pw = d.width;
        gw = d.width - 15;
    } else {
        pw = ew + 60;
        gw = ew + 45;
    }
    if (panel) panel->move(x - 30, y + d.edit->height() + 15, pw);
    grid.setWidth(gw);
}

// Gives the grid the columns, widths and colours of the definition. ll7boxOpen calls it only when
// the list wasn't attached before that call; d.list must not be null.
void setupGrid(int h)
{
    ll7DefRec& d = ll7Def[size_t(h)];
    Grid& grid = *d.list;
    if (d.flags & LL7_ROWS_FROM_PANEL) {
        Control* panel = grid.container();
        const int ph = panel ? panel->height() : grid.height();
        const int n = (ph - grid.top()) / (15 + d.rowLines * grid.rowHeight(0));
        d.rows = std::int16_t(std::clamp(n, 1, kMaxRows));
    }
    grid.setFixedRows(0);
    grid.setRows(1);
    // One column more than defined, because column 0 holds the key and the record number. The
    // fixed columns are limited to the same count.
    grid.setCols(d.colCount + 1);
    grid.setFixedCols(std::min<int>(d.fixedCols, d.colCount + 1));
    // With both colours 0 the grid keeps its own; one colour other than 0 is enough to set both.
    if (!(d.flags & LL7_OWN_COLOURS) && (d.backColour != 0 || d.foreColour != 0)) {
        grid.setBackColor(forms::Color(d.backColour));
        grid.setForeColor(forms::Color(d.foreColour));
    }
    for (int i = 1; i <= d.colCount; ++i) grid.setColWidth(i, d.cols[size_t(i)].width);
    ll7selectRow(std::int16_t(h), grid, -1);
}

// Inserts the row and then its picture, which needs the current cell moved there. The move is made
// under Suppress and undone, so neither handlers nor the highlighted row take part in it.
void putRow(Grid& grid, int gridRow, const BufferRow& b, int height)
{
    grid.addItem(b.text, gridRow);
    grid.setRowHeight(gridRow, height);
    if (b.strip > 0 && b.cell >= 0 && b.column >= 0 && b.column < grid.cols()) {
        Suppress s;
        const int r = grid.row(), c = grid.col();
        grid.setRow(gridRow);
        grid.setCol(b.column);
        grid.setPicture(kbfstripCell(b.strip, b.cell));
        grid.setRow(r);
        grid.setCol(c);
    }
}

void showRows(int h)
{
    ll7DefRec& d = ll7Def[size_t(h)];
    if (!d.edit || !d.list) return;
    Grid& grid = *d.list;
    Control* panel = grid.container();
    // Gives rowHeight(0) a row to measure. This blank row is pushed down by the rows inserted
    // below and cut off with the old ones by setRows.
    grid.addItem(QString(), 0);
    const int rh = d.rowLines * grid.rowHeight(0);
    const int p = forms::Screen::twipsPerPixelY();
    const bool fixed = d.flags & LL7_FIXED_PANEL;
    if (d.isOpen) {
        // While the list is open its panel only grows, so it keeps the greatest height reached
        // until it is closed.
        if (grid.height() < g.built * (p + rh) && !fixed) {
            grid.setHeight(g.built * (p + rh));
            if (panel) panel->setHeight(grid.height() + 30);
        }
    } else {
        if (!fixed) {
            grid.setHeight(g.built * (p + rh));
            if (panel) {
                panel->setHeight(grid.height() + 30);
                int x = 0, y = 0;
                ut7controlPos(*d.edit, &x, &y);
                const int scale = d.edit->parentForm().scaleHeight();
                // Puts the panel above the edit when it would pass the bottom of the form and
                // there is room. With y 5000, an edit 300 high, a panel of 2000 and a form of
                // 6000, the bottom would be at 7315, so the top becomes 3000.
                if (panel->top() + panel->height() > scale && y - panel->height() > 90)
                    panel->setTop(y - panel->height());
            }
            grid.move(0, 0);
        }
        // A panel that holds the edit control itself (a search line above its list) stays
        // enabled: disabling it would take the focus from the edit being typed in.
        const bool holdsEdit = panel && d.edit && d.edit->container() == panel;
        if (panel) {
            if (!holdsEdit) panel->setEnabled(false);
            panel->setVisible(true);
        }
        grid.setVisible(true);
        if (panel) {
            panel->zOrder(0);
            panel->setEnabled(true);
        }
        d.isOpen = -1;
    }
    {
        Suppress s;
        grid.setRedraw(false);
        // The new rows are inserted above those of the last search, and setRows then cuts off
        // everything beneath them. At least one row stays even when nothing was built.
        for (int i = 0; i < g.built; ++i) putRow(grid, i, g.rows[size_t(i)], rh);
        grid.setRows(std::max(g.built, 1));
        // A fixed panel keeps its height, so blank rows fill the rest: height 2400 with rows of
        // 240 and 15 per pixel gives 2400 / 255, that is 9 rows. They have no record number, so
        // takeRow ignores them.
        if (fixed && grid.height() > 30 + (g.built + 1) * (p + rh)) {
            const int want = grid.height() / (p + rh);
            while (grid.rows() < want) {
                grid.addItem(QString());
                grid.setRowHeight(grid.rows() - 1, rh);
            }
        }
        if (grid.height() > (15 + rh) * grid.rows()) grid.setHeight((15 + rh) * grid.rows());
        grid.setTopRow(0);
        grid.setRedraw(true);
    }
    // No row is highlighted after a search, so Enter completes the text rather than taking a row
    // until the user moves into the list.
    ll7selectRow(std::int16_t(h), grid, -1);
}

// Repaints the part of the back control that the closed panel covered. The panel's place is turned
// from twips into pixels of that control with a margin of 3 on each side: panel left 1500, control
// left 300 and 15 twips per pixel give 80 - 3 = 77. The result is kept within the control.
void repaintBack(ll7DefRec& d, Control& panel)
{
    Control* back = d.backCtrl;
    if (!back || !back->widget()) return;
    Control* p1 = back->parentForm().control(QStringLiteral("Panel"), 1);
    const int p1Left = p1 ? p1->left() : 0;
    const int p1Top = p1 ? p1->top() : 0;
    const int px = forms::Screen::twipsPerPixelX(), py = forms::Screen::twipsPerPixelY();
    const int left = std::max((panel.left() - p1Left - back->left()) / px - 3, 0);
    const int top = std::max((panel.top() - p1Top - back->top()) / py - 3, 0);
    const int right = std::min(left + panel.width() / px + 6, back->width() / px);
    const int bottom = std::min(top + panel.height() / py + 6, back->height() / py);
    if (auto* grid = qobject_cast<Grid*>(back)) grid->validate();
    back->widget()->update(QRect(QPoint(left, top), QPoint(right, bottom)));
}

// Taking a row: its return text into the edit, event 86 with its record number; closes
// the list when the program answers 0. marker: the focus-skip marker with which the
// edit gets the focus before the event (0: the focus is not moved). Returns the answer
// (-1 when nothing was taken).
int takeRow(int h, Grid& grid, int row, int16 marker)
{
    ll7DefRec& d = ll7Def[size_t(h)];
    if (!d.edit) return -1;
    const std::int32_t rec = recordOfCell(gridCell(grid, row, 0));
    if (rec <= 0) return -1; // an empty row shows no record
    QPointer<Grid> list(&grid);
    QPointer<Control> edit = d.edit;
    // Both texts are read before setText, because the edit's Change handling runs there and can
    // alter the list. For the same reason the edit is held by a QPointer and tested again after
    // each step that runs handlers.
    const QString ret = rtrim(cutAtCr(gridCell(grid, row, d.returnCol)));
    const QString col1 = gridCell(grid, row, 1);
    setText(*edit, ret);
    if (!edit) return -1;
    setCaret(*edit, int(ret.size()));
    if (d.flags & LL7_RELATION) xr7setPendingText(col1, d.relTable, d.relField);
    if (marker != 0 && edit->enabled() && edit->visible()) focusTo(*edit, marker);
    // Filled only now, since handlers run by the text or focus change above could use the same
    // event fields.
    evntI[5] = int16(h);
    evntL[0] = rec;
    evntO[2] = list.data();
    const int answer = raiseEvent(EVNT_LIST_CHOSEN, EVSRC_LIST, d.table);
    if (answer == 0 && edit) ll7boxClose(std::int16_t(h), *edit);
    return answer;
}

// Enter without a highlighted row: completes from the first record at the typed text.
void enterComplete(int h)
{
    ll7DefRec& d = ll7Def[size_t(h)];
    if (!d.edit) return;
    const QString key = seekText(d, editText(*d.edit));
    QString tag = d.tag;
    // Only answer 3 and the end of the table stop here. When no key begins with the text, the
    // record at which the seek stopped is used, so "AB" may be completed to a text that begins
    // with "AC".
    if (z4seek(d.table, tag, key) == 3 || z4eof(d.table)) return;
    g.built = 0;
    fillRow(h, nullptr, 0);
    complete(h);
}

void selectWholeRow(Grid& grid)
{
    Suppress s;
    grid.setSelStartCol(grid.fixedCols());
    grid.setSelEndCol(grid.cols() - 1);
}

// Hands the list functions to the field, form and timer modules, which call them through these
// hooks. ll7init must have run before a bound field can open its list.
void wireHooks()
{
    C7Hooks& c = c7hooks();
    c.fieldList = [](dbHndl h, int field) { return ll7fieldHndl(h, std::int16_t(field)); };
    c.boxOpen = [](std::int16_t list, Control& edit, int mode) { ll7boxOpen(list, edit, std::int16_t(mode)); };
    c.boxClose = [](std::int16_t list, Control& control) {
        // The focus going from the edit to its own open list (a click on the list) keeps
        // the list open: the list's own handlers take over.
        const int h = handleOf(list, control);
        // These exceptions hold only for a close asked for by the field code. A direct call of
        // ll7boxClose, as from Enter or Esc, closes the list wherever the focus is.
        if (h != 0) {
            const ll7DefRec& d = ll7Def[size_t(h)];
            Control* now = control.parentForm().activeControl();
            if (d.isOpen && d.list && now == d.list.data()) return;
            // Nor does the focus going to a control inside the list's own panel (a search line
            // above the list).
            if (d.isOpen && d.list && now && now != &control && d.list->container()
                && now->container() == d.list->container())
                return;
            if (d.isOpen && printPanelHasFocus(control.parentForm())) return;
        }
        ll7boxClose(list, control);
    };
    c.setEntryText = [](const QString& t) { ll7setEntryText(t); };
    c.setBackCtrl = [](std::int16_t list, Control* control) { ll7setBackCtrl(list, control); };
    c.stopAll = [] { ll7stopAll(); };
    c.listHasFocus = [](Control& edit) {
        const int h = handleOf(0, edit);
        if (h == 0) return false;
        const ll7DefRec& d = ll7Def[size_t(h)];
        return d.isOpen && d.list && edit.parentForm().activeControl() == d.list.data();
    };
    Fr7Modules& m = fr7modules();
    // Handle 0 makes the key handlers find the list through the "L" section of the control's Tag,
    // which ll7boxOpen writes to both the edit and the grid.
    m.listKeyDown = [](Control*& active, int& keyCode, int& shift) { ll7boxKeyDown(0, active, keyCode, shift); };
    m.listKeyPress = [](Control& c, int keyAscii) { ll7listKeyPress(0, c, keyAscii); };
    // A running search lets events through, so timers are told it is busy and can keep from
    // working in the middle of it.
    tim7setBusyTest([] { return ll7searchStateGet() != 0; });
}

} // namespace

// --- Definitions ----------------------------------------------------------------------

void ll7init(std::int16_t numDefs)
{
    g.numDefs = std::max<int>(numDefs, 0);
    g.used = 0;
    ll7Def.assign(size_t(g.numDefs + 1), ll7DefRec{});
    for (auto& f : g.fieldMap) f.fill(0);
    wireHooks();
}

std::int16_t ll7addDef(dbHndl table, const QString& tag, std::int16_t returnCol, std::int16_t width, std::int32_t flags)
{
    if (g.numDefs < 0) {
        ib7note(QStringLiteral("Nie wywołano <ll7init numDefs%> w MAIN()"));
        return 0;
    }
    // The table never grows beyond what ll7init made: after ll7init(2) the third call shows the
    // note and answers 0.
    if (g.used >= g.numDefs) {
        ib7note(QStringLiteral("Wywołano procedurę: ll7init") + strText(g.numDefs)
                + QStringLiteral(" a teraz zapytano o nową definicję ") + strText(g.used + 1)
                + QStringLiteral(" raz. Proszę zmienić ll7init!!"));
        return 0;
    }
    const int h = ++g.used;
    ll7DefRec& d = ll7Def[size_t(h)];
    d = ll7DefRec{};
    d.table = table;
    d.tag = tag;
    // Kept apart from `tag`, which ll7setTag may change, so that ll7resetTag can go back to it.
    d.definedTag = tag;
    d.returnCol = returnCol;
    d.width = width;
    d.flags = flags;
    return std::int16_t(h);
}

std::int16_t ll7addFieldDef(dbHndl table, std::int16_t field, dbHndl listTable, const QString& tag,
                            std::int16_t returnCol, std::int16_t width, std::int32_t flags)
{
    const std::int16_t h = ll7addDef(listTable, tag, returnCol, width, flags);
    if (h != 0) ll7bindField(table, field, h);
    return h;
}

// A field or slot out of range is skipped without a note, and the handle is returned all the same.
// Binding again replaces the earlier list, and handle 0 removes it.
std::int16_t ll7bindField(dbHndl table, std::int16_t field, std::int16_t handle)
{
    const int slot = dbSlot(table);
    if (field >= 1 && field <= maxDbFields && slot >= 1 && slot <= maxDatabases)
        g.fieldMap[size_t(field)][size_t(slot)] = handle;
    return handle;
}

std::int16_t ll7fieldHndl(dbHndl table, std::int16_t field)
{
    const int slot = dbSlot(table);
    if (field < 1 || field > maxDbFields || slot < 1 || slot > maxDatabases) return 0;
    const std::int16_t h = g.fieldMap[size_t(field)][size_t(slot)];
    // The map takes any number given to ll7bindField, so the handle is tested here before anyone
    // uses it as an index.
    return validHandle(h) ? h : std::int16_t(0);
}

void ll7addCol(std::int16_t handle, std::int16_t n, std::int16_t field, std::int16_t width, const QString& before,
               const QString& after)
{
    if (handle > g.numDefs) {
        ib7note(QStringLiteral("ll7addCol: ll7Hndl > UBound(ll7Def)"));
        return;
    }
    if (!validHandle(handle) || n < 1 || n > 10) return;
    ll7DefRec& d = ll7Def[size_t(handle)];
    d.cols[size_t(n)] = ll7Col{field, width, before, after};
    // The count follows the highest column number, not the number of calls: adding only column 3
    // gives three columns, the first two without a field.
    if (n > d.colCount) d.colCount = n;
}

void ll7addCols(std::int16_t handle, std::int16_t field1, std::int16_t width1, std::int16_t field2, std::int16_t width2,
                std::int16_t field3, std::int16_t width3)
{
    const std::int16_t pairs[3][2] = {{field1, width1}, {field2, width2}, {field3, width3}};
    for (int i = 0; i < 3; ++i) {
        // The first field 0 ends the list, so fields 4, 0, 7 add only column 1.
        if (pairs[i][0] == 0) break;
        ll7addCol(handle, std::int16_t(i + 1), pairs[i][0], pairs[i][1], QString(), QString());
    }
}

void ll7setLook(std::int16_t handle, std::int16_t rows, std::int16_t fixedCols, std::int16_t rowLines,
                std::int32_t backColour, std::int32_t foreColour)
{
    if (!validHandle(handle)) return;
    ll7DefRec& d = ll7Def[size_t(handle)];
    // Out-of-range values are corrected rather than refused: 50 rows become 20, 0 rows become 1.
    d.rows = std::int16_t(std::clamp<int>(rows, 1, kMaxRows));
    d.fixedCols = std::max<std::int16_t>(fixedCols, 0);
    d.rowLines = std::max<std::int16_t>(rowLines, 1);
    d.backColour = backColour;
    d.foreColour = foreColour;
}

void ll7setPrefix(std::int16_t handle, const QString& prefix)
{
    if (!validHandle(handle)) return;
    // An empty prefix switches the prefix on as well; the search is then limited to whatever range
    // the empty text gives.
    ll7Def[size_t(handle)].prefixOn = -1;
    ll7Def[size_t(handle)].prefix = prefix;
}

void ll7setPanel(std::int16_t handle, std::int16_t panel)
{
    if (validHandle(handle)) ll7Def[size_t(handle)].panel = panel;
}

void ll7setBackCtrl(std::int16_t handle, Control* control)
{
    if (!validHandle(handle)) return;
    ll7Def[size_t(handle)].backCtrl = control;
    ll7Def[size_t(handle)].backCtrlOn = control ? -1 : 0;
}

// Takes effect at the next search and returns the earlier tag, so a caller can put it back.
QString ll7setTag(std::int16_t handle, const QString& tag)
{
    if (!validHandle(handle)) return QString();
    const QString prev = ll7Def[size_t(handle)].tag;
    ll7Def[size_t(handle)].tag = tag;
    return prev;
}

QString ll7resetTag(std::int16_t handle)
{
    if (!validHandle(handle)) return QString();
    ll7DefRec& d = ll7Def[size_t(handle)];
    const QString prev = d.tag;
    d.tag = d.definedTag;
    return prev;
}

std::int32_t ll7getFlags(std::int16_t handle) { return validHandle(handle) ? ll7Def[size_t(handle)].flags : 0; }

std::int32_t ll7setFlags(std::int16_t handle, std::int32_t flags)
{
    if (!validHandle(handle)) return 0;
    const std::int32_t prev = ll7Def[size_t(handle)].flags;
    ll7Def[size_t(handle)].flags = flags;
    return prev;
}

void ll7setFlagsChecked(std::int16_t handle, std::int32_t flags)
{
    if (handle >= 1 && handle <= g.numDefs) ll7Def[size_t(handle)].flags = flags;
}

void ll7setRelField(std::int16_t handle, dbHndl table, std::int16_t field)
{
    if (!validHandle(handle)) return;
    ll7Def[size_t(handle)].relTable = table;
    ll7Def[size_t(handle)].relField = field;
}

// Sets the picture of a buffer row; putRow draws it when the row goes into the grid. It has to be
// called for the row being built, from the row events, because ll7boxOpen clears the pictures
// before each search. A strip of 0 or below, or a negative cell, removes the picture.
void ll7setRowPic(std::int16_t row, std::int16_t column, std::int16_t strip, std::int16_t cell)
{
    if (row < 0 || row > kMaxRows) return;
    BufferRow& r = g.rows[size_t(row)];
    if (cell < 0 || strip <= 0) {
        r.strip = 0;
        r.cell = -1;
        return;
    }
    r.strip = strip;
    r.cell = cell;
    r.column = column;
}

// --- Use ------------------------------------------------------------------------------

void ll7boxOpen(std::int16_t handle, Control& editIn, std::int16_t mode)
{
    if (searchBegin()) return;
    const int h = std::abs(int(handle));
    if (!validHandle(h)) {
        searchEnd();
        return;
    }
    ll7DefRec& d = ll7Def[size_t(h)];
    QPointer<Control> edit(&editIn);
    Grid* grid = editIn.parentForm().get<Grid>(QStringLiteral("LibList"), d.panel);
    if (!grid) {
        searchEnd();
        return;
    }
    const QString section = QStringLiteral("L ") + strText(handle);
    ut7tagSetSection(editIn, section);
    ut7tagSetSection(*grid, section);
    // Read before attach sets the flag, so that setupGrid runs for the first showing only and not
    // for each character typed.
    const bool wasAttached = d.attached != 0;
    if (mode != 0 || !d.attached || d.edit != edit) attach(h, editIn);
    bool completed = false;
    for (;;) {
        // Events run during the search can destroy the edit or the grid, so both are tested again
        // after each step that lets them in.
        if (!edit || !d.list) {
            searchEnd();
            return;
        }
        // a.
        if (g.searchState == 2) g.searchState = 1;
        const QString text = editText(*edit);
        const int len = int(text.size());
        bool grew = true;
        // False when the text is only the beginning of the last one: after "ABCD", "ABC" is a
        // deletion but "ABX" is typing. Completion needs `grew`; without it, a character just
        // deleted would come straight back.
        if (d.lastLen >= len) grew = text != d.lastText.left(len);
        d.lastLen = std::int16_t(len);
        // b.
        if (handle < 0) break;
        if (searchCheck()) {
            if (g.stopAsked) break;
            continue;
        }
        if (!edit || !d.list) {
            searchEnd();
            return;
        }
        // c.
        clearRows(1);
        if (!(d.flags & LL7_FIXED_PANEL)) placePanel(h);
        if (g.searchState == 2) continue;
        // d.
        const QString now = editText(*edit);
        // An emptied edit counts as accepted, so a later refusal returns to the blank and not to
        // the text before it.
        if (now.trimmed().isEmpty()) {
            d.lastText = now;
            d.lastLen = std::int16_t(now.size());
        }
        g.built = 0;
        const int r = searchStep(h);
        if (!edit || !d.list) {
            searchEnd();
            return;
        }
        // e.
        if (r != 7 && r != 8 && stopOrRestart()) {
            if (g.stopAsked) break;
            continue;
        }
        // f.
        bool close = false;
        switch (r) {
            case 1:
                if (d.flags & LL7_OPEN_EMPTY_TABLE)
                    padRows(h);
                else
                    close = true;
                break;
            case 2: fillRest(h, 8); break;
            case 3:
                if (d.flags & LL7_FILL)
                    fetchRows(h, 2);
                else if (d.flags & LL7_CLOSE_COMPLETED)
                    close = true;
                else
                    padRows(h);
                if (g.built == 0 && !(d.flags & LL7_OPEN_NO_MATCH)) close = true;
                break;
            case 4: {
                if (d.flags & LL7_REFUSE) {
                    const QString cur = editText(*edit);
                    const bool blank
                        = d.lastLen >= 1 && d.lastLen <= cur.size() && cur.at(d.lastLen - 1) == QLatin1Char(' ');
                    const bool accepted = d.uniqueMatch != 0
                        && ((d.flags & LL7_ANY_AFTER_UNIQUE) || ((d.flags & LL7_BLANK_AFTER_UNIQUE) && blank));
                    // Puts back the last text with a match: after "ABC" with the caret at 3, an
                    // "X" that fits no key gives "ABC" again. The change is quiet, so it starts no
                    // new search.
                    if (!accepted) {
                        setEditTextQuiet(*edit, d.lastText);
                        d.lastLen = std::int16_t(d.lastText.size());
                        setCaret(*edit, std::max<int>(d.caret, 0));
                    }
                }
                fillRest(h, 4);
                if (g.built == 0 && !(d.flags & LL7_OPEN_NO_MATCH)) close = true;
                break;
            }
            case 5: remember(d, 0); break;
            case 6:
                fillRest(h, 1);
                remember(d, 0);
                break;
            case 7:
                // The further rows go in from row 1 on, so row 0 still holds the match that
                // complete takes.
                if (d.flags & LL7_FILL) fetchRows(h, 1);
                if ((d.flags & LL7_COMPLETE) && grew) {
                    complete(h);
                    completed = true;
                }
                // Runs after complete, so the completed text is the one remembered: "AB" completed
                // to "ABCD" keeps "ABCD", and deleting the last letter is then recognised as a
                // deletion.
                remember(d, -1);
                if (completed && (d.flags & LL7_CLOSE_COMPLETED)) {
                    close = true;
                    break;
                }
                if (!(d.flags & LL7_FILL)) padRows(h);
                break;
            case 8:
                remember(d, -1);
                fillRest(h, 1);
                break;
            default: break;
        }
        if (!edit || !d.list) {
            searchEnd();
            return;
        }
        if (close) break;
        // g.
        if (stopOrRestart()) {
            if (g.stopAsked) break;
            continue;
        }
        if (!wasAttached) setupGrid(h);
        showRows(h);
        searchEnd();
        return;
    }
    // Closing.
    if (edit && (d.flags & LL7_COMPLETE) && editText(*edit).size() > d.lastLen && !completed) complete(h);
    if (edit) ll7boxClose(std::int16_t(h), *edit);
    searchEnd();
}

// Attaches the edit without searching or showing anything. A following ll7boxOpen with mode 0 for
// the same edit keeps this state and doesn't run setupGrid.
void ll7setEdit(std::int16_t handle, Control& edit)
{
    const int h = std::abs(int(handle));
    if (!validHandle(h)) return;
    attach(h, edit);
}

// Hides the list, gives the focus back to its edit and raises EVNT_LIST_CLOSED, also when the list
// wasn't open. The control's Tag decides which list is meant; the handle counts only when the Tag
// names none. A search still running is asked to stop.
void ll7boxClose(std::int16_t handle, Control& control)
{
    if (g.searchState != 0) searchStop();
    int h = std::abs(int(ll7tagHndl(control)));
    if (h == 0) {
        if (handle == 0) return;
        h = std::abs(int(handle));
    }
    if (!validHandle(h)) return;
    ll7DefRec& d = ll7Def[size_t(h)];
    try {
        if (d.edit) {
            // The section goes before the focus moves, so handlers run by that move no longer find
            // the list through the edit's Tag.
            ut7tagDelSection(*d.edit, QStringLiteral("L"));
            if (d.list && d.edit->parentForm().activeControl() == d.list.data()) focusTo(*d.edit, 603);
        }
    } catch (...) {
    }
    if (!(d.flags & LL7_KEEP_PANEL) && d.list) {
        Control* panel = d.list->container();
        const bool wasVisible = panel ? panel->visible() : d.list->visible();
        // Tells the handlers of the close event whether the list was really on screen: -1 yes, 0
        // no. It is left as it was under LL7_KEEP_PANEL.
        evntI[8] = int16(wasVisible ? -1 : 0);
        if (panel) panel->setVisible(false);
        d.list->setVisible(false);
        if (d.backCtrlOn && wasVisible && panel) {
            repaintBack(d, *panel);
            processPending();
        }
    }
    d.isOpen = 0;
    g.entryText = d.lastText;
    // Makes the next ll7boxOpen attach again, starting from the entry text stored above.
    d.attached = 0;
    evntI[5] = int16(h);
    raiseEvent(EVNT_LIST_CLOSED, EVSRC_LIST, d.table);
}

std::int16_t ll7tagHndl(const Control& control)
{
    if (!ut7tagHas(control.tag(), QStringLiteral("L"))) return 0;
    return std::int16_t(ut7val(ut7tagSection(control.tag(), QStringLiteral("L"))));
}

void ll7setEntryText(const QString& text) { g.entryText = text; }
QString ll7entryText() { return g.entryText; }

void ll7stopAll()
{
    if (g.searchState != 0) searchStop();
}

std::int16_t ll7searchStateGet() { return g.searchState; }

// When idle it lets pending events run before it answers false, so a caller that asks repeatedly
// gives typing its turn.
bool ll7isBusy()
{
    if (g.searchState != 0) return true;
    processPending();
    return false;
}

void ll7setFocusCtrl(Control* control) { g.focusCtrl = control; }
Control* ll7focusCtrl() { return g.focusCtrl; }

void ll7trimRows(std::int16_t handle, std::int16_t n)
{
    if (!validHandle(handle) || !ll7Def[size_t(handle)].list) return;
    Grid& grid = *ll7Def[size_t(handle)].list;
    Suppress s;
    // 0 empties the list to one blank row and remembers that. A positive n drops that many rows
    // from the top but leaves one, and forgets it. -1000 only forgets. Another negative n acts
    // only while remembered: it drops the top row, or blanks the cells when it is the last one.
    if (n == 0) {
        grid.addItem(QString(), 0);
        grid.setRows(1);
        g.trimRemembered = true;
    } else if (n > 0) {
        for (int i = 0; i < n && grid.rows() > 1; ++i) grid.removeItem(0);
        g.trimRemembered = false;
    } else if (n == -1000) {
        g.trimRemembered = false;
    } else if (g.trimRemembered) {
        if (grid.rows() > 1) {
            grid.removeItem(0);
        } else {
            const int r = grid.row(), c = grid.col();
            grid.setRow(0);
            for (int col = 0; col < grid.cols(); ++col) {
                grid.setCol(col);
                grid.setText(QString());
            }
            grid.setRow(r);
            grid.setCol(c);
        }
    }
}

// --- Keys, mouse and paging ------------------------------------------------------------

std::int32_t ll7rowRecord(Grid& grid, int row) { return recordOfCell(gridCell(grid, row, 0)); }

void ll7selectRow(std::int16_t handle, Grid& grid, int row)
{
    Suppress s;
    if (row >= 0 && row < grid.rows()) {
        grid.setSelStartRow(row);
        grid.setSelEndRow(row);
        grid.setSelStartCol(grid.fixedCols());
        grid.setSelEndCol(grid.cols() - 1);
        grid.setRow(row);
    } else {
        row = -1;
        // A start column beyond the end column selects nothing: with no fixed columns it is 1 to
        // 0. curRow becomes -1, which Enter takes as "no row chosen".
        grid.setSelStartCol(grid.fixedCols() + 1);
        grid.setSelEndCol(grid.fixedCols());
    }
    if (validHandle(handle)) ll7Def[size_t(handle)].curRow = std::int16_t(row);
}

// Moves the highlight by n rows; beyond the edge, records are read one by one and the grid is
// scrolled. With 8 rows and row 2 highlighted, Page Up gives 2 - 7 = -5, so five records come in
// at the top and five rows leave at the bottom. The range mode is put back at the end.
void ll7moveRows(std::int16_t handle, int n)
{
    if (!validHandle(handle)) return;
    ll7DefRec& d = ll7Def[size_t(handle)];
    if (!d.list || !d.edit) return;
    Grid& grid = *d.list;
    const dbHndl t = d.table;
    const std::int16_t rangeMode = dbRanges[size_t(t)].mode;
    if (d.edit->parentForm().activeControl() == d.edit.data()) focusTo(grid, 721);
    clearRows(kMaxRows + 1);
    const int target = d.curRow + n;
    const int rh = grid.rowHeight(0);
    if (target >= 0 && target < grid.rows()) {
        ll7selectRow(handle, grid, target);
    } else if (target < 0) {
        const std::int32_t rec = recordOfCell(gridCell(grid, 0, 0));
        bool first = false;
        bool ok;
        if (rec <= 0) {
            // A top row without a record gives no place to go on from, so reading starts at the
            // last record. `first` makes the loop use that record itself instead of skipping it.
            ok = z4bottom(t) == 0;
            first = true;
        } else {
            ok = z4go(t, rec) == 0;
        }
        Suppress s;
        for (int i = 0; ok && i < -target; ++i) {
            if (!first && z4skip(t, -1) != 0) break;
            first = false;
            g.rows[0] = BufferRow{};
            fillRow(handle, &grid, 0);
            putRow(grid, 0, g.rows[0], rh);
            grid.removeItem(grid.rows() - 1);
        }
        ll7selectRow(handle, grid, 0);
    } else {
        // The number of rows to scroll: 8 rows, row 6 and n 3 give target 9, so 9 - 8 + 1 = 2.
        const int k = target - grid.rows() + 1;
        const std::int32_t rec = recordOfCell(gridCell(grid, grid.rows() - 1, 0));
        bool first = false;
        bool ok;
        if (rec <= 0) {
            ok = z4top(t) == 0;
            first = true;
        } else {
            ok = z4go(t, rec) == 0;
        }
        Suppress s;
        for (int i = 0; ok && i < k; ++i) {
            if (!first && z4skip(t, 1) != 0) break;
            first = false;
            // A buffer slot below the rows shown, at most the spare slot 20, so an index beyond
            // the buffer can't arise.
            const int at = std::min(grid.rows(), kMaxRows);
            g.rows[size_t(at)] = BufferRow{};
            fillRow(handle, &grid, at);
            putRow(grid, -1, g.rows[size_t(at)], rh);
            if (grid.rows() > 1) grid.removeItem(0);
        }
        ll7selectRow(handle, grid, grid.rows() - 1);
    }
    grid.refresh();
    dbRanges[size_t(t)].mode = rangeMode;
}

// `active` and `keyCode` are answers too: `active` becomes the control that has the focus
// afterwards, and keyCode 0 tells the caller that the key is used up. Enter keeps its code, so the
// caller can still act on it.
void ll7boxKeyDown(std::int16_t handle, Control*& active, int& keyCode, int shift)
{
    if (evntSuppress != 0 || !active) return;
    const int h = handleOf(handle, *active);
    if (h == 0) return;
    ll7DefRec& d = ll7Def[size_t(h)];
    if (!d.isOpen) {
        if (keyCode == 13) {
            if (d.flags & LL7_COMPLETE) enterComplete(h);
            ll7stopAll();
        } else if (g.searchState != 0) {
            // A key pressed while the search still runs makes it begin again, so the list shown
            // fits the latest text.
            g.searchState = 2;
        }
        return;
    }
    if (!d.list || !d.edit) return;
    Grid& grid = *d.list;
    switch (keyCode) {
        case 13:
            if (d.curRow < 0) {
                if (d.flags & LL7_COMPLETE) enterComplete(h);
                if (!(d.flags & LL7_STAY_OPEN) && d.edit) ll7boxClose(std::int16_t(h), *d.edit);
            } else {
                takeRow(h, grid, d.curRow, 0);
            }
            if (d.edit) active = d.edit;
            break;
        case 27:
            if (!(d.flags & LL7_STAY_OPEN)) {
                ll7boxClose(std::int16_t(h), *active);
                active = forms::Screen::activeControl();
            }
            keyCode = 0;
            break;
        case 33:
        case 34: {
            // A page is one row less than the grid shows, so one row stays in view.
            const int n = std::max(grid.rows() - 1, 1);
            ll7moveRows(std::int16_t(h), keyCode == 33 ? -n : n);
            keyCode = 0;
            break;
        }
        case 38:
        case 40:
            if (shift == 0) {
                ll7moveRows(std::int16_t(h), keyCode == 38 ? -1 : 1);
                keyCode = 0;
            }
            break;
        case 37:
        case 39:
            if (d.flags & LL7_SCROLL_COLUMNS) {
                if (shift == 0) {
                    if (keyCode == 37 && grid.leftCol() > 1) grid.setLeftCol(grid.leftCol() - 1);
                    if (keyCode == 39 && grid.leftCol() < grid.cols() - 1) grid.setLeftCol(grid.leftCol() + 1);
                }
                keyCode = 0;
            } else if (gridHasFocus(grid)) {
                focusTo(*d.edit, 521);
                active = d.edit;
            }
            selectWholeRow(grid);
            break;
        case 45: break;
        default:
            // Keys with codes below 48, such as Home, End or Backspace, are meant for the text, so
            // the focus returns to the edit. Digits and letters stay here; ll7listKeyPress puts
            // their character into the edit.
            if (keyCode < 48 && gridHasFocus(grid)) {
                focusTo(*d.edit, 521);
                active = d.edit;
                selectWholeRow(grid);
            }
            break;
    }
}

void ll7listKeyPress(std::int16_t handle, Control& control, int keyAscii)
{
    if (evntSuppress != 0) return;
    const int h = handleOf(handle, control);
    if (h == 0) return;
    ll7DefRec& d = ll7Def[size_t(h)];
    if (!d.isOpen || !d.edit || &control == d.edit.data() || keyAscii < 32) return;
    QPointer<Control> edit = d.edit;
    const QString text = editText(*edit);
    // Text and caret are read before the focus moves, because the move may change the selection.
    // Typing "B" into "AC" with the caret at 1 gives "ABC" and the caret at 2; setText runs the
    // Change handling, so the list is searched again.
    const int caret = std::clamp(editCaret(*edit), 0, int(text.size()));
    focusTo(*edit, 10001);
    if (!edit) return;
    setText(*edit, text.left(caret) + QChar(keyAscii) + text.mid(caret));
    if (edit) setCaret(*edit, caret + 1);
}

void ll7listMouseDown(Grid& grid)
{
    if (evntSuppress != 0) return;
    const int h = handleOf(0, grid);
    if (h == 0) return;
    ll7DefRec& d = ll7Def[size_t(h)];
    // With this flag a press only highlights the row, and a double click or Enter takes it.
    if (d.flags & LL7_CLICK_HIGHLIGHTS) {
        ll7selectRow(std::int16_t(h), grid, grid.row());
        return;
    }
    if (d.edit && d.edit->visible()) {
        takeRow(h, grid, grid.row(), 10001); // closes the list on the answer 0
        return;
    }
    if (d.edit) ll7boxClose(std::int16_t(h), *d.edit);
}

void ll7listMouseUp(Grid& grid)
{
    if (evntSuppress != 0) return;
    const int h = handleOf(0, grid);
    // The press may already have taken the row and closed the list, so the release highlights only
    // while it is open.
    if (h != 0 && ll7Def[size_t(h)].isOpen) ll7selectRow(std::int16_t(h), grid, grid.row());
}

void ll7listClick(Grid& grid)
{
    if (evntSuppress != 0) return;
    const int h = handleOf(0, grid);
    if (h == 0) return;
    ll7DefRec& d = ll7Def[size_t(h)];
    if (d.edit && d.edit->visible()) {
        takeRow(h, grid, grid.row(), 1); // closes the list on the answer 0
        return;
    }
    if (d.edit) ll7boxClose(std::int16_t(h), *d.edit);
}

// Takes the current row only for a list without flags; a list with any flag set is left alone.
void ll7chooseIfPlain(Grid& grid)
{
    const int h = handleOf(0, grid);
    if (h != 0 && ll7Def[size_t(h)].flags == 0) ll7listClick(grid);
}

// --- Forms ----------------------------------------------------------------------------

Grid* ll7addPanel(forms::Form& form, int n)
{
    auto* panel = form.add<forms::Frame>(QStringLiteral("LibPanel"), n);
    panel->setVisible(false);
    auto* grid = form.add<Grid>(QStringLiteral("LibList"), n, panel);
    grid->setTag(QStringLiteral("DI"));
    grid->setVisible(false);
    grid->setFixedRows(0);
    grid->setFixedCols(0);
    grid->setRows(1);
    grid->setCols(2);
    // Column 0 carries the key and the record number, so it has no width: the user doesn't see it,
    // but gridCell can read it.
    grid->setColWidth(0, 0);
    grid->setScrollBars(0);
    grid->setBorderStyle(0);
    wireList(*grid);
    fr7wireControl(*grid);
    return grid;
}

void ll7resetForTests()
{
    // Sets numDefs back to -1, so ll7init is needed again before a definition can be added. The
    // hooks stay as they were set.
    g = State{};
    ll7Def.clear();
}
