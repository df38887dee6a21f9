#pragma once
// The scene of a global re-pricing in the documents program's window over open, seeded
// tables (the re-pricing's tests and benchmark): the program's state as its start leaves
// it with the window shown, the return's header and the receipt's new prices entered as
// the user enters them.

#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/AP_PRZEC.h"
#include "programs/Dokument/DOK_CHECK.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/DOK_LINES.h"
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/services6.h"
#include "programs/Dokument/settings.h"
#include "programs/Dokument/tests/dok_main_window.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/T_TRANS.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_IBOX.h"
#include "ui/formseam.h"
#include "views/MV_LL7.h"
#include "views/g7memory.h"

#include <QDir>

namespace doktest {

// The program's state as its start leaves it on warehouse `mag`, its settings file in
// `folder`, the window shown and the boxes cleared.
inline void startRepricingWindow(const QString& folder, std::int32_t mag)
{
    fr7seam::enable();
    services6ResetForTests();
    dokEventResetForTests();
    dokseam::resetForTests();
    app_SaveResetForTests();
    app_CheckResetForTests();
    dokKindResetForTests();
    appSettings = AppSettings{};
    appSettings.SysStart = QStringLiteral("20240101");
    appSettings.ParamRoboczeProgramu = 1; // no viewed-list entries
    appSettings.ParamWydruku = 0;
    appSettings.AutoDokument = 0;
    app_SettingsToEngine(); // as the start hands them to the engine
    dokBusy = false;
    dok__resetForTests();
    dokProgram.curBranch = fl4.branchId;
    dokProgram.curMag = mag;
    fl4.iniPath = QDir(folder).filePath(QStringLiteral("Solvshell.ini"));
    AskPZ_IniRead();
    app_ResetColumnCodeForTests();
    app_TowPanelResetForTests();
    fbm7setPictureFolder(QString());
    fbm7load();
    showMainWindow();
    ib7seam::clearBoxes();
}

inline void endRepricingWindow()
{
    fr7seam::disable();
    gp__Switch(0);
    mainWindowDestroyForTests();
    dokLinesTable = dokSecondTable = 0;
    dokEventResetForTests();
    tr4resetForTests();
    ll7resetForTests();
}

// The return's lines shown, its payment and date entered, the document marked changed.
inline void enterReturnHeader()
{
    g7ReadTable(dokLinesTable, false);
    app_ShowSums();
    app_FormWrite(hDokument, 37, QStringLiteral("Przelew"));
    app_FormWrite(hDokument, 46, QStringLiteral("15.03.2024"));
    OpenDok.DATA = QStringLiteral("20240315");
    OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 2);
}

// The receipt's lines at 0.55, the supplier's document `number` of 2024-03-15 entered.
inline void enterNewPrices(const QString& number)
{
    for (std::int32_t r = 1; r <= dokLines.count; ++r) dokLines[r].price = Money::fromUnits(5500);
    g7ReadTable(dokLinesTable, false);
    app_ShowSums();
    OpenDok.NUMER2 = number;
    app_FormWrite(hDokument, 12, OpenDok.NUMER2);
    OpenDok.DATA2 = QStringLiteral("20240315");
    app_FormWrite(hDokument, 15, QStringLiteral("15.03.2024"));
    OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 2);
}

} // namespace doktest
