/*
 * Shows a flat list of levelled entries as a chain of pop-up windows, one window slot per level,
 * with all state in one static Popups record. pm7Show picks the start entry and its mask, then
 * openAt builds a window, fills its grid, and has fit size it and place position and show it. Each
 * row keeps its entry number in a column, which is how pm7rowClick gets from a row back to its
 * entry, to open a sub-pop-up or report a choice. Code that moves through a grid raises
 * evntSuppress, which the handlers here check so as not to react to it.
 */
#include "uiext/MV_POPUP.h"

#include "uiext/PopUpFrm.h"

#include "ui/MV_FRM.h"
#include "ui/formseam.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/fonts.h"
#include "platform/forms/screen.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

// A pop-up has no record of its own: it is the run of entries from its start up to the first one
// with a lower level, and entries of a higher level inside that run belong to its sub-pop-ups.
struct PopEntry {
    int16 level = 0;
    int16 kind = 0;
    QString caption;
    QString tag;
    std::int32_t mask = -1;
};

struct Popups {
    std::vector<PopEntry> entries = std::vector<PopEntry>(1); // entry n at index n
    std::vector<QPointer<PopUpFrm>> windows = std::vector<QPointer<PopUpFrm>>(1); // by level
    int open = 0; // levels open
    int16 style = 0;
    int16 firstFlags = 0;
    // Taken from the start entry in pm7Show and kept while sub-pop-ups open, so deeper levels are
    // filtered by the same mask.
    std::int32_t mask = -1; // the visibility mask of the pop-up being shown
    std::vector<int> subRows; // rows of kind-0 items of the window being built
};

Popups& pp()
{
    static Popups s;
    return s;
}

int entryCount() { return int(pp().entries.size()) - 1; }
const PopEntry& entry(int n) { return pp().entries[size_t(n)]; }

// The framework's re-entry word for the length of an operation.
struct Reentry {
    // Keeps the value found, not 0, so that guards can nest: cellText called inside openAt gives
    // back the 1 that openAt had set.
    int16 saved;
    explicit Reentry(int16 code) : saved(evntSuppress) { evntSuppress = code; }
    ~Reentry() { evntSuppress = saved; }
};

void report(int16 code, int16 level, const QString& tag, int16 number)
{
    evntI[0] = level;
    evntS[0] = tag;
    evntI[1] = number;
    raiseEvent(code, EVSRC_POPUP, 0);
}

// Leaves Popups::open alone; the callers adjust it.
void dropWindow(int level)
{
    Popups& s = pp();
    if (level < 1 || level >= int(s.windows.size())) return;
    QPointer<PopUpFrm> w = s.windows[size_t(level)];
    // The slot is emptied before hiding, so code that runs because of the hide no longer finds
    // this window in the list.
    s.windows[size_t(level)] = nullptr;
    if (!w) return;
    w->hide();
    // Deferred because a window can be closed from its own key or click handler, which still has
    // to return through the object.
    w->deleteLater();
}

int tpx() { return std::max(1, forms::Screen::twipsPerPixelY()); }

// The grid gives text for its current cell only, so the cell is moved to column 4 and put back.
// Text that is no number gives 0, which the callers take as no entry.
int entryOfRow(forms::Grid& g, int row)
{
    Reentry quiet(1);
    const int r = g.row(), c = g.col();
    g.setRow(row);
    g.setCol(4);
    const int n = g.text().toInt();
    g.setRow(r);
    g.setCol(c);
    return n;
}

QString cellText(forms::Grid& g, int row, int col)
{
    Reentry quiet(1);
    const int r = g.row(), c = g.col();
    g.setRow(row);
    g.setCol(col);
    const QString t = g.text();
    g.setRow(r);
    g.setCol(c);
    return t;
}

void selectRow(forms::Grid& g)
{
    Reentry quiet(1);
    g.setSelStartRow(g.row());
    g.setSelEndRow(g.row());
    g.setSelStartCol(0);
    g.setSelEndCol(g.cols() - 1);
}

