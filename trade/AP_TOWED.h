#pragma once
// Line entry in the lines grid. The grid's columns are virtual fields of the TOW_DOK
// handle (29 to 55); when the user finishes a cell the documents program hands the field
// and the typed text to tow__FieldChange, whose answer becomes the event's answer: "2"
// accepted (the cell shows evntS(1)), "5" refused (the previous text stays), "134" the
// cursor went to another row that holds the goods item, "1" refused with a beep, "0"
// nothing to add. When a cell is shown the program asks tow__CellText for its text.
//
//   evntS[1].clear();
//   const QString answer = tow__FieldChange(evntI[2], evntS[0]);  // "2", "5", ...
//   result = std::int16_t(answer.toInt());
//
// Goods are found by bar code, number or name (tow__Find); a kit may be expanded into
// its components (tow__ExpandKit, tow__AddKitItems).

#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <functional>

// What the lines grid of the document window does for the line entry, registered by the
// documents program; each does nothing until then (the current row is 0).
struct TowEdHooks {
    std::function<std::int32_t()> currentRow; // the grid's current row (a row of the line table)
    // The cursor goes to a row's cell of the field once the entry is over.
    std::function<void(std::int32_t row, int field)> gotoCell;
    std::function<void(std::int32_t srcRow)> showSourceRow; // the source grid scrolls to a row
    std::function<void()> readGrid; // the lines grid read again
    // The new-goods window with the typed number (or name): the TOW_HURT record of the goods
    // item made there, 0 when none was made.
    std::function<std::int32_t(const QString& text, bool byName)> newGoods;
};
void tow__setEdHooks(TowEdHooks hooks);

// The goods record and the receipt lot (a V_PZ record) that the user chose in a lookup
// list, kept for the next cell entry; the entry uses and forgets the goods record.
struct TowChosen {
    std::int32_t goodsRec = 0;
    std::int32_t lotRec = 0;
};
extern TowChosen towChosen;

// The answer to a finished cell of the current row (see above); the replacement text in
// evntS(1).
QString tow__FieldChange(int field, const QString& text);
// The text of a cell of the line table (source 0) or the source table; "" for an invalid
// row or a line without goods.
QString tow__CellText(int field, std::int32_t row, int source);
// How the goods item was found: 21 by bar code, 3 by number, 4 by name, the field itself
// for a chosen goods record, 0 not found (or a customer card taken instead). TOW_HURT is
// then on the goods item.
std::int16_t tow__Find(std::int32_t goodsRec, int field, const QString& text);
// With TOW_HURT on the goods item: 1 no kit (or no positive number of kits: one line), 0
// expanded into component lines, -1 refused or cancelled.
std::int16_t tow__ExpandKit();
// Lines of the kit's components for a number of kits (a component kit expanded in turn),
// the first in `row` (0: the next row): the last row made, 0 when none.
std::int32_t tow__AddKitItems(std::int32_t row, std::int32_t kit, Money kits);
// The flag word of the price column (field 36) for a goods item put on a line.
std::int16_t tow__PriceFlags(std::int32_t goods);

void tow__edResetForTests();
