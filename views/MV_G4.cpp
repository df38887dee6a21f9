// Live tables: creation, layout, painting, refreshing and cell access by field.
// Scrolling and positioning are in g4scroll.cpp, row edits in g4rowedit.cpp.
#include "views/MV_G4.h"

#include "views/g4internal.h"
#include "views/statusline.h"

#include "data/BQ_FMT.h"
#include "data/CB_FTEXT.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/picture.h"
#include "platform/forms/screen.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_SPY.h"
#include "ui/MV_UTILS.h"

#include <exception>

// Ties database handles to grids in a fixed set of slots, where the slot number is the table
// handle. u4paintTable takes a slot through u4createTable, lays out columns and titles with
// g4paintTable, then applies filter and range and fills the rows with g4paintRows and g4fitRows.
// Column 0 of a painted row holds its record number, and refreshes and field access find the
// record again from that text. Painting raises program events and exchanges values with them in
// the shared evntI, evntL, evntS and evntO arrays, which are therefore filled just before a raise.
std::vector<g4tHandle> g4tblOfGrid;

namespace g4 {

std::array<LiveTbl, g4maxLive + 1> liveSlots;
// Set when g4paintRows, outside a filling pass, finds no record number in the row above its start.
// While it is set, further such calls return 0 at once; a call that finds a number there clears
// it.
bool trimGuard = false;
// At -1, g4rowRecNo reads the record number without calling the grid's validate afterwards.
int rowChangeMark = 0;

LiveTbl* live(g4tHandle t)
{
    if (t < 1 || t > g4maxLive) return nullptr;
    LiveTbl& l = liveSlots[t];
    return l.db != 0 && l.grid ? &l : nullptr;
}

int gridIndex(const forms::Control* grid) { return grid ? std::max(0, grid->index()) : 0; }

int onePixelY() { return forms::Screen::twipsPerPixelY(); }
int onePixelX() { return forms::Screen::twipsPerPixelX(); }

CellKeeper::CellKeeper(forms::Grid* g, int16 code) : g_(g), row_(g->row()), col_(g->col()), s_(code) { }
// Puts the current cell back, clamped because the guarded code may have removed rows or columns: a
// kept row 9 in a grid now 6 rows long becomes row 5. The s_ member is destroyed after this body,
// so the moves still run under it.
CellKeeper::~CellKeeper()
{
    if (!g_) return;
    if (g_->row() != row_) g_->setRow(std::min(row_, g_->rows() - 1));
    if (g_->col() != col_) g_->setCol(std::min(col_, g_->cols() - 1));
}

// Reading moves the grid's current cell and leaves it there, as setCell does too; callers that
// must keep the position hold a CellKeeper around the call.
QString cellText(forms::Grid* g, int r, int c)
{
    G4Suppress s(1);
    if (g->row() != r) g->setRow(r);
    if (g->col() != c) g->setCol(c);
    return g->text();
}

void setCell(forms::Grid* g, int r, int c, const QString& text)
{
    G4Suppress s(1);
    if (g->row() != r) g->setRow(r);
    if (g->col() != c) g->setCol(c);
    g->setText(text);
}

// The deleted-row mark is the picture of the form's "DelMark" control, either a PictureBox or an
// Image. Without such a control the pixmap is null and deleted rows show no picture.
QPixmap delMark(const LiveTbl& l)
{
    if (!l.form) return QPixmap();
    forms::Control* c = l.form->control(QStringLiteral("DelMark"));
    if (auto* p = dynamic_cast<forms::PictureBox*>(c)) return p->picture();
    if (auto* i = dynamic_cast<forms::Image*>(c)) return i->picture();
    return QPixmap();
}

// Turns a GridError or standard exception from body into a message, after which the caller carries
// on. The rest of body is skipped, so later code must cope with a half-done step. An error 380 in
// g4paintTable shows as "g4paintTable:380," and the text, with the step added if there is one.
void guardStep(const char* operation, const QString& step, const std::function<void()>& body)
{
    try {
        body();
    } catch (const GridError& e) {
        QString text = QString::fromLatin1(operation) + QStringLiteral(":%1,%2").arg(e.number).arg(e.text);
        if (!step.isEmpty()) text += QStringLiteral(",") + step;
        showPlainMessage(text);
    } catch (const std::exception& e) {
        QString text
            = QString::fromLatin1(operation) + QStringLiteral(":%1,%2").arg(-1).arg(QString::fromUtf8(e.what()));
        if (!step.isEmpty()) text += QStringLiteral(",") + step;
        showPlainMessage(text);
    }
}

// Makes a grid setter's false result abort the enclosing guardStep body instead of passing
// unnoticed.
void must(bool ok)
{
    if (!ok) throw GridError{380, QStringLiteral("Niepoprawna wartość właściwości siatki")};
}

// The first letter decides when it is N, D or A; otherwise the second does, where "Ł" also counts
// like N. So "N" gives 1, "XD" gives 2, and "X" or an empty kind gives 0.
int alignOfKind(const QString& kind)
{
    const QChar a = kind.isEmpty() ? QChar() : kind[0];
    auto decide = [](QChar c) {
        if (c == QLatin1Char('N') || c == QChar(0x0141)) return 1; // "Ł"
        if (c == QLatin1Char('D') || c == QLatin1Char('A')) return 2;
        return -1;
    };
    if (a == QLatin1Char('N')) return 1;
    if (a == QLatin1Char('D') || a == QLatin1Char('A')) return 2;
    const int second = kind.size() > 1 ? decide(kind[1]) : -1;
    return second < 0 ? 0 : second;
}

// A T section in the column's tag overrides the kind of the database field, so a definition can
// realign a single column.
QString alignKindOf(const LiveTbl& l, int col)
{
    const ColDef& c = l.cols[col];
    const QString t = ut7item(ut7tagSection(c.tag, QStringLiteral("T")), 1).trimmed();
    if (!t.isEmpty()) return t;
    return dbFldKind(l.db, c.field);
}

} // namespace g4

