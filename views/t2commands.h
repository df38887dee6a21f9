#pragma once
// The standard commands of table windows and their settings menu. A fast icon's Tag
// carries a command in its C section ("F<C=SEEK,600,0,4000>"); the form framework turns
// the numbers into a pop-up place and calls t2command, which acts on the window's active
// grid: close, refresh, the quick-choice lists of column sets, ranges and filters, the
// quick search, a new row, deleting or restoring a row, printing and previewing. A
// settings menu item ("SM<C SHOW_DEL>") toggles a setting and its tick.
//
//   t2install();                       // once per program, after g4evInstall
//   t2activeTable(2);                  // the commands act on DTable(2) from now on

#include <QString>

namespace forms {
class Control;
} // namespace forms

// Carries out a command on the active grid of the control's form; x, y and width place
// the pop-up it may open (twips in the form's client area).
void t2command(forms::Control& control, const QString& command, int x, int y, int width);
// Toggles a setting of the program's table windows and the menu item's tick.
void t2toggleSetting(forms::Control& menuItem, const QString& name);
// The active grid's index; a positive n makes grid n active (the previous index is
// returned).
int t2activeTable(int n);

// Registers the commands, the settings, the quick-choice list, the print panel and the
// input window's keys with the form framework.
void t2install();

void t2resetForTests();
