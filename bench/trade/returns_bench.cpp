// A return's preparation over a supplier with 20 000 delivery lots of 2 000 goods items in
// one warehouse: every lot walked, its receipt and receipt line found, V_PZ and V_TOW filled
// with their indexes closed and rebuilt once at the end.
#include "bench/trade/bench_station.h"

#include "trade/AP_V_TOW.h"
#include "trade/opendok.h"

#include "platform/forms/testing/formtester.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kGoods = 2000;
constexpr int kReceipts = 2000;
// Multiplied by kReceipts this gives the lot count, and divided by kGoods it gives ten lots per
// goods item.
constexpr int kLinesPerReceipt = 10; // 20 000 lots
constexpr std::int32_t kSupplier = 2;

using benchtrade::add;

// Each receipt line gets one lot carrying the same IDLAN, IDF, POZ and IDT, which ties the two
// together; kSupplier stands in both the receipt and the lot.
struct DataSet {
    QTemporaryDir dir;

    DataSet()
    {
        benchtrade::startStation(dir.path());
        tradetest::openTables();
        const QString b = fl4.branchId;
        for (int g = 1; g <= kGoods; ++g)
            add(hTowHurt,
                {{"IDLAN", b},
                 {"IDT", g},
                 {"NRT", QStringLiteral("N%1").arg(g)},
                 {"NAZWA", QStringLiteral("Towar %1").arg(g)},
                 {"GRUPA", 2},
                 {"FLAGS", QStringLiteral("0")}});
        for (int r = 1; r <= kReceipts; ++r) {
            add(hDokument,
                {{"IDLAN", b},
                 {"IDF", r},
                 {"IDDK2", kSupplier},
                 {"IDM", 1},
                 {"RDOK", QStringLiteral("P")},
                 {"TYP", QStringLiteral("Z---G1 ")},
                 {"NUMER", QStringLiteral("PZ/%1/2024").arg(r)}});
            for (int l = 1; l <= kLinesPerReceipt; ++l) {
                // Receipts take consecutive blocks of ten goods, wrapping at kGoods: receipt 1
                // holds goods 12 to 21, and receipt 200 starts at 1 + 2001 % 2000 = 2. No goods
                // item repeats within a receipt.
                const int goods = 1 + (r * kLinesPerReceipt + l) % kGoods;
                add(hTowDok,
                    {{"IDLAN", b},
                     {"IDF", r},
                     {"POZ", l},
                     {"IDT", goods},
                     {"IDM", 1},
                     {"RDOK", QStringLiteral("P")},
                     {"ILOSC", 10.0},
                     {"CENA", 1.5}});
                add(hTowPz,
                    {{"IDLAN", b},
                     {"IDF", r},
                     {"RDOK", QStringLiteral("P")},
                     {"POZ", l},
                     {"IDT", goods},
                     {"IDD", kSupplier},
                     {"TYP", QStringLiteral("G")},
                     {"ILE", 10.0},
                     {"ILESPRZ", 2.0}});
            }
        }
        // The add helper leaves its records unflushed, so the set is written out here once instead
        // of after each append.
        z4flush(0);
        OpenDok.RDOK = QStringLiteral("S");
        // This matches the IDM given to every receipt and line above.
        OpenDok.IDM = 1;
    }
};

DataSet& data()
{
    static DataSet d;
    return d;
}

void BM_PrepareReturn(benchmark::State& state)
{
    // Called ahead of the loop so that building the data set stays out of the measured time.
    data();
    for (auto _ : state) {
        // The close is timed along with the preparation. Closing at the start of a pass, not at
        // its end, leaves the last pass's tables open for the counters below.
        vt__CloseTow(); // nothing kept from the last preparation
        vt__PrepareZwrot(fl4.branchId, kSupplier, 1);
    }
    state.counters["lots"] = double(z4recCount(hVPz));
    state.counters["goods"] = double(z4recCount(hVTow));
}
BENCHMARK(BM_PrepareReturn)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
