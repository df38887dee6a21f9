/*
 * Removes, replaces and inserts columns of a live table, keeping the column definitions, the
 * field-to-column map and, when painting is asked for, the grid in step. The definitions change
 * first, because painting takes width, title, alignment and field from them. Existing grid columns
 * are moved by copying neighbour to neighbour, while a new or replaced one is filled by reading
 * the record of each row. A column argument of 0 or less means the current column, and the column
 * really used is handed back through it.
 */
#include "views/MV_G4EX.h"

#include "views/g4internal.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/forms/grid.h"
#include "ui/MV_UTILS.h"

using namespace g4;

namespace {

// Takes over column `from`'s width, alignments and every row's text into column `to`.
void takeOver(forms::Grid* g, int to, int from)
{
    g->setColWidth(to, g->colWidth(from));
    g->setColAlignment(to, g->colAlignment(from));
    g->setFixedAlignment(to, g->fixedAlignment(from));
    // Row 0 is included, so the heading moves with its column.
    for (int r = 0; r < g->rows(); ++r) setCell(g, r, to, cellText(g, r, from));
}

void fillColumn(g4tHandle t, LiveTbl& l, int col)
{
    forms::Grid* g = l.grid;
    const ColDef& c = l.cols[size_t(col)];
    const QPixmap mark = delMark(l);
    for (int r = 1; r < g->rows(); ++r) {
        // Column 0 holds the record number as text. A row without a positive number gets an empty
        // cell and no picture.
        const std::int32_t rec = std::int32_t(ut7val(cellText(g, r, 0)));
        setCell(g, r, col, QString());
        if (rec <= 0) {
            g->setPicture(QPixmap());
            continue;
        }
        z4go(l.db, rec);
        evntI[0] = t;
        evntL[0] = rec;
        evntO[1] = g;
        raiseEvent(EVNT_ROW_READ, EVSRC_GRID, l.db);
        // Set again after the event, whose handlers may have changed it, and before the text is
        // read.
        evntS[4] = c.tag;
        setCell(g, r, col, z4readText(l.db, c.field));
        g->setPicture(z4deleted(l.db) ? mark : QPixmap());
    }
}

// Writes the column's width, heading, alignment and contents.
void paintColumn(g4tHandle t, LiveTbl& l, int col)
{
    forms::Grid* g = l.grid;
    const ColDef& c = l.cols[size_t(col)];
    g->setColWidth(col, c.width);
    setCell(g, 0, col, g4titleText(c.title));
    g->setColAlignment(col, g4exAlignment(t, col));
    evntS[4] = c.tag;
    fillColumn(t, l, col);
}

void setEntry(LiveTbl& l, int col, int field, int width, const QString& title, const QString& tag)
{
    ColDef& c = l.cols[size_t(col)];
    c.field = std::int16_t(field);
    c.tag = tag;
    c.width = std::int16_t(width);
    c.title = title;
    // The old format belonged to the field that stood here before.
    c.format.clear();
}

} // namespace

int g4exAlignment(g4tHandle t, int col)
{
    LiveTbl* l = g4tbl(t);
    if (!l || col < 1 || col > g4maxCols) return 0;
    const QString kind = alignKindOf(*l, col);
    const QChar a = kind.isEmpty() ? QChar() : kind[0];
    if (a == QLatin1Char('N')) return 1;
    if (a == QLatin1Char('D') || a == QLatin1Char('A')) return 2;
    // For V the second letter decides: "VN" gives 1, "VD" gives 2, and "V" alone gives 0.
    if (a == QLatin1Char('V') && kind.size() > 1) {
        const QChar b = kind[1];
        if (b == QLatin1Char('N') || b == QChar(0x0141)) return 1;
        if (b == QLatin1Char('D') || b == QLatin1Char('A')) return 2;
    }
    return 0;
}

int g4delCol(g4tHandle t, int& col, bool paint)
{
    LiveTbl* l = live(t);
    if (!l) return 0;
    forms::Grid* g = l->grid;
    if (col <= 0) col = g->col();
    // The last remaining column cannot be removed; 0 means that nothing was done.
    if (l->colCount <= 1 || col > l->colCount) return 0;
    forms::WaitCursor hourglass;
    const int f = l->cols[size_t(col)].field;
    // Removing column 2 of 4 moves definitions 3 and 4 to 2 and 3 and empties slot 4. The map
    // entries above 2 drop by one to match.
    for (int i = col; i < l->colCount; ++i) l->cols[size_t(i)] = l->cols[size_t(i) + 1];
    for (auto& fc : l->fieldCol)
        if (fc > col) --fc;
    if (f >= 1 && f <= maxDbFields) l->fieldCol[size_t(f)] = 0;
    l->cols[size_t(l->colCount)] = ColDef{};
    --l->colCount;
    if (paint) {
        G4Suppress s(145);
        if (col < g->fixedCols()) g->setFixedCols(g->fixedCols() - 1);
        const int row = g->row();
        int current = g->col();
        // Keeps the cursor on the same data: at column 4 with column 2 removed, it goes to 3.
        if (current > col) --current;
        for (int c = col; c <= g->cols() - 2; ++c) takeOver(g, c, c + 1);
        g->setCols(g->cols() - 1);
        g->setRow(row);
        g->setCol(std::min(current, g->cols() - 1));
    }
    return l->colCount;
}

bool g4setCol(g4tHandle t, int& col, int field, int width, const QString& title, const QString& tag, bool paint)
{
    LiveTbl* l = live(t);
    if (!l) return false;
    forms::Grid* g = l->grid;
    if (col <= 0) col = g->col();
    // The last grid column is not replaced: in a grid of 6, column 5 becomes 4.
    if (col == g->cols() - 1) col = g->cols() - 2;
    if (col < 1 || col > g4maxCols) return false;
    forms::WaitCursor hourglass;
    const int old = l->cols[size_t(col)].field;
    setEntry(*l, col, field, width, title, tag);
    if (field >= 1 && field <= maxDbFields) l->fieldCol[size_t(field)] = std::int16_t(col);
    // Skipped when the field stays the same, or it would wipe the entry just written.
    if (old != field && old >= 1 && old <= maxDbFields) l->fieldCol[size_t(old)] = 0;
    if (paint) {
        CellKeeper keep(g, 145);
        paintColumn(t, *l, col);
    }
    return true;
}

int g4insCol(g4tHandle t, int& col, int field, int width, const QString& title, const QString& tag, bool paint)
{
    LiveTbl* l = live(t);
    if (!l || l->colCount >= g4maxCols) return 0;
    forms::Grid* g = l->grid;
    if (col <= 0) col = g->col();
    col = std::min(col, l->colCount + 1);
    forms::WaitCursor hourglass;
    // Runs from the top down, so no definition is overwritten before it has been copied.
    for (int i = l->colCount; i >= col; --i) l->cols[size_t(i) + 1] = l->cols[size_t(i)];
    setEntry(*l, col, field, width, title, tag);
    for (auto& fc : l->fieldCol)
        if (fc >= col) ++fc;
    // Comes after the shift, which would otherwise raise the new entry too.
    if (field >= 1 && field <= maxDbFields) l->fieldCol[size_t(field)] = std::int16_t(col);
    ++l->colCount;
    if (paint) {
        const int row = g->row(), current = g->col();
        G4Suppress s(145);
        g->setCols(g->cols() + 1);
        for (int c = g->cols() - 1; c > col; --c) takeOver(g, c, c - 1);
        paintColumn(t, *l, col);
        g->setRow(row);
        g->setCol(current);
    }
    return l->colCount;
}
