#pragma once
// The documents program's main window as a test builds it over open tables: the program's
// framework modules and commands installed by its own start routine, the ranges, fields and
// columns declared, the header form bound, the two grids, the icons, buttons and kind buttons,
// shown offscreen at its full size.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/DOK_CMD.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/MVTblFrm.h"

#include "data/T3_DBF.h"
#include "views/MV_C7.h"
#include "views/MV_G4.h"

#include "platform/forms/grid.h"

#include <QStringList>

namespace doktest {

// The lines grid and the source lines grid bound to TOW_DOK, as the program's start binds them.
inline void paintLineGrids(DokTblFrm& w)
{
    std::int16_t def = 1;
    dokLinesTable = u4paintTable(hTowDok, w.DTable[1], def, 10);
    def = 1;
    dokSecondTable = u4paintTable(hTowDok, w.DTable[2], def, 14);
}

// The texts of the lines grid's row (1 = the first line), column by column.
inline QStringList lineRowTexts(DokTblFrm& w, int row)
{
    forms::Grid* g = w.DTable[1];
    G4Suppress quiet(1);
    const int r0 = g->row(), c0 = g->col();
    QStringList r;
    g->setRow(g->fixedRows() + row - 1);
    for (int c = 0; c < g->cols(); ++c) {
        g->setCol(c);
        r << g->text().trimmed();
    }
    g->setRow(r0);
    g->setCol(c0);
    return r;
}

// end: what the program's end does (the station test's peer ends its process).
inline DokTblFrm& showMainWindow(AppEndProc end = [] {})
{
    dokInstall(std::move(end));
    mainWindowCreate();
    DokTblFrm& w = mainWindow();
    w.load();
    app_DefRanges();
    app_DefFields();
    app_DefColumns();
    c7init(6);
    c7formLoad(w);
    paintLineGrids(w);
    app_DefIcons();
    app_DefButtons();
    app_BuildKindButtons();
    app_SetGoodsLabels();
    w.move(0, 0, 15360, 9600);
    w.show(0);
    return w;
}

} // namespace doktest
