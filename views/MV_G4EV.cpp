// Grid events: the table-window contract and its wiring, focus, clicks, selection,
// mouse buttons, the current-cell change, key release, the skip bar and its buttons,
// the relation notifications and the marking of deleted rows. The grid keyboard is in
// g4keys.cpp.
#include "views/MV_G4EV.h"

#include "views/g4fastlist.h"
#include "views/g4internal.h"
#include "views/g4print.h"

#include "data/BQ_DBLIST.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/links.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/picture.h"
#include "platform/text/cp1250.h"
#include "ui/MV_FRM.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"

#include <QVariant>
#include <algorithm>

std::int16_t g4keyHeld = 0;
std::int16_t g4keyPrev = 0;
bool g4keepFocusAtFoot = true;

using namespace g4;

namespace {

// Set by a left-button press in the heading rows or the fixed columns, taken by the
// release.
bool headingPress = false;
bool fixedColPress = false;

// The mark is a dynamic property of the control itself, so a second g4evSetupTableWindow on the
// same form adds no second handler to a control wired before.
const char kWired[] = "_g4evWired";

// True the first time it is asked for a control: its events are wired once.
bool firstWiring(forms::Control& c)
{
    if (c.property(kWired).toBool()) return false;
    c.setProperty(kWired, true);
    return true;
}

// Puts the handler in front of whatever the slot holds. The former handler is copied into the new
// one and runs after it, even when the new handler returned early.
void chain(std::function<void()>& slot, std::function<void()> handler)
{
    std::function<void()> old = slot;
    slot = [handler = std::move(handler), old] {
        handler();
        if (old) old();
    };
}

bool activeIsGrid(forms::Form& form)
{
    // A failure while asking for the active control counts as "not a grid", so the callers leave
    // out what they do for a focused grid.
    try {
        forms::Control* a = form.activeControl();
        return a && ut7tagPrefix(a->tag()) == QLatin1String("T");
    } catch (...) {
        return false;
    }
}

// Puts the row-change mark back however the announcement ends.
struct RowChangeMark {
    RowChangeMark() { g4rowChangeMark(-1); }
    ~RowChangeMark() { g4rowChangeMark(0); }
};

forms::ScrollBar* skipBarOf(const forms::Control& c)
{
    // The buttons carry the index of their grid, which finds the bar. A missing bar gives null,
    // and the callers then do nothing.
    return dynamic_cast<forms::ScrollBar*>(c.parentForm().control(QStringLiteral("SSkip"), gridIndex(&c)));
}

int stateOf(const LiveTbl& l, int row)
{
    // Rows without an entry count as state 0, so rowStates may be shorter than the grid; setState
    // lengthens it when a state is first written. Row 0, the heading, has no state.
    return row >= 1 && row < int(l.rowStates.size()) ? l.rowStates[size_t(row)] : 0;
}

void setState(LiveTbl& l, int row, int state)
{
    if (row < 1) return;
    if (row >= int(l.rowStates.size())) l.rowStates.resize(size_t(row) + 1, 0);
    l.rowStates[size_t(row)] = std::int16_t(state);
}

// The picture of every cell of the current row from FixedCols to the last column.
void pictureRow(forms::Grid* g, const QPixmap& p, const std::function<void()>& afterEach = {})
{
    // setPicture takes no cell, so the current column has to walk along the row and ends on the
    // last one. Callers hold a G4Suppress meanwhile and put the column back themselves.
    for (int c = g->fixedCols(); c < g->cols(); ++c) {
        g->setCol(c);
        g->setPicture(p);
        if (afterEach) afterEach();
    }
}

} // namespace

