#pragma once
// The grid engine: live tables. A live table shows one table definition on one grid of
// a table window over one open table. The grid holds a window of consecutive records of
// the table's order, range and filter (as many as its height shows); column 0 of every
// row keeps the row's record number, columns 1..n the definition's columns, and column
// n + 1 is a filler. Rows are painted from the records, scrolled by records and pages,
// edited in place and written back row by row under a record lock.
//
// The table window carries, for the grid's index n in its DTable control array, the
// skip bar SSkip(n), the buttons BTop(n) and BBottom(n), the hidden label TblHndl(n),
// the cell editor TEdit(n), and once the picture DelMark that marks deleted rows.
//
//   u4newTblDef(h, 1, 1, 2, "Dokumenty");  ... columns ...
//   std::int16_t def = 1;
//   g4tHandle t = u4paintTable(h, form.DTable[0], def, 1);

#include "views/tabledefs.h"

#include "data/Money.h"
#include "ui/MV_EVENT.h"

#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QPixmap;

namespace forms {
class Control;
class Form;
class Grid;
class ScrollBar;
} // namespace forms

using g4tHandle = std::int16_t;
constexpr int g4maxLive = 20;

// Kinds of a live table.
enum : std::int16_t {
    G4K_FILE = 1, // rows are records of the table file, written row by row
    G4K_MEMORY = 2, // memory table: the program loads all rows
    G4K_READONLY = 4,
    G4K_NO_EDIT_STATE = 8, // memory table edited without the record edit state
    G4K_CHECK = 0x20, // every cell of a row is checked before it is written
    G4K_RELATED = 0x80, // follows relations between programs
    G4K_FILLING = 0x100, // set while the engine adds rows to fill the grid
};

// Row states.
enum : std::int16_t {
    G4R_EDITED = 1,
    G4R_NEW = 2,
    G4R_DELETED = 4,
    G4R_RESTORE = 8,
};

// Edit states.
enum : std::int16_t {
    G4E_NONE = 0,
    G4E_EXISTING = 1,
    G4E_NEW = 10,
};

struct LiveTbl {
    dbHndl db = 0; // 0: the slot is free
    std::int16_t kind = 0;
    std::int16_t colCount = 0;
    std::array<ColDef, g4maxCols + 1> cols; // 1-based; entry i is grid column i
    std::array<std::int16_t, maxDbFields + 1> fieldCol{}; // field -> grid column, 0 none
    std::int16_t options = 0;
    std::int16_t rowHeight = 0;
    QPointer<forms::Grid> grid;
    QPointer<forms::ScrollBar> skip;
    QPointer<forms::Form> form;
    std::int16_t editState = 0;
    std::int16_t editRow = 0;
    std::int16_t lastRow = 0;
    std::int16_t skipValue = 0;
    std::int16_t shownCol = 0;
    std::int16_t lastLeftCol = 0;
    bool g7Editing = false;
    std::vector<std::int16_t> rowStates; // its size is the row-state count
};

// The live table of a handle; nullptr outside 1..20. A free slot has db 0.
LiveTbl* g4tbl(g4tHandle t);

// The map from a grid's index in its form's control array to its live table.
extern std::vector<g4tHandle> g4tblOfGrid;
// The entry for grid index n (0 when the map does not reach it).
g4tHandle g4tblOfGridAt(int n);
// Stores h at index n, growing the map and keeping its entries.
void g4setTblOfGrid(int n, g4tHandle h);

// Calls into the parts of the grid layer that other modules supply (the cell editor,
// the memory grids, bound forms and the follow steps); each does nothing until it is
// set.
struct G4Hooks {
    std::function<void(g4tHandle)> holdEditor; // keep the cell editor away from the grid
    std::function<void(g4tHandle)> closeEditor;
    std::function<void(g4tHandle)> releaseEditor; // clear the full-repaint mark
    std::function<void(g4tHandle)> prepareEditor; // TEdit(n) set up for the current cell
    // Opens the cell editor with a text and the caret at a position (-1: the end).
    std::function<void(g4tHandle, const QString& text, int caret)> beginCellEdit;
    // Takes the text typed into the open cell editor into the row and closes the editor
    // (before anything ends the editor or finishes the row); false when the table went away.
    std::function<bool(g4tHandle)> takeTypedCell;
    std::function<void(g4tHandle)> repaintBand; // the band around the current row
    std::function<std::int16_t(g4tHandle, int row)> g7beginRowEdit; // memory-table row edits
    // The editing phase of a memory table's load (the table read again without kind 8);
    // false when it did not begin.
    std::function<bool(g4tHandle)> g7beginEditing;
    std::function<void(dbHndl)> stopRecordEdit; // end the table's record edit state
    // Reads a memory table's rows into its grid again (g7ReadTable); a program without the
    // memory grids refills nothing.
    std::function<std::int16_t(g4tHandle, bool focus)> g7readTable;
    // Follow steps of the relation layer.
    std::function<void()> resetFollowDelays;
    std::function<bool()> relationActive;
    std::function<int(int step)> followDelay; // ms; 0 when unset
    std::function<void()> clearFirstStep;
    std::function<void(int index)> setFollowIndex;
};
G4Hooks& g4hooks();

// --- Creation and layout -----------------------------------------------------------
// defNo names a definition; one without columns is replaced by 1. 0 when all 20 slots
// are taken ("0" then stands in TblHndl(n)).
g4tHandle u4paintTable(dbHndl h, forms::Grid* grid, std::int16_t& defNo, int kind);
g4tHandle u4createTable(dbHndl h, forms::Grid* grid, const std::array<ColDef, g4maxCols + 1>& columns, int colCount,
                        int kind);