// Unlike cellText, this leaves the current cell at the one written; place sets the row and column
// again at its end.
void setCell(forms::Grid& g, int row, int col, const QString& text, const QPixmap& picture = QPixmap())
{
    Reentry quiet(1);
    g.setRow(row);
    g.setCol(col);
    g.setText(text);
    if (!picture.isNull()) g.setPicture(picture);
}

// Fits the window to its rows (widths in twips).
void fit(PopUpFrm& w)
{
    forms::Grid& g = *w.MenuTbl;
    forms::Font font = g.font();
    // Measured in the weight that place will set on the grid; measuring plain text for a bold grid
    // would make the caption column too narrow.
    font.bold = pp().style != -1;
    const QFontMetrics fm(forms::toQFont(font));
    int widest = 0;
    for (int r = 0; r < g.rows(); ++r) widest = std::max(widest, fm.horizontalAdvance(cellText(g, r, 2)));
    const int textW = forms::Screen::toTwipsX(widest);
    // Columns 0 and 4 hold the separator mark and the entry number; at one twip wide they stay out
    // of sight but readable by cellText and entryOfRow.
    const int colW[5] = {1, 300, textW + 100, 300, 1};
    for (int c = 0; c < 5; ++c) g.setColWidth(c, colW[c]);
    int gridW = std::min(textW + 700, forms::Screen::width() / 2);
    int gridH = 0;
    // One pixel, in twips, is added per row. At 15 twips per pixel, four rows of 300 need 1260.
    for (int r = 0; r < g.rows(); ++r) gridH += g.rowHeight(r) + tpx();
    // A list too tall for the screen is cut to its height less 400 and has to scroll. The width
    // set here replaces the half-screen limit above.
    if (gridH + 400 > forms::Screen::height()) {
        gridH = forms::Screen::height() - 400;
        gridW = textW + 1000; // room for the scroll bar
    }
    const int winW = gridW + 135;
    g.move(g.left(), g.top(), gridW, gridH);
    w.MenuTitle->setWidth(std::max(0, winW - 60 - w.MenuTitle->left()));
    w.move(w.left(), w.top(), winW, g.top() + gridH + 60);
}

// Places the window of its level and shows it.
void place(PopUpFrm& w, int level, std::int32_t x, std::int32_t y)
{
    Popups& s = pp();
    forms::Grid& g = *w.MenuTbl;
    const int width = w.width(), height = w.height();
    int flags = s.firstFlags;
    // Without a window one level up, a deeper pop-up is placed like a first one, at the point
    // given.
    PopUpFrm* parent = level >= 2 ? s.windows[size_t(level - 1)].data() : nullptr;
    if (parent) {
        forms::Grid& pg = *parent->MenuTbl;
        // The top of the parent's current row: rows scrolled out above topRow do not count. With
        // topRow 1, row 3 and rows of 300, it lies 600 below the top of the grid.
        int anchorTop = parent->top() + pg.top();
        for (int r = pg.topRow(); r < pg.row(); ++r) anchorTop += pg.rowHeight(r);
        const int anchorH = pg.rowHeight(0) + pg.top() + 30;
        int px = 0, py = 0;
        // Starts from the parent's own flags, so a chain of sub-pop-ups keeps its direction until
        // the placement returns another. The x and y passed in are replaced.
        flags = ut7placeNextTo(parent->Direct->caption().toInt(), &px, &py, width, height, parent->left(), anchorTop,
                               parent->width(), anchorH);
        x = px;
        y = py;
    } else {
        const int sw = forms::Screen::width(), sh = forms::Screen::height();
        // On a screen 15000 wide, a window of 4000 asked for at 13000 moves to 11000. The lower
        // limits come last, so a window larger than the screen keeps its top left corner in view.
        if (x + width > sw) x = sw - width;
        if (y + height > sh - 120) y = sh - 120 - height;
        x = std::max<std::int32_t>(x, 0);
        y = std::max<std::int32_t>(y, 60);
    }
    // The caption serves as storage: onKey, pm7GetRect and the placing of the next level read the
    // flags back from it.
    w.Direct->setCaption(QString::number(flags));
    w.move(int(x), int(y));
    // Done only now because the side of the marker, column 1 or column 3, depends on the flags the
    // placement has just settled.
    for (int r : s.subRows) {
        if (flags & 1)
            setCell(g, r, 1, QString(), pm7cell(4));
        else
            setCell(g, r, 3, QString(), pm7cell(5));
    }
    g.setFontBold(s.style != -1);
    w.setTopmost(true);
    // Read before show, since showing the window can itself change where the keyboard is.
    const bool inTransit = forms::keyboardInTransit();
    w.show();
    if (inTransit) {
        w.keysAwaited = true;
        QPointer<PopUpFrm> self(&w);
        w.onActivate = [self] {
            if (self) self->keysAwaited = false;
        };
    }
    // A shown window keeps the place it is given, whatever frame it took.
    w.move(int(x), int(y));
    report(EVNT_POPUP_OPENED, int16(level), QString(), 0);
    if (!w.MenuTbl) return;
    // With bit 2 the window stands above its anchor, so the selection starts at the last row, the
    // one nearest to it.
    g.setRow((flags & 2) ? g.rows() - 1 : 0);
    g.setCol(0);
    selectRow(g);
    g.setFocus();
}

