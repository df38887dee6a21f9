// Closing a month of the ledger: March of 2 000 entries, the nine later months of 2 000
// entries each to renumber (18 000 entries rewritten through the journal), in one
// operation under the journal and the section 1024. Reported: the time of the close and
// its syncs.
#include "ledger_bench.h"

#include "trade/T_TRANS.h"

#include "platform/engine/engine.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 2000;
constexpr int kLaterMonths = 9;

struct Folder {
    QTemporaryDir dir;
    int shift = 0; // added to the later months' numbers before each close

    Folder()
    {
        taxbench::startLedger(dir.path());
        for (int month = 3; month <= 3 + kLaterMonths; ++month)
            for (int i = 0; i < kEntries; ++i) {
                z4appendStart(hKpir, 0);
                z4blank(hKpir);
                z4writeStr(fl4.branchId, hKpir, F_KP_IDLAN);
                z4writeLong(tb4Company, hKpir, F_KP_FIRMA);
                z4writeLong((month - 3) * kEntries + i + 1, hKpir, F_KP_NR);
                z4writeDate(QStringLiteral("2024%1%2").arg(month, 2, 10, QChar('0')).arg(28 - i % 28, 2, 10, QChar('0')),
                            hKpir, F_KP_DATA);
                z4writeStr(QStringLiteral("XX"), hKpir, F_KP_TYP);
                z4writeDouble(10.0 + i % 7, hKpir, F_KP_PRZYCH1);
                z4append(hKpir);
            }
        z4flush(hKpir);
    }

    // March open again, the later months' numbers moved on so that all of them renumber.
    void prepare()
    {
        shift += 5000;
        for (std::int32_t r = 1; r <= z4recCount(hKpir); ++r) {
            z4go(hKpir, r);
            if (z4readStr(hKpir, F_KP_TYP) != QLatin1String("XX") || z4readDate(hKpir, F_KP_DATA).mid(4, 2) == "03")
                continue;
            std::int32_t rec = r;
            z4lockWait(hKpir, rec, 0);
            z4writeLong(z4readLong(hKpir, F_KP_NR) + 5000, hKpir, F_KP_NR);
            z4flushRec(hKpir);
        }
        z4flush(hKpir);
        tb4OpenMonth(tb4Company, QStringLiteral("20240301"), false);
    }
};

void BM_CloseMonth(benchmark::State& state)
{
    static Folder folder;
    long syncs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        folder.prepare();
        z4flush(0);
        const long syncsBefore = engine::fileSyncCount();
        state.ResumeTiming();
        if (tb4CloseMonthData(tb4Company, QStringLiteral("20240301")) != 0) state.SkipWithError("not closed");
        syncs += engine::fileSyncCount() - syncsBefore;
        state.PauseTiming();
        if (tb4NextEntryNumber(tb4Company, QStringLiteral("20241231")) != kEntries * (kLaterMonths + 1) + 1)
            state.SkipWithError("not renumbered");
        state.ResumeTiming();
    }
    state.counters["fsyncs"] = benchmark::Counter(static_cast<double>(syncs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CloseMonth)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace
