// The suite manager's start, asking for the password switched off: from the start
// procedure's first phase to the launcher bar shown (settings read and written, the first
// run's marks, the splash, the login, the bar with its menus and icons, the timers armed).
// Each iteration starts afresh in a new program folder, so every start writes its settings
// file as a fresh installation does; the cold start (first windows of the process) is a
// benchmark of its own.
#include <QApplication>
#include <QWidget>

#include "programs/Solvshell/AA_EVNT.h"
#include "programs/Solvshell/AA_INIT.h"
#include "programs/Solvshell/AB_EVNT.h"
#include "programs/Solvshell/ACC_SUB.h"
#include "programs/Solvshell/AbLogoFrm.h"
#include "programs/Solvshell/BQ_INI.h"
#include "programs/Solvshell/PassFrm.h"
#include "programs/Solvshell/QuickFrm.h"
#include "programs/Solvshell/ShellPics.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_TIMER.h"
#include "ui/formseam.h"

#include "platform/forms/testing/formtester.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Installation {
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    QString prog;

    // A program folder whose users file switches asking for the password off.
    Installation()
    {
        prog = dir->filePath(QStringLiteral("prog"));
        QDir().mkpath(prog + QStringLiteral("/DANE"));
        resetProgramForTests();
        tim7resetForTests();
        fr7resetForTests();
        pl7resetForTests();
        passFrmResetForTests();
        a4resetForTests();
        sh4resetForTests();
        ini4 = ini4ShellState{};
        ini4setProgramFolder(prog);
        a4setFolders(prog, prog + QStringLiteral("/DANE"));
        a4setSettingsFile(prog + QStringLiteral("/Solvshell.ini"));
        (void)a4LoadUserFile(false);
        a4AskPassword = false;
        (void)a4SaveUserFile();
        a4resetForTests();
        sh4Install([] { sh4EndSteps(); });
    }
    ~Installation()
    {
        abLogoUnload();
        if (quickFrmExists()) quickFrm().hide();
        tim7resetForTests();
        forms::testing::processEvents();
    }
};

void once()
{
    static bool done = false;
    if (done) return;
    done = true;
    forms::testing::app();
    static QTemporaryDir runtime; // the DDE endpoints of this process alone
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    ib7seam::enable();
    fr7seam::enable();
    fbm7setPictureFolder(QString());
    fbm7load();
    sh4drawPictures();
}

void run(benchmark::State& state)
{
    once();
    for (auto _ : state) {
        Installation install;
        QElapsedTimer t;
        t.start();
        const int r = sh4Start();
        const bool shown = quickFrm().visible();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (r != 0 || !shown) {
            state.SkipWithError("the bar was not shown");
            return;
        }
    }
}

void BM_ShellColdStart(benchmark::State& state) { run(state); }
void BM_ShellStart(benchmark::State& state) { run(state); }

} // namespace

BENCHMARK(BM_ShellColdStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShellStart)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
