// The stock history's two heavy paths on a real data folder: the recalculation of one item
// with 10 000 history lines and its checkpoints, and the incremental update of an issue
// against 1 000 open receipts.
#include "bench/trade/bench_station.h"

#include "trade/T3_HIST.h"

#include "platform/forms/testing/formtester.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

enum : int { F_ILOSC = 8, F_EXVAL = 10 };
constexpr std::int32_t kRecalcGoods = 1; // 10 000 lines
constexpr std::int32_t kOpenGoods = 2; // 1 000 open receipts
constexpr int kLines = 10000;
constexpr int kOpen = 1000;
constexpr std::int32_t kDay = 45000;

std::int32_t addLine(std::int32_t idf, std::int32_t idt, std::int32_t day, double qty, double price, bool receipt)
{
    return tradetest::append(hTowDok,
                             {{"IDLAN", fl4.branchId},
                              {"IDF", idf},
                              {"POZ", 1},
                              {"IDT", idt},
                              {"IDM", 1},
                              {"CDATA", day},
                              {"ILOSC", qty},
                              {"CENA", price},
                              {"RDOK", receipt ? QStringLiteral("P") : QStringLiteral("W")},
                              {"PM", receipt ? QStringLiteral("+H") : QStringLiteral("-H")}});
}

struct DataSet {
    QTemporaryDir dir;
    std::int32_t firstReceipt = 0;
    std::vector<std::int32_t> open;
    std::int32_t issue = 0;

    DataSet()
    {
        benchtrade::startStation(dir.path());
        fl4closeAll();
        tradetest::openInPasses([] { return sys4Open(0); });
        fl4closeAll();
        tradetest::openTables();
        sys4Open(0);
        ib7seam::answer(IB7_YES);
        ib7seam::answer(IB7_YES);
        his4LoadFifoLifo();
        // One item: receipts and issues over 2 500 days, with their checkpoints.
        std::int32_t idf = 1;
        for (int i = 0; i < kLines; ++i) {
            const bool receipt = i % 3 != 2;
            const std::int32_t day = kDay + i / 4;
            const double qty = receipt ? 10 : 12;
            const std::int32_t rec = addLine(++idf, kRecalcGoods, day, qty, 2.0 + (i % 7) * 0.25, receipt);
            if (i == 0) firstReceipt = rec;
            sys4ApplyChange(QString(), 1, kRecalcGoods, day, Money::fromWhole(receipt ? 10 : -12));
        }
        his4Recalculate(QString(), 1, kRecalcGoods, QString());
        // Another item: 1 000 receipts of 1 000 each still open, and one issue after them.
        for (int i = 0; i < kOpen; ++i) {
            open.push_back(addLine(++idf, kOpenGoods, kDay + i, 1000, 3.0, true));
            sys4ApplyChange(QString(), 1, kOpenGoods, kDay + i, Money::fromWhole(1000));
        }
        issue = addLine(++idf, kOpenGoods, kDay + kOpen, 0, 0, false);
    }
};

DataSet& data()
{
    static DataSet d;
    return d;
}

// Nothing differs: the walk, the comparisons and the checkpoints.
void BM_RecalculateUnchanged(benchmark::State& state)
{
    data();
    for (auto _ : state) his4Recalculate(QString(), 1, kRecalcGoods, QString());
    state.counters["lines"] = his4RecalcLines();
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_RecalculateUnchanged)->Unit(benchmark::kMillisecond);

// The first receipt's quantity changes every time: every receipt's consumed quantity,
// every issue's value and every checkpoint are written again.
void BM_RecalculateShifted(benchmark::State& state)
{
    DataSet& d = data();
    double qty = 10;
    for (auto _ : state) {
        state.PauseTiming();
        qty = qty == 10 ? 9 : 10;
        z4go(hTowDok, d.firstReceipt);
        z4writeDouble(qty, hTowDok, F_ILOSC);
        z4flush(hTowDok);
        state.ResumeTiming();
        his4Recalculate(QString(), 1, kRecalcGoods, QString());
    }
    state.counters["writes"] = his4RecalcWrites();
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_RecalculateShifted)->Unit(benchmark::kMillisecond);

// From the middle of the history: the start state rebuilt from the checkpoint and lines.
void BM_RecalculateFromTheMiddle(benchmark::State& state)
{
    data();
    const QString date = fm4dateToDbf(kDay + kLines / 8);
    for (auto _ : state) his4Recalculate(QString(), 1, kRecalcGoods, date);
    state.counters["lines"] = his4RecalcLines();
}
BENCHMARK(BM_RecalculateFromTheMiddle)->Unit(benchmark::kMillisecond);

// The issue grows by 1 each time: one take from the oldest of 1 000 open receipts.
void BM_UpdateLineSmallIssue(benchmark::State& state)
{
    DataSet& d = data();
    double qty = 0;
    for (auto _ : state) {
        z4go(hTowDok, d.issue);
        z4writeDouble(++qty, hTowDok, F_ILOSC);
        z4flushRec(hTowDok);
        his4UpdateLine(Money::fromWhole(-1));
    }
}
BENCHMARK(BM_UpdateLineSmallIssue)->Unit(benchmark::kMicrosecond);

// An issue that takes from every one of the 1 000 open receipts (the receipts are opened
// again between the runs, outside the timing).
void BM_UpdateLineAcrossAllReceipts(benchmark::State& state)
{
    DataSet& d = data();
    for (auto _ : state) {
        state.PauseTiming();
        for (const std::int32_t rec : d.open) {
            z4go(hTowDok, rec);
            z4writeDouble(0, hTowDok, F_EXVAL);
        }
        z4go(hTowDok, d.issue);
        z4writeDouble(kOpen * 999.5, hTowDok, F_ILOSC);
        z4writeDouble(0, hTowDok, F_EXVAL);
        z4flush(hTowDok);
        state.ResumeTiming();
        his4UpdateLine(Money::fromUnits(-std::int64_t(kOpen) * 9995000));
    }
    state.SetItemsProcessed(state.iterations() * kOpen);
}
BENCHMARK(BM_UpdateLineAcrossAllReceipts)->Unit(benchmark::kMillisecond);

} // namespace
