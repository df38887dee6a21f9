#pragma once
// The receivables program's tables in this process over real files, as its start opens and
// declares them: a workstation with the user KOWALSKI, contractors and receivables written
// as the documents program and this one write them, the declarations and the grid of the
// start, the main window on screen.

#include "programs/duesbook/AA_EVNT.h"
#include "programs/duesbook/AP_INIT.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"
#include "uiext/tests/grid_road.h"

#include "trade/T3_NAL.h"
#include "trade/dokfields.h"
#include "trade/tests/party_records.h"
#include "trade/tests/trade_fixture.h"

#include "views/MV_G4.h"
#include "views/tabledefs.h"

#include "data/BQ_FMT.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/dictionary.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"
#include "ui/T_ACCESS.h"

#include "views/MV_C7.h"

#include "platform/forms/grid.h"
#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace duestest {

// The picture strips, key and focus registries and the main window, as the start makes them.
inline void windowAsTheStartMakesIt()
{
    fbm7load();
    dues_LoadStrips();
    kb7init(3);
    cr7init(3);
    c7init(3);
    kb7initKeys();
    duesWindowCreate();
}

using tradetest::appendContractor;

class DuesTable : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString branch;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        duesseam::resetForTests();
        sysclock::setNow(QDateTime(QDate(2026, 3, 16), QTime(10, 0)));
        tradetest::startWorkstation(dir.path(), QStringLiteral("TEMP"));
        a4setAllRights();
        a4User.USERNAME = QStringLiteral("KOWALSKI");
        a4User.USERFULLNAME = QStringLiteral("Jan Kowalski");
        duesInstall([] {
            if (!duesEndSteps()) appEndGoesOn();
        });
        ASSERT_NE(dbEngine, nullptr);
        int passes = 0;
        while (dues_OpenTables() != 0) ASSERT_LT(++passes, 60);
        slow4fillDefaults();
        nal4Init();
        branch = fl4.branchId;
        for (int group : {8, 2}) slow4cacheGroup(branch, group);
        slow4reload();
        windowAsTheStartMakesIt();
    }
    void TearDown() override
    {
        duesseam::resetForTests();
        if (dbEngine) tradetest::closeWorkstation();
        sysclock::useRealTime();
        forms::testing::processEvents();
    }
    static void lack(std::initializer_list<int> rights)
    {
        a4setAllRights();
        for (int r : rights) a4User.USERACCESS[r - 1] = QLatin1Char('0');
    }

    std::int32_t contractor(int id, int index, const QString& name, const QString& shortName, bool blocked = false)
    {
        return appendContractor(branch, id, index, name, shortName, blocked);
    }
    using Due = tradetest::Due;
    // A receivable record of DOKUMENT.
    std::int32_t due(const Due& d) { return tradetest::appendDue(branch, d); }
    // The declarations and the grid as the start makes them.
    void declare()
    {
        dues_DefMenus();
        dues_DefIcons();
        dues_DefRanges();
        dues_DefFilters();
        dues_DefFields();
        dues_DefTblDefs();
        dues_DefLists();
        z4hideDeleted(hDokument, -1);
        z4hideDeleted(hOsoby, -1);
        std::int16_t def = 1;
        duesTable = u4paintTable(hDokument, duesWindow()->DTable1, def,
                                 a4hasRight(101) ? G4K_FILE : (G4K_FILE | G4K_READONLY));
        ASSERT_GT(duesTable, 0);
    }
    void showWindow()
    {
        MVTblFrm& w = *duesWindow();
        kb7formLoad(w);
        tim7setTimer(*w.Timer1);
        w.move(0, 0, 15000, 6000);
        w.show(0);
        w.arrange();
        forms::testing::settle();
    }
    static forms::Grid& grid() { return *duesWindow()->DTable1; }
    // The text of a computed field for a record.
    static QString text(std::int32_t rec, int field)
    {
        EXPECT_EQ(z4go(hDokument, rec), 0);
        return dues_FieldText(field);
    }
    // Raises an event of the grid of DOKUMENT as the grid engine does.
    static int16 raise(int16 code, int field = 0, const QString& typed = QString())
    {
        evntS[0] = typed;
        evntS[1].clear();
        evntI[0] = duesTable;
        evntI[2] = int16(field);
        return raiseEvent(code, EVSRC_GRID, hDokument);
    }
    // The grid row that shows a record (0 when none).
    static int rowOf(std::int32_t rec)
    {
        for (int r = 1; r < grid().rows(); ++r)
            if (g4rowRecNo(duesTable, r) == rec) return r;
        return 0;
    }
    static void clickRow(forms::testing::FormDriver& d, int row) { gridroad::clickRow(d, grid(), row); }
    static void toField(forms::testing::FormDriver& d, int field) { gridroad::toField(d, grid(), duesTable, field); }
    static void typeCell(forms::testing::FormDriver& d, int field, const QString& text)
    {
        gridroad::typeCell(d, grid(), duesTable, field, text);
    }
    static QString cell(int row, int field) { return grid().cellText(row, g4fieldCol(duesTable, field)).trimmed(); }
};

} // namespace duestest