using namespace g4;

int16& G4Suppress::evntSuppress_() { return evntSuppress; }

LiveTbl* g4tbl(g4tHandle t) { return t >= 1 && t <= g4maxLive ? &liveSlots[t] : nullptr; }

g4tHandle g4tblOfGridAt(int n) { return n >= 0 && n < int(g4tblOfGrid.size()) ? g4tblOfGrid[size_t(n)] : 0; }

// Grows the list as needed and fills gaps with 0, which means no table: setting n = 3 on an empty
// list makes four entries, the first three 0.
void g4setTblOfGrid(int n, g4tHandle h)
{
    if (n < 0) return;
    if (n >= int(g4tblOfGrid.size())) g4tblOfGrid.resize(size_t(n) + 1, 0);
    g4tblOfGrid[size_t(n)] = h;
}

G4Hooks& g4hooks()
{
    static G4Hooks h;
    return h;
}

// Companions belong to a grid by sharing its control index on the same form: the grid with index 2
// gets the control of that name with index 2.
forms::Control* g4companion(const forms::Control* grid, const QString& name)
{
    if (!grid) return nullptr;
    return grid->parentForm().control(name, gridIndex(grid));
}

forms::Control* g4companion(g4tHandle t, const QString& name)
{
    LiveTbl* l = g4tbl(t);
    return l && l->grid ? g4companion(l->grid.data(), name) : nullptr;
}

// --- Creation --------------------------------------------------------------------------

namespace {

// Copies a definition's columns into the slot; false (the slot cleared, the program
// ending) when a column has field 0.
bool copyColumns(LiveTbl& l, const std::array<ColDef, g4maxCols + 1>& columns, int colCount, std::int16_t number)
{
    l.fieldCol.fill(0);
    for (int i = 1; i <= colCount && i <= g4maxCols; ++i) {
        const ColDef& c = columns[size_t(i)];
        if (c.field == 0) {
            // Emptying db and grid makes live() refuse this slot and lets u4createTable take it
            // again, so layout calls that still follow do nothing.
            l.db = 0;
            l.colCount = 0;
            l.grid = nullptr;
            l.skip = nullptr;
            l.form = nullptr;
            ib7error(number, QStringLiteral("Błędna definicja tabeli - proszę zamknąć aplikację"),
                     QStringLiteral("Zamknij aplikację"));
            appEnd();
            return false;
        }
        l.cols[size_t(i)] = c;
        // When two columns show the same field, the later one wins, and access by field then
        // reaches that column only.
        if (c.field >= 1 && c.field <= maxDbFields) l.fieldCol[size_t(c.field)] = std::int16_t(i);
    }
    // Blanks the column after the last, so that a shorter definition copied over a longer one does
    // not leave an old column directly behind its end.
    if (colCount < g4maxCols) l.cols[size_t(colCount) + 1] = ColDef{};
    return true;
}

void writeHandleCaption(forms::Grid* grid, g4tHandle t)
{
    if (auto* label = dynamic_cast<forms::Label*>(g4companion(grid, QStringLiteral("TblHndl"))))
        label->setCaption(QString::number(t));
}

// A missing or column-less definition falls back to number 1, and defNo is rewritten so that the
// caller learns which one was used. The result can still be null.
const TblDef* definitionOf(dbHndl h, std::int16_t& defNo)
{
    const TblDef* d = u4tblDef(h, defNo);
    if (!d || d->colCount == 0) {
        defNo = 1;
        d = u4tblDef(h, 1);
    }
    return d;
}

} // namespace

