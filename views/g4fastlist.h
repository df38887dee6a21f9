#pragma once
// The quick-choice list of a table window: the panel FSTPanel with the list FastList
// (Tag prefix "FL") offers the grid's table's column sets ("TBLDEF"), predefined ranges
// ("TAG") or user filters ("FILTER"); choosing an entry switches the grid to it and
// repaints the rows from the record that was current. Entry k is the table's column set,
// range or filter number k.

#include <QString>

namespace forms {
class Control;
class Form;
class Grid;
} // namespace forms

// The kind of the entries shown last.
extern QString g4fastListKind;

// Fills and shows the list at left, top (twips in the form's client area) with the
// width: 1 when shown, 0 when the panel was open already.
int g4fastListShow(forms::Grid& grid, int left, int top, int width, forms::Control& command, const QString& kind);
// Applies the selected entry to the grid's live table.
void g4fastListApply(forms::Grid& grid);
void g4evFastListClick(forms::Grid& grid);
void g4evFastListKey(forms::Grid& grid, int& keyCode);
void g4evFastListLostFocus(forms::Grid& grid);

// Gives a table window its FSTPanel and FastList when it lacks them and wires the list's
// button release (a click on an entry).
void g4fastListSetup(forms::Form& form);
// Registers the list's keys, clicks and focus loss ("FL") with the form framework.
void g4fastListInstall();

void g4fastListResetForTests();
