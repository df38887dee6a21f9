#pragma once
#include <optional>
// Preparing a settlement: a new settlement begun ("=NEWROZ"), the working list ROZTMP
// filled from the F and P lots of the chosen supplier and group with what was sold since
// the last settlement proposed, the form's fields and the quantities checked as typed,
// and the quantities zeroed within their limits ("=ZEROROZ").
//
// Test seams (SUITE_ROZ_FAULT items): "roztmp-create" makes the new working list fail to
// be made; "roztmp-append" makes its first append fail.

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QString>
#include <cstdint>

// The record number of the supplier's latest settlement when the preparation began.
extern std::int32_t roz_lastSettlement;

void roz__NewSettlement();
// 0 accepts the supplier or group that asked for it, 1 refuses it.
std::int16_t roz__Prepare(std::int32_t supplier, std::int32_t group);
void roz__MarkLast(std::int32_t supplier);
// Events 15 and 17: 0 accepted, 1 refused, 2 replaced by evntS(1).
std::int16_t roz__Validate(dbHndl h);
void roz__ZeroQuantities();

// The quantity q rounded to the decimals of the current ROZTMP record's unit.
// A quantity typed into a cell of the lines grid (the data layer's reader): a text that is
// no number is refused with its box and gives no value.
std::optional<Money> roz__TypedQty(const QString& text, int field);
Money roz__UnitRounded(Money q);
// The quantity q of the current ROZTMP record rounded to the decimals of its unit and
// held within its limits (the lower one first).
Money roz__HeldQuantity(Money q);

// The goods' and the receipt's texts of a lot into the ROZTMP record being appended: false
// when the lot's receipt (DOKUMENT of kind P, else J) is not found.
bool roz__TmpLotTexts(const QString& lotBranch, std::int32_t idf, std::int32_t idt);
// DOKUMENT on the receipt of a lot (kind P, else J): false when not found.
bool roz__SeekReceipt(const QString& lotBranch, std::int32_t idf);
// The working list's records written (flushing off since flushBefore): its index rebuilt
// (a failure ends the program), its field kinds declared (DOZAM's flags), shown from its
// top in the lines grid with the sums.
void roz__TmpIndexed(const QString& wait, int flushBefore, int dozamFlags, std::int32_t written);
// A ROZTMP append failed: the message, and the program ends.
void roz__TmpOutOfSpace();
