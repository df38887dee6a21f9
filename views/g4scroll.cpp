// Live tables: scrolling by records and pages, the skip bar, keeping the current cell
// in view, selection and moving columns.
#include "views/MV_G4.h"

#include "views/g4internal.h"

#include "data/CB_FTEXT.h"
#include "data/CB_Z4NAV.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/screen.h"
#include "ui/MV_SPY.h"

#include <cstdlib>

using namespace g4;

namespace {

// Keeps the grid's window of records in step with the database position, the skip bar, the current
// cell and the selection. Scrolling adds rows at one end through g4paintRows or g4prependRows and
// drops as many at the other. Paging and short skip bar moves go through g4scroll; the bar is then
// set from the database position and its value kept in skipValue, from which the next move is
// measured. A row that stays pending stops scrolling, paging and bar moves. Columns move by
// exchanging neighbours one step at a time.
forms::ScrollBar* barOf(LiveTbl& l, forms::ScrollBar* bar) { return bar ? bar : l.skip.data(); }

// A row that stays pending (refused or failed, or kept by the program at event 60)
// holds the rows where they stand.
bool staysPending(g4tHandle t) { return rowStaysPending(t); }

} // namespace

// Returns 3 when no row could be added below and 4 when none could be added above. 0 covers a
// completed scroll, but also n of 0, a table that is not live and a pending row, so it does not
// prove that rows moved.
int g4scroll(g4tHandle t, int n)
{
    LiveTbl* l = live(t);
    if (!l) return 0;
    if (staysPending(t)) return 0;
    forms::WaitCursor hourglass;
    forms::Grid* g = l->grid;
    if (n > 0) {
        const int painted = g4paintRows(t, g->rows(), n);
        if (painted == 0) return 3;
        // Only as many rows leave the top as came in below: if 5 are asked for and 2 are painted,
        // 2 are dropped.
        g4dropTopRows(t, painted);
        return 0;
    }
    if (n < 0) {
        const int inserted = g4prependRows(t, -n);
        if (inserted == 0) return 4;
        g4dropBottomRows(t, inserted);
        return 0;
    }
    return 0;
}

int g4prependRows(g4tHandle t, int n)
{
    LiveTbl* l = live(t);
    if (!l || (l->kind & G4K_MEMORY)) return 0;
    spy7busy(spy7::kRead);
    if (staysPending(t)) return 0;
    forms::Grid* g = l->grid;
    const dbHndl db = l->db;
    // The record of the top data row is the anchor for walking backwards. When that row has no
    // record number, the walk starts at the last record of the table, which is then itself
    // inserted.
    const std::int32_t first = g4rowRecNo(t, g->fixedRows());
    std::int16_t moved = 0;
    if (first > 0) {
        z4go(db, first);
        moved = z4skip(db, -1);
    } else {
        moved = z4bottom(db);
    }
    int inserted = 0;
    while (inserted < n && moved == 0) {
        // Each row goes in at the same index, just under the fixed rows, so the backward walk
        // still ends in table order: above record 10 come 9, then 8, then 7, and the grid reads 7,
        // 8, 9, 10.
        g4addRow(t, QString(), g->fixedRows());
        g4paintRow(t, 0, g->fixedRows());
        ++inserted;
        moved = z4skip(db, -1);
    }
    spy7idle();
    return inserted;
}

void g4dropTopRows(g4tHandle t, int n)
{
    LiveTbl* l = live(t);
    if (!l || (l->kind & G4K_MEMORY) || staysPending(t)) return;
    G4Suppress s(1);
    // The index stays the same because the remaining rows move up after each removal.
    for (int i = 0; i < n; ++i) l->grid->removeItem(l->grid->fixedRows());
}

void g4dropBottomRows(g4tHandle t, int n)
{
    LiveTbl* l = live(t);
    if (!l || (l->kind & G4K_MEMORY) || staysPending(t)) return;
    G4Suppress s(1);
    for (int i = 0; i < n; ++i) l->grid->removeItem(l->grid->rows() - 1);
}

void g4pageDown(g4tHandle t)
{
    LiveTbl* l = live(t);
    if (!l || staysPending(t)) return;
    forms::Grid* g = l->grid;
    // Dropping rows from the top can shift the current row, so its index is kept here and set
    // again after the scroll, limited to the last row.
    const int row = g->row();
    if (g4scroll(t, g->rows() - 3) != 0) return;
    g4syncSkipBar(t, nullptr);
    {
        G4Suppress s(1);
        g->setRow(std::min(row, g->rows() - 1));
    }
    g4selectRow(t);
    g->refresh();
}