void chooseRow(PopUpFrm& w);
void onKey(PopUpFrm& w, int& keyCode);
void onLostFocus(QPointer<PopUpFrm> w);

// Opens the pop-up that starts at entry p at (x, y) twips.
void openAt(int p, std::int32_t x, std::int32_t y)
{
    Popups& s = pp();
    if (s.mask == 0) s.mask = -1;
    if (p < 1) p = 1;
    // A sub-pop-up entry at the very end of the list has nothing after it to open.
    if (p > entryCount()) return;
    const int level = entry(p).level;
    s.subRows.clear();
    // Closes a window already open at this level and those deeper, and reports 201 even when there
    // was none.
    pm7Close(int16(level));
    if (int(s.windows.size()) <= level) s.windows.resize(size_t(level + 1));
    auto* w = new PopUpFrm;
    fr7seam::watchPlaces(*w); // its places for a test from outside, as the framework's windows
    w->level = level;
    s.windows[size_t(level)] = w;
    s.open = level;
    // The handlers hold a QPointer because the window is deleted on its own schedule and they may
    // still be called afterwards.
    QPointer<PopUpFrm> self(w);
    w->onKeyDown = [self](int& keyCode, int&) {
        if (self) onKey(*self, keyCode);
    };
    w->MenuTbl->onKeyDown = w->onKeyDown;
    w->MenuTbl->onClick = [self] {
        if (self) chooseRow(*self);
    };
    // Keeps the whole row selected after a mouse press or selection change. selectRow raises
    // evntSuppress itself, so the changes it makes do not come back here.
    auto reselect = [self] {
        if (!self || evntSuppress != 0) return;
        selectRow(*self->MenuTbl);
        self->MenuTbl->invalidate();
    };
    w->MenuTbl->onSelChange = reselect;
    w->MenuTbl->onMouseDown = [reselect](int, int, double, double) { reselect(); };
    w->MenuTbl->onRowColChange = [self] {
        if (self && evntSuppress == 0 && self->MenuTbl->col() != 0) self->MenuTbl->setCol(0);
    };
    // The focus leaving the grid, or the window (another window became the active one).
    w->MenuTbl->onLostFocus = [self] { onLostFocus(self); };
    w->onDeactivate = [self] { onLostFocus(self); };

    // Held to the end, through place: showing the window takes the focus from the parent's grid,
    // and without this its onLostFocus would go on to look for pop-ups to close.
    Reentry quiet(1);
    forms::Grid& g = *w->MenuTbl;
    g.setRows(1);
    g.setCols(5);
    if (entry(p).kind == -2) {
        w->MenuTitle->setCaption(entry(p).caption);
        w->MenuTitle->setLeft(60);
        w->MenuTitle->setVisible(true);
        w->MenuIcon->setVisible(false);
        g.setTop(300);
        ++p;
    } else {
        w->MenuTitle->setVisible(false);
        w->MenuIcon->setVisible(false);
        g.setTop(60);
    }
    // Passes over one more entry of negative kind, such as a hidden one that serves to name the
    // pop-up by its Tag.
    if (p <= entryCount() && entry(p).kind < 0) ++p;
    for (int n = p; n <= entryCount() && entry(n).level >= level; ++n) {
        const PopEntry& e = entry(n);
        // Entries of sub-pop-ups are skipped, not taken as the end. For the mask, a start of 1
        // shows an entry of 5 (shared bit 1) and leaves out one of 6.
        if (e.level != level || (e.mask & s.mask) == 0) continue;
        if (e.kind >= 0) {
            // The tabs separate the columns: entry 3 captioned Cena becomes two empty cells, the
            // caption in column 2, an empty cell, and 3 in column 4.
            g.addItem(QStringLiteral("\t\t%1\t\t%2").arg(e.caption).arg(n));
            const int r = g.rows() - 1;
            g.setRowHeight(r, 300);
            if (e.kind >= 1) setCell(g, r, 1, QString(), pm7cell(e.kind - 1));
            if (e.kind == 0) s.subRows.push_back(r - 1); // the empty first row goes below
        } else if (e.kind == -1) {
            g.addItem(QStringLiteral("-\t\t-\t\t%1").arg(n));
            const int r = g.rows() - 1;
            for (int c = 0; c <= 3; ++c)
                setCell(g, r, c, c == 0 || c == 2 ? QStringLiteral("-") : QString(), pm7line());
        }
    }
    // The row from setRows stays when nothing was added, so the grid is never without rows; its
    // empty number cell reads as 0 and a click on it does nothing.
    if (g.rows() > 1) g.removeItem(0);
    fit(*w);
    place(*w, level, x, y);
}