namespace g4 {

g4tHandle tableOfControl(const forms::Control& c) { return g4tblOfGridAt(gridIndex(&c)); }

int colFlags(const LiveTbl& l, int col)
{
    // Column 0, columns past the definitions and columns without a field give 0, so the read-only
    // test does not stop on them.
    if (col < 1 || col > l.colCount || col > g4maxCols) return 0;
    const int field = l.cols[size_t(col)].field;
    return field > 0 ? dbFldFlags(l.db, field) : 0;
}

void skipReadOnlyRight(LiveTbl& l)
{
    forms::Grid* g = l.grid;
    int c = g->col();
    bool wrapped = false;
    // With 5 columns, 1 of them fixed, and only column 3 read-only, a start at 3 reaches 4, the
    // last column, which is no landing place, and wraps to column 1. If columns 1 to 3 are all
    // read-only, the second wrap ends the search on column 1. A cursor already in the last column
    // stays there.
    while (c > 0 && c < g->cols() - 1 && (colFlags(l, c) & G4F_READONLY)) {
        ++c;
        if (c < g->cols() - 1) continue;
        c = g->fixedCols();
        if (wrapped) break;
        wrapped = true;
    }
    if (c != g->col()) g->setCol(c);
}

void announceCell(g4tHandle t)
{
    // Fills the event's arguments from the current cell and raises it, but neither sets the
    // row-change mark nor records lastRow. Handlers may close the table, so a caller has to ask
    // live(t) again afterwards, as g4evWheel does.
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* g = l->grid;
    evntO[1] = g;
    evntI[0] = t;
    evntI[3] = std::int16_t(g->row());
    evntI[4] = std::int16_t(g->col());
    raiseEvent(EVNT_ROW_CHANGED, EVSRC_GRID, l->db);
}

} // namespace g4

// --- Table window -----------------------------------------------------------------------

void g4evInstall()
{
    // The focus, click and key-down hooks pass the tag prefix, so they are layered: "T" comes
    // here, other prefixes go on to the handler held before. The key-release, key-press, mouse and
    // row hooks pass no prefix and are replaced outright.
    Fr7Modules& m = fr7modules();
    const QString T = QStringLiteral("T");
    {
        auto prev = m.gridGotFocus;
        m.gridGotFocus = [prev, T](forms::Control& c, const QString& p) {
            if (p == T)
                g4evGotFocus(c);
            else if (prev)
                prev(c, p);
        };
    }
    {
        auto prev = m.gridLostFocus;
        m.gridLostFocus = [prev, T](forms::Control& c, const QString& p) {
            if (p == T)
                g4evLostFocus(c);
            else if (prev)
                prev(c, p);
        };
    }
    {
        auto prev = m.gridClick;
        m.gridClick = [prev, T](forms::Control& c, const QString& p) {
            if (p == T)
                g4evClick(c);
            else if (prev)
                prev(c, p);
        };
    }
    {
        auto prev = m.gridKeyDown;
        m.gridKeyDown = [prev, T](forms::Control& c, const QString& p, int& k, int& s) {
            if (p == T)
                g4evKeyDown(c, k, s);
            else if (prev)
                prev(c, p, k, s);
        };
    }
    m.gridKeyUp = [](forms::Control& c, int& k, int& s) { g4evKeyUp(c, k, s); };
    m.gridKeyPress = [](forms::Control& c, int keyAscii) {
        const g4tHandle t = tableOfControl(c);
        if (!live(t) || !g4hooks().beginCellEdit) return;
        // The key code is one byte in code page 1250, and the editor is given the Unicode
        // character: 163, for example, becomes Ł. Without the mapping, Polish letters would open
        // the editor with the wrong text.
        const QChar ch(cp1250::toChar(static_cast<unsigned char>(keyAscii & 0xFF)));
        g4hooks().beginCellEdit(t, QString(ch), 1);
    };
    m.gridMouse = [](forms::Control& c, bool down, int button, int shift, double x, double y) {
        if (down)
            g4evMouseDown(c, button, shift, x, y);
        else
            g4evMouseUp(c, button, shift, x, y);
    };
    // False tells the framework that the control is no grid; row and rows are then left as they
    // came.
    m.gridRow = [](forms::Control& c, int& row, int& rows) {
        auto* g = dynamic_cast<forms::Grid*>(&c);
        if (!g) return false;
        row = g->row();
        rows = g->rows();
        return true;
    };
}