void g4pageUp(g4tHandle t)
{
    LiveTbl* l = live(t);
    if (!l || staysPending(t)) return;
    forms::Grid* g = l->grid;
    // A result of 4 means no earlier record was found; the bar and the selection are then left as
    // they are.
    if (g4scroll(t, -(g->rows() - 3)) != 0) return;
    g4syncSkipBar(t, nullptr);
    g4selectRow(t);
    g->refresh();
}

void g4syncSkipBar(g4tHandle t, forms::ScrollBar* bar)
{
    LiveTbl* l = live(t);
    if (!l) return;
    bar = barOf(*l, bar);
    if (!bar) return;
    G4Suppress s(1);
    z4posToScroll(l->db, *bar);
    // g4skipBarMoved measures the user's next move from this value, so it must follow each change
    // of the bar made here.
    l->skipValue = std::int16_t(bar->value());
}

void g4skipBarMoved(g4tHandle t, forms::ScrollBar* bar)
{
    LiveTbl* l = live(t);
    if (!l) return;
    bar = barOf(*l, bar);
    if (!bar) return;
    if (staysPending(t)) {
        // The rows stay, and so does the bar: it goes back to where they stand.
        if ((l = live(t))) {
            G4Suppress s(1);
            bar->setValue(l->skipValue);
        }
        return;
    }
    forms::WaitCursor hourglass;
    forms::Grid* g = l->grid;
    const int d = bar->value() - l->skipValue;
    // A short move is taken as a number of records and scrolled; a longer one positions the
    // database from the bar and repaints the data rows. With 23 grid rows the limit is 20: a move
    // of 5 scrolls 5 records, a move of 20 jumps.
    if (std::abs(d) < g->rows() - 3) {
        g4scroll(t, d);
        G4Suppress s(1);
        z4posToScroll(l->db, *bar);
    } else {
        z4posFromScroll(l->db, *bar);
        g4paintRows(t, 1, g->rows() - g->fixedRows());
    }
    l->skipValue = std::int16_t(bar->value());
}

void g4showCol(g4tHandle t)
{
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* g = l->grid;
    const int c = g->col();
    // Nothing is done while the current column is the one last brought into view.
    if (c == l->shownCol) return;
    int space = 120;
    for (int i = 0; i < g->fixedCols(); ++i) space += g->colWidth(i);
    int left = g->leftCol();
    if (c < left) {
        left = c;
    } else {
        // Adds widths from the current column leftwards until the grid is full; the column after
        // the one that overflows becomes the left one. With width 3000, a starting space of 600
        // and columns of 1000, column 5 gives 1600, column 4 gives 2600 and column 3 gives 3600,
        // so left becomes 4.
        for (int i = c; i >= g->leftCol(); --i) {
            space += g->colWidth(i);
            if (space > g->width()) {
                left = i + 1;
                break;
            }
        }
    }
    left = std::max(left, g->fixedCols());
    if (left < g->cols() && left != g->leftCol()) {
        G4Suppress s(1);
        g->setLeftCol(left);
        g->refresh();
    }
    l->shownCol = std::int16_t(c);
}

void g4showRow(g4tHandle t)
{
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* g = l->grid;
    const int px = onePixelY();
    const int r = g->row();
    int space = 0;
    for (int i = 0; i < g->fixedRows(); ++i) space += g->rowHeight(i) + px;
    int top = g->topRow();
    if (r < top) {
        top = r;
    } else {
        // Works as in g4showCol, with one pixel added to each row's height. If the loop ends
        // without overflowing, the row already fits and the top row stays.
        for (int i = r; i >= g->topRow(); --i) {
            space += g->rowHeight(i) + px;
            if (space > g->height()) {
                top = i + 1;
                break;
            }
        }
    }
    top = std::max(top, g->fixedRows());
    if (top < g->rows() && top != g->topRow()) {
        G4Suppress s(1);
        g->setTopRow(top);
        g->refresh();
    }
}

void g4setTopRow(g4tHandle t, int row, bool select)
{
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* g = l->grid;
    if (row < g->fixedRows()) row = g->fixedRows();
    G4Suppress s(1);
    // The grid may refuse a row as its top row, so earlier rows are tried until one is accepted or
    // row 1 has been refused too.
    int r = row;
    while (r >= 1 && !g->setTopRow(r)) --r;
    if (select) {
        g->setRow(std::min(row, g->rows() - 1));
        g4selectRow(t);
    }
}

