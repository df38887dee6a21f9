// Every table of the suite created in an empty data folder (each open procedure in
// passes, as a program's start-up runs them), then all of them opened again with the
// structure check, as the next start does.
#include "data/BQ_FILE.h"
#include "data/CB_ENGINE.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "data/dictionary.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

// Kept at namespace scope because the lambdas in opens() capture nothing and need the same handle
// variable on each pass and each reopening.
dbHndl hRozlicz = 0, hTowRoz = 0, hKpir = 0, hRozTmp = 0;

const std::vector<std::function<dbHndl()>>& opens()
{
    static const std::vector<std::function<dbHndl()>> all = {
        [] { return dbf4openDokument(hDokument, 0); },
        [] { return dbf4openTowDok(hTowDok, 0); },
        [] { return dbf4openOsoby(hOsoby, 0); },
        [] { return dbf4openFirmy(hFirmy, 0); },
        [] {
            dbHndl h = 0;
            return dbf4openBanki(h, 0);
        },
        [] { return dbf4openTowHurt(hTowHurt, 0); },
        [] { return dbf4openTowMag(hTowMag, 0); },
        [] { return dbf4openTowPz(hTowPz, 0); },
        [] { return dbf4openTowKpl(hTowKpl, 0); },
        [] { return dbf4openMagazyny(hMagazyny, 0); },
        [] { return dbf4openKasa(hKasa, 0); },
        [] { return dbf4openNadplaty(hNadplaty, 0); },
        [] { return dbf4openRabaty(hRabaty, 0); },
        [] { return dbf4openRozlicz(hRozlicz, 0); },
        [] { return dbf4openTowRoz(hTowRoz, 0); },
        [] { return dbf4openKpir(hKpir, 0); },
        [] { return slow4open(0); },
    };
    return all;
}

// Opens every table as a start-up does: the whole sequence again after a pass in which
// an open gave 0 (something was created or repaired, every table closed).
int openAll()
{
    // The pass number is the result: if an open gives 0 on pass 1 and all succeed on pass 2, the
    // answer is 2; 1 means nothing had to be made. The limit of 100 stops a table that never opens
    // from looping forever.
    for (int pass = 1; pass <= 100; ++pass) {
        bool all = true;
        for (const auto& open : opens())
            if (open() == 0) {
                all = false;
                // Handles opened earlier in this pass are closed as well, so going on would leave
                // only the tail of the list open.
                break;
            }
        if (all) return pass;
    }
    return 0;
}

// A throwaway program folder with the program-wide settings and engine pointed at it. Those are
// globals, so two objects alive at once would overwrite each other's state.
struct Folder {
    QTemporaryDir dir;
    Folder()
    {
        fl4setProgramFolder(dir.path());
        fl4 = fl4Settings{};
        fl4.mainFolder = dir.path() + "\\";
        fl4.dataFolder = dir.path() + "\\DANE\\";
        fl4.indexFolder = fl4.dataFolder;
        fl4.localFolder = dir.path() + "\\TEMP\\";
        fileOptions = FL4_NOBOX | FL4_QUIET;
        dbListReset();
        slow4resetForTests();
        z4initEngine();
    }
    // Tables are closed before the engine is undone, and dir removes the folder only after this
    // body has run.
    ~Folder()
    {
        fl4closeAll();
        code4initUndo(dbEngine);
        dbEngine = nullptr;
    }
};

void BM_CreateEveryTable(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Made on the heap so that it can be deleted while the clock is paused; a local would end
        // after ResumeTiming and be counted.
        auto* folder = new Folder;
        state.ResumeTiming();
        const int passes = openAll();
        if (passes == 0 || dbf4openRozTmp(hRozTmp, ROZTMP_RECREATE) == 0 || dbf4createThTmp("THTMP") == 0) {
            state.SkipWithError("a table was not made");
            delete folder;
            break;
        }
        state.counters["passes"] = passes;
        state.PauseTiming();
        delete folder;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateEveryTable)->Unit(benchmark::kMillisecond);

void BM_OpenEveryTableWithTheCheck(benchmark::State& state)
{
    Folder folder;
    // An error set before the loop makes it run zero times, so no return is needed.
    if (openAll() == 0 || dbf4openRozTmp(hRozTmp, ROZTMP_RECREATE) == 0 || dbf4createThTmp("THTMP") == 0)
        state.SkipWithError("a table was not made");
    for (auto _ : state) {
        fl4closeAll();
        slow4resetForTests();
        z4initEngine();
        // Two passes would mean a table was created or repaired again, which is not the plain
        // reopening measured here.
        if (openAll() != 1 || dbf4openRozTmp(hRozTmp, 0) == 0 || dbf4openThTmp("THTMP") == 0) {
            state.SkipWithError("a table did not open at once");
            break;
        }
    }
}
BENCHMARK(BM_OpenEveryTableWithTheCheck)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform when QApplication is built, so this must come first; a value set by
    // the caller stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, [] {});
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
