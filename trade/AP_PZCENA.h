#pragma once
// The sale prices of a goods receipt's lines. Beside its purchase price P (the line's
// price) a receipt line carries the wholesale sale price S (the text of S x 100 in its
// EXSTR) and the retail price R (its second price) that the goods card gets when the
// receipt is approved; they are linked by margins. The receipt's parameters (characters 6
// and 7 of TYP) say which price the user types, whether the others follow, where a default
// margin comes from, whether the retail margin is taken over the wholesale price and how
// sale prices are rounded.
//
//   tow__PzPrice(row, 1, Money::fromWhole(80));     // a new purchase price

#include "data/Money.h"

#include <cstdint>

// The receipt parameters of the open document.
struct PzParams {
    bool grossSale = false; // t6 bit 1
    int input = 0; // 0 the purchase price, 1 the wholesale price, 2 the retail price
    int marginSource = 0; // 0 fixed (RABAT), 1 the goods card, 2 the contractor, 3 the last delivery
    int rounding = 0; // 0 to 0.01, 1 to 0.1, 2 to whole units, 3 to 0.01
    bool automatic = false; // the other prices follow an entered one
    bool overWholesale = false; // the retail margin is taken over the wholesale price
    bool noRetail = false; // the receipt keeps no retail prices
};
PzParams tow__PzParams();

// The margin of X over P in percent of X, to 0.01: 100 - 100 x P / X.
Money tow__MarginOf(Money purchase, Money sale);

// After an entry (1 purchase price, 2 wholesale price, 3 margin, 4 retail price, 5 retail
// margin) of `value` the row's prices again; nothing unless the kind uses receipt pricing.
void tow__PzPrice(std::int32_t row, int entry, Money value);
// The margin of X over P; without one of them the default margin (0 without automatic
// recalculation). A default source other than 0 takes the last delivery.
Money tow__PzMargin(Money purchase, Money sale, std::int32_t row, int defaultSource);
// The retail margin of the row's prices.
Money tow__PzMargin2(Money purchase, Money wholesale, Money retail, std::int32_t row);
// The first sale prices of a new receipt line that has its default purchase price.
void tow__PzFirstPrices(std::int32_t row);