namespace {

// The companions of grid n that the form lacks, placed beside the grid.
void addCompanions(forms::Form& form, forms::Grid& grid)
{
    // The companions are found later by this index alone, so it has to be the grid's own. The
    // strip to the right is shared out by height: for a grid at top 100 with height 3000, BTop
    // takes 100 to 400, SSkip 400 to 2800 and BBottom 2800 to 3100.
    const int n = grid.index();
    const int right = grid.left() + grid.width();
    auto has = [&](const char* name) { return form.control(QString::fromLatin1(name), n) != nullptr; };
    if (!has("TEdit")) {
        auto* e = form.add<forms::MaskEdBox>(QStringLiteral("TEdit"), n, grid.container());
        e->setTag(QStringLiteral("E"));
        e->setVisible(false);
        fr7wireControl(*e);
    }
    if (!has("TEdBack")) {
        auto* b = form.add<forms::TextBox>(QStringLiteral("TEdBack"), n, grid.container());
        b->setEnabled(false);
        b->setVisible(false);
    }
    if (!has("SSkip")) {
        auto* s = form.add<forms::VScrollBar>(QStringLiteral("SSkip"), n, grid.container());
        s->move(right, grid.top() + 300, 255, std::max(300, grid.height() - 600));
        s->setMin(0);
        s->setMax(1000);
        s->setLargeChange(10);
    }
    if (!has("TblHndl")) form.add<forms::Label>(QStringLiteral("TblHndl"), n, grid.container())->setVisible(false);
    if (!has("BTop"))
        form.add<forms::Image>(QStringLiteral("BTop"), n, grid.container())->move(right, grid.top(), 255, 300);
    if (!has("BBottom"))
        form.add<forms::Image>(QStringLiteral("BBottom"), n, grid.container())
            ->move(right, grid.top() + std::max(600, grid.height()) - 300, 255, 300);
}

void wireCompanions(forms::Form& form, forms::Grid& grid)
{
    const int n = grid.index();
    // The handlers hold guarded pointers, which turn null when the control is destroyed; an event
    // that comes later then does nothing.
    QPointer<forms::Grid> g(&grid);
    if (firstWiring(grid)) {
        chain(grid.onRowColChange, [g] {
            if (g) g4evRowColChange(*g);
        });
        chain(grid.onSelChange, [g] {
            if (g) g4evSelChange(*g);
        });
        chain(grid.onDblClick, [g] {
            if (g) g4evDblClick(*g);
        });
        // The wheel slot returns an answer, so chain does not fit it. A true from g4evWheel ends
        // the matter; only notches it declines reach the former handler.
        auto prev = grid.onWheel;
        grid.onWheel = [g, prev](int notches) {
            if (g && g4evWheel(*g, notches)) return true;
            return prev ? prev(notches) : false;
        };
    }
    if (auto* s = form.get<forms::ScrollBar>(QStringLiteral("SSkip"), n); s && firstWiring(*s)) {
        QPointer<forms::ScrollBar> p(s);
        chain(s->onChange, [p] {
            if (p) g4evSkipChange(*p);
        });
    }
    for (const char* name : {"BTop", "BBottom"}) {
        forms::Control* b = form.control(QString::fromLatin1(name), n);
        if (!b || !firstWiring(*b)) continue;
        QPointer<forms::Control> p(b);
        // The second letter tells the two names apart: T in BTop, B in BBottom.
        const bool top = name[1] == 'T';
        chain(b->onClick, [p, top] {
            if (!p) return;
            if (top)
                g4evGoTop(*p);
            else
                g4evGoBottom(*p);
        });
    }
    if (auto* h = form.get<forms::Label>(QStringLiteral("TblHndl"), n); h && firstWiring(*h)) {
        QPointer<forms::Label> p(h);
        chain(h->onChange, [p] {
            if (p) g4evTblHndlChange(*p);
        });
    }
    // Only the index is kept, because the notification needs nothing else from the label.
    if (forms::Control* r = form.control(QStringLiteral("RelLine"), n); r && firstWiring(*r))
        chain(forms::link(*r).onLinkNotify, [n] { g4evRelNotify(n); });
}

} // namespace

