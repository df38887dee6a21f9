// The save of a 20-line invoice with its stock effect (approved: numbered, every line
// written under the journal, the stock of every item changed, its history, checkpoints and
// lots kept) on a demo-sized data folder: 2 000 goods in 5 warehouses, 50 000 stored lines,
// one document in five a receipt.
#include "bench/trade/bench_station.h"
#include "trade/tests/save_scenes.h"
#include "trade/tests/trade_fixture.h"

#include "trade/AP_ZAPIS.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T_TRANS.h"

#include "platform/forms/testing/formtester.h"

#include "platform/engine/engine.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kGoods = 2000;
constexpr int kWarehouses = 5;
constexpr int kLines = 50000;
constexpr int kLinesPerDocument = 20;

// An append, written out as the programs leave a record.
void add(dbHndl h, tradetest::Values values)
{
    if (z4appendStart(h, 0) != 0) return;
    z4blank(h);
    for (const auto& [name, value] : values) tradetest::put(h, name, value);
    z4append(h);
    z4flushRec(h); // as the programs leave a record: written out (the tables go to the device at the end)
}

struct Folder {
    QTemporaryDir dir;

    Folder()
    {
        forms::testing::app();
        resetProgramForTests();
        registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] {});
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        a4setAllRights();
        a4User.USERNAME = QStringLiteral("Demo");
        a4User.USERFULLNAME = QStringLiteral("Jan Demo");
        tradetest::startWorkstation(dir.path(), QStringLiteral("STAN1"));
        // TOW_SYS is made first: making a table closes every table open.
        tradetest::openInPasses([] { return sys4Open(0); });
        fl4closeAll();
        tradetest::openTables();
        sys4Open(0);
        b4_Enable(1);
        b4_Open();
        tradetest::seedDictionary();
        tradetest::seedWarehouses();
        tradetest::append(hMagazyny,
                          {{"IDLAN", fl4.branchId},
                           {"IDM", 5},
                           {"INDEKS", 5},
                           {"NAZWA", QStringLiteral("Filia")},
                           {"FLAGS", QStringLiteral("00")}});
        const QString b = fl4.branchId;
        for (int g = 1; g <= kGoods; ++g) {
            benchtrade::addGoodsItem(g, true);
            for (int m = 1; m <= kWarehouses; ++m)
                add(hTowMag,
                    {{"IDLAN", b},
                     {"IDM", m},
                     {"IDT", g},
                     {"ILOSC", 1000000.0},
                     {"DYSP", 1000000.0},
                     {"BLOK", QStringLiteral("_")},
                     {"FLAGS", QStringLiteral("0")}});
        }
        // The stored lines of earlier documents.
        const int documents = kLines / kLinesPerDocument;
        for (int doc = 1; doc <= documents; ++doc) {
            const bool receipt = doc % 5 == 1;
            add(hDokument,
                {{"IDLAN", b},
                 {"IDF", doc},
                 {"IDM", 1},
                 {"RDOK", QString::fromLatin1(receipt ? "P" : "V")},
                 {"TYP", QStringLiteral("Z")},
                 {"CHECK", QStringLiteral("E001")}});
            for (int l = 1; l <= kLinesPerDocument; ++l)
                add(hTowDok,
                    {{"IDLAN", b},
                     {"IDF", doc},
                     {"POZ", l},
                     {"IDT", (doc * 7 + l) % kGoods + 1},
                     {"IDM", 1},
                     {"CDATA", QStringLiteral("45000")},
                     {"ILOSC", receipt ? 20.0 : 1.0},
                     {"CENA", 1.0},
                     {"RDOK", QString::fromLatin1(receipt ? "P" : "V")},
                     {"PM", QString::fromLatin1(receipt ? "+H" : "-H")}});
        }
        for (dbHndl h : {hTowHurt, hTowMag, hDokument, hTowDok}) z4flush(h);
        savescene::linkCounters();
        his4LoadFifoLifo();
        roz4LoadOrder();
        dokSettings.paramProgramu = 0;
        dokProgram.curMag = 1;
    }
};

void BM_SaveInvoice(benchmark::State& state)
{
    static Folder folder;
    std::mt19937 rnd(7);
    const long syncsBefore = engine::fileSyncCount();
    for (auto _ : state) {
        state.PauseTiming();
        savescene::newDocument("V", tradetest::ids::client);
        for (int l = 0; l < kLinesPerDocument; ++l)
            savescene::addLine(static_cast<std::int32_t>(rnd() % kGoods) + 1, 1 + rnd() % 5, 1.0);
        const DokFormValues form = savescene::formOf(savescene::payTransfer);
        state.ResumeTiming();
        if (zap4Save(form, true) != 0) state.SkipWithError("save failed");
    }
    // Syncs per save, whatever its line count: three, all made by the commit (tr4Commit):
    // 1. the journal's entries (SYSLOG: the images before and the digests of the writes),
    //    before any record they guard is in a table (rewrites kept in the program,
    //    appends standing deleted);
    // 2. the data (the kept records and the appended records' marks written, then every
    //    table file the save wrote, in one sync of their file system),
    // 3. the commit mark (SYSLOG's BEGIN entry emptied).
    state.counters["fsyncs"] = benchmark::Counter(static_cast<double>(engine::fileSyncCount() - syncsBefore),
                                                  benchmark::Counter::kAvgIterations);
}
// The set-up alone, so that a count of the process's syscalls can take it off.
void BM_SetUpOnly(benchmark::State& state)
{
    static Folder folder;
    for (auto _ : state) benchmark::DoNotOptimize(folder.dir.path());
}
BENCHMARK(BM_SetUpOnly)->Iterations(1);

BENCHMARK(BM_SaveInvoice)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
