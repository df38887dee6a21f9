#pragma once
// The payments program's main window on screen as its start makes it, over tables already
// open: the pictures, the declarations, the cash grid in its first column set, the timer;
// and the click on its first row that puts the keys there. The tests in this process and
// the peer workstation share them.

#include "programs/Kasa/AP_INIT.h"

#include "uiext/MVTblFrm.h"

#include "views/MV_G4.h"

#include "data/T3_DBF.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_TIMER.h"

#include "platform/forms/grid.h"
#include "platform/forms/testing/formtester.h"

namespace kastest {

// False when the cash grid could not be painted.
inline bool showMainWindow()
{
    fbm7load();
    kasWindowCreate();
    MVTblFrm& w = *kasWindow();
    kas_DefMenus();
    kas_DefIcons();
    kas_DefRanges();
    kas_DefFields();
    kas_DefTblDefs();
    std::int16_t def = 1;
    kasMainTable = u4paintTable(hKasa, w.DTable1, def, G4K_FILE | G4K_READONLY);
    if (kasMainTable <= 0) return false;
    tim7setTimer(*w.Timer1);
    w.move(0, 0, 12000, 7000);
    w.show(0);
    w.arrange();
    forms::testing::settle();
    return true;
}

inline void clickFirstRow(forms::testing::FormDriver& d)
{
    const forms::Grid& g = *kasWindow()->DTable1;
    d.clickAt(d.placeOf(QStringLiteral("DTable"), 1, QPoint(g.colPos(5) / 15 + 10, g.rowPos(1) / 15 + 5)));
}

} // namespace kastest