void g4evSetupTableWindow(forms::Form& form)
{
    // The grids are gathered before anything is added, since addCompanions puts new controls into
    // the form whose list is being walked.
    std::vector<forms::Grid*> grids;
    for (forms::Control* c : form.controls())
        if (auto* g = dynamic_cast<forms::Grid*>(c); g && c->name() == QLatin1String("DTable")) grids.push_back(g);
    int top = -1;
    for (forms::Grid* g : grids) {
        // Companions come before wiring, as wireCompanions connects only the controls it finds.
        addCompanions(form, *g);
        wireCompanions(form, *g);
        top = std::max(top, gridIndex(g));
    }
    if (!form.control(QStringLiteral("DelMark"))) form.add<forms::Image>(QStringLiteral("DelMark"))->setVisible(false);
    for (const char* name : {"TUndo", "dm7ctrl"})
        if (!form.control(QString::fromLatin1(name)))
            form.add<forms::Label>(QString::fromLatin1(name))->setVisible(false);
    if (forms::Control* a = form.control(QStringLiteral("actID")); a && firstWiring(*a))
        chain(forms::link(*a).onLinkNotify, [] { g4evActIDNotify(); });
    g4fastListSetup(form);
    g4printSetup(form);
    // The highest index decides the size: grids 0 and 2 need 3 entries, and new ones start at 0. A
    // form without grids leaves top at -1 and the list as it is.
    if (top >= int(g4tblOfGrid.size())) g4tblOfGrid.resize(size_t(top) + 1, 0);
}

// --- Handlers -------------------------------------------------------------------------------

void g4evTblHndlChange(forms::Label& label)
{
    // The label's index names the grid and its caption holds the table handle as text. Writing the
    // caption is thus what binds a grid to a table, and tableOfControl relies on that binding.
    const int n = gridIndex(&label);
    const auto h = g4tHandle(ut7val(label.caption()));
    if (h >= int(g4tblOfGrid.size())) g4tblOfGrid.resize(size_t(std::max<int>(h, 0)) + 1, 0);
    g4setTblOfGrid(n, h);
}

void g4evGotFocus(forms::Control& grid)
{
    if (evntSuppress != 0) return;
    const g4tHandle t = tableOfControl(grid);
    LiveTbl* l = live(t);
    if (!l) return;
    // Moving off a read-only column changes the current cell. Suppression keeps that move from
    // running g4evRowColChange as if the user had made it.
    G4Suppress s(124);
    skipReadOnlyRight(*l);
    g4showCol(t);
    g4selectRow(t);
}

void g4evLostFocus(forms::Control& grid) { g4selectRow(tableOfControl(grid)); }

void g4evClick(forms::Control& grid)
{
    g4selectRow(tableOfControl(grid));
    // A click ends event suppression outright, whatever value it had, so the handlers that test
    // evntSuppress act again from here on.
    evntSuppress = 0;
}

void g4evSelChange(forms::Control& grid)
{
    if (evntSuppress != 0) return;
    // Selection changes in a grid that is not the active control are left alone.
    if (!activeIsGrid(grid.parentForm())) return;
    g4selectRow(tableOfControl(grid));
}

void g4evDblClick(forms::Control& grid)
{
    evntI[0] = tableOfControl(grid);
    raiseEvent(EVNT_DBLCLICK, EVSRC_GRID, 0);
}