// Takes the lowest free slot and returns its number, or 0 when every slot is taken or a column is
// invalid. In the first case the grid's handle label, if present, shows 0.
g4tHandle u4createTable(dbHndl h, forms::Grid* grid, const std::array<ColDef, g4maxCols + 1>& columns, int colCount,
                        int kind)
{
    g4tHandle t = 0;
    for (g4tHandle i = 1; i <= g4maxLive; ++i)
        if (liveSlots[i].db == 0) {
            t = i;
            break;
        }
    if (t == 0) {
        writeHandleCaption(grid, 0);
        return 0;
    }
    LiveTbl& l = liveSlots[t];
    l = LiveTbl{};
    l.kind = std::int16_t(kind == 0 ? 1 : kind);
    // The slot gets its database only after the columns are accepted; until then db is 0 and the
    // slot still counts as free.
    if (!copyColumns(l, columns, colCount, 4001)) return 0;
    l.colCount = std::int16_t(colCount);
    l.db = h;
    l.grid = grid;
    l.skip = dynamic_cast<forms::ScrollBar*>(g4companion(grid, QStringLiteral("SSkip")));
    l.form = grid ? &grid->parentForm() : nullptr;
    l.rowStates.assign(2, 0);
    g4setTblOfGrid(gridIndex(grid), t);
    writeHandleCaption(grid, t);
    return t;
}

g4tHandle u4paintTable(dbHndl h, forms::Grid* grid, std::int16_t& defNo, int kind)
{
    if (!grid) return 0;
    const TblDef* d = definitionOf(h, defNo);
    static const TblDef empty;
    // Without any definition the table is still created, with no columns.
    if (!d) d = &empty;
    const g4tHandle t = u4createTable(h, grid, d->cols, d->colCount, kind);
    if (t == 0) return 0;
    LiveTbl& l = liveSlots[t];
    QString step = QStringLiteral("3A");
    guardStep("u4paintTable", step, [&] {
        l.options = d->options;
        l.rowHeight = d->rowHeight;
        g4applyRowHeight(t, l.rowHeight);

        const dbUserSlot& us = u4slotData(dbSlot(h));
        st7setText(us.ranges.empty() ? QString() : us.ranges[0].name, 0);
        st7setText(us.filters.empty() ? QString() : us.filters[0].name, 1);
        st7setText(d->title, 2);

        // Widens the grid first so that at least one column stays unfixed: with 3 fixed columns, a
        // grid of 3 columns is set to 4.
        if (d->fixedCols >= grid->cols()) must(grid->setCols(d->fixedCols + 1));
        must(grid->setFixedCols(d->fixedCols));
        grid->setScrollBars(d->scrollBars);
    });
    if (!live(t)) return t; // the layout ended the program
    g4paintTable(t);
    guardStep("u4paintTable", QStringLiteral("9"), [&] {
        {
            G4Suppress s(1);
            grid->setRow(std::min(grid->fixedRows(), grid->rows() - 1));
            grid->setCol(std::min(grid->fixedCols(), grid->cols() - 1));
        }
        if (g4hooks().resetFollowDelays) g4hooks().resetFollowDelays();
        // A related table with an active relation gets no filter, range or rows here. A memory
        // table below gets only its range, because its rows do not come from g4paintRows.
        if ((l.kind & G4K_RELATED) && g4hooks().relationActive && g4hooks().relationActive()) return;
        if (l.kind & G4K_MEMORY) {
            u4useRange(h, 1);
            return;
        }
        u4useFilter(h, 1);
        u4useRange(h, 1);
        // One row is painted from the current record first; g4fitRows then continues from the
        // record number in that row until the grid's height is filled.
        g4paintRows(t, 1, 1);
        g4fitRows(t);
    });
    return t;
}

// Swaps database and columns of an existing slot while keeping its grid and kind. It does not
// repaint titles or rows, and it returns t even when the handle or the definition is refused.
g4tHandle g4modifyTable(g4tHandle t, dbHndl h, int defNo)
{
    LiveTbl* l = g4tbl(t);
    if (!l) return t;
    const TblDef* d = u4tblDef(h, defNo);
    static const TblDef empty;
    if (!d) d = &empty;
    // Must come before copyColumns, which sets db to 0 on a bad column; assigned afterwards, it
    // would bring the cleared slot back into use.
    l->db = h;
    if (!copyColumns(*l, d->cols, d->colCount, 3001)) return t;
    l->colCount = d->colCount;
    if (l->colCount == 0) showPlainMessage(QStringLiteral("g4parity w g4modifyTable dostał 0 ?!"));
    l->options = d->options;
    l->rowHeight = d->rowHeight;
    g4applyRowHeight(t, l->rowHeight);
    return t;
}

// --- Layout --------------------------------------------------------------------------

int g4alignOf(g4tHandle t, int col)
{
    LiveTbl* l = g4tbl(t);
    if (!l || col < 1 || col > g4maxCols) return 0;
    return alignOfKind(alignKindOf(*l, col));
}

