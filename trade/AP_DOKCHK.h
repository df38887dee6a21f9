#pragma once
// The checks that guard the open document's lines: no line may take more goods out of a
// warehouse than it holds (the line being entered, every line before a save, the target
// warehouse of a transfer), no line may carry a goods item blocked for the kind, and a
// document is saved only with valid lines (no goods item twice, none without price or
// quantity, never empty). Only a line whose quantity change lowers stock under the
// document's current stock effect is checked; corrections and services never are.
//
//   if (tow__CheckLines(true, true) == 0) return -1;    // the save stops
//   if (tow__CheckStanAll() != 0) return -1;

#include "data/Money.h"

#include <QString>
#include <cstdint>

// The stock check of a row: -1 nothing to check or the stock suffices; 0 the stock is
// short (told with show, the quantity lowered to the stock with correct), an invalid row,
// or a stock that could not be read.
std::int16_t tow__CheckStan(std::int32_t row, bool show, bool correct);
// Every line before a save: 0 all pass, 1 a line is short (its message shown).
std::int16_t tow__CheckStanAll();
// The target warehouse of a transfer: 0 all pass, 1 a line is short there.
std::int16_t tow__CheckStanTarget(bool show);
// 0, or -1 when a changed line's goods item is blocked for the kind in the warehouse.
std::int16_t tow__CheckBlocked(const QString& kind, std::int32_t warehouse, bool show);
// The lines before a save: the number of valid lines; 0 stops the save; negative when
// invalid lines were removed (minus the valid ones) or deleted lines are pending (minus
// the deleted ones).
std::int32_t tow__CheckLines(bool interactive, bool remove);
