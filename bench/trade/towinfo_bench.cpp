// The goods information window's page of the latest issues (page 7) for an item with
// 50 000 issue lines in its warehouse, each of its own document: the page walks back from
// the newest line through the index range, so its cost stays that of the rows shown.
// With SCALE_SET (bench/scale/scale_set.h) the same page on a copy of a data set of the demo
// builder, for the goods item with the most issue lines in its years.
#include "bench/scale/scale_set.h"
#include "bench/trade/bench_station.h"

#include "trade/TowInfo.h"

#include "platform/forms/testing/formtester.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <map>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 50000;
std::int32_t g_goods = tradetest::ids::goodsA;
constexpr std::int32_t kFirstDay = 44000;

struct DataSet {
    QTemporaryDir dir;

    DataSet()
    {
        if (!benchscale::setFolder().isEmpty()) {
            if (!benchscale::startOnSet(dir.path()) || !tradetest::openTables()) std::exit(1);
            // The goods item with the most issue lines.
            std::map<std::int32_t, int> lines;
            const int fIdt = z4fieldNumber(hTowDok, QStringLiteral("IDT"));
            const int fPm = z4fieldNumber(hTowDok, QStringLiteral("PM"));
            for (std::int32_t rec = 1, n = z4recCount(hTowDok); rec <= n; ++rec)
                if (z4go(hTowDok, rec) == 0 && z4readChars(hTowDok, fPm) == QLatin1String("-H"))
                    ++lines[z4readLong(hTowDok, fIdt)];
            int most = 0;
            for (const auto& [idt, count] : lines)
                if (count > most) most = count, g_goods = idt;
            show();
            return;
        }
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
                               {"IDT", g_goods},
                               {"IDM", 1},
                               {"CDATA", kFirstDay + i / 20},
                               {"ILOSC", 1.0},
                               {"EXVAL", 0.5},
                               {"RDOK", QStringLiteral("W")},
                               {"PM", QStringLiteral("-H")}});
        }
        show();
    }

    void show()
    {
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
        TInfo_Update(g_goods, false, -1);
        benchmark::DoNotOptimize(tinfo4form()->table->rows());
    }
    state.counters["rows"] = tinfo4form()->table->rows() - 1;
    state.counters["goods"] = g_goods;
    state.counters["lines"] = z4recCount(hTowDok);
}
BENCHMARK(BM_IssuesPageOf50000Lines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