void g4evMouseDown(forms::Control& grid, int button, int shift, double x, double y)
{
    (void)shift;
    // Cleared at the start, so a press whose release did not arrive cannot turn the next release
    // into a heading click.
    headingPress = fixedColPress = false;
    const g4tHandle t = tableOfControl(grid);
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* g = l->grid;
    // The band starts with one grid line and adds height plus line for each heading row. With a
    // 15-twip line and one row of 300 it is 330: y = 329 lies in the heading, y = 330 does not.
    int rowsBand = onePixelY();
    for (int r = 0; r < g->fixedRows(); ++r) rowsBand += g->rowHeight(r) + onePixelY();
    int colsBand = onePixelX();
    for (int c = 0; c < g->fixedCols(); ++c) colsBand += g->colWidth(c) + onePixelX();
    // Both marks can be set by one press, in the corner where headings and fixed columns meet; the
    // release then announces the column and the row.
    headingPress = button == 1 && y < rowsBand;
    fixedColPress = button == 1 && x < colsBand;
    // The user is resizing or pointing at the headings.
    if (headingPress || fixedColPress) return;
    {
        G4Suppress s(125);
        skipReadOnlyRight(*l);
    }
    g4showCol(t);
}

void g4evMouseUp(forms::Control& grid, int button, int shift, double x, double y)
{
    (void)shift;
    const g4tHandle t = tableOfControl(grid);
    LiveTbl* l = live(t);
    if (!l) {
        headingPress = fixedColPress = false;
        return;
    }
    forms::Grid* g = l->grid;
    if (headingPress) {
        // The column under the pointer, counting the fixed columns and those from LeftCol.
        int sum = onePixelX();
        int col = 0;
        for (int c = 0; c < g->cols(); ++c) {
            // Columns scrolled out of sight take no room. With 1 fixed column, LeftCol 4, widths
            // of 600 and a 15-twip line, the sum is 630 after column 0 and 1245 after column 4, so
            // x = 1000 gives column 4. A pointer beyond the last column gives the last column.
            if (c >= g->fixedCols() && c < g->leftCol()) continue;
            sum += g->colWidth(c) + onePixelX();
            col = c;
            if (sum >= x) break;
        }
        // The mark is taken before the event is raised, so a handler that fails or causes another
        // release does not find it still set.
        headingPress = false;
        g4evColHeader(grid, col);
    }
    if (fixedColPress) {
        int sum = onePixelY();
        int row = 0;
        for (int r = 0; r < g->rows(); ++r) {
            // Rows are measured like the columns above: the fixed rows, then those from TopRow on.
            if (r >= g->fixedRows() && r < g->topRow()) continue;
            sum += g->rowHeight(r) + onePixelY();
            row = r;
            if (sum >= y) break;
        }
        fixedColPress = false;
        g4evRowHeader(grid, row);
    }
    // The right button sets no heading mark, so its click is announced wherever it falls in the
    // grid, headings included.
    if (button == 2) {
        evntI[0] = t;
        raiseEvent(EVNT_RIGHT_CLICK, EVSRC_GRID, 0);
    }
}

void g4evRowColChange(forms::Control& grid)
{
    if (evntSuppress != 0) return;
    const g4tHandle t = tableOfControl(grid);
    if (!live(t)) return;
    try {
        LiveTbl* l = live(t);
        forms::Grid* g = l->grid;
        if (activeIsGrid(grid.parentForm())) {
            // lastRow still names the row left behind, because it is updated only at the end of
            // this handler. A move within the edited row does not come in here.
            if (l->editState > 0 && l->lastRow != 0 && g->row() != l->lastRow) {
                // The user has left the edited row: what was typed goes with it.
                if (g4hooks().takeTypedCell && !g4hooks().takeTypedCell(t)) return;
                // The editor closes only after its text was taken. A refusal above returns before
                // lastRow changes, so the next move is again compared with the edited row.
                if (g4hooks().closeEditor) g4hooks().closeEditor(t);
                if (rowStaysPending(t) && (l = live(t)) != nullptr) {
                    // The row could not be finished, so the cursor goes back to it, without a
                    // second run of this handler. The limit covers a grid that has become shorter:
                    // lastRow 12 in a grid of 10 rows gives row 9.
                    G4Suppress s(81);
                    g->setRow(std::min<int>(l->lastRow, g->rows() - 1));
                }
                if (!(l = live(t))) return;
            }
            {
                G4Suppress s(9);
                // Column 0 holds the record number, so the cursor is moved to the first column
                // that is not fixed, or to the last one if the grid has no such column.
                if (g->col() == 0) g->setCol(std::min(g->fixedCols(), g->cols() - 1));
            }
            if (g->leftCol() != l->lastLeftCol) {
                // Sideways scrolling is announced as a column-heading event for the current
                // column. The new LeftCol is recorded first, so a nested change raised by a
                // handler does not announce it again.
                l->lastLeftCol = std::int16_t(g->leftCol());
                g4evColHeader(grid, g->col());
                if (!(l = live(t))) return;
            }
            // Filled only now, because g4evColHeader uses the same event arguments and its
            // handlers may have written to them.
            evntO[1] = g;
            evntI[0] = t;
            evntI[3] = std::int16_t(g->row());
            evntI[4] = std::int16_t(g->col());
            {
                // The mark covers this one event and is lifted before the table is looked at
                // again, also when the event throws.
                RowChangeMark mark;
                raiseEvent(EVNT_ROW_CHANGED, EVSRC_GRID, l->db);
            }
            if (!(l = live(t))) return;
            // Related tables depend on the row only; moving along the columns asks for nothing.
            if ((l->kind & G4K_RELATED) && g->row() != l->lastRow) g4evRequestFollow(2);
        }
        // Recorded last, since the tests above need the former row, and also for a grid that is
        // not active, so that its next change is compared with the right row.
        l->lastRow = std::int16_t(g->row());
    } catch (...) {
        // The row and column stay where the control put them.
    }
}

