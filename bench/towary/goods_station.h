#pragma once
// A goods program's workstation on a fresh folder for the benchmarks: all rights, the
// tables open, the main window made and the goods table's orders, field kinds and column
// sets declared.
#include "programs/towary/AA_EVNT.h"
#include "programs/towary/AP_INIT.h"

#include "trade/tests/trade_fixture.h"

#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/testing/formtester.h"

inline void startGoodsStation(const QString& path)
{
    forms::testing::app();
    resetProgramForTests();
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    tradetest::startWorkstation(path, QStringLiteral("TEMP"));
    a4setAllRights();
    twInstall([] { appEndGoesOn(); });
    int passes = 0;
    while (tw_OpenTables(QString()) != 0 && ++passes < 60) { }
    twWindowCreate();
    tw_DefRanges();
    tw_DefFields();
    tw_DefTblDefs();
}