void chooseRow(PopUpFrm& w)
{
    forms::Grid& g = *w.MenuTbl;
    QPointer<PopUpFrm> self(&w);
    // A separator cannot be chosen: the selection moves on to the row below, if there is one.
    if (cellText(g, g.row(), 0) == QLatin1String("-")) {
        if (g.row() + 1 < g.rows()) g.setRow(g.row() + 1);
    } else {
        fr7click(g);
    }
    // The click may have run the program's hook, and the window may be gone by now.
    if (!self) return;
    g.setCol(0);
    selectRow(g);
}

// Wraps at both ends and steps past separators. With rows A, separator, B, going down from A lands
// on B, and going up from B lands on A.
void moveRow(forms::Grid& g, int delta)
{
    const int last = g.rows() - 1;
    int r = g.row();
    if (delta < 0) {
        if (r == 0) {
            r = last;
        } else {
            --r;
            while (r > 0 && cellText(g, r, g.col()) == QLatin1String("-")) --r;
        }
    } else {
        if (r == last) {
            r = 0;
        } else {
            ++r;
            if (r < last && cellText(g, r, 0) == QLatin1String("-")) ++r;
        }
    }
    g.setRow(r);
    selectRow(g);
}

void onKey(PopUpFrm& w, int& keyCode)
{
    const int code = keyCode;
    // Swallows the key; the default case puts the code back for keys not handled here.
    keyCode = 0;
    const bool left = w.Direct->caption().toInt() & 1;
    switch (code) {
        case 8:
        case 33:
        case 36:
        case 46: pm7Close(-1); break;
        case 13:
        case 32:
        case 34:
        case 35:
        case 45: chooseRow(w); break;
        case 27:
        case 123: pm7Close(0); break;
        case 37:
            // The run flag 0 opens a sub-pop-up but does not choose a normal item. The two keys
            // swap roles when sub-pop-ups open to the left: the one pointing towards them opens,
            // the other goes back a level.
            if (left)
                pm7rowClick(w.MenuTbl, 0);
            else
                pm7Close(-1);
            break;
        case 39:
            if (!left)
                pm7rowClick(w.MenuTbl, 0);
            else
                pm7Close(-1);
            break;
        case 38: moveRow(*w.MenuTbl, -1); break;
        case 40: moveRow(*w.MenuTbl, 1); break;
        default: keyCode = code; break;
    }
}