void g4evKeyUp(forms::Control& grid, int& keyCode, int& shift)
{
    (void)keyCode;
    (void)shift;
    // The key recorded at key-down decides, not the one reported as released.
    const int held = g4keyHeld;
    if (evntSuppress == 0) {
        switch (held) {
            case 35: // End
            case 36: // Home
            case 37: // Left
            case 39: // Right
                g4evRowColChange(grid);
                break;
            case 38: // Up
            case 40: // Down
                // The change comes first because it may put the cursor back on a pending row; the
                // selection then marks the row where it really ended.
                g4evRowColChange(grid);
                g4selectRow(tableOfControl(grid));
                break;
            default: break;
        }
    }
    // Forgotten even under suppression, or the next key-down would look like an auto-repeat.
    g4keyHeld = 0;
}

void g4evSkipChange(forms::Control& bar)
{
    if (evntSuppress != 0) return;
    const g4tHandle t = tableOfControl(bar);
    if (!live(t)) return;
    // The bar's move is ignored while the row stays pending: it goes back to where the
    // rows stand.
    if (rowStaysPending(t)) {
        LiveTbl* l = live(t);
        auto* s = dynamic_cast<forms::ScrollBar*>(&bar);
        if (l && s) {
            // Without suppression, putting the value back would call this handler again.
            G4Suppress keep(1);
            s->setValue(l->skipValue);
        }
        return;
    }
    // The editor would otherwise lie over a cell whose record is about to change. The rows are not
    // moved here: each request replaces the queued one, so dragging the bar leads to one move
    // after the last change.
    if (g4hooks().closeEditor) g4hooks().closeEditor(t);
    g4evRequestFollow(1);
}

bool g4evWheel(forms::Control& grid, int notches)
{
    const g4tHandle t = tableOfControl(grid);
    LiveTbl* l = live(t);
    if (!l) return false;
    // The cell editor lies over its cell: the rows stay while it is open, as the skip bar
    // is disabled then.
    if (forms::Control* e = g4companion(&grid, QStringLiteral("TEdit")); e && e->visible()) return true;
    // True swallows the notch; false would let the grid scroll its own rows in the middle of a
    // suppressed operation.
    if (evntSuppress != 0) return true;
    // A memory grid holds all its rows: the grid shows others of them itself.
    if (l->kind & G4K_MEMORY) return false;
    // A table-file grid shows a window of records: the wheel moves the window three
    // records a notch, as held arrow keys do, unless the row stays pending.
    if (rowStaysPending(t) || !(l = live(t))) return true;
    int moved = 0;
    {
        G4Suppress s(1016);
        // Notches count away from the user, hence the sign: one notch away gives -3, two towards
        // the user give 6.
        moved = g4scroll(t, -3 * notches);
        g4syncSkipBar(t, nullptr);
    }
    if (!(l = live(t))) return true;
    g4selectRow(t);
    l->grid->refresh();
    // Only a result of 0 from g4scroll goes on to announce the cell and to ask for a relation
    // follow.
    if (moved != 0) return true;
    announceCell(t);
    if ((l = live(t)) && (l->kind & G4K_RELATED)) g4evRequestFollow(2);
    return true;
}

