#pragma once
// The grid layer's entries of the framework's start (ui/fwstart.h): what a program with
// table windows names in its set, in this order.

#include "ui/fwstart.h"

extern const Fw7Module fw7Grids; // grid events of the table windows: prefix "T" (g4evInstall)
extern const Fw7Module fw7CellEditor; // the in-place cell editor: prefix "E" (g4edInstall)
extern const Fw7Module fw7MemoryGrids; // the row edits of memory grids (g7install)
extern const Fw7Module fw7TableCommands; // the standard table-window commands, quick list, print panel (t2install)
extern const Fw7Module fw7FollowSteps; // the delayed follow steps of live tables (rel7install)