// Replaces <T...> by today's date text moved by the number after the T, so "Od <T-7>" ends with
// the date seven days back. Other bracketed parts become "<?>", and a "<" without a closing ">" is
// copied as it stands.
QString g4titleText(const QString& title)
{
    QString out;
    int i = 0;
    while (i < title.size()) {
        const int open = title.indexOf(QLatin1Char('<'), i);
        if (open < 0) break;
        const int close = title.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0) break;
        out += title.mid(i, open - i);
        const QString inner = title.mid(open + 1, close - open - 1);
        if (inner.startsWith(QLatin1Char('T'))) {
            const int k = int(ut7val(inner.mid(1)));
            out += fm4addDaysText(fm4todayText(), k);
        } else {
            out += QStringLiteral("<?>");
        }
        i = close + 1;
    }
    out += title.mid(i);
    return out;
}

void g4paintTable(g4tHandle t)
{
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* g = l->grid;
    const int n = l->colCount;
    guardStep("g4paintTable", QString(), [&] {
        G4Suppress s(1);
        evntO[1] = g;
        must(g->setCols(n + 1));
        // Besides the n defined columns there is column 0 for the record number and an empty one
        // at the end, so 5 defined columns make 7 grid columns.
        must(g->setCols(n + 2));
        g->setColWidth(0, 5);
        g->setFixedAlignment(0, 1);
        if (l->kind & G4K_MEMORY) {
            for (const char* name : {"SSkip", "BTop", "BBottom"})
                if (forms::Control* c = g4companion(t, QString::fromLatin1(name))) c->setVisible(false);
        }
        // A nonzero answer lets the program stop the painting here, before widths and titles; the
        // titles event below can do the same for the titles.
        if (raiseEvent(EVNT_PAINT_LAYOUT, EVSRC_GRID, l->db) != 0) return;
        const int fixed = g->fixedCols();
        for (int i = 1; i <= n; ++i) {
            const int a = g4alignOf(t, i);
            g->setColWidth(i, l->cols[size_t(i)].width);
            // A wholly fixed column uses its own alignment throughout. For the others the fixed
            // alignment affects just the title cell, so the body needs setColAlignment as well.
            if (i < fixed) {
                g->setFixedAlignment(i, a);
            } else {
                g->setFixedAlignment(i, 2);
                g->setColAlignment(i, a);
            }
        }
        g->setRow(0);
        evntI[0] = t;
        if (raiseEvent(EVNT_PAINT_TITLES, EVSRC_GRID, l->db) != 0) return;
        g->setCol(0);
        g->setText(QStringLiteral("Rec."));
        for (int i = 1; i <= n; ++i) {
            evntI[4] = std::int16_t(i);
            evntS[3] = l->cols[size_t(i)].title;
            if (raiseEvent(EVNT_PAINT_TITLE, EVSRC_GRID, l->db) == 0) {
                // Row and column are set anew for each title because the event handler may have
                // moved the current cell. A nonzero answer leaves that title cell untouched.
                g->setRow(0);
                g->setCol(i);
                g->setText(g4titleText(l->cols[size_t(i)].title));
                g->setPicture(QPixmap());
            }
        }
        g->setColWidth(n + 1, 15000);
        raiseEvent(EVNT_PAINT_DONE, EVSRC_GRID, l->db);
    });
}

// --- Painting ----------------------------------------------------------------------------

int g4paintRow(g4tHandle t, std::int32_t recNo, int row)
{
    LiveTbl* l = live(t);
    if (!l) return 0;
    return paintRowFrom(t, recNo > 0 ? recNo : z4recNo(l->db), row);
}

// Shows one record in one grid row and returns the row, or 0 when no record was shown. A row of 0
// or less means the current row. A negative record number does not move the table and is shown as
// deleted, with column 0 blank.
int g4::paintRowFrom(g4tHandle t, std::int32_t recNo, int row)
{
    LiveTbl* l = live(t);
    if (!l) return 0;
    forms::Grid* g = l->grid;
    CellKeeper keep(g, 1);
    const dbHndl db = l->db;
    if (recNo > 0) z4go(db, recNo);
    if (row > 0)
        g->setRow(row);
    else
        row = g->row();
    evntI[0] = t;
    evntI[1] = std::int16_t(row);
    evntL[0] = recNo;
    evntO[1] = g;
    const int16 answer = raiseEvent(EVNT_ROW_READ, EVSRC_GRID, db);
    // Bit 2 of the answer forces painting even with record number 0 and skips the deleted test on
    // the table. An answer of 1 leaves the row as it is, while 3 still counts as forced.
    const bool forced = answer & 2;
    if (answer != 0 && !forced) return 0;
    // The handler may put another number into evntL[0]. The cells are still read from the record
    // the table stands on, so such a handler has to move the table as well.
    recNo = evntL[0];
    if (!forced && recNo == 0) {
        g4clearRow(t, row);
        return 0;
    }
    if (g->row() != row) g->setRow(row);
    g->setCol(0);
    g->setText(recNo > 0 ? QString::number(recNo) : QString());
    const bool deleted = (!forced && z4deleted(db)) || recNo < 0;
    const QPixmap mark = deleted ? delMark(*l) : QPixmap();
    for (int i = 1; i <= l->colCount; ++i) {
        const ColDef& c = l->cols[size_t(i)];
        g->setCol(i);
        if (c.field > 0) {
            evntS[4] = c.tag;
            g->setText(z4readText(db, c.field));
        }
        // Set for every column, since an empty pixmap removes the mark left by a deleted record
        // shown here before.
        g->setPicture(mark);
    }
    evntI[0] = t;
    evntI[1] = std::int16_t(row);
    evntL[0] = recNo;
    evntO[1] = g;
    raiseEvent(EVNT_ROW_SHOWN, EVSRC_GRID, db);
    return row;
}

