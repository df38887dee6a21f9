#pragma once
// The print panel of a table window: "=PRINT" and "=VIEW" list the report files of the
// reports folder meant for the running program (the flag word shares the program's
// report bit and carries the class 4 in its high byte) by their titles; choosing one
// sends one report command for the current record to the report manager through the
// report link on the window's PrintLine label. The window carries PrintPanel with
// PrintCaption, PrintList (Tag prefix "PL"), the hidden sorted PrintFileList and the
// hidden PreviewCheck; IconBox and Panel(1) fix the panel's place.
//
//   g4reportMask = 1;                  // the documents program's bit, at start
//   g4printTable = hDokument;          // print the current document whatever row is current

#include "ui/DDE_RDSK.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace forms {
class Form;
class Grid;
} // namespace forms

// When not 0 the panel prints this table's current record instead of the grid's row.
extern std::int16_t g4printTable;
// The program's report bit.
extern std::int32_t g4reportMask;
// The program's say over each report file meant for it: one it answers false for is not
// offered now (unset: every one is).
extern std::function<bool(const QString& path)> g4printOffered;

// Opens the panel for the grid at the given top (the left argument is not used).
void g4printPanel(forms::Grid& grid, int left, int top);
// Key-down of PrintList (also Enter for a button release on an entry).
void g4evPrintListKey(forms::Form& form, int& keyCode, int shift);
void g4evPrintListLostFocus(forms::Form& form);
// Sends the report chosen in the list.
void g4printChosen();

// The records the table's window shows (its order, range and filter), as a list printed
// from the panel walks them.
Rp7Selection g4printSelection(std::int16_t table);

// Gives a table window the print panel's controls that it lacks.
void g4printSetup(forms::Form& form);
// Registers the list's keys, clicks and focus loss ("PL") with the form framework.
void g4printInstall();

void g4printResetForTests();