void g4evGoTop(forms::Control& button)
{
    // The button moves only the bar. The bar's change event does the rest through g4evSkipChange,
    // including the refusal while a row is pending.
    if (forms::ScrollBar* s = skipBarOf(button)) s->setValue(0);
}

void g4evGoBottom(forms::Control& button)
{
    if (forms::ScrollBar* s = skipBarOf(button)) s->setValue(1000);
}

void g4evRequestFollow(int step)
{
    // The settings' defaults of the three steps stand while the relation layer keeps
    // none; a delay of 0 would leave an empty slot in the queue, so at least 1 ms.
    static const int defaults[] = {300, 750, 1500};
    // Without a hook, step 2 is queued as "G4,2" after 750 ms. A hook's answer replaces the
    // default, and an answer of 0 becomes 1 ms.
    int delay = step >= 1 && step <= 3 ? defaults[step - 1] : 0;
    if (g4hooks().followDelay) delay = g4hooks().followDelay(step);
    tim7delAction(QStringLiteral("G4"));
    tim7putAction(QStringLiteral("G4,%1").arg(step), std::max(delay, 1));
}

void g4evRelNotify(int index)
{
    // The first step is cleared and the index set before the request, so both are in place when
    // the queued action runs.
    if (g4hooks().clearFirstStep) g4hooks().clearFirstStep();
    if (g4hooks().setFollowIndex) g4hooks().setFollowIndex(index);
    g4evRequestFollow(3);
}

void g4evActIDNotify()
{
    if (g4hooks().clearFirstStep) g4hooks().clearFirstStep();
}

// --- Operations ----------------------------------------------------------------------------

void g4evColHeader(forms::Control& grid, int col)
{
    const g4tHandle t = tableOfControl(grid);
    evntI[0] = t;
    // A negative column is sent as 0.
    evntI[5] = std::int16_t(std::max(col, 0));
    raiseEvent(EVNT_COL_HEADER, EVSRC_GRID, g4tableDb(t));
}

void g4evRowHeader(forms::Control& grid, int row)
{
    const g4tHandle t = tableOfControl(grid);
    evntI[0] = t;
    evntI[5] = std::int16_t(std::max(row, 0));
    raiseEvent(EVNT_ROW_HEADER, EVSRC_GRID, g4tableDb(t));
}

void g4validateGrid(forms::Control& grid)
{
    if (auto* g = dynamic_cast<forms::Grid*>(&grid)) g->validate();
}

void g4invalidateGrid(forms::Control& grid)
{
    if (auto* g = dynamic_cast<forms::Grid*>(&grid)) g->invalidate();
}

