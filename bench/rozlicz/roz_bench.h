#pragma once
// The data set of the settlements program's benchmarks: an offscreen workstation with every
// box answered OK on a folder of its own, one supplier and its lots in TOW_PZ.
#ifndef TRADE_PEER
#define TRADE_PEER
#endif
#include "trade/tests/trade_fixture.h"

#include "platform/forms/testing/formtester.h"

namespace benchroz {

constexpr std::int32_t kSupplier = 41;

inline void startStation(const QString& folder)
{
    forms::testing::app();
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    tradetest::startWorkstation(folder, QStringLiteral("TEMP"));
}

// The supplier in OSOBY.
inline void addSupplier()
{
    tradetest::append(hOsoby,
                      {{"IDLAN", fl4.branchId},
                       {"IDDK", kSupplier},
                       {"INDEKS", 41},
                       {"NAZWA", QStringLiteral("Hurtownia")},
                       {"NAZWASK", QStringLiteral("HURT")}});
}

// Lot `i` of the supplier in settlement group 1: line 1 + i % 50 of receipt 1000 + i / 50,
// goods 100 + i % 200, of the kind and quantities given.
inline void addLot(int i, const QString& kind, double qty, double sold, double settled)
{
    tradetest::append(hTowPz,
                      {{"IDLAN", fl4.branchId},
                       {"IDF", 1000 + i / 50},
                       {"RDOK", QStringLiteral("P")},
                       {"CDATA", QStringLiteral("10000")},
                       {"POZ", 1 + i % 50},
                       {"IDT", 100 + i % 200},
                       {"IDD", kSupplier},
                       {"GRUPA", 1},
                       {"TYP", kind},
                       {"ILE", qty},
                       {"ILESPRZ", sold},
                       {"ILEROZ", settled}});
}

} // namespace benchroz