void g4paintTable(g4tHandle t);
g4tHandle g4modifyTable(g4tHandle t, dbHndl h, int defNo);
// A title with every "<Tn>" replaced by today's display date plus n days, and any other
// "<...>" section by "<?>".
QString g4titleText(const QString& title);
// The alignment of a column by its tag's T section or the field's kind: 0 left, 1 right,
// 2 centre.
int g4alignOf(g4tHandle t, int col);

// --- Painting ---------------------------------------------------------------------------
int g4paintRow(g4tHandle t, std::int32_t recNo, int row);
int g4paintRows(g4tHandle t, int startRow, int count);
int g4fitRows(g4tHandle t);
void g4fillRows(g4tHandle t, bool spare);
void g4refresh(g4tHandle t);
void g4refreshFrom(g4tHandle t, std::int32_t recNo);
int g4refreshCol(g4tHandle t, int col);
void g4setRowHeight(g4tHandle t, int height);
void g4applyRowHeight(g4tHandle t, int height);
// Inserts a row before `row`, or appends it when row is negative (row then receives the
// new row's index).
void g4addRow(g4tHandle t, const QString& text, int& row);
void g4addRow(g4tHandle t, const QString& text, int&& row);
void g4clearRow(g4tHandle t, int row);
void g4clear(g4tHandle t);

// --- Cells by field ---------------------------------------------------------------------
QString g4getCell(g4tHandle t, int field);
QString g4getField(g4tHandle t, int field);
bool g4setCell(const QString& text, g4tHandle t, int field);
bool g4putCell(const QString& text, g4tHandle t, int field);
bool g4setField(const QString& text, g4tHandle t, int field);
Money g4cellCur(g4tHandle t, int field);
QString g4editMask(g4tHandle t, int col);

// --- Accessors --------------------------------------------------------------------------
dbHndl g4tableDb(g4tHandle t);
dbHndl g4detach(g4tHandle t);
int g4colCount(g4tHandle t);
int g4colField(g4tHandle t, int col);
int g4fieldCol(g4tHandle t, int field);
int g4fieldLen(g4tHandle t, int col);
g4tHandle g4tableOfDb(dbHndl h);
g4tHandle g4tableOfGrid(const forms::Control* grid);
// The record number in column 0 of a row (0 = the current row); the grid is declared
// painted afterwards unless the row-change mark is -1.
std::int32_t g4rowRecNo(g4tHandle t, int row);
int g4setFlags(g4tHandle t, int options);
void g4setRowCount(g4tHandle t, int n);
bool g4setFilling(g4tHandle t, bool on);
int g4rowChangeMark(int value);

// --- Scrolling and positioning ------------------------------------------------------
int g4scroll(g4tHandle t, int n);
void g4pageUp(g4tHandle t);
void g4pageDown(g4tHandle t);
int g4prependRows(g4tHandle t, int n);
void g4dropTopRows(g4tHandle t, int n);
void g4dropBottomRows(g4tHandle t, int n);
void g4syncSkipBar(g4tHandle t, forms::ScrollBar* bar);
void g4skipBarMoved(g4tHandle t, forms::ScrollBar* bar);
void g4showCol(g4tHandle t);
void g4showRow(g4tHandle t);
void g4setTopRow(g4tHandle t, int row, bool select);
int g4gotoRow(g4tHandle t, int row, int col, bool toTop);
void g4selectRow(g4tHandle t);
void g4selectCol(g4tHandle t);
void g4unselectCols(g4tHandle t);
int g4colLeft(g4tHandle t, int col);
void g4moveCol(g4tHandle t, int col, int n);

// --- Row edits ------------------------------------------------------------------------
std::int16_t g4startRowEdit(g4tHandle t, int row);
// A table-file row: its record locked, then EVNT_EDIT_BEGIN (7 for a new row). 0 or 10
// begun, -20 refused, -50 the record in use elsewhere (its box shown). The program's answer
// 50 to event 6 says that a record it keeps behind the row is in use elsewhere: the row is
// refused as one whose own record is.
std::int16_t g4beginRowEdit(g4tHandle t, int row);
std::int16_t g4flushRow(g4tHandle t);
// The box of a row whose record another application or station is changing.
void g4rowHeldBox();
std::int32_t g4_writeRow(g4tHandle t, int row);
std::int16_t g4checkRow(g4tHandle t, int row);
QString g4checkField(const QString& text, dbHndl h, int field, std::int16_t& stop);

// --- Companions on the table window -----------------------------------------------------
forms::Control* g4companion(g4tHandle t, const QString& name);
forms::Control* g4companion(const forms::Control* grid, const QString& name);

// Saves evntSuppress, sets it to a code and puts the saved value back when it ends.
class G4Suppress {
public:
    explicit G4Suppress(int16 code) : saved_(evntSuppress_()) { evntSuppress_() = code; }
    ~G4Suppress() { evntSuppress_() = saved_; }
    G4Suppress(const G4Suppress&) = delete;
    G4Suppress& operator=(const G4Suppress&) = delete;

private:
    static int16& evntSuppress_();
    int16 saved_;
};

// Puts a text, a picture or both (a null pointer leaves that part) into the cell of a field
// on a row of the table's grid, the grid's events held and its current cell kept; nothing
// where the table shows no such field or the grid has no such row.
void g4setRowCell(forms::Grid* g, g4tHandle t, int row, int field, const QString* text, const QPixmap* picture);

// Frees every slot, empties the map and forgets the hooks (start of a test).
void g4resetForTests();
