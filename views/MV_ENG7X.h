#pragma once
// The table edit mark: set while a bound form or a memory grid edits a table, so that
// a program edits at most one record of a table handle at a time.

#include "data/BQ_DBLIST.h"

#include <cstdint>

// 0, or -2 (after a beep) when the table is already marked.
std::int16_t x7startEdit(dbHndl h);
// 0, or -2 when the table was not marked.
std::int16_t x7stopEdit(dbHndl h);
bool x7editing(dbHndl h);
void x7resetForTests();
