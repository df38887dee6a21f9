#pragma once
// Memory grid tables: a live table of kind 2 whose grid holds all its rows at once.
// g7ReadTable reads the table's records (its order, range and filter) into the grid, or
// lets the program supply the rows (events 56, 1, 2, 57); the user edits, adds and marks
// rows, each row's changes kept in its row state (1 edited, 2 new, 4 marked deleted,
// 8 marked for restoring); g7WriteTable writes every change back in two passes
// (events 54, 32 to 36, 55): edited rows of existing records first, then the new rows.
//
//   g7install();                         // the grid engine's row edits of memory grids
//   g4tHandle t = u4paintTable(h, grid, def, G4K_MEMORY | G4K_NO_EDIT_STATE);
//   g7ReadTable(t, true);
//   ... edits ...
//   g7WriteTable(t);

#include "views/MV_G4.h"

#include <cstdint>

// Fills the grid engine's hooks: the row edit of a memory grid and the end of the table's
// record edit state.
void g7install();

// Loads the rows: 0, or -1 when the program abandoned the load; 0 also (after a beep and
// a message) when t is not a memory table.
std::int16_t g7ReadTable(g4tHandle t, bool focus);
// Begins a row edit: 0 an existing row, 10 a new row, -20 refused, -50 the editing phase
// did not begin.
std::int16_t g7beginRowEdit(g4tHandle t, int row);
// Writes the changes back: 0, -20 no table, -10 a table-file grid, -5 refused at event
// 54, -4 a row refused at event 32 or 33.
std::int16_t g7WriteTable(g4tHandle t);
// ORs bits into the state of every row whose cell in column col is not empty.
void g7markRows(g4tHandle t, std::int16_t bits, int col);
