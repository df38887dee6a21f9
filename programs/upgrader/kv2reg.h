#pragma once
// The table steps of the registers: contractors, goods, warehouses, banks, discounts and
// the dictionary of the previous version, each copied into its current table by the
// shared table step (kv2CopyTable), fields read by their position in the old file.
//
// The warehouses' step leaves the map of the old warehouse numbers to the new ones, which
// the documents' and the stock's steps translate their warehouse numbers through.

#include <cstdint>

void kv2Osoby();
void kv2TowHurt();
void kv2Magazyny();
void kv2Banki();
void kv2Rabaty();
void kv2Slownik();

// The new number (IDM) of the previous version's warehouse `number` (any number the old
// table held), or 0 when no warehouse of that number was converted.
std::int32_t kv2Warehouse(std::int32_t number);
