#include "programs/Solvshell/AA_INIT.h"
#include "ui/fwstart.h"

#include "programs/Solvshell/AA_EVNT.h"
#include "programs/Solvshell/AB_EVNT.h"
#include "programs/Solvshell/AbLogoFrm.h"
#include "programs/Solvshell/AccessControl.h"
#include "programs/Solvshell/MVC_PGPL.h"
#include "programs/Solvshell/BQ_INI.h"
#include "programs/Solvshell/QuickFrm.h"
#include "programs/Solvshell/ShellPics.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"

#include "platform/forms/screen.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kProgram = QStringLiteral("Solvshell");

int16 phase(int16 code) { return raiseEvent(code, EVSRC_GENERAL, 0); }

// Another copy answers on the program's topic: it is brought forward and this one ends,
// saying in a line on standard output which copy it handed itself to (its program folder).
// 1 handed to a copy of this program folder, 3 to a copy of another one, 0 none runs.
int handedToRunningCopy()
{
    pl7connect(kProgram, 0);
    if (!pl7connected()) return 0;
    // Asked as the programs ask for the user: the answer comes in its TalkMaster.
    QString folder = ft7execute(kProgram, QStringLiteral("PROGRAMFOLDER")).trimmed();
    if (folder.startsWith(QLatin1Char('*'))) folder.clear();
    (void)ft7execute(kProgram, QStringLiteral("ACTIVATE"));
    const QString own = QDir(ini4programFolder()).canonicalPath();
    const bool same = !folder.isEmpty() && QDir(folder).canonicalPath() == own;
    const QString where
        = folder.isEmpty() ? QStringLiteral("katalog programu nieznany") : QStringLiteral("katalog programu ") + folder;
    std::printf("%s\n",
                qPrintable(QStringLiteral("Solvshell: SOLVANTA już działa (") + where
                           + QStringLiteral("); przekazano do niej uruchomienie")
                           + (same ? QString() : QStringLiteral(", choć ten program stoi w ") + own)
                           + QLatin1Char('.')));
    std::fflush(stdout);
    return same ? 1 : 3;
}

} // namespace

int sh4Start()
{
    if (phase(1000) == 0)
        if (const int handed = handedToRunningCopy()) return handed;
    if (phase(1001) == 0) {
        abLogoFrm().show();
        QCoreApplication::processEvents();
    }
    ini4ReadShell();
    const int16 r = phase(1002);
    const int forms = r == 0 ? 9 : r;
    kb7initKeys();
    cr7init(forms);
    kb7init(forms);
    plugLoad();
    // The administration window announces the end when the current user is gone.
    acf_announceEnd = [] { sh4Broadcast(); };

    phase(1003);
    if (appEndCalled()) return 1;

    QuickFrm& bar = quickFrm();
    tim7attachForm(bar);
    phase(1004);
    sh4ShowMenus(true);
    bar.move(0, 0, forms::Screen::width(), 1230);
    sh4BarIcons();
    kb7formLoad(bar);
    phase(1014);
    ut7setWindowPos(bar, sh4.alwaysOnTop ? -1 : -2, 0, 0, 200 * 15, 50 * 15, 0x40);
    bar.layoutBar();
    phase(1014);
    if (phase(1005) == 0) tim7putDelayed(QStringLiteral("MHIDELOGO"), 2000);
    return 0;
}

bool sh4EndSteps()
{
    ut7modalRelease();
    sh4Broadcast();
    // The programs end on the broadcast: the suite manager goes once none of them holds
    // its line any more, so that a program's end that asks the suite manager something is
    // still answered. The bar stands meanwhile: a program that asks its user something at
    // its end does so while the suite is still there, and past the wait's limit the user
    // is asked whether to wait on for it ("Nie": the suite manager ends without it). A
    // program whose user cancelled its end (a row he keeps editing) keeps the suite.
    if (!sh4WaitForProgramsAsking(
            QStringLiteral("SOLVANTA zakończy pracę dopiero po zakończeniu pracy wszystkich programów. 'Nie' - "
                           "SOLVANTA zakończy pracę bez czekania na programy."))
        && !sh4endKeptBy().isEmpty())
        return false;
    // The end goes on, also without programs the user did not wait for: what they ask of
    // the service programs at their end is asked at the end.
    sh4AnnounceEndToServices();
    if (quickFrmExists()) quickFrm().hide();
    // From here every failure is left alone: the program ends in any case. The machine is
    // never shut down (ZamknijWin is only kept).
    try {
        ini4SaveShell();
    } catch (...) {
    }
    return true;
}

void sh4Install(AppEndProc end)
{
    registerProgram(sh4Hook, std::move(end));
    // The bar has no pockets and no table windows.
    fw7install({fw7MessageBox, fw7Balloons, fw7NoPockets});
}

int sh4Main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(kProgram);
    sh4Install([] {
        if (!sh4EndSteps()) {
            appEndGoesOn();
            return;
        }
        if (plugFrm().serving()) plugFrm().unload();
        std::fflush(nullptr);
        std::_Exit(0);
    });
    fbm7load();
    sh4drawPictures();
    // A copy of another program folder ran already: this start is told apart (exit 3).
    if (const int r = sh4Start(); r != 0) return r == 3 ? 3 : 0;
    return app.exec();
}
