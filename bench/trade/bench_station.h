#pragma once
// The workstation of the engine's benchmarks: an offscreen program with an empty event hook,
// every box answered OK, all rights, its settings and engine on a data folder of its own.
#ifndef TRADE_PEER
#define TRADE_PEER
#endif
#include "trade/tests/trade_fixture.h"

#include "platform/forms/testing/formtester.h"

namespace benchtrade {

inline void startStation(const QString& folder)
{
    forms::testing::app();
    registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] {});
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    fw7install({fw7MessageBox});
    a4setAllRights();
    tradetest::startWorkstation(folder, QStringLiteral("STAN1"));
}

// A record appended without a flush: a data set is written once at its end. False when
// the append could not start.
inline bool add(dbHndl h, tradetest::Values values)
{
    if (z4appendStart(h, 0) != 0) return false;
    z4blank(h);
    for (const auto& [name, value] : values) tradetest::put(h, name, value);
    z4append(h);
    return true;
}

// A goods item of the benchmarks' catalogues appended to TOW_HURT (written out when
// `flush`, as the programs leave a record; otherwise with the set at the end).
inline void addGoodsItem(int g, bool flush)
{
    const bool added = add(hTowHurt,
                           {{"IDLAN", fl4.branchId},
                            {"IDT", g},
                            {"NRT", QStringLiteral("T-%1").arg(g)},
                            {"NAZWA", QStringLiteral("Towar %1").arg(g)},
                            {"JEDNOSTKA", 1},
                            {"GRUPA", 2},
                            {"VAT", 2},
                            {"CENA", 1.0},
                            {"CENAB", 1.23},
                            {"FLAGS", QStringLiteral("0")}});
    if (added && flush) z4flushRec(hTowHurt);
}

} // namespace benchtrade
