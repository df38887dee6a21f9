// The dictionary program's start as a real process beside a suite manager (the DDE double
// playing Solvshell): the refusals before any table opens and an engine error after them.

#include "programs/slownik/AP_EVNT.h"

#include "ui/tests/program_station.h"

#include <gtest/gtest.h>

namespace {

class SlStart : public stationtest::StationTest {
public:
    SlStart()
        : StationTest(
            {QStringLiteral(SLOWNIK_EXE), "slownik", "SUITE_SL_TRACE", "SUITE_SL_FAULT", QStringLiteral(DDE_DOUBLE)})
    {
    }
};

TEST_F(SlStart, RefusalsBeforeAnyTableAndAnEngineErrorAfterThem) { expectRefusalsAndEngineError(60); }

} // namespace