// Fills count rows from startRow, going on from the record in the row above, or from the current
// record at the first data row. The grid is made to end at the last row asked for, and rows
// without a record are cleared. Memory tables and a row edit that stays pending give 0.
int g4paintRows(g4tHandle t, int startRow, int count)
{
    LiveTbl* l = live(t);
    if (!l || (l->kind & G4K_MEMORY)) return 0;
    if (rowStaysPending(t)) return 0;
    forms::Grid* g = l->grid;
    const dbHndl db = l->db;
    forms::WaitCursor hourglass;
    const int fixed = g->fixedRows();
    if (startRow < fixed) startRow = fixed;
    int end = 0;
    if (startRow > fixed) {
        const std::int32_t above = g4rowRecNo(t, startRow - 1);
        if (above < 1) {
            // With no record above there is nothing to continue from. Outside a filling pass the
            // request shrinks to one blank row, which also cuts the grid there; a filling pass
            // keeps its full count.
            if (!(l->kind & G4K_FILLING)) {
                if (trimGuard) return 0;
                trimGuard = true;
                count = 1;
            }
            end = 3;
        } else {
            z4go(db, above);
            end = z4skip(db, 1);
            trimGuard = false;
        }
    } else {
        // The first row needs a record inside the range that passes the filter. If just the filter
        // fails, one skip forward is tried before the rows are taken as empty.
        end = z4inRange(db);
        if (end == 0 && !z4filterTrue(db)) {
            end = 3;
            if (z4recCount(db) > 0 && z4skip(db, 1) == 0 && z4filterTrue(db)) end = 0;
        }
    }
    spy7busy(spy7::kRead);
    const int last = startRow + count - 1;
    while (g->rows() - 1 < last) g4addRow(t, QString(), -1);
    // Rows below the last painted one are removed: startRow 1 with count 1 leaves 2 rows. Anyone
    // repainting from the top must therefore ask for all data rows, as g4refreshFrom does.
    if (g->rows() - 1 > last) {
        G4Suppress s(1);
        g->setRows(last + 1);
    }
    // An empty table, or a position beyond the last record, counts as the end whatever the checks
    // above found.
    if (z4recCount(db) <= 0 || z4recNo(db) > z4recCount(db)) end = 1;
    for (int row = startRow; row <= last; ++row) {
        if (end == 0) {
            // Record number 0 makes g4paintRow use the current record, so the skip after it is
            // what advances the list. The table ends up beyond the last row painted.
            g4paintRow(t, 0, row);
            end = z4skip(db, 1);
        } else {
            g4clearRow(t, row);
        }
    }
    spy7idle();
    return count;
}

// Adds or drops bottom rows until the grid's height is covered, and returns that number of rows,
// fixed ones included. Memory tables are padded with blank rows instead and return 0.
int g4fitRows(g4tHandle t)
{
    LiveTbl* l = live(t);
    if (!l) return 0;
    if (l->kind & G4K_MEMORY) {
        g4fillRows(t, true);
        return 0;
    }
    if (rowStaysPending(t)) return 0;
    int fit = 0;
    guardStep("g4fitRows", QString(), [&] {
        forms::Grid* g = l->grid;
        const int px = onePixelY();
        bool hbar = false;
        if (g->scrollBars() & 1) {
            int w = 0;
            for (int c = 0; c < g->cols(); ++c) w += g->colWidth(c) + onePixelX();
            hbar = w > g->width();
        }
        const int height = g->height();
        int total = 0;
        int n = 0;
        // Counts rows until their heights reach the grid's, so the last may be cut off; missing
        // rows are taken to be as high as the last one. Height 1000 with rows of 240 and a pixel
        // of 15 gives 255, 510, 765, 1020, so 4 rows, or 3 with a horizontal bar.
        while (total < height) {
            const int r = std::min(n, g->rows() - 1);
            total += g->rowHeight(r) + px;
            ++n;
        }
        if (hbar) --n;
        fit = n;
        if (n > g->rows()) {
            // The filling mark keeps g4paintRows from cutting the request to one row when the
            // records have run out. With 2 rows present and 12 needed, rows 2 to 11 are painted.
            const bool was = g4setFilling(t, true);
            g4paintRows(t, g->rows(), n - g->rows());
            g4setFilling(t, was);
        } else if (n < g->rows()) {
            g4dropBottomRows(t, g->rows() - n);
        }
    });
    return fit;
}

