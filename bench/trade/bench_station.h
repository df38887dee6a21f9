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

} // namespace benchtrade
