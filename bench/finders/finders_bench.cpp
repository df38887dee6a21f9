// The two search programs' scans over whole tables, as the programs open them (read-only,
// without index files): 20 000 goods without a hit; the same goods with "Tylko gdy &stan
// >0" and a hit every 500 records, each hit with stock in two warehouses (its stock summed
// through TOW_MAG's tag); 5 000 contractors without a hit.
#include "trade/T_SEEKTH.h"
#include "trade/seekprogram.h"
#include "trade/tests/trade_fixture.h"

#include "ui/MV_IBOX.h"

#include "platform/forms/testing/formtester.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times complete searches through a goods table or a contractors table. Station fills one of the
// two in a temporary folder, closes it and has the search program open its tables again; scan then
// drives the program's form batch by batch until its progress panel reaches 100 percent. The form
// and the table handles are shared by the whole process, so each Station resets them at its start
// and end, and two must not live at once.
constexpr int kGoods = 20000;
constexpr int kParties = 5000;

struct Station {
    QTemporaryDir dir;
    explicit Station(bool goods)
    {
        forms::testing::app();
        resetProgramForTests();
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        tradetest::startWorkstation(dir.path(), QStringLiteral("TEMP"));
        tradetest::openTables();
        const QString b = fl4.branchId;
        if (goods) {
            for (int n = 1; n <= kGoods; ++n) {
                // Goods 500, 1000 and so on up to 20 000 are hits: 40 of them, which makes 80
                // stock records below.
                const bool hit = n % 500 == 0;
                tradetest::append(hTowHurt,
                                  {{"IDLAN", b},
                                   {"IDT", n},
                                   {"NRT", QStringLiteral("T%1").arg(n)},
                                   {"NAZWA", (hit ? QStringLiteral("Zeszyt %1") : QStringLiteral("Towar %1")).arg(n)},
                                   {"CENAB", 1.23}});
                // Two records of 5 each give a hit a stock of 10, so it passes the condition of
                // stock above 0.
                if (hit)
                    for (int idm : {1, 2})
                        tradetest::append(hTowMag,
                                          {{"IDLAN", b},
                                           {"IDM", idm},
                                           {"IDT", n},
                                           {"ILOSC", 5.0},
                                           {"DYSP", 5.0},
                                           {"FLAGS", QStringLiteral("0")}});
            }
        } else {
            for (int n = 1; n <= kParties; ++n)
                tradetest::append(
                    hOsoby,
                    {{"IDLAN", b},
                     {"IDDK", n},
                     {"INDEKS", n},
                     {"NAZWA", QStringLiteral("Kontrahent %1").arg(n)},
                     {"NAZWASK", QStringLiteral("K%1").arg(n)},
                     {"ULNR", QStringLiteral("Ulica %1").arg(n % 300)},
                     {"KODMIASTO", QStringLiteral("00-%1 Miasto").arg(n % 900, 3, 10, QLatin1Char('0'))}});
        }
        fl4closeAll();
        sk4seam::resetForTests();
        sk4programInstall([] { appEndGoesOn(); });
        sk4programWindow(goods);
        // The tables are opened in passes; the call is repeated until it returns 0, and only then
        // is the form made ready.
        while ((goods ? sk4goodsfindTables() : sk4partyfindTables()) != 0) { }
        sk4Ready();
    }
    // This body runs before dir is destroyed, so the workstation is closed while its folder still
    // exists.
    ~Station()
    {
        sk4seam::resetForTests();
        tradetest::closeWorkstation();
    }
};

// The first batch and every "Następne" until the end of the table.
void scan(benchmark::State& state, bool goods, const char* text, int options)
{
    Station station(goods);
    SeekTh* f = sk4Form();
    int batches = 0;
    for (auto _ : state) {
        sk4Search(QString::fromUtf8(text), options);
        // The calls after the first pass no text and go on with the search already begun; a table
        // finished in the first batch leaves batches at 1.
        for (batches = 1; f->Panel0->floodPercent() < 100; ++batches) sk4Search(QString(), options);
    }
    state.counters["batches"] = batches;
    // The number of hits is read from a cell of the result grid; an empty cell counts as 0.
    state.counters["hits"] = f->DTable->cellText(1, 0).isEmpty() ? 0 : f->DTable->cellText(1, 0).toDouble();
}

void BM_GoodsWithoutAHit(benchmark::State& state) { scan(state, true, "nie ma takiego", 1); }
void BM_GoodsInStockEvery500(benchmark::State& state) { scan(state, true, "zeszyt", 1 | 64); }
void BM_ContractorsWithoutAHit(benchmark::State& state) { scan(state, false, "nie ma takiego", 1 | 2 | 4 | 8); }

// The fixed iteration count spares trial runs of scan, each of which would fill the whole table
// again.
BENCHMARK(BM_GoodsWithoutAHit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GoodsInStockEvery500)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ContractorsWithoutAHit)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
