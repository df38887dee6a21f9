// The grid keyboard: Enter walks the editable cells and appends new rows, the arrows and
// page keys move through the rows and scroll the table, Home and End jump along the row,
// Ctrl with an arrow sizes the current column or row, Shift with Left or Right moves the
// current column, Insert and Delete open the cell editor. A key the grid consumed comes
// back as 0; any other goes on to the form's shortcuts and focus movement.
#include "views/MV_G4EV.h"

#include "views/g4internal.h"

#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "ui/MV_FRM.h"

#include <algorithm>

using namespace g4;

namespace {

enum Key : int {
    kEnter = 13,
    kShift = 16,
    kCtrl = 17,
    kPageUp = 33,
    kPageDown = 34,
    kEnd = 35,
    kHome = 36,
    kLeft = 37,
    kUp = 38,
    kRight = 39,
    kDown = 40,
    kInsert = 45,
    kDelete = 46,
};

constexpr int kMinWidth = 30, kMaxWidth = 6000, kWidthStep = 60;
constexpr int kMinHeight = 180, kMaxHeight = 1200, kHeightStep = 30;

void holdEditor(g4tHandle t)
{
    if (g4hooks().holdEditor) g4hooks().holdEditor(t);
}

bool readOnly(const LiveTbl& l, int col) { return colFlags(l, col) & G4F_READONLY; }
bool skippedByEnter(const LiveTbl& l, int col) { return colFlags(l, col) & (G4F_READONLY | G4F_ENTER_SKIP); }

void setColUnder(forms::Grid* g, int col, int16 code)
{
    G4Suppress s(code);
    g->setCol(col);
}

void setRowUnder(forms::Grid* g, int row, int16 code)
{
    G4Suppress s(code);
    g->setRow(row);
}

// Sets Col with evntSuppress at 0, so that the current-cell change is handled; the
// change is announced also when the column stays (setting Col raises the event in any
// case).
void setColAnnounced(forms::Grid* g, int col)
{
    G4Suppress s(0);
    if (g->col() != col)
        g->setCol(col);
    else if (g->onRowColChange)
        g->onRowColChange();
}

// Shows column `col` while the current column stays `keep`.
void showColumnOnly(g4tHandle t, forms::Grid* g, int col, int keep, int16 code)
{
    setColUnder(g, col, code);
    g4showCol(t);
    setColUnder(g, keep, code);
}

void sizeColumn(g4tHandle t, LiveTbl& l, int direction)
{
    forms::Grid* g = l.grid;
    holdEditor(t);
    const int col = g->col();
    const int w = g->colWidth(col) + direction * kWidthStep;
    g->setColWidth(col, std::clamp(w, kMinWidth, kMaxWidth));
    evntI[0] = t;
    evntI[5] = std::int16_t(col);
    raiseEvent(EVNT_COL_HEADER, EVSRC_GRID, l.db);
}

void sizeRow(g4tHandle t, LiveTbl& l, int direction)
{
    forms::Grid* g = l.grid;
    holdEditor(t);
    const int row = g->row();
    const int h = g->rowHeight(row) + direction * kHeightStep;
    g->setRowHeight(row, std::clamp(h, kMinHeight, kMaxHeight));
    evntI[0] = t;
    evntI[5] = std::int16_t(row);
    raiseEvent(EVNT_ROW_HEADER, EVSRC_GRID, l.db);
}

// Page keys of a table-file grid: a page (shift 0) or the skip bar to its end (Shift or
// Ctrl); the new cell is announced at once.
void pageFile(g4tHandle t, int direction, bool toEnd)
{
    if (rowStaysPending(t)) return;
    LiveTbl* l = live(t);
    if (!l) return;
    if (!toEnd) {
        if (direction > 0)
            g4pageDown(t);
        else
            g4pageUp(t);
    } else if (forms::ScrollBar* bar = l->skip) {
        bar->setValue(direction > 0 ? 1000 : 0);
    }
    if (!(l = live(t))) return;
    announceCell(t);
    if ((l = live(t)) && (l->kind & G4K_RELATED)) g4evRequestFollow(2);
}

void endKey(g4tHandle t, LiveTbl& l, bool edge)
{
    forms::Grid* g = l.grid;
    const int last = g->cols() - 2;
    if (!edge)
        for (int c = last; c >= g->fixedCols() + 1; --c) {
            if (readOnly(l, c)) continue;
            setColUnder(g, last, 1017);
            g4showCol(t);
            setColUnder(g, c, 1017);
            return;
        }
    setColUnder(g, last, 1017);
    g4showCol(t);
}

void homeKey(g4tHandle t, LiveTbl& l, bool edge)
{
    forms::Grid* g = l.grid;
    const int first = g->fixedCols();
    if (!edge)
        for (int c = first; c <= g->cols() - 3; ++c) {
            if (readOnly(l, c)) continue;
            setColUnder(g, first, 1018);
            g4showCol(t);
            setColUnder(g, c, 1018);
            return;
        }
    setColUnder(g, first, 1018);
    g4showCol(t);
}

// True when the key was consumed.
bool leftKey(g4tHandle t, LiveTbl& l)
{
    forms::Grid* g = l.grid;
    const int from = g->col();
    for (int c = from - 1; c >= g->fixedCols(); --c) {
        if (readOnly(l, c)) continue;
        setColUnder(g, c, 1019);
        g4showCol(t);
        return true;
    }
    // No editable column to the left: show the leftmost one and leave the key to the form.
    if (from - 1 >= g->fixedCols()) showColumnOnly(t, g, g->fixedCols(), from, 1019);
    return false;
}

void rightKey(g4tHandle t, LiveTbl& l)
{
    forms::Grid* g = l.grid;
    const int from = g->col();
    const int last = g->cols() - 2;
    for (int c = from + 1; c <= last; ++c) {
        if (readOnly(l, c)) continue;
        setColUnder(g, c, 1020);
        g4showCol(t);
        return;
    }
    if (last >= g->fixedCols()) showColumnOnly(t, g, last, std::min(from, last), 1020);
}

// Up and Down without a shift key; true when the key was consumed.
bool rowKey(g4tHandle t, int direction, bool repeat)
{
    if (rowStaysPending(t)) return true;
    LiveTbl* l = live(t);
    if (!l) return true;
    forms::Grid* g = l->grid;
    const int row = g->row();
    if (l->kind & G4K_MEMORY) {
        if (direction < 0) {
            if (row <= g->fixedRows()) return false;
            setRowUnder(g, row - 1, 3002);
        } else {
            if (row >= g->rows() - 2) {
                if (row == g->rows() - 2 && g4keepFocusAtFoot) fr7keepFocus();
                return false;
            }
            setRowUnder(g, row + 1, 3001);
        }
        g4showRow(t);
        if (!repeat) g4selectRow(t);
        return true;
    }
    G4Suppress s(1015);
    const int step = repeat ? 3 : 1;
    if (direction < 0) {
        if (row == g->fixedRows()) {
            const int moved = g4scroll(t, -step);
            g4syncSkipBar(t, nullptr);
            if (moved == 0) {
                g->setRow(g->fixedRows());
                g->refresh();
            }
        } else {
            g->setRow(row - 1);
        }
    } else {
        if (row > g->rows() - 3) {
            const int moved = g4scroll(t, step);
            g4syncSkipBar(t, nullptr);
            if (moved == 0) {
                g->setRow(g->rows() - 2);
                g->refresh();
            }
        } else {
            g->setRow(row + 1);
        }
    }
    return true;
}

// Moves to the next row at the end of the Enter walk: finishes the row, provides an
// empty row for the next new record, and answers the column before the first data
// column (the walk goes on after it). False when the row stays pending.
bool enterNextRow(g4tHandle t, int& b)
{
    LiveTbl* l = live(t);
    forms::Grid* g = l->grid;
    int v = l->editState;
    g->setFocus();
    if (rowStaysPending(t)) return false;
    if (!(l = live(t))) return false;
    setColAnnounced(g, g->fixedCols());
    g4showCol(t);
    if (!(l = live(t))) return false;
    b = g->fixedCols() - 1;

    const bool memory = l->kind & G4K_MEMORY;
    if (memory) {
        if (g->row() >= g->rows() - 3) {
            v = G4E_NEW;
        } else {
            setRowUnder(g, g->row() + 1, 1034);
            g4showRow(t);
            v = 0;
        }
    } else if (g->row() > g->rows() - 3) {
        G4Suppress s(1035);
        const int moved = g4scroll(t, 1);
        g4syncSkipBar(t, nullptr);
        if (moved != 0 && g4rowRecNo(t, g->fixedRows() + 1) > 0) {
            // At the end of the table: room for a new record below the last one.
            const int at = g->rows() - 1;
            if (g->rows() > g->fixedRows() + 1) g->removeItem(g->fixedRows());
            g4addRow(t, QString(), int(std::min(at, g->rows())));
            holdEditor(t);
        } else if (v == G4E_NEW) {
            g->setRow(std::min(g->row() + 1, g->rows() - 1));
        } else {
            g->setRow(g->rows() - 2);
        }
    } else {
        g->setRow(g->row() + 1);
        holdEditor(t);
    }
    if (!(l = live(t))) return false;

    if (v == G4E_NEW) {
        if (memory && (l->kind & G4K_FILE)) {
            g4addRow(t, QString(), g->row());
        } else if (memory) {
            g4setRowCount(t, g->rows());
            if (!l->rowStates.empty()) l->rowStates.back() = 0;
            {
                G4Suppress s(1038);
                g4addRow(t, QString(), -1);
                g->setRow(std::min(g->row() + 1, g->rows() - 1));
            }
            g4showRow(t);
        } else {
            G4Suppress s(1040);
            if (g->rows() > g->fixedRows() + 1) g->removeItem(g->rows() - 1);
            g4addRow(t, QString(), g->row());
        }
    }
    return true;
}

void enterKey(g4tHandle t, bool shifted)
{
    LiveTbl* l = live(t);
    forms::Grid* g = l->grid;
    int b = g->col();
    // A row without any cell that Enter stops at is left after one pass.
    bool anyStop = false;
    for (int c = g->fixedCols(); c <= g->cols() - 2; ++c) anyStop = anyStop || !skippedByEnter(*l, c);
    for (int pass = 0;; ++pass) {
        bool found = false;
        while (!shifted && b < g->cols() - 2) {
            if (skippedByEnter(*l, b + 1)) {
                ++b;
                continue;
            }
            g->setFocus();
            found = true;
            break;
        }
        if (found) break;
        if (!enterNextRow(t, b)) return;
        if (!(l = live(t))) return;
        if (skippedByEnter(*l, b + 1) && anyStop && pass == 0) {
            // The search for an editable cell goes on in the new row.
            g4showCol(t);
            shifted = false;
            continue;
        }
        break;
    }
    setColAnnounced(g, b + 1);
    if (!live(t)) return;
    g4selectRow(t);
    g4showCol(t);
    if (g4hooks().repaintBand) g4hooks().repaintBand(t);
}

} // namespace

