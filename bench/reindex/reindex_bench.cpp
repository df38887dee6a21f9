// The index rebuild program's run over the demo data set (every table's index deleted and
// built again, the log written), and the rebuild of a TOW_DOK of 100 000 lines with its
// four tags.
#include "programs/Reindex/RI_MAIN.h"

#include "tools/demodata/demodata.h"
#include "programs/Solvshell/ACC_SUB.h"

#include "data/BQ_DBLIST.h"
#include "platform/engine/c4.h"
#include "data/BQ_FILE.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/fwstart.h"

#include "platform/forms/testing/formtester.h"
#include "platform/text/winpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Puts the process into a state where a run needs no user: the registered handler just sets its
// last argument to 0, and message boxes go through the seam, which answers IB7_OK by default. It
// resets the program first, so it can be called again after other code has changed the
// registration.
void install()
{
    forms::testing::app();
    resetProgramForTests();
    registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] {});
    fw7install({fw7MessageBox});
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
}

void BM_ReindexDemo(benchmark::State& state)
{
    install();
    QTemporaryDir dir;
    const QString prog = dir.filePath(QStringLiteral("prog"));
    QDir().mkpath(prog);
    a4setFolders(prog, prog + QStringLiteral("/DANE/"));
    a4AdminId = QStringLiteral("ADMIN");
    a4AdminPassword = a4HashPassword(QStringLiteral("admin123"));
    demo::Settings s;
    s.programFolder = prog;
    s.salesPassword = QStringLiteral("anna123");
    s.storePassword = QStringLiteral("marek123");
    // The system file comes first: if it cannot be written, the || skips the demo build. Either
    // failure returns before riStart, so there is no riEnd to make up for.
    if (a4WriteSysFile(false) != 0 || demo::build(s).result != demo::DEMO_BUILT) {
        state.SkipWithError("the demo data were not built");
        return;
    }
    // The demo builder ran in this same process, so the program registration, the folder and fl4
    // are set afresh. Otherwise the rebuild would start with whatever settings the builder left
    // behind.
    resetProgramForTests();
    install();
    fl4setProgramFolder(prog);
    fl4 = fl4Settings{};
    riStart();
    for (auto _ : state) {
        if (ri_Run(QStringLiteral("NOASK")) != RI_DONE) state.SkipWithError("the run failed");
    }
    // What the last run logged: every attempt "(OK)".
    QFile log(winpath::resolve(fl4.indexFolder + QStringLiteral("reindex.log"), fl4programFolder()));
    // A log that cannot be opened gives an empty text, and both counters then read 0 instead of
    // stopping the benchmark.
    const QString text = log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
    state.counters["ok_lines"] = double(text.count(QStringLiteral("(OK)")));
    state.counters["failed_lines"] = double(text.count(QStringLiteral("(!!?)")));
    riEnd();
}
BENCHMARK(BM_ReindexDemo)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReindexTowDok100k(benchmark::State& state)
{
    install();
    QTemporaryDir dir;
    fl4setProgramFolder(dir.path());
    fl4 = fl4Settings{};
    riStart();
    fileOptions = FL4_NOBOX | FL4_QUIET;
    hTowDok = 0;
    // One open may not yield a handle at once in a new folder, so it is tried up to five times,
    // until hTowDok is no longer 0.
    for (int pass = 0; pass < 5 && hTowDok == 0; ++pass) dbf4openTowDok(hTowDok, 0);
    if (hTowDok == 0) {
        state.SkipWithError("TOW_DOK not made");
        return;
    }
    // The data layer lets go of TOW_DOK before the engine opens the same file below, and the
    // handle is cleared because it no longer refers to an open table.
    fl4closeAll();
    hTowDok = 0;
    // The lines appended straight through the engine, without the index (the rebuild
    // makes it).
    {
        CODE4* c = d4init_v();
        // With automatic opening off, d4open leaves the production index closed, so the 100 000
        // appends maintain no tags.
        code4autoOpen(c, 0);
        DATA4* d
            = d4open(c,
                     QFile::encodeName(winpath::resolve(fl4.dataFolder + QStringLiteral("TOW_DOK"), fl4programFolder()))
                         .constData());
        if (!d) {
            state.SkipWithError("TOW_DOK not opened");
            return;
        }
        char text[32];
        for (int i = 0; i < 100000; ++i) {
            d4appendStartVB(d, 0);
            d4blank(d);
            d4recall(d);
            // Fields are addressed by their number, counted from 1, so a change in the column
            // order of TOW_DOK must be followed here.
            f4assign(d4fieldJVB(d, 1), "B");
            std::snprintf(text, sizeof text, "%07d", 1000000 + i / 5);
            f4assign(d4fieldJVB(d, 2), text);
            std::snprintf(text, sizeof text, "%04d", i % 5 + 1);
            f4assign(d4fieldJVB(d, 3), text);
            // 7919 has no factor in common with 5000, so the ids run through all 5000 values in
            // scattered order before repeating: i = 1 gives 1002919, i = 2 gives 1000838. The
            // largest product, 99999 * 7919, is about 792 million and still fits an int.
            std::snprintf(text, sizeof text, "%07d", 1000000 + (i * 7919) % 5000);
            f4assign(d4fieldJVB(d, 4), text);
            f4assign(d4fieldJVB(d, 5), "001");
            f4assign(d4fieldJVB(d, 14), "+H");
            d4append(d);
        }
        d4close(d);
        code4initUndo(c);
    }
    for (auto _ : state) {
        if (ri_Reindex(QStringLiteral("TOW_DOK")) != 0) state.SkipWithError("the rebuild failed");
    }
    state.counters["records"] = double(ri_RecCount(QStringLiteral("TOW_DOK")));
    // Whole kilobytes, since the division is between integers; a missing index file would show as
    // 0.
    state.counters["index_kb"] = double(
        QFileInfo(winpath::resolve(fl4.indexFolder + QStringLiteral("TOW_DOK.CDX"), fl4programFolder())).size() / 1024);
    riEnd();
}
BENCHMARK(BM_ReindexTowDok100k)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