void g4fillRows(g4tHandle t, bool spare)
{
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* g = l->grid;
    const int px = onePixelY();
    int total = 0;
    for (int r = 0; r < g->rows(); ++r) total += g->rowHeight(r) + px;
    // New rows copy the last row's height, and addOne adds that to total, which is what ends the
    // loop below.
    const int h = g->rowHeight(g->rows() - 1);
    auto addOne = [&] {
        G4Suppress s(1);
        g->addItem(QString());
        g->setRowHeight(g->rows() - 1, h);
        total += h + px;
    };
    while (total < g->height()) addOne();
    if (spare) {
        addOne();
        addOne();
    }
    // Sizes rowStates to one entry per grid row: 10 rows pass 9 and get entries 0 to 9.
    g4setRowCount(t, g->rows() - 1);
}

void g4refresh(g4tHandle t) { g4refreshFrom(t, 0); }

void g4refreshFrom(g4tHandle t, std::int32_t recNo)
{
    LiveTbl* l = live(t);
    if (!l || (l->kind & G4K_MEMORY)) return;
    // The row is finished first: its write moves the table, which must then stand on
    // the record the rows start from.
    if (rowStaysPending(t)) return;
    forms::Grid* g = l->grid;
    const dbHndl db = l->db;
    // Without a given record the list restarts from the one in its first data row, so it stays
    // where the user has scrolled it.
    if (recNo <= 0) recNo = g4rowRecNo(t, g->fixedRows());
    z4go(db, recNo);
    dbRange& range = dbRanges[db];
    // When the table has a range tag but the key at this record is blank, a seek on that tag picks
    // a new position. RANGE_KEEP is added to the mode for this one call, and the saved mode is put
    // back before the result is used. A nonzero result is followed by one skip forward.
    if (!range.tag.isEmpty() && z4keyValue(db).trimmed().isEmpty()) {
        const std::int16_t mode = range.mode;
        range.mode = std::int16_t(mode | RANGE_KEEP);
        const std::int16_t found = z4seek(db, range.tag, QString());
        range.mode = mode;
        if (found != 0) z4skip(db, 1);
    }
    g4paintRows(t, 1, g->rows() - g->fixedRows());
}

// Rereads a single column for the data rows, moving the table to each row's record, and does not
// return it to where it stood. It gives col, or 0 as soon as an event refuses a row, leaving the
// rows below unrefreshed.
int g4refreshCol(g4tHandle t, int col)
{
    LiveTbl* l = live(t);
    if (!l || col <= 0) return 0;
    forms::Grid* g = l->grid;
    const dbHndl db = l->db;
    forms::WaitCursor hourglass;
    bool forced = false;
    {
        CellKeeper keep(g, 1);
        const ColDef& c = l->cols[size_t(std::min(col, g4maxCols))];
        for (int row = g->fixedRows(); row < g->rows(); ++row) {
            const std::int32_t rec = g4rowRecNo(t, row);
            g->setRow(row);
            evntI[0] = t;
            evntI[1] = std::int16_t(row);
            evntL[0] = rec;
            evntO[1] = g;
            const int16 answer = raiseEvent(EVNT_ROW_READ, EVSRC_GRID, db);
            if (answer & 2)
                forced = true;
            else if (answer != 0)
                return 0;
            if (evntL[0] != 0 || forced) {
                if (!forced && evntL[0] > 0) z4go(db, evntL[0]);
                if (c.field > 0) {
                    evntS[4] = c.tag;
                    setCell(g, row, col, z4readText(db, c.field));
                }
            }
            raiseEvent(EVNT_ROW_SHOWN, EVSRC_GRID, db);
        }
    }
    // Runs after the block above has closed, so the grid is back on its kept cell when the editor
    // hook is called.
    if (g4hooks().holdEditor) g4hooks().holdEditor(t);
    return col;
}

// --- Rows ---------------------------------------------------------------------------------

void g4setRowHeight(g4tHandle t, int height)
{
    LiveTbl* l = live(t);
    if (!l) return;
    // Heights below 180 are raised, so 100 becomes 180. The raised value is stored in the slot,
    // and the rows are refitted because another height changes how many are needed.
    height = std::max(height, 180);
    forms::Grid* g = l->grid;
    for (int r = g->fixedRows(); r < g->rows(); ++r) g->setRowHeight(r, height);
    l->rowHeight = std::int16_t(height);
    g4fitRows(t);
}

void g4applyRowHeight(g4tHandle t, int height)
{
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* g = l->grid;
    G4Suppress s(1);
    // A height of 0 or less stands for the grid's own default. Cutting to one row and growing to
    // two yields a fresh row 1 whose height can be read; the fixed rows are lifted for this and
    // restored with at least one data row after them.
    if (height <= 0) {
        const int rows = g->rows();
        const int fixed = g->fixedRows();
        g->setFixedRows(0);
        g->setRows(1);
        g->setRows(2);
        height = g->rowHeight(1);
        g->setRows(std::max(rows, fixed + 1));
        g->setFixedRows(fixed);
    }
    for (int r = g->fixedRows(); r < g->rows(); ++r) g->setRowHeight(r, height);
}

