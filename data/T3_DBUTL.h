#pragma once
// Small goods operations that several programs share: the discount percent of a goods
// group for a contractor group, the propagation of a goods group's flag to the stock
// records of its goods, the next free goods number, the name of a goods item and the
// test whether an item has any stock movement. They work on the program's open tables
// (hRabaty, hTowHurt, hTowDok) and report nothing themselves: a failed seek gives the
// neutral result.

#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <functional>

// RABAT of the entry (branch, goods group, contractor group) in tag RaTowOs; 0 when there
// is none. A contractor group of 0 or less answers with the first entry of the goods group.
// The table's filter is left cleared and the table on the entry.
Money du4discountPct(const QString& branch, std::int32_t goodsGroup, std::int32_t contractorGroup);

// Writes "1" or "0" into FLAGS of every stock record of the goods of the program's branch
// in the group (through the stock engine's flag writer), under the notice "Trwa
// uaktualnienia danych dla towarów ze zmodyfikowanej grupy." refreshed every 20 items.
// Items whose stock records could not all be written (a record held elsewhere) are named in
// one message at the end. TOW_HURT stays ranged over the group.
void du4updateGroupGoods(std::int16_t goodsGroup, bool flag);

// The proposed number (NRT) for a new goods item of the kind (0: none): the kind's
// numbering prefix (dictionary group 7, TEXT3) followed by the number after the highest one
// of that prefix, formatted "0000"; without a prefix the highest goods id or the next free
// number above it. Deleted goods count as used. The table is left as it was.
QString du4nextGoodsNr(const QString& branch, std::int32_t goodsKind);

// NAZWA (trimmed) of the goods item, "" when there is none. The filter is put back; the
// position is not.
QString du4goodsName(const QString& branch, std::int32_t goods);

// True when the item has at least one line that moves stock. The table is left as it was.
bool du4goodsHasMoves(const QString& branch, std::int32_t goods);

// The stock engine's flag writer for the goods of a branch (an empty branch: the program's
// own): 0, or -1 when a stock record could not be locked. The document engine registers
// it; without it the group update writes nothing.
using du4StockFlagsWriter
    = std::function<std::int16_t(const QString& branch, std::int32_t goods, const QString& flags)>;
void du4setStockFlagsWriter(du4StockFlagsWriter writer);
std::int16_t du4stockFlags(const QString& branch, std::int32_t goods, const QString& flags);

// The notice of the group update.
inline constexpr const char16_t* du4GroupNotice = u"Trwa uaktualnienia danych dla towarów ze zmodyfikowanej grupy.";
