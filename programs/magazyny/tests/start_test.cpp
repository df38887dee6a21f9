// The warehouses program's start as a real process beside a suite manager (the DDE double
// playing Solvshell): the refusals before any table opens and an engine error after them.

#include "programs/magazyny/AP_INIT.h"

#include "ui/tests/program_station.h"

#include <gtest/gtest.h>

namespace {

class MgStart : public stationtest::StationTest {
public:
    MgStart()
        : StationTest(
            {QStringLiteral(MAGAZYNY_EXE), "magazyny", "SUITE_MG_TRACE", "SUITE_MG_FAULT", QStringLiteral(DDE_DOUBLE)})
    {
    }
};

TEST_F(MgStart, RefusalsBeforeAnyTableAndAnEngineErrorAfterThem) { expectRefusalsAndEngineError(94); }

} // namespace
