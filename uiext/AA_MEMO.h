#pragma once
// Memo cells of a table grid: the grid shows a memo field's first line, the multi-line
// editor (MemoEdit) edits its whole text, and a buffer keeps the texts of the row being
// edited between the edit and the write, so that the record gets the whole text while
// the cell holds the short one. A program's event hook calls these on its grid's events:
//
//   event 2 (a row shown)        memo7ReadRow(h, source)
//   event 7 (a new row begun)    memo7ClearBuf(h, source)
//   event 11 (text typed)        if (memo7EditCell(h, source) == 0) ...the ordinary rules...
//   event 35 (fields copied)     memo7WriteRow(h, source)
//
// Each does nothing unless the source is 1 (a grid). The buffer holds 60 slots, slot n
// for field n of the table; a field is a memo field when its kind begins with "M".

#include "data/BQ_DBLIST.h"

#include <QString>
#include <cstdint>

// Empties every slot and marks the buffer changed (a new row: nothing to keep).
void memo7ClearBuf(dbHndl h, int source);
// Reads the memo fields of the current record into the slots and marks the buffer
// changed; the buffer then belongs to that record.
void memo7ReadRow(dbHndl h, int source);
// The typed text of a memo cell (field evntI 2, text evntS 0) in the memo editor over
// the cell: 0 when the field is no memo field, 2 when the editor was confirmed (the
// cell's first line in evntS 1), 1 when it was cancelled (the cell's text back).
std::int16_t memo7EditCell(dbHndl h, int source);
// Writes the non-empty slots into the current record's fields and empties them, when
// the buffer is marked changed and belongs to that record (or to a new row).
void memo7WriteRow(dbHndl h, int source);

// The slot's text (tests).
QString memo7Slot(int field);
void memo7ResetForTests();
