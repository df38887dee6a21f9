#pragma once
// The discount program's grid event layer in place of the framework's: the matrix keys on
// the grid, the floating cell editor over the current cell with its keys, the current-cell
// and selection rules (the empty last row and column never become current), and the print
// panel with its list of the program's reports.

#include <QString>

namespace forms {
class Control;
class Form;
class Grid;
} // namespace forms

namespace rabaty {

void g4evClick(forms::Control& grid);
void g4evGotFocus(forms::Control& grid);
void g4evKeyUp(forms::Control& grid, int& keyCode, int& shift);
void g4evLostFocus(forms::Control& grid);
void g4evMouseDown(forms::Control& grid, int button, int shift, double x, double y);
void g4evMouseUp(forms::Control& grid, int button, int shift, double x, double y);
void g4evKeyDown(forms::Control& grid, int& keyCode, int& shift);
void g4evFloatEditClick(forms::Control& edit);
void g4evFloatEditKeyDown(forms::Control& edit, int& keyCode, int& shift);
void g4evFastListClick(forms::Control& list);
void g4evFastListKeyDown(forms::Control& list, int& keyCode, int& shift);
void g4evFastListLostFocus(forms::Control& list);
void g4evPrintListKeyDown(forms::Control& list, int& keyCode, int& shift);
void g4evPrintListLostFocus(forms::Control& list);
// A click on the print list arrives as Enter; the list's own moves by Up and Down raise
// no click.
void g4evPrintListClick(forms::Control& list);
// Opens the editor over the current cell of the grid with the text, the caret after it.
void g4evEditOpen(forms::Control& grid, const QString& text);
void g4evEditKeyDown(forms::Control& edit, int& keyCode, int& shift);
void g4evEditLostFocus(forms::Control& edit);
void g4evEditChange(forms::Control& edit);
// The print panel at the given top ("=PRINT" preview off, "=VIEW" on).
void g4evPrintPanel(forms::Grid& grid, int top, bool preview);
void g4evPrintSend();
// The selection becomes the current cell alone (inside the data cells).
void g4evSelectCell(forms::Grid& grid);

// The window's own wiring of the grid's row-and-column and selection changes and of the
// editor's change.
void g4evWireWindow(forms::Form& form);

} // namespace rabaty
