// What a user does on one document, timed on a data set of the demo builder (SCALE_SET, see
// scale_set.h): the index rebuild of the set, the reservation recount of a goods item (as the roll-back and the stock
// checks run it) and a new 20-line invoice saved and approved (wall and CPU per save, the
// fsyncs of each). Against the demo's own set and the larger ones, the figures show how the
// cost of one document grows with the data held.
//
//   SCALE_SET=build/scale/s10y1 build/release/bench/scale_bench
#include "bench/scale/scale_set.h"
#include "trade/tests/save_scenes.h"

#include "trade/AP_ZAPIS.h"
#include "trade/T3_CHECK.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_MAG.h"

#include "data/BQ_FMT.h"
#include "data/T3_DBF.h"
#include "platform/engine/engine.h"
#include "platform/system/sysclock.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRecountGoods = 50;
constexpr int kLinesPerDocument = 20;

struct Set {
    QTemporaryDir dir;
    bool ok = false;
    std::int32_t warehouse = 0; // the main warehouse
    std::int32_t client = 0; // a customer firm
    std::vector<std::int32_t> goods; // stocked goods items, in record order

    Set()
    {
        forms::testing::app();
        resetProgramForTests();
        if (!benchscale::startOnSet(dir.path())) return;
        if (!savescene::openTablesWithCheckpoints() || savescene::startSaving() == 0) return;
        // The branch is the set's.
        mag4Reload(true);
        if (mag4Entries().empty()) return;
        warehouse = mag4Entries().front().IDM;
        for (std::int16_t r = z4top(hOsoby); r == 0 && client == 0; r = z4skip(hOsoby, 1))
            if (z4readChars(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("TYP"))).trimmed().isEmpty()
                && z4readChars(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("FLAGS"))).trimmed() != QLatin1String("1"))
                client = z4readLong(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("IDDK")));
        const int fIdt = z4fieldNumber(hTowHurt, QStringLiteral("IDT"));
        const int fKodpas = z4fieldNumber(hTowHurt, QStringLiteral("KODPAS"));
        // Goods with a bar code are the stocked ones (services and the kit have none).
        for (std::int16_t r = z4top(hTowHurt); r == 0; r = z4skip(hTowHurt, 1))
            if (!z4readChars(hTowHurt, fKodpas).trimmed().isEmpty()) goods.push_back(z4readLong(hTowHurt, fIdt));
        savescene::linkCounters();
        his4LoadFifoLifo();
        roz4LoadOrder();
        mag4Reload(true);
        dokSettings.paramProgramu = 0;
        dokProgram.curMag = warehouse;
        ok = client != 0 && goods.size() > size_t(kRecountGoods);
    }
};

Set& set()
{
    static Set s;
    return s;
}

void countsOf(benchmark::State& state)
{
    state.counters["documents"] = z4recCount(hDokument);
    state.counters["lines"] = z4recCount(hTowDok);
    state.counters["goods"] = z4recCount(hTowHurt);
}

// The index rebuild of every table of the set, as the index rebuild program makes it (it runs
// first: the copy's indexes are then those of this build's tables).
void BM_IndexRebuild(benchmark::State& state)
{
    Set& s = set();
    if (!s.ok) return state.SkipWithError("no data set (SCALE_SET)");
    for (auto _ : state)
        for (const char* table : {"DOKUMENT", "TOW_DOK", "OSOBY", "BANKI", "FIRMY", "MAGAZYNY", "RABATY", "TOW_MAG",
                                  "TOW_PZ", "KASA", "NADPLATY", "TOW_KPL", "TOW_HURT", "KPIR"})
            if (dbf4reindex(QString::fromLatin1(table)) != 0) {
                state.SkipWithError("a rebuild failed");
                break;
            }
    countsOf(state);
}
BENCHMARK(BM_IndexRebuild)->Unit(benchmark::kMillisecond)->Iterations(1);

// The recount of one goods item's reservation in the main warehouse.
void BM_ReservationRecount(benchmark::State& state)
{
    Set& s = set();
    if (!s.ok) return state.SkipWithError("no data set (SCALE_SET)");
    int at = 0, corrected = 0;
    for (auto _ : state) corrected += chk4Rezerwacja(fl4.branchId, s.warehouse, s.goods[size_t(at++ % kRecountGoods)]);
    state.counters["corrected"] = corrected;
    state.counters["warehouse"] = s.warehouse;
    countsOf(state);
}
BENCHMARK(BM_ReservationRecount)->Unit(benchmark::kMillisecond)->Iterations(kRecountGoods);

// A new 20-line invoice on credit, saved and approved today.
void BM_SaveInvoice(benchmark::State& state)
{
    Set& s = set();
    if (!s.ok) return state.SkipWithError("no data set (SCALE_SET)");
    const QString today = sysclock::today().toString(QStringLiteral("yyyyMMdd"));
    const long syncsBefore = engine::fileSyncCount();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        savescene::newDocument(QStringLiteral("V"), s.client);
        OpenDok.DATA = today;
        for (int l = 0; l < kLinesPerDocument; ++l)
            savescene::addLine(s.goods[size_t(n * 37 + l * 11) % s.goods.size()], 1, 1.0);
        ++n;
        DokFormValues form = savescene::formOf(savescene::payTransfer);
        form.date = today;
        state.ResumeTiming();
        if (zap4Save(form, true) != 0 || OpenDok.NUMER.trimmed().isEmpty()) {
            QString boxes;
            for (const ib7seam::Box& b : ib7seam::boxes()) boxes += b.title + QLatin1Char(' ') + b.description + "; ";
            static std::string why;
            why = ("save failed: " + boxes).toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        ib7seam::clearBoxes();
    }
    state.counters["fsyncs"] = benchmark::Counter(static_cast<double>(engine::fileSyncCount() - syncsBefore),
                                                  benchmark::Counter::kAvgIterations);
    countsOf(state);
}
BENCHMARK(BM_SaveInvoice)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