// Lets a caller pass a literal such as -1 when the chosen row is of no interest. Inside, row is a
// named variable, so the call goes to the int& overload and does not recurse.
void g4addRow(g4tHandle t, const QString& text, int&& row) { g4addRow(t, text, row); }

void g4addRow(g4tHandle t, const QString& text, int& row)
{
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* g = l->grid;
    G4Suppress s(1);
    // A negative row or one past the end appends, and the caller gets the real index back: -1 in a
    // grid of 10 rows becomes 10.
    if (row < 0 || row > g->rows()) row = g->rows();
    if (!g->addItem(text, row)) return;
    int h = 0;
    // The new row takes the height of the data row above it, else of the row below, else the
    // stored table height; with none of these it keeps what the grid gave it.
    if (row > g->fixedRows())
        h = g->rowHeight(row - 1);
    else if (row + 1 < g->rows())
        h = g->rowHeight(row + 1);
    else if (l->rowHeight > 0)
        h = l->rowHeight;
    if (h > 0) g->setRowHeight(row, h);
}

// Blanks column 0 as well, so the row no longer names a record. Nothing is cleared while a row
// edit stays pending.
void g4clearRow(g4tHandle t, int row)
{
    LiveTbl* l = live(t);
    if (!l) return;
    if (rowStaysPending(t)) return;
    forms::Grid* g = l->grid;
    CellKeeper keep(g, 1);
    if (row > 0) g->setRow(row);
    for (int c = 0; c <= l->colCount && c < g->cols(); ++c) {
        g->setCol(c);
        g->setText(QString());
        g->setPicture(QPixmap());
    }
}

void g4clear(g4tHandle t)
{
    LiveTbl* l = live(t);
    if (!l) return;
    // The record edit is stopped before the flag is reset, because g7Editing is what shows that
    // one is open.
    if (!(l->kind & G4K_NO_EDIT_STATE) && l->g7Editing && g4hooks().stopRecordEdit) g4hooks().stopRecordEdit(l->db);
    l->g7Editing = false;
    l->editState = 0;
    l->rowStates.assign(2, 0);
    forms::Grid* g = l->grid;
    {
        G4Suppress s(1);
        g->setRows(g->fixedRows() + 1);
    }
    g4clearRow(t, g->fixedRows());
    g4fillRows(t, false);
    {
        G4Suppress s(1);
        g->setRow(g->fixedRows());
        g->setCol(g->fixedCols());
    }
    if (g4hooks().prepareEditor) g4hooks().prepareEditor(t);
    spy7idle();
}

// --- Cells by field ---------------------------------------------------------------------

namespace {

int columnOfField(const LiveTbl& l, int field)
{
    return field >= 1 && field <= maxDbFields ? l.fieldCol[size_t(field)] : 0;
}

} // namespace

QString g4getCell(g4tHandle t, int field)
{
    LiveTbl* l = live(t);
    if (!l) return QString();
    const int col = columnOfField(*l, field);
    if (col == 0) return QString();
    CellKeeper keep(l->grid, 1);
    return cellText(l->grid, l->grid->row(), col);
}

// Prefers the text shown in the current row. A field without a column is read from the record the
// table stands on, and this does not move the table to the row's record.
QString g4getField(g4tHandle t, int field)
{
    LiveTbl* l = live(t);
    if (!l) return QString();
    if (columnOfField(*l, field) != 0) return g4getCell(t, field);
    if (g4rowRecNo(t, 0) <= 0) return QString();
    return z4readText(l->db, field);
}

bool g4setCell(const QString& text, g4tHandle t, int field)
{
    LiveTbl* l = live(t);
    if (!l) return false;
    const int col = columnOfField(*l, field);
    if (col == 0) return false;
    CellKeeper keep(l->grid, 1);
    setCell(l->grid, l->grid->row(), col, text);
    return true;
}

bool g4putCell(const QString& text, g4tHandle t, int field) { return g4setCell(text, t, field); }

// For a field with a column only the cell text changes; the record is written just for fields that
// are not shown, and then only if the current row has a record number.
bool g4setField(const QString& text, g4tHandle t, int field)
{
    LiveTbl* l = live(t);
    if (!l) return false;
    if (g4setCell(text, t, field)) return true;
    if (g4rowRecNo(t, 0) <= 0) return false;
    z4writeText(text, l->db, field);
    return true;
}

Money g4cellCur(g4tHandle t, int field) { return fm4typedNumber(g4getCell(t, field)).value_or(Money{}); }

