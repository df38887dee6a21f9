#pragma once
// Stock of every goods item in every warehouse (TOW_MAG: physical and available stock,
// minimum, location, block letter, flags) and kits (TOW_KPL: the components of a kit, whose
// stock is computed from theirs, never stored). An empty branch argument means the
// program's own branch. Writes lock the record (three rounds of retries) and flush it,
// unless the caller holds the whole table (tm4SetLocked), as the document save does.
//
//   Money avail, phys;
//   tm4Stan("", 1, goods, avail, phys);          // warehouse 1
//   tm4ChangeStan("", 1, goods, delta, delta);   // read-add-write under the record lock

#include "data/Money.h"

#include <QString>
#include <cstdint>

// FLAGS digit 1 of a stock record.
enum : int { TM_SERVICE = 1, TM_NOCONTROL = 2, TM_KIT = 4 };
// FLAGS digit 1 of a goods card.
enum : int { CARD_KIT = 2, CARD_COMPONENT = 4 };

std::int16_t tm4Seek(const QString& branch, std::int32_t warehouse, std::int32_t goods);
std::int32_t tm4Append(const QString& branch, std::int32_t warehouse, std::int32_t goods, const QString& location);
std::int32_t tm4AddToAllMag(const QString& branch, std::int32_t goods);
std::int16_t tm4InitAllMag(const QString& branch, std::int32_t goods, const QString& flags);
std::int16_t tm4SetFlags(const QString& branch, std::int32_t goods, const QString& flags);
std::int16_t tm4Flag(int position);
QString tm4Lokal(const QString& branch, std::int32_t warehouse, std::int32_t goods);
std::int16_t tm4SetLokal(const QString& branch, std::int32_t warehouse, std::int32_t goods, const QString& location);
QString tm4Blok(const QString& branch, std::int32_t warehouse, std::int32_t goods);
std::int16_t tm4SetBlok(const QString& branch, std::int32_t warehouse, std::int32_t goods, const QString& letter);
// On: takes the whole-file lock of TOW_MAG (a few rounds of attempts, no box) and answers
// the previous value of the flag (0 or 1), or -1 when the lock cannot be had (the flag then
// stays off). Off: writes what was changed meanwhile, lets the lock go and answers the
// previous value.
std::int16_t tm4SetLocked(bool on);
bool tm4IsLocked();
std::int16_t tm4Stan(const QString& branch, std::int32_t warehouse, std::int32_t goods, Money& available,
                     Money& physical);
std::int16_t tm4StanAll(const QString& branch, std::int32_t goods, Money& available, Money& physical);
Money tm4StanMin(const QString& branch, std::int32_t warehouse, std::int32_t goods);
std::int16_t tm4SetMin(const QString& branch, std::int32_t warehouse, std::int32_t goods, Money minimum);
std::int16_t tm4ChangeStan(const QString& branch, std::int32_t warehouse, std::int32_t goods, Money physicalDelta,
                           Money availableDelta);

std::int16_t Kpl_ItemAdd(const QString& branch, std::int32_t component, std::int32_t kit, Money perKit);
std::int16_t Kpl_ItemDel(std::int32_t rec);
std::int16_t Kpl_ItemQty(std::int32_t rec, Money perKit);
std::int32_t Kpl_FreeRec();
// True when the kit contains itself through any chain of kits among its components (or
// its kits nest deeper than the stock of a kit is computed): it cannot be expanded.
bool kpl_ContainsItself(const QString& branch, std::int32_t kit);
std::int16_t kpl_StanMag(const QString& branch, std::int32_t warehouse, std::int32_t kit, Money& available,
                         Money& physical);

// Registers tm4SetFlags as the goods utilities' stock flags writer.
void tm4RegisterFlagsWriter();
void tm4resetForTests();
