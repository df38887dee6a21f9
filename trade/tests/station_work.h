#pragma once
// Work of a test's own process on a workstation's data folder, as another program of that
// workstation or another workstation does it: the trading tables (and further ones) open
// under a hook that answers nothing, message boxes answered Yes, the work, everything
// closed again and the journal's state forgotten.

#include "trade/T_TRANS.h"
#include "trade/tests/trade_fixture.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/fwstart.h"

#include <functional>
#include <gtest/gtest.h>

namespace tradetest {

inline void workOn(const QString& folder, const QString& station, const std::function<void()>& work,
                   std::initializer_list<std::function<dbHndl()>> more = {})
{
    resetProgramForTests();
    tr4resetForTests();
    registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, [] {});
    fw7install({fw7MessageBox});
    ib7seam::enable();
    ib7seam::setDefault(IB7_YES);
    startWorkstation(folder, station);
    ASSERT_TRUE(openTablesWith(more));
    work();
    tr4resetForTests();
    closeWorkstation();
    ib7seam::disable();
}

} // namespace tradetest
