// The goods information window's page of the latest issues (page 7) for an item with
// 50 000 issue lines in its warehouse, each of its own document: the page walks back from
// the newest line through the index range, so its cost stays that of the rows shown.
#include "bench/trade/bench_station.h"

#include "trade/TowInfo.h"

#include "platform/forms/testing/formtester.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 50000;
constexpr std::int32_t kGoods = tradetest::ids::goodsA;
constexpr std::int32_t kFirstDay = 44000;

struct DataSet {
    QTemporaryDir dir;

    DataSet()
    {
        benchtrade::startStation(dir.path());
        tradetest::openTables();
        tradetest::seedAll();
        const QString b = fl4.branchId;
        for (int i = 0; i < kLines; ++i) {
            const std::int32_t idf = 1000 + i;
            tradetest::append(hDokument,
                              {{"IDLAN", b},
                               {"IDF", idf},
                               {"IDM", 1},
                               {"RDOK", QStringLiteral("W")},
                               {"IDDK", tradetest::ids::client},
                               {"NUMER", QStringLiteral("WZ/%1/2024").arg(i + 1)}});
            tradetest::append(hTowDok,
                              {{"IDLAN", b},
                               {"IDF", idf},
                               {"POZ", 1},
                               {"IDT", kGoods},
                               {"IDM", 1},
                               {"CDATA", kFirstDay + i / 20},
                               {"ILOSC", 1.0},
                               {"EXVAL", 0.5},
                               {"RDOK", QStringLiteral("W")},
                               {"PM", QStringLiteral("-H")}});
        }
        TInfo_SetHost({dir.path() + QStringLiteral("/Solvshell.ini"), QStringLiteral("Dokumenty Solvanta"), nullptr,
                       nullptr, 0, 0});
        TInfo_ReadIni();
        tinfo4state().fit = false;
        TInfo_Show(true, false);
        tinfo4setPage(7);
    }
};

DataSet& data()
{
    static DataSet d;
    return d;
}

void BM_IssuesPageOf50000Lines(benchmark::State& state)
{
    data();
    for (auto _ : state) {
        TInfo_Update(kGoods, false, -1);
        benchmark::DoNotOptimize(tinfo4form()->table->rows());
    }
    state.counters["rows"] = tinfo4form()->table->rows() - 1;
}
BENCHMARK(BM_IssuesPageOf50000Lines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
