#include "programs/Rabaty/AP_INIT.h"

#include "programs/Rabaty/AA_EVNT.h"
#include "programs/Rabaty/AP_G4.h"
#include "programs/Rabaty/RbTblFrm.h"

#include "uiext/MV_INI.h"

#include "views/statusline.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/FBmpFrm.h"
#include "ui/LoadForm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_SPY.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"
#include "ui/T_ACCESS.h"
#include "ui/fwstart.h"

#include "platform/forms/screen.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>

const QString kRbSection = QStringLiteral("Tabela Rabatów");

namespace {

bool g_ended = false;

QStringList faults() { return qEnvironmentVariable("SUITE_RB_FAULT").split(QLatin1Char(','), Qt::SkipEmptyParts); }

[[noreturn]] void endAtOnce()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

template <class F> void step(F body)
{
    try {
        body();
    } catch (const std::exception& e) {
        showPlainMessage(QStringLiteral(" MAIN:0,") + QString::fromUtf8(e.what()));
    }
}

} // namespace

std::int16_t rb4OpenTables()
{
    const dbHndl h = dbf4openRabaty(hRabaty, 0);
    rbinit::note(QStringLiteral("open RABATY %1").arg(h));
    if (h == 0) {
        z4closeAll();
        return -1;
    }
    const dbHndl s = slow4open(0);
    rbinit::note(QStringLiteral("open SLOWNIK %1").arg(s));
    if (s == 0) {
        z4closeAll();
        return -1;
    }
    if (faults().contains(QStringLiteral("engine-error"))) z4errorCode(-70);
    if (!z4openedWithoutError()) rbinit::note(QStringLiteral("tables error"));
    return 0;
}

void Main()
{
    using namespace rabaty;
    const int screenW = forms::Screen::width();
    const int screenH = forms::Screen::height();
    for (const QString& f : faults())
        if (f.startsWith(QLatin1String("append-"))) rbseam::failAppendAt(f.mid(7).toInt());
    // 1. - 4.
    step([] { LoadStart(5); });
    step([] { ut7singleInstance(); });
    step([screenW, screenH] {
        fl4.winX = 0;
        fl4.winY = screenH * 3 / 5;
        fl4.winWidth = screenW / 3;
        fl4.winHeight = screenH - screenH * 3 / 5;
        ib7setDefault(10, QString());
    });
    step([] {
        ut7setOwnSection(kRbSection);
        ini7ReadPrefs();
    });
    step([] { plugLoad(); });
    if (a4getUser() != 0) endAtOnce();
    if (!a4checkRight(97)) endAtOnce();
    // 5. - 6.
    step([] {
        fm4initFormats();
        kb7init(3);
        cr7init(3);
        kb7initKeys();
    });
    RbTblFrm* win = nullptr;
    step([&win] { win = rbWindowCreate(); });
    if (!win) return;
    // 7. - 9.
    step([] { z4initEngine(); });
    if (!dbEngine || appEndCalled()) return;
    {
        std::int16_t r = -1;
        while (r != 0 && !appEndCalled()) step([&r] { r = rb4OpenTables(); });
    }
    if (appEndCalled()) return;
    step([] { slow4fillDefaults(); });
    step([] { rbShowMatrix(); });
    rbinit::note(QStringLiteral("running"));
}

RbTblFrm* rbWindowCreate()
{
    using namespace rabaty;
    fbm7load();
    auto* win = new RbTblFrm();
    rbSetWindow(win);
    fl4setMainWindow(win);
    win->load();
    fi7addIcon(QStringLiteral("FB<C=WRITE><M 0,0><K KEY_F6><H 44><1>"), 0);
    fi7addIcon(QStringLiteral("FB<C=READ><M 0,1><K KEY_F7><H 45><2>"), -15);
    fi7addIcon(QStringLiteral("F<C=CLOSE><M 0,4><K KEY_F12><H 48><0>"), 45);
    fi7build(*win);
    kb7formLoad(*win);
    ft7formLoad(*win);
    win->Panel1->setVisible(false);
    win->setProperty("HelpContextID", 940);
    return win;
}

void rbShowMatrix()
{
    RbTblFrm* win = rabaty::rbWindow();
    if (!win) return;
    step([win] {
        tim7setTimer(*win->Timer1);
        st7init(win->StatusLine, 0, 1, 2, -1, -1, -1);
        spy7setLabel(win->Spy);
    });
    step([win] { rabaty::rb4LoadMatrix(*win->DTable1); });
    step([win] {
        win->show(0);
        LoadEnd();
        win->Panel1->setVisible(true);
        win->DTable1->setVisible(true);
        win->arrange();
        win->DTable1->setFocus();
        ft7linkReady();
    });
}

bool rbEndSteps()
{
    if (g_ended) return false;
    g_ended = true;
    try {
        ut7modalRelease();
        if (dbEngine) {
            z4closeAll();
            cb::code4initUndo(dbEngine);
            dbEngine = nullptr;
        }
        ini7WritePrefs();
    } catch (const std::exception&) {
    }
    rbinit::note(QStringLiteral("end"));
    return true;
}

void rbInstall(AppEndProc end)
{
    registerProgram(rabaty::mirvaEvent, std::move(end));
    fw7install({fw7MessageBox, fw7Balloons, fw7NoPockets});
    rabaty::g4install();
}

int rbMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Rabaty"));
    QGuiApplication::setApplicationDisplayName(kRbSection);
    rbInstall([] {
        rbEndSteps();
        if (plugFrm().serving()) plugFrm().unload();
        std::fflush(nullptr);
        std::_Exit(0);
    });
    Main();
    return app.exec();
}

namespace rbinit {

void note(const QString& line)
{
    const QString path = qEnvironmentVariable("SUITE_RB_TRACE");
    if (path.isEmpty()) return;
    QFile f(path);
    if (f.open(QIODevice::Append)) f.write(line.toUtf8() + "\n");
}

void resetForTests()
{
    delete rabaty::rbWindow();
    rabaty::rbResetForTests();
    g_ended = false;
}

} // namespace rbinit
