#pragma once
// Saving the lines of the open document with their stock effect. tow__Zapisz writes every
// line's TOW_DOK record under the undo journal and tow__ZmienStan applies what the line
// changes: it takes back what the line did at its last save under the document's effect of
// then (modMagPrev) and applies what it does now under the current one (modMag), as two
// deltas on the item's TOW_MAG record (available, physical), then keeps the history and the
// delivery lots. Stock records, lots and goods cards are journaled before they change, so a
// save that is rolled back leaves them byte for byte as they were.
//
// Run inside a save (AP_ZAPIS.h), which holds TOW_MAG and TOW_PZ whole.

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QString>
#include <cstdint>

// Mode 0: the document's own lines; mode -1: the lines of the connected transfer in of an
// approved transfer out. 0, or -1 when a write failed (the save then fails).
std::int16_t tow__Zapisz(int mode);
std::int16_t tow__ZmienStan(std::int32_t row, std::int32_t warehouse, bool connected);
std::int16_t tow__ZmienStan_TPz(std::int32_t row, Money physicalDelta, bool reverse);
std::int16_t tow__UpdateSalePrice();

// The save's memory of which stock records, lots and cards it has journaled already.
void tow__BeginSave();
// The failure of the last tow__Zapisz (a write that could not be done).
bool tow__SaveFailed();
// True when the save journaled a record of the table (it changed the table).
bool tow__Touched(dbHndl h);

void towzap_resetForTests();