QString g4editMask(g4tHandle t, int col)
{
    LiveTbl* l = live(t);
    if (!l || col < 1 || col > g4maxCols) return QString();
    const int field = l->cols[size_t(col)].field;
    auto* editor = g4companion(t, QStringLiteral("TEdit"));
    // Fields with either flag turn the editor's text red and return the current cell's text in
    // place of a mask, or "****" if that cell is blank.
    if (dbFldFlags(l->db, field) & (16 | 256)) {
        if (editor) editor->setForeColor(forms::rgb(255, 0, 0));
        CellKeeper keep(l->grid, 1);
        const QString text = l->grid->text();
        return text.trimmed().isEmpty() ? QStringLiteral("****") : text;
    }
    if (editor) editor->setForeColor(forms::rgb(0, 0, 0));
    return z4fieldMask(l->db, field);
}

// --- Accessors --------------------------------------------------------------------------

dbHndl g4tableDb(g4tHandle t)
{
    LiveTbl* l = g4tbl(t);
    return l ? l->db : 0;
}

// Empties the slot for reuse and returns the database handle it held, since the slot no longer
// knows it afterwards.
dbHndl g4detach(g4tHandle t)
{
    LiveTbl* l = g4tbl(t);
    if (!l) return 0;
    const dbHndl h = l->db;
    *l = LiveTbl{};
    return h;
}

int g4colCount(g4tHandle t)
{
    LiveTbl* l = g4tbl(t);
    return l ? l->colCount : 0;
}

int g4colField(g4tHandle t, int col)
{
    LiveTbl* l = g4tbl(t);
    return l && col >= 1 && col <= g4maxCols ? l->cols[size_t(col)].field : 0;
}

int g4fieldCol(g4tHandle t, int field)
{
    LiveTbl* l = g4tbl(t);
    return l ? columnOfField(*l, field) : 0;
}

void g4setRowCell(forms::Grid* g, g4tHandle t, int row, int field, const QString* text, const QPixmap* picture)
{
    const int col = g4fieldCol(t, field);
    // Accepts rows from 1 to the last one. A null text or picture leaves that part of the cell
    // unchanged.
    if (!g || col <= 0 || row <= 0 || row >= g->rows()) return;
    G4Suppress s(2);
    const int keptRow = g->row(), keptCol = g->col();
    g->setRow(row);
    g->setCol(col);
    if (text) g->setText(*text);
    if (picture) g->setPicture(*picture);
    g->setCol(keptCol);
    g->setRow(keptRow);
}

int g4fieldLen(g4tHandle t, int col)
{
    LiveTbl* l = g4tbl(t);
    return l ? dbFldLen(l->db, g4colField(t, col)) : 0;
}

g4tHandle g4tableOfDb(dbHndl h)
{
    for (g4tHandle t = 1; t <= g4maxLive; ++t)
        if (liveSlots[t].db == h && h != 0) return t;
    return 0;
}

g4tHandle g4tableOfGrid(const forms::Control* grid)
{
    if (!grid) return 0;
    for (g4tHandle t = 1; t <= g4maxLive; ++t)
        if (liveSlots[t].db != 0 && liveSlots[t].grid == grid) return t;
    return 0;
}

// Reads the number back from column 0, so it is the record painted there and not the table's
// current one. A row of 0 or less means the current row, and one past the end gives 0.
std::int32_t g4rowRecNo(g4tHandle t, int row)
{
    LiveTbl* l = live(t);
    if (!l) return 0;
    forms::Grid* g = l->grid;
    if (row <= 0) row = g->row();
    if (row >= g->rows()) return 0;
    std::int32_t rec = 0;
    {
        CellKeeper keep(g, 1);
        rec = std::int32_t(ut7val(cellText(g, row, 0)));
    }
    if (rowChangeMark != -1) g->validate();
    return rec;
}

int g4setFlags(g4tHandle t, int options)
{
    LiveTbl* l = g4tbl(t);
    if (!l) return 0;
    const int old = l->options;
    l->options = std::int16_t(options);
    return old;
}

void g4setRowCount(g4tHandle t, int n)
{
    LiveTbl* l = g4tbl(t);
    if (l) l->rowStates.resize(size_t(std::max(n, 0)) + 1, 0);
}

// Returns the previous state so that a caller such as g4fitRows can restore it and not end a
// filling pass begun further out.
bool g4setFilling(g4tHandle t, bool on)
{
    LiveTbl* l = g4tbl(t);
    if (!l) return false;
    const bool was = l->kind & G4K_FILLING;
    if (on)
        l->kind = std::int16_t(l->kind | G4K_FILLING);
    else
        l->kind = std::int16_t(l->kind & ~G4K_FILLING);
    return was;
}

int g4rowChangeMark(int value)
{
    const int old = rowChangeMark;
    rowChangeMark = value;
    return old;
}

void g4resetForTests()
{
    for (LiveTbl& l : liveSlots) l = LiveTbl{};
    g4tblOfGrid.clear();
    trimGuard = false;
    rowChangeMark = 0;
    g4hooks() = G4Hooks{};
}
