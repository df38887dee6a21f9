#pragma once
// The contractors program's tables in this process over real files, as its start opens and
// declares them: a workstation with the user KOWALSKI, contractors and receivables written
// as the programs write them, the declarations and the grid of the start, the main window
// on screen.

#include "programs/Osoby/AA_EVNT.h"
#include "programs/Osoby/AP_INIT.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_INI.h"
#include "uiext/tests/grid_road.h"

#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"
#include "trade/kasfields.h"
#include "trade/tests/party_records.h"
#include "trade/tests/trade_fixture.h"

#include "views/MV_C7.h"
#include "views/MV_G4.h"
#include "views/statusline.h"
#include "views/tabledefs.h"

#include "data/BQ_FMT.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF_R.h"
#include "data/dictionary.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/grid.h"
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ostest {

// Fields of OSOBY the tests name.
enum : int {
    F_IDDK = 2,
    F_INDEKS = 3,
    F_NAZWA = 4,
    F_NAZWASK = 5,
    F_ULNR = 6,
    F_TEL = 8,
    F_NIP = 10,
    F_GRUPA = 11,
    F_BANK = 13,
    F_KONTO = 14,
    F_TYP = 18,
    F_OLD = 19,
    F_FLAGS = 20,
    F_IDFPS = 22,
    F_MARZA = 26,
    F_KOD = 27
};

// A pass of the opens until every table is open, as the start runs them.
inline void openAsTheStart()
{
    int passes = 0;
    while (os_OpenTables() != 0) ASSERT_LT(++passes, 60);
}

class OsTable : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString branch;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        osseam::resetForTests();
        sysclock::setNow(QDateTime(QDate(2026, 3, 16), QTime(10, 0)));
        tradetest::startWorkstation(dir.path(), QStringLiteral("TEMP"));
        a4setAllRights();
        a4User.USERNAME = QStringLiteral("KOWALSKI");
        a4User.USERFULLNAME = QStringLiteral("Jan Kowalski");
        osInstall([] {
            if (!osEndSteps()) appEndGoesOn();
        });
        ASSERT_NE(dbEngine, nullptr);
        openAsTheStart();
        slow4fillDefaults();
        branch = fl4.branchId;
        slow4cacheGroup(branch, 6);
        slow4reload();
        os_WindowAsTheStartMakesIt();
    }
    void TearDown() override
    {
        osseam::resetForTests();
        if (dbEngine) tradetest::closeWorkstation();
        sysclock::useRealTime();
        forms::testing::processEvents();
    }
    static void lack(std::initializer_list<int> rights)
    {
        a4setAllRights();
        for (int r : rights) a4User.USERACCESS[r - 1] = QLatin1Char('0');
    }
    std::int32_t contractor(int id, int index, const QString& name, const QString& shortName = QString(),
                            bool blocked = false)
    {
        return tradetest::appendContractor(branch, id, index, name, shortName, blocked);
    }
    // A field of a contractor's record written as another program would.
    static void put(std::int32_t rec, int field, const QString& text)
    {
        ASSERT_EQ(z4go(hOsoby, rec), 0);
        ASSERT_EQ(z4lock(hOsoby, rec), 0);
        z4writeChars(text, hOsoby, field);
        z4flush(hOsoby);
    }
    std::int32_t due(const tradetest::Due& d) { return tradetest::appendDue(branch, d); }
    // The declarations and the grid as the start makes them, in column set `set`.
    void declare(std::int16_t set = 1)
    {
        os_DefMenus();
        os_DefIcons();
        os_DefTable();
        ASSERT_GT(os_PaintGrid(set), 0);
    }
    void showWindow(int width = 15000)
    {
        MVTblFrm& w = *osWindow();
        kb7formLoad(w);
        tim7setTimer(*w.Timer1);
        st7init(w.StatusLine, 0, 1, 2, -1, -1, -1);
        w.move(0, 0, width, 6000);
        w.show(0);
        w.arrange();
        forms::testing::settle();
    }
    static forms::Grid& grid() { return *osWindow()->DTable1; }
    static QString cell(int row, int field) { return gridroad::cell(grid(), osTable, row, field); }
    static int rowOf(std::int32_t rec)
    {
        for (int r = 1; r < grid().rows(); ++r)
            if (g4rowRecNo(osTable, r) == rec) return r;
        return 0;
    }
    static void clickRow(forms::testing::FormDriver& d, int row) { gridroad::clickRow(d, grid(), row); }
    static void typeCell(forms::testing::FormDriver& d, int field, const QString& text)
    {
        gridroad::typeCell(d, grid(), osTable, field, text);
    }
    // The record as it stands in the file.
    static QString stored(std::int32_t rec, int field)
    {
        EXPECT_EQ(z4go(hOsoby, rec), 0);
        s4RereadRecord(hOsoby);
        return field == F_INDEKS || field == F_GRUPA || field == F_BANK || field == F_IDFPS
            ? QString::number(z4readLong(hOsoby, field))
            : z4readStr(hOsoby, field);
    }
};

} // namespace ostest
