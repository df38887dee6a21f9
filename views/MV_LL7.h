#pragma once
// Lookup lists: a drop-down list under an edit control (a bound text or masked box, or
// a grid's cell editor) that searches a table by one of its tags while the user types.
// Each keystroke seeks the typed text (upper-cased, after an optional key prefix) and
// shows the matching records one per row; the list can complete the text from a single
// match, refuse text that matches nothing, go on with the following records, and hands
// the chosen record to the program (event 86, source 7). Closing raises event 87.
//
// The program declares its lists once at start-up and binds them to fields; the bound
// forms then open a field's list by themselves:
//
//   ll7init(4);
//   int16 h = ll7addFieldDef(hDok, 12, hOsoby, "NAZWA", 1, 4500, 0x2 | 0x8);
//   ll7addCol(h, 1, 2, 3000, "", "");
//   ll7addCol(h, 2, 5, 1400, "", "");
//
// Every form that shows lists holds a frame LibPanel(n) with a grid LibList(n) inside
// (n the panel index of the definition, normally 0); ll7addPanel creates and wires them.
//
// The search runs interruptibly: between records it lets pending events run, so a
// further keystroke restarts it with the longer text and a closing stops it.
//
// A program built without lookup lists links the empty twin NO_LL7 instead (target
// NO_LL7): the same procedures, doing nothing and answering 0.

#include "data/BQ_DBLIST.h"
#include "ui/MV_EVENT.h"

#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace forms {
class Control;
class Form;
class Grid;
class Frame;
} // namespace forms

// Option flags of a list.
enum : std::int32_t {
    LL7_COMPLETE = 0x2, // a single match completes the typed text
    LL7_CLOSE_COMPLETED = 0x4, // close after a completion, and beyond the last key
    LL7_FILL = 0x8, // fill the rest of the list with the following records
    LL7_BLANK_AFTER_UNIQUE = 0x10, // with 0x40: a blank after a single match is taken
    LL7_ANY_AFTER_UNIQUE = 0x20, // with 0x40: any text after a single match is taken
    LL7_REFUSE = 0x40, // text that matches no key is refused
    LL7_OPEN_EMPTY_TABLE = 0x100, // open (empty) over a table without records
    LL7_OPEN_NO_MATCH = 0x200, // stay open with empty rows when nothing matches
    LL7_FIXED_PANEL = 0x400, // the panel is neither placed nor resized
    LL7_KEEP_PANEL = 0x800, // closing does not hide the panel
    LL7_LAST_RECORDS = 0x4000, // an empty text shows the last records
    LL7_ROWS_FROM_PANEL = 0x10000, // rows computed from the panel's height
    LL7_STAY_OPEN = 0x20000, // Enter without a row and Esc leave the list open
    LL7_CLICK_HIGHLIGHTS = 0x40000, // a press highlights, a double click chooses
    LL7_OWN_COLOURS = 0x80000, // the grid's colours are left alone
    LL7_RELATION = 0x100000, // column 1 of the chosen row goes to the relation hook
    LL7_SCROLL_COLUMNS = 0x200000, // Left and Right scroll the grid's columns
};

struct ll7Col {
    std::int16_t field = 0;
    std::int16_t width = 0; // twips
    QString before;
    QString after;
};

// One list definition.
struct ll7DefRec {
    dbHndl table = 0;
    QString tag;
    QString definedTag;
    std::int16_t rows = 7;
    std::int32_t flags = 0;
    std::int16_t width = 0;
    std::int16_t returnCol = 0;
    std::int16_t prefixOn = 0;
    QString prefix;
    std::int16_t rowLines = 1;
    std::int32_t backColour = 0;
    std::int32_t foreColour = 0;
    std::int16_t panel = 0;
    std::int16_t colCount = 0;
    std::int16_t fixedCols = 0;
    dbHndl relTable = 0;
    std::int16_t relField = 0;
    std::array<ll7Col, 11> cols{}; // 1..10
    std::int16_t isOpen = 0;
    std::int16_t attached = 0;
    QString lastText;
    std::int16_t lastLen = 0;
    std::int16_t uniqueMatch = 0;
    std::int16_t caret = 0;
    std::int16_t curRow = -1;
    QString firstKey;
    std::int16_t backCtrlOn = 0;
    // The controls the list works with.
    QPointer<forms::Control> edit;
    QPointer<forms::Grid> list;
    QPointer<forms::Control> backCtrl;
};

// Definitions 1..numDefs (entry 0 unused); empty until ll7init.
extern std::vector<ll7DefRec> ll7Def;