// The control that has the focus now (the form runtime's one for the focused widget).
forms::Control* focusedControl()
{
    // The focused widget may be an inner part of a control, so its parents are tried until one
    // belongs to a control.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (forms::Control* c = forms::Control::fromWidget(w)) return c;
    return forms::Screen::activeControl();
}

// Looked at once the focus has arrived where it goes: another pop-up's grid closes what
// lies deeper than its current entry, an edit box ("ED") nothing, anything else all.
void onLostFocus(QPointer<PopUpFrm> w)
{
    if (!w || evntSuppress != 0) return;
    QTimer::singleShot(0, qApp, [w] {
        // Asked again, as the pop-ups may have closed between the focus change and this call.
        if (pp().open == 0 || evntSuppress != 0) return;
        // The window manager's hand-over of the keyboard after a box, not the user's
        // choice: the pop-up asks for the keyboard again and stays.
        if (w && w->keysAwaited && w->visible() && !w->isActive()) {
            forms::bringToFront(w->window());
            return;
        }
        forms::Control* c = focusedControl();
        const QString prefix = c ? ut7tagPrefix(c->tag()) : QString();
        if (prefix == QLatin1String("PM")) {
            auto* g = dynamic_cast<forms::Grid*>(c);
            const int n = g ? entryOfRow(*g, g->row()) : 0;
            const int level = n >= 1 && n <= entryCount() ? entry(n).level : 0;
            // With three levels open and the focus now on a level 1 grid, this closes levels 2 and
            // 3.
            if (level >= 1 && pp().open > level) pm7Close(int16(level + 1));
        } else if (prefix != QLatin1String("ED")) {
            // Another control inside a pop-up window closes nothing. Having no focused control at
            // all closes everything.
            if (c && dynamic_cast<PopUpFrm*>(&c->parentForm())) return;
            pm7Close(0);
        }
    });
}

} // namespace

void pm7resetForTests()
{
    // Has to come first: replacing the record would drop the pointers and leave the windows
    // themselves open.
    pm7Init();
    pp() = Popups{};
}

void pm7Init()
{
    // A window the list forgets could no more be closed by its keys: it goes, unreported.
    Popups& s = pp();
    for (int l = 1; l < int(s.windows.size()); ++l) dropWindow(l);
    // The entries are kept, so those added later continue the numbering.
    s.windows.resize(1);
    s.open = 0;
}

void pm7SetLook(int16 style, int16 flags)
{
    pp().style = style;
    pp().firstFlags = flags;
}

void pm7AddEntry(int16 level, int16 kind, const QString& caption, const QString& tag, std::int32_t mask)
{
    pp().entries.push_back(PopEntry{level, kind, caption, tag, mask == 0 ? -1 : mask});
}

void pm7AddItem(int16 level, int16 icon, const QString& caption, const QString& tag)
{
    // Raised to at least 1, because 0 and the negative kinds would turn the item into a
    // sub-pop-up, separator or title.
    pm7AddEntry(level, std::max<int16>(icon, 1), caption, tag, -1);
}

// Its contents must follow at once, at a higher level: pm7rowClick opens whatever entry comes next
// in the list.
void pm7AddSub(int16 level, const QString& caption, const QString& tag, std::int32_t mask)
{
    pm7AddEntry(level, 0, caption, tag, mask);
}

void pm7AddTitle(int16 level, const QString& caption, const QString& tag, std::int32_t mask)
{
    pm7AddEntry(level, -2, caption, tag, mask);
}

