#pragma once
// What the grids and bound forms ask of a field before a record is written: the typed
// text prepared for writing (formatted by the field's kind, defaulted when empty,
// validated by the program where the field's flag word says so), the edit mask, the
// defaults of empty fields and the last checks before a write; the lookup of an open
// table by alias, name or engine object; and the table's relative position as a
// scroll bar's value.

#include "data/BQ_DBLIST.h"

#include <QString>
#include <cstdint>

namespace forms {
class ScrollBar;
}

// The text prepared for writing; `invalid` becomes -1 when the program marks it invalid.
QString z4fieldText(const QString& text, dbHndl h, int n, std::int16_t& invalid);
QString z4fieldMask(dbHndl h, int n);
// Gives the field `name` a default text (flag word -1): its number, 0 when there is none.
std::int16_t z4DefaultN(dbHndl h, const QString& name, const QString& text);
void z4fillDefaults(dbHndl h);
// 0 ready, -101 refused (a deleted record), or the negative result of the append of a
// new record (rec 0; the new record number comes back in rec).
std::int16_t z4prepareWrite(dbHndl h, std::int32_t& rec);

dbHndl z4findAlias(const QString& alias);
dbHndl z4findTable(const QString& name);
dbHndl z4handleOfData(const DATA4* data);

std::int16_t z4posFromScroll(dbHndl h, forms::ScrollBar& bar);
int z4posToScroll(dbHndl h, forms::ScrollBar& bar);
// The bar value 1..1000 of a relative position 0..1.
int z4scrollValue(double position);
