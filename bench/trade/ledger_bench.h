#pragma once
// The ledger's benchmarks: a workstation on a fresh data folder with the ledger's data
// set, every box answered OK, the clock frozen.
#define TRADE_PEER
#include "trade/tests/taxbook_fixture.h"

#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"

namespace taxbench {

inline void startLedger(const QString& folder)
{
    forms::testing::app();
    resetProgramForTests();
    registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] {});
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    a4setAllRights();
    a4User.USERNAME = QStringLiteral("Demo");
    a4User.USERFULLNAME = QStringLiteral("Jan Demo");
    sysclock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    tradetest::startWorkstation(folder, QStringLiteral("STAN1"));
    taxtest::seedLedger();
}

} // namespace taxbench
