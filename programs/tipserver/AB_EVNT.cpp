#include "programs/tipserver/AB_EVNT.h"

#include "programs/tipserver/AA_EVNT.h"
#include "programs/tipserver/FlyFrm.h"
#include "programs/tipserver/FlyHelp.h"
#include "programs/tipserver/PlugFrm.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/fwstart.h"

#include <QApplication>

void flhInstall()
{
    registerProgram(flhHook, [] { flh7end(); });
    // The plain messages (a balloon file that cannot be written, a DDE failure) are the
    // suite's message boxes.
    fw7install({fw7MessageBox});
}

int flhStart()
{
    // 1. A second copy ends at once.
    ut7singleInstance();
    // 2.
    FlhState& s = flh();
    s.table.assign(11, FlhRecord{});
    // 3.
    raiseEvent(EVNT_FLH_START, EVSRC_GENERAL, 0);
    // 4.
    flhDefaultOptions();
    flhDefaultColours();
    // 5.
    flhReadSettings();
    // 6.
    tips::plugFrm().load();
    // 7.
    FlyFrm& f = flyFrm();
    tim7setTimer(*f.Timer1);
    return 0;
}

int flhMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tipserver"));
    flhInstall();
    if (flhStart() != 0) return 0;
    return app.exec();
}