// --- Definitions ----------------------------------------------------------------------
void ll7init(std::int16_t numDefs);
std::int16_t ll7addDef(dbHndl table, const QString& tag, std::int16_t returnCol, std::int16_t width,
                       std::int32_t flags);
std::int16_t ll7addFieldDef(dbHndl table, std::int16_t field, dbHndl listTable, const QString& tag,
                            std::int16_t returnCol, std::int16_t width, std::int32_t flags);
std::int16_t ll7bindField(dbHndl table, std::int16_t field, std::int16_t handle);
std::int16_t ll7fieldHndl(dbHndl table, std::int16_t field);
void ll7addCol(std::int16_t handle, std::int16_t n, std::int16_t field, std::int16_t width, const QString& before,
               const QString& after);
// Columns 1 to 3 from pairs of field and width; stops at the first field 0.
void ll7addCols(std::int16_t handle, std::int16_t field1, std::int16_t width1, std::int16_t field2 = 0,
                std::int16_t width2 = 0, std::int16_t field3 = 0, std::int16_t width3 = 0);
void ll7setLook(std::int16_t handle, std::int16_t rows, std::int16_t fixedCols, std::int16_t rowLines,
                std::int32_t backColour, std::int32_t foreColour);
void ll7setPrefix(std::int16_t handle, const QString& prefix);
void ll7setPanel(std::int16_t handle, std::int16_t panel);
void ll7setBackCtrl(std::int16_t handle, forms::Control* control);
QString ll7setTag(std::int16_t handle, const QString& tag);
QString ll7resetTag(std::int16_t handle);
std::int32_t ll7getFlags(std::int16_t handle);
std::int32_t ll7setFlags(std::int16_t handle, std::int32_t flags);
void ll7setFlagsChecked(std::int16_t handle, std::int32_t flags);
void ll7setRelField(std::int16_t handle, dbHndl table, std::int16_t field);
// The picture of list row `row`: cell `cell` of strip Mag(strip) in column `column`; a
// negative cell clears it, a strip of 0 or less means none.
void ll7setRowPic(std::int16_t row, std::int16_t column, std::int16_t strip, std::int16_t cell);

// --- Use ------------------------------------------------------------------------------
// Opens or updates the list for the control's text; a negative handle closes it;
// mode non-zero attaches the list to the control again.
void ll7boxOpen(std::int16_t handle, forms::Control& edit, std::int16_t mode);
// Makes the control the list's edit control (and its form's LibList(panel) the list's grid)
// as the first ll7boxOpen does, without searching: the list stays closed until it is opened.
void ll7setEdit(std::int16_t handle, forms::Control& edit);
// Closes the list named by the control's L section, else the list |handle| (0: none).
void ll7boxClose(std::int16_t handle, forms::Control& control);
// The handle in the control's Tag section "L", 0 when none.
std::int16_t ll7tagHndl(const forms::Control& control);
// The text the edit control had before editing (set when it gets the focus).
void ll7setEntryText(const QString& text);
QString ll7entryText();
void ll7stopAll();
// 0 idle, 1 a search runs, 2 a restart was asked.
std::int16_t ll7searchStateGet();
// True while a search runs; when idle it lets pending events run once.
bool ll7isBusy();
void ll7setFocusCtrl(forms::Control* control);
forms::Control* ll7focusCtrl();
void ll7trimRows(std::int16_t handle, std::int16_t n);

// --- Keys, mouse and paging ------------------------------------------------------------
// Keys of the active control while it carries an L section; may make another control
// the active one (the key then goes on to it).
void ll7boxKeyDown(std::int16_t handle, forms::Control*& active, int& keyCode, int shift);
// A character typed while the list's grid has the focus.
void ll7listKeyPress(std::int16_t handle, forms::Control& control, int keyAscii);
void ll7listMouseDown(forms::Grid& grid);
void ll7listMouseUp(forms::Grid& grid);
void ll7listClick(forms::Grid& grid);
void ll7chooseIfPlain(forms::Grid& grid);
void ll7moveRows(std::int16_t handle, int n);
void ll7selectRow(std::int16_t handle, forms::Grid& grid, int row);
// The record number that a row of a list's grid shows (0 for a row without one).
std::int32_t ll7rowRecord(forms::Grid& grid, int row);

// --- Forms ----------------------------------------------------------------------------
// Adds the frame LibPanel(n) and its grid LibList(n) to a form, hidden, with the grid's
// mouse events wired to the list handlers. Returns the grid.
forms::Grid* ll7addPanel(forms::Form& form, int n);

void ll7resetForTests();