void pm7AddSeparator(int16 level, const QString& tag, std::int32_t mask)
{
    pm7AddEntry(level, -1, QStringLiteral("-"), tag, mask);
}

void pm7AddHidden(int16 level, const QString& tag, std::int32_t mask) { pm7AddEntry(level, -3, QString(), tag, mask); }

void pm7Show(const QString& tag, std::int32_t x, std::int32_t y)
{
    if (entryCount() < 1) return;
    int start = 1;
    if (!tag.isEmpty()) {
        const int top = entry(1).level;
        // Searches deeper entries too, so a Tag can open a sub-pop-up directly; an entry of a
        // lower level than the first ends the search.
        for (int n = 1; n <= entryCount() && entry(n).level >= top; ++n) {
            if (entry(n).tag == tag) {
                start = n;
                break;
            }
        }
    }
    pp().mask = entry(start).mask;
    openAt(start, x, y);
}

void pm7Close(int16 level)
{
    Popups& s = pp();
    if (level == -1) {
        if (s.open >= 1) {
            dropWindow(s.open);
            --s.open;
        }
        // Reported even when nothing was open. The focus then goes to the window that is topmost
        // after the hook has run.
        report(EVNT_POPUP_CLOSED, int16(s.open), QString(), 0);
        if (PopUpFrm* w = pm7window(s.open)) w->MenuTbl->setFocus();
        return;
    }
    // With three open, level 2 drops windows 3 and 2 and leaves 1 open; level 0 counts as 1 and
    // leaves none. A level above the open ones closes nothing, which is why the count takes the
    // smaller value.
    const int from = std::max<int>(level, 1);
    for (int l = s.open; l >= from; --l) dropWindow(l);
    s.open = std::min(s.open, from - 1);
    report(EVNT_POPUP_CLOSED, int16(s.open), QString(), 0);
}

int16 pm7Count() { return int16(pp().open); }

int16 pm7GetRect(int16 level, std::int32_t* left, std::int32_t* top, std::int32_t* width, std::int32_t* height)
{
    PopUpFrm* w = pm7window(level);
    if (!w) return -1;
    *left = w->left();
    *top = w->top();
    *width = w->width();
    *height = w->height();
    return int16(w->Direct->caption().toInt());
}

QString pm7GetEntry(int number, int16* kind, int16* level)
{
    if (number < 1 || number > entryCount()) return QString();
    *kind = entry(number).kind;
    *level = entry(number).level;
    return entry(number).caption;
}

PopUpFrm* pm7window(int level)
{
    const Popups& s = pp();
    if (level < 1 || level > s.open || level >= int(s.windows.size())) return nullptr;
    return s.windows[size_t(level)].data();
}

std::int32_t pm7entryMask(int number) { return number >= 1 && number <= entryCount() ? entry(number).mask : 0; }

void pm7rowClick(QObject* grid, int16 runFlag)
{
    auto* g = qobject_cast<forms::Grid*>(grid);
    if (!g) return;
    auto* w = dynamic_cast<PopUpFrm*>(&g->parentForm());
    if (!w) return;
    // Closing deeper windows moves the focus; with this held, onLostFocus ignores that.
    Reentry quiet(1);
    QPointer<forms::Grid> self(g);
    const int e = entryOfRow(*g, g->row());
    if (e < 1 || e > entryCount()) return;
    const int level = entry(e).level;
    // Only one branch stays open: windows deeper than the clicked row's level go before anything
    // new opens.
    if (pp().open > level) pm7Close(int16(level + 1));
    if (entry(e).kind == 0) {
        // Counts only where the new pop-up has no parent window; otherwise place works out the
        // position from the parent's current row.
        const int y = w->top() + 300 * (g->row() - g->topRow());
        openAt(e + 1, 0, y);
    } else if (runFlag != 0) {
        report(EVNT_POPUP_CHOSEN, int16(level), entry(e).tag, int16(e));
    }
    if (self) self->setCol(0);
}
