// Saving a settlement of 500 lines (F and P lots of one supplier, each with a quantity):
// the journal and the settlements section, the numbered header, 500 lines appended and 500
// lots raised, all kept by the engine until the journal's commit. Reported: the time of one
// save and the file syncs it makes.
#include "bench/rozlicz/roz_bench.h"

#include "programs/Rozlicz/AP_INIT.h"
#include "programs/Rozlicz/RozSave.h"

#include "data/CB_LOCKS.h"
#include "data/CB_USER.h"
#include "data/T3_DBF_R.h"
#include "data/dictionary.h"
#include "platform/engine/engine.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 500;
using benchroz::kSupplier;

struct DataSet {
    QTemporaryDir dir;

    DataSet()
    {
        benchroz::startStation(dir.path());
        a4setAllRights();
        tradetest::openTablesWith(
            {[] { return dbf4openRozlicz(hRozlicz, 0); }, [] { return dbf4openTowRoz(hTowRoz, 0); }});
        tradetest::seedDictionary();
        slow4setText(QStringLiteral("RZ/#N/#M/#R"), fl4.branchId, 30, 22, 7);
        b4_Enable(1);
        b4_Open();
        u4setCounter(hRozlicz, 2, QStringLiteral("RzIDR"));
        benchroz::addSupplier();
        for (int i = 0; i < kLines; ++i)
            benchroz::addLot(i, i % 2 ? QStringLiteral("P") : QStringLiteral("F"), 1000.0, 0.0, 0.0);
        z4flush(0);
    }
};

void BM_SaveSettlementOf500Lines(benchmark::State& state)
{
    static DataSet data;
    long syncs = 0;
    for (auto _ : state) {
        RozSave s = roz__SaveFromLots(fl4.branchId, kSupplier, 1, QStringLiteral("20261215"));
        for (RozSaveLine& l : s.lines) l.qty = Money::fromWhole(1);
        const long before = engine::fileSyncCount();
        if (roz__Save(s) != ROZ_SAVED) state.SkipWithError("not saved");
        syncs += engine::fileSyncCount() - before;
    }
    state.counters["lines"] = double(kLines);
    state.counters["fsyncs"] = benchmark::Counter(static_cast<double>(syncs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SaveSettlementOf500Lines)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