namespace {

// Goes to the record and locks it; false when either fails (the data layer has said
// why).
bool goAndLock(dbHndl db, std::int32_t rec) { return z4go(db, rec) == 0 && z4lock(db, rec) == 0; }

void toggleFileRow(g4tHandle t, LiveTbl& l, std::int32_t rec, int row)
{
    const dbHndl db = l.db;
    forms::Grid* g = l.grid;
    // Record number 0 means that the row holds no record: there is nothing to mark, so only the
    // row is cleared.
    if (rec == 0) {
        g4clearRow(t, row);
        if ((l.kind & G4K_MEMORY) && g->rows() > 2) {
            G4Suppress s(15);
            g->removeItem(row);
        }
        return;
    }
    if (!goAndLock(db, rec)) return;
    if (z4deleted(db)) {
        // A refused event leaves the record as it was, and not held.
        if (raiseEvent(EVNT_ROW_UNDELETE, EVSRC_GRID, db) != 0) {
            z4unlock(db);
            return;
        }
        // The event's handlers may have moved the data position or released the lock, so the
        // record is sought and locked again before it is changed.
        if (!goAndLock(db, rec)) return;
        z4recall(db);
    } else {
        if (raiseEvent(EVNT_ROW_DELETE, EVSRC_GRID, db) != 0) {
            z4unlock(db);
            return;
        }
        if (!goAndLock(db, rec)) return;
        z4delete(db);
    }
    // The change is written out before the row is painted anew from the record.
    z4flush(db);
    g4paintRow(t, rec, row);
}

void toggleMemoryRow(g4tHandle t, std::int32_t rec, int row)
{
    LiveTbl* l = live(t);
    forms::Grid* g = l->grid;
    const dbHndl db = l->db;
    // Drawing the marks walks the current column along the row, and removing a row can move the
    // cursor; neither may count as a move by the user.
    G4Suppress s(15);
    const int col = g->col();
    auto restoreCol = [&] {
        if (live(t) && g->col() != col) g->setCol(std::min(col, g->cols() - 1));
    };
    const int state = stateOf(*l, row);
    if (state & G4R_DELETED) {
        if (raiseEvent(EVNT_ROW_UNDELETE, EVSRC_GRID, db) != 0 || !(l = live(t))) return;
        // The deleted bit goes and the restore bit comes before the edit starts; edited and new
        // are kept. If g4startRowEdit answers anything but 0 or 10, the state saved above is put
        // back.
        setState(*l, row, (state & (G4R_EDITED | G4R_NEW)) | G4R_RESTORE);
        const std::int16_t begun = g4startRowEdit(t, row);
        if (!(l = live(t))) return;
        if (begun != 0 && begun != 10) {
            setState(*l, row, state);
            return;
        }
        // An empty picture takes the deletion mark out of the cells.
        pictureRow(g, QPixmap());
        restoreCol();
        g4flushRow(t);
        return;
    }
    if (rec > 0 || (state & G4R_NEW)) {
        if (raiseEvent(EVNT_ROW_DELETE, EVSRC_GRID, db) != 0 || !live(t)) return;
        const std::int16_t begun = g4startRowEdit(t, row);
        if (!(l = live(t)) || (begun != 0 && begun != 10)) return;
        pictureRow(g, delMark(*l), [t] { g4flushRow(t); });
        if (!(l = live(t))) return;
        restoreCol();
        // The state is read afresh, because starting the edit and flushing the row may have
        // changed it since it was saved. The deleted bit is added only after those flushes.
        setState(*l, row, (stateOf(*l, row) & (G4R_EDITED | G4R_NEW)) | G4R_DELETED);
        return;
    }
    // An empty row: removed while the grid keeps more than 2 rows.
    if (g->rows() <= 2) return;
    // Entry 0 belongs to the heading, so 6 entries mean 5 rows. Removing row 3 moves the states of
    // rows 4 and 5 to 3 and 4, and the count becomes 4.
    const int count = int(l->rowStates.size()) - 1;
    for (int i = row; i < count; ++i) l->rowStates[size_t(i)] = l->rowStates[size_t(i) + 1];
    g->removeItem(row);
    g4setRowCount(t, count - 1);
    g4fillRows(t, true);
    restoreCol();
    g4selectRow(t);
}

} // namespace

void g4toggleDeleted(g4tHandle t)
{
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* g = l->grid;
    const int row = g->row();
    const std::int32_t rec = g4rowRecNo(t, 0);
    // The arguments are set here once for both kinds of table, before either branch raises its
    // delete or undelete event.
    evntO[1] = g;
    evntI[0] = t;
    evntL[0] = rec;
    if (l->kind & G4K_FILE)
        toggleFileRow(t, *l, rec, row);
    else
        toggleMemoryRow(t, rec, row);
}

void g4evResetForTests()
{
    g4keyHeld = 0;
    g4keyPrev = 0;
    g4keepFocusAtFoot = true;
    headingPress = fixedColPress = false;
}
