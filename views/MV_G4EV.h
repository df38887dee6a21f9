#pragma once
// Grid events of the table windows: the handlers to which a table window passes the
// events of its grids, skip bars, first/last buttons, handle labels and relation labels,
// and the grid keyboard. A table window carries, for each grid index n, DTable(n) (Tag
// "T"), the cell editor TEdit(n) (Tag "E"), its frame TEdBack(n), the skip bar SSkip(n)
// (0 to 1000), the hidden label TblHndl(n) and the buttons BTop(n) and BBottom(n); once
// the picture DelMark, the hidden labels TUndo and dm7ctrl. g4evSetupTableWindow adds
// what is missing and wires the controls' own events; focus, clicks, mouse buttons and
// keys reach the handlers through the form framework (fr7modules), which g4evInstall
// fills once per program:
//
//   g4evInstall();
//   fr7setupForm(window, 3);
//   g4evSetupTableWindow(window);
//   u4paintTable(h, window.get<forms::Grid>("DTable", 0), def, 1);
//
// Every handler finds its live table by the control's index through g4tblOfGrid, and
// the handlers of events that the framework causes itself (focus gain, selection,
// current-cell change, key release, skip bar) do nothing while evntSuppress is not 0.

#include "views/MV_G4.h"

#include <cstdint>

namespace forms {
class Control;
class Form;
class Grid;
class Label;
} // namespace forms

// Field flag bits the grid's column moves look at.
enum : std::int16_t {
    G4F_READONLY = 0x10, // every column move steps over it
    G4F_ENTER_SKIP = 0x20, // the Enter walk steps over it
};

// The movement key held on a grid (0 after its release) and the value it had when the
// current key went down (non-zero: an auto-repeat).
extern std::int16_t g4keyHeld;
extern std::int16_t g4keyPrev;
// Down on the foot row of a memory grid keeps the focus in the grid (the form's focus
// movement is skipped for that key). The documents program turns it off.
extern bool g4keepFocusAtFoot;

// --- Table window ------------------------------------------------------------------------
// Registers the grid layer's handlers for prefix "T" with the form framework; the
// handlers set before for the other prefixes ("E", "FL", "PL", "FE") keep running.
void g4evInstall();
// Gives the form every control of the table-window contract that it lacks, wires their
// events to the handlers below and sizes g4tblOfGrid for the form's grids.
void g4evSetupTableWindow(forms::Form& form);

// --- Handlers ------------------------------------------------------------------------------
void g4evTblHndlChange(forms::Label& label);
void g4evGotFocus(forms::Control& grid);
void g4evLostFocus(forms::Control& grid);
void g4evClick(forms::Control& grid);
void g4evSelChange(forms::Control& grid);
void g4evDblClick(forms::Control& grid);
// Button 1 left, 2 right; x and y in twips inside the grid.
void g4evMouseDown(forms::Control& grid, int button, int shift, double x, double y);
void g4evMouseUp(forms::Control& grid, int button, int shift, double x, double y);
void g4evRowColChange(forms::Control& grid);
void g4evKeyDown(forms::Control& grid, int& keyCode, int& shift);
void g4evKeyUp(forms::Control& grid, int& keyCode, int& shift);
// The skip bar SSkip(n) and the buttons BTop(n), BBottom(n).
void g4evSkipChange(forms::Control& bar);
// A turn of the mouse wheel over DTable(n), in notches away from the user; true when
// the grid is not to scroll its own rows (Grid::onWheel).
bool g4evWheel(forms::Control& grid, int notches);
void g4evGoTop(forms::Control& button);
void g4evGoBottom(forms::Control& button);
// DDE notifications on RelLine(index) and actID.
void g4evRelNotify(int index);
void g4evActIDNotify();

// --- Operations for the other parts of the grid layer -----------------------------------
// Event 9 (10) with the live table in evntI(0) and the column (row) in evntI(5).
void g4evColHeader(forms::Control& grid, int col);
void g4evRowHeader(forms::Control& grid, int row);
// The "=DEL" command: marks the current row's record deleted or restores it.
void g4toggleDeleted(g4tHandle t);
// A repaint already asked for does not happen; a repaint of the whole grid is asked for.
void g4validateGrid(forms::Control& grid);
void g4invalidateGrid(forms::Control& grid);
// Asks the relation layer to follow with step 1 (the skip bar moved), 2 (the current
// row changed) or 3 (a relation notification): "G4,<step>" replaces every queued "G4"
// action, due after the step's delay.
void g4evRequestFollow(int step);
// A memory grid one page up (-1) or down (+1).
void g4pageRows(g4tHandle t, int direction);

// Forgets the keys held, the button presses and the focus setting (start of a test).
void g4evResetForTests();
