// The discount matrix of 40 goods groups by 20 contractor groups: its load from RABATY into
// the grid, and its save of all 800 pairs under the file lock (the first save appends
// every pair, the later ones rewrite them).
#include "programs/Rabaty/AA_EVNT.h"
#include "programs/Rabaty/AP_G4.h"
#include "programs/Rabaty/AP_INIT.h"
#include "programs/Rabaty/RbTblFrm.h"

#include "trade/tests/trade_fixture.h"

#include "platform/forms/testing/formtester.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Both benchmarks work on one Matrix, which holds the open workstation, its temporary folder and
// the window whose DTable1 grid is loaded and saved. The constructor opens the tables before it
// fills the dictionary, and both groups are complete before the window and its matrix are made.
struct Matrix {
    QTemporaryDir dir;
    RbTblFrm* w = nullptr;
    Matrix()
    {
        forms::testing::app();
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        tradetest::startWorkstation(dir.path(), QStringLiteral("STAN1"));
        a4setAllRights();
        rbInstall([] { rbEndSteps(); });
        while (rb4OpenTables() != 0) {
        }
        slow4fillDefaults();
        // Adds only what the defaults left short: with 3 entries already there, i runs from 3 to
        // 19 and adds "Grupa 4" to "Grupa 20".
        for (int i = slow4groupSize(fl4.branchId, 6); i < 20; ++i)
            slow4addEntry(fl4.branchId, 6, QStringLiteral("Grupa %1").arg(i + 1), QStringLiteral("0%"), QString(),
                          QString(), false, QString(), QString());
        for (int i = slow4groupSize(fl4.branchId, 7); i < 40; ++i)
            slow4addEntry(fl4.branchId, 7, QStringLiteral("Towary %1").arg(i + 1), QStringLiteral("20"), QString(),
                          QString(), false, QString(), QString());
        w = rbWindowCreate();
        rbShowMatrix();
    }
    ~Matrix()
    {
        rbinit::resetForTests();
        tradetest::closeWorkstation();
    }
};

Matrix& matrix()
{
    // Never deleted, so the window and RABATY keep their state between calls and ~Matrix does not
    // run at exit.
    static Matrix* m = new Matrix();
    return *m;
}

void BM_Load(benchmark::State& state)
{
    Matrix& m = matrix();
    for (auto _ : state) rabaty::rb4LoadMatrix(*m.w->DTable1);
    // The grid has two rows and two columns besides the pairs: (40 + 2) by (20 + 2) gives 800.
    state.counters["cells"] = double((m.w->DTable1->rows() - 2) * (m.w->DTable1->cols() - 2));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state)
{
    Matrix& m = matrix();
    for (auto _ : state) {
        state.PauseTiming();
        rabaty::rb4BeginEdit(*m.w->DTable1);
        state.ResumeTiming();
        if (!rabaty::rb4SaveMatrix(*m.w->DTable1)) state.SkipWithError("save failed");
        // Edit mode is ended by hand, so the next rb4BeginEdit starts from the same state.
        rabaty::rbEditMode = false;
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

} // namespace