// A row or column out of range leaves that coordinate unchanged, and so does column 0. The result
// is the row that was current before the move.
int g4gotoRow(g4tHandle t, int row, int col, bool toTop)
{
    LiveTbl* l = live(t);
    if (!l) return 0;
    forms::Grid* g = l->grid;
    const int previous = g->row();
    {
        G4Suppress s(1);
        if (row >= 0 && row < g->rows()) g->setRow(row);
        if (col > 0 && col < g->cols()) g->setCol(col);
    }
    if (toTop) g4setTopRow(t, row, false);
    g4selectRow(t);
    g->refresh();
    return previous;
}

void g4selectRow(g4tHandle t)
{
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* g = l->grid;
    G4Suppress s(119);
    g->setSelStartCol(g->fixedCols());
    g->setSelEndCol(g->cols() - 1);
    // With the current cell in the fixed rows only the column span is set.
    if (g->row() >= g->fixedRows()) {
        g->setSelStartRow(g->row());
        g->setSelEndRow(g->row());
    }
}

void g4selectCol(g4tHandle t)
{
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* g = l->grid;
    G4Suppress s(119);
    g->setSelStartRow(g->fixedRows());
    g->setSelEndRow(g->rows() - 1);
    if (g->col() >= g->fixedCols()) {
        g->setSelStartCol(g->col());
        g->setSelEndCol(g->col());
    }
}

void g4unselectCols(g4tHandle t)
{
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* g = l->grid;
    G4Suppress s(123);
    g->setSelStartCol(g->col());
    // An end one below the start makes the span empty: column 3 gives 3 to 2.
    g->setSelEndCol(g->col() - 1);
}

int g4colLeft(g4tHandle t, int col)
{
    LiveTbl* l = live(t);
    if (!l) return 0;
    forms::Grid* g = l->grid;
    if (col < 0) col = g->col();
    int px = 0;
    for (int i = 0; i < g->fixedCols() && i < col; ++i) px += forms::Screen::toPixelsX(g->colWidth(i)) + 1;
    // Columns scrolled out between the fixed ones and leftCol take no room. With one fixed column,
    // leftCol 4 and col 6, columns 0, 4 and 5 are added.
    for (int i = g->leftCol(); i < col; ++i) px += forms::Screen::toPixelsX(g->colWidth(i)) + 1;
    return px * onePixelX();
}

namespace {

// Exchanges grid columns a and a - 1 with their definitions.
void swapWithLeft(LiveTbl& l, int a)
{
    forms::Grid* g = l.grid;
    const int b = a - 1;
    std::swap(l.cols[size_t(a)], l.cols[size_t(b)]);
    for (int c : {a, b}) {
        const int f = l.cols[size_t(c)].field;
        // fieldCol maps a field back to its column and must follow the exchange: if field 7 moves
        // from column 4 to 3, fieldCol[7] becomes 3.
        if (f >= 1 && f <= maxDbFields) l.fieldCol[size_t(f)] = std::int16_t(c);
    }
    const int wa = g->colWidth(a), wb = g->colWidth(b);
    g->setColWidth(a, wb);
    g->setColWidth(b, wa);
    const int aa = g->colAlignment(a), ab = g->colAlignment(b);
    g->setColAlignment(a, ab);
    g->setColAlignment(b, aa);
    const int fa = g->fixedAlignment(a), fb = g->fixedAlignment(b);
    g->setFixedAlignment(a, fb);
    g->setFixedAlignment(b, fa);
    // Starts at row 0 so that the headings in the fixed rows move with their columns.
    for (int r = 0; r < g->rows(); ++r) {
        const QString ta = cellText(g, r, a);
        const QString tb = cellText(g, r, b);
        setCell(g, r, a, tb);
        setCell(g, r, b, ta);
    }
}

} // namespace

void g4moveCol(g4tHandle t, int col, int n)
{
    LiveTbl* l = live(t);
    if (!l || n == 0 || (l->options & TBLDEF_FIXED_COLS)) return;
    forms::Grid* g = l->grid;
    if (col <= 0) col = g->col();
    const int row = g->row();
    G4Suppress s(1);
    if (n < 0) {
        for (int i = 0; i < -n; ++i) {
            if (col <= g->fixedCols()) break;
            swapWithLeft(*l, col);
            --col;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            if (col + 1 > l->colCount) break;
            // The index goes up first because swapWithLeft exchanges a column with the one before
            // it. Column 3 moved by 2 swaps 4 with 3, then 5 with 4, and ends at 5.
            ++col;
            swapWithLeft(*l, col);
        }
    }
    g->setRow(row);
    g->setCol(col);
}