void g4evKeyDown(forms::Control& grid, int& keyCode, int& shift)
{
    const g4tHandle t = tableOfControl(grid);
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* g = l->grid;
    if (g4keyHeld == 0 && (keyCode == kUp || keyCode == kDown)) g4unselectCols(t);
    g4keyPrev = g4keyHeld;
    g4keyHeld = std::int16_t(keyCode);
    const bool repeat = g4keyPrev != 0;
    if (g4hooks().releaseEditor) g4hooks().releaseEditor(t);
    if (!(l = live(t))) return;
    const bool memory = l->kind & G4K_MEMORY;
    const bool alt = shift & 4;

    switch (keyCode) {
        case kEnter:
            keyCode = 0;
            enterKey(t, shift != 0);
            return;
        case kShift:
        case kCtrl:
            if (shift == 3) {
                shift = 0;
                keyCode = 0;
            }
            return;
        case kPageUp:
        case kPageDown: {
            const int direction = keyCode == kPageDown ? 1 : -1;
            keyCode = 0;
            if (memory)
                g4pageRows(t, direction);
            else if (!alt)
                pageFile(t, direction, shift != 0);
            return;
        }
        case kEnd:
        case kHome:
            if (alt) return;
            if (keyCode == kEnd)
                endKey(t, *l, shift != 0);
            else
                homeKey(t, *l, shift != 0);
            keyCode = 0;
            return;
        case kLeft:
        case kRight: {
            const int direction = keyCode == kRight ? 1 : -1;
            if (shift == 0) {
                if (direction > 0) {
                    rightKey(t, *l);
                    keyCode = 0;
                } else if (leftKey(t, *l)) {
                    keyCode = 0;
                }
            } else if (shift == 2) {
                sizeColumn(t, *l, direction);
                keyCode = 0;
            } else if (shift == 1) {
                g4moveCol(t, 0, direction);
                keyCode = 0;
            }
            return;
        }
        case kUp:
        case kDown: {
            const int direction = keyCode == kDown ? 1 : -1;
            if (shift == 2) {
                sizeRow(t, *l, direction);
                keyCode = 0;
            } else if (shift == 1 && !memory) {
                keyCode = 0;
                pageFile(t, direction, false);
            } else if (shift == 0 || shift == 1) {
                if (rowKey(t, direction, repeat)) keyCode = 0;
            }
            return;
        }
        case kInsert:
            keyCode = 0;
            if (g4hooks().beginCellEdit) g4hooks().beginCellEdit(t, g->text(), shift == 0 ? 0 : -1);
            return;
        case kDelete:
            // The key goes on to the form as well.
            if (g4hooks().beginCellEdit) g4hooks().beginCellEdit(t, QString(), 0);
            return;
        default: return;
    }
}

void g4pageRows(g4tHandle t, int direction)
{
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* g = l->grid;
    // k: the rows that fit the grid's height from TopRow on, the heading included.
    int rest = g->height() - g->rowHeight(0);
    int k = rest > 0 ? 1 : 0;
    for (int r = g->topRow(); rest > 0 && r < g->rows(); ++r) {
        rest -= g->rowHeight(r);
        if (rest > 0) ++k;
    }
    const int step = direction * (k - 2);
    const int last = g->rows() - 1;
    g->setRow(std::clamp(g->row() + step, 1, std::max(last, 1)));
    if (!live(t)) return;
    g4setTopRow(t, std::clamp(g->topRow() + step, 1, std::max(last, 1)), false);
}
