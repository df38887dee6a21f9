#include "programs/Solvshell/AA_EVNT.h"

#include "programs/Solvshell/AB_EVNT.h"
#include "programs/Solvshell/ACC_SUB.h"
#include "programs/Solvshell/AbLogoFrm.h"
#include "programs/Solvshell/AccessControl.h"
#include "programs/Solvshell/BQ_INI.h"
#include "programs/Solvshell/PassFrm.h"
#include "programs/Solvshell/QuickFrm.h"

#include "ui/MV_TIMER.h"

#include "platform/system/sysproc.h"

#include <QCoreApplication>

namespace {

void phase1002()
{
    sh4FirstRun();
    a4setFolders(ini4programFolder(), ini4posix(ini4.dataFolder));
    a4setSettingsFile(ini4.path);
    a4SysDefaults();
    AbLogoFrm& logo = abLogoFrm();
    passFrmSplash = &logo;
    logo.show();
    QCoreApplication::processEvents(); // painted before the login
}

void phase1003()
{
    a4ReadAskPassword();
    if (!a4Login(sh4DataSetName())) {
        abLogoUnload();
        passFrmSplash = nullptr;
        appEnd();
    }
}

void phase1005()
{
    QuickFrm& bar = quickFrm();
    if (sh4.baseCaption.isEmpty()) sh4.baseCaption = bar.caption();
    const QString name = sh4DataSetName();
    bar.setCaption(name.isEmpty() ? sh4.baseCaption : sh4.baseCaption + QStringLiteral(" (dane: ") + name + ")");
    if (!sh4.menuShown) sh4ShowMenus(false);
    sh4ArmReportDesk();
    sh4ArmReindex(sh4.reindexTime);
    if (sh4.firstRun && sysproc::programExists(ini4programFolder(), QStringLiteral("firma.exe"))) {
        sysproc::startProgram(ini4programFolder(), QStringLiteral("firma.exe"));
        QCoreApplication::processEvents();
    }
}

} // namespace

void sh4Phase(int16& code, int16&, int16&, int16& result, bool& handled)
{
    switch (code) {
        case EVNT_COMMAND:
            // The windows' own commands: the login window (3) and the administration window (5).
            if (evntI[1] == 3) {
                const QString command = evntS[0];
                a4LoginCommand(command);
                handled = true;
            } else if (evntI[1] == 5) {
                const QString command = evntS[0];
                acf_Command(command);
                handled = true;
            }
            return;
        case EVNT_TIMER: sh4TimedAction(evntS[0]); return;
        case EVNT_INI_LOADED: sh4ReadSettings(); return;
        default: break;
    }
    if (code < 1000 || code > 1014) return;
    handled = true;
    switch (code) {
        case 1001:
            result = 1; // the splash is shown at phase 1002, after the settings
            break;
        case 1002: phase1002(); break;
        case 1003: phase1003(); break;
        case 1005: phase1005(); break;
        default: break; // 1000 keeps the second-copy test, 1014 declines the icon animation
    }
}

void sh4Hook(int16& code, int16& source, int16& handle, int16& result)
{
    bool handled = false;
    sh4Phase(code, source, handle, result, handled);
    if (handled) return;
    switch (code) {
        case EVNT_TIMER:
            if (evntS[0] == QLatin1String("MHIDELOGO")) {
                abLogoUnload();
                passFrmSplash = nullptr;
            }
            // "HIDEICONS" closes the icon panel, which comes with the launcher.
            if (evntS[0] == QLatin1String("HIDEICONS")) sh4.iconPanelOpen = false;
            break;
        case EVNT_INI_SAVE:
            sh4WriteBarOptions(evntS[0]);
            result = -1;
            break;
        case EVNT_INI_LOADED: sh4ReadBarOptions(); break;
        default: break;
    }
}
