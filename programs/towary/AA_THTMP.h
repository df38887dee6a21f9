#pragma once
// The picked list in the goods grid: the list THTMP shown instead of the goods table with
// the same columns (every list column a computed field that the hook reads from the goods
// record named by the row's THREC), its own four orders, and the switch back to the goods
// table with the columns the grid had.

#include "data/BQ_DBLIST.h"

#include <cstdint>

// Shows the goods table or the picked list in the goods grid in column set `set` (0 means
// 1); a table of 0 does nothing. Switching to the list prepares it fully, switching back
// keeps the grid's columns for the goods table, a new list while one is shown keeps the
// grid's layout.
void tw_ShowPickedList(dbHndl table, int set);
// The list's fields take the goods table's kinds as computed fields (and, with `full`, its
// column sets, the grid's current columns as its working set, its orders, its filter and
// its lookup lists).
void tw_PreparePickedList(bool full);
// The grid's current columns become the goods table's working set (set 1 allows new rows).
void tw_KeepGoodsLayout(int set);
// Event 1 on the list: the goods table on the row's record (THREC); a row without one
// gets its box. Answers the event's result.
std::int16_t tw_PickedRowRead();
// The goods record (THREC) that list record `listRec` stands for, 0 when it names none;
// the list keeps its place.
std::int32_t tw_PickedGoodsRecord(std::int32_t listRec);
// The goods table on the record of the list's current row (its fields are the ones a list
// cell reads and writes): false when the row names none.
bool tw_PickedGoods();
// A list row's edit begins (event 6, the list's record locked by the grid): its goods
// record is locked as the goods table's row is, the row painted again from it and its
// texts kept. 50 when another station holds the goods record (the grid refuses the row
// with its box), else 0.
std::int16_t tw_PickedEditBegins(std::int16_t t, int row, std::int32_t listRec);
// The user typed into the list row's cell of the field (a goods field).
void tw_PickedTyped(int field);
// Before the list row's write: its goods record is still locked by this program (taken
// again when it was let go); false when another station holds it now.
bool tw_PickedHoldsGoods();
// The list row's edit ends without a write: its goods record's lock goes.
void tw_PickedEditEnds();
// A list cell's text into the goods record's field, under the lock the edit took; a cell
// that shows what it showed when the edit began, untyped, writes nothing.
void tw_PickedWrite(int field, const QString& text);
// A list row's write begins: its goods record as it stands (before any of the row's fields
// go into it) and the data layer's count of refused writes are kept.
void tw_PickedWriteBegins();
// Since the list row's write began the data layer refused a value too wide for its field:
// the goods record is not to be written out.
bool tw_PickedWriteRefused();
// The list row's write failed: what its fields put into the goods record is dropped and
// the record read again as stored. Its lock stays.
void tw_PickedWriteFailed();
// The list row's write is over: nothing kept.
void tw_PickedWriteEnds();
// The goods table on the record of the list's current row, and some of the row's fields
// written there by this write (by tw_PickedWrite) under this program's lock: false when
// the row names none or only the list's own fields changed.
bool tw_PickedWroteGoods();
// The print panel's say over a report file meant for the goods program: a printout over
// the picked list (a report that reads THTMP) is offered only while the grid shows a list.
bool tw_PrintOffered(const QString& path);
// The table and column set last shown by tw_ShowPickedList.
dbHndl tw_ShownTable();
void tw_PickedListResetForTests();
