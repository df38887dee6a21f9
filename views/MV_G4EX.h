#pragma once
// Column editing of a shown live table: deleting a column, replacing the field of a
// column, inserting a column. The live table's own copy of the columns changes and,
// with `paint`, the grid too, the changed column refilled from the records of the rows
// shown; the table definition it came from stays as it was. A column of 0 or below
// means the grid's current column and is replaced by it.

#include "views/MV_G4.h"

// The new column count, 0 when nothing was done (the last column, a column beyond the
// count).
int g4delCol(g4tHandle t, int& col, bool paint);
bool g4setCol(g4tHandle t, int& col, int field, int width, const QString& title, const QString& tag, bool paint);
// The new column count, 0 at 60 columns.
int g4insCol(g4tHandle t, int& col, int field, int width, const QString& title, const QString& tag, bool paint);
// The alignment of a column being filled: 0 left, 1 right, 2 centre.
int g4exAlignment(g4tHandle t, int col);
