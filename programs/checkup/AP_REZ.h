#pragma once
// The reservation test of the diagnostics program: the quantities that unapproved issue
// documents reserve, collected per goods item and warehouse, compared with what every
// stock record keeps reserved (ILOSC - DYSP), DYSP put right where they disagree, and two
// reports in the data folder: the reservations found (RES_LIST.LOG) and the corrections
// (RES_UPD.LOG).
//
//   rez4Check();   // collect, correct, both reports, the closing notice

#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <functional>

// The short name of a document kind in the reports ("" for a kind it does not name).
QString rez4KindName(const QString& kind);
// Whether an unapproved document of the kind reserves its lines' goods.
bool rez4IsReserving(const QString& kind);

void rez4Check();
// The unapproved reserving documents read into the table: how many.
std::int32_t rez4Collect();
// Every stock record against the table (with `correct`, DYSP written): the corrections.
std::int32_t rez4Compare(bool correct);
void rez4Add(std::int32_t idt, std::int32_t idm, const QString& label, Money quantity);
Money rez4Reserved(std::int32_t idt, std::int32_t idm);
// A new entry of the table: its index, -1 when the table cannot grow.
int tab_AddElem();

// Test seam: the table's growth refused from the entry given on (-1: never).
void rez4refuseGrowthFrom(int entries);
void rez4resetForTests();
