// What a user does on one document, timed on a data set of the demo builder (SCALE_SET, see
// scale_set.h): the index rebuild of the set, the reservation recount of a goods item (as the roll-back and the stock
// checks run it) and a new 20-line invoice saved and approved (wall and CPU per save, the
// fsyncs of each), and the roll-back at the next start after a workstation killed in the middle of
// such a save (the journal's records put back, the stock and reservations of its goods
// recounted). Against the demo's own set and the larger ones, the figures show how the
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
#include "platform/engine/file.h"
#include "trade/T_TRANS.h"
#include "platform/system/sysclock.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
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
        ok = open();
    }

    // The tables open and a save ready, as the documents program leaves them at its start.
    bool open()
    {
        goods.clear();
        client = 0;
        if (!savescene::openTablesWithCheckpoints() || savescene::startSaving() == 0) return false;
        // The branch is the set's.
        mag4Reload(true);
        if (mag4Entries().empty()) return false;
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
        return client != 0 && goods.size() > size_t(kRecountGoods);
    }

    // The n-th new invoice of the benchmarks, its lines entered: the form's values.
    DokFormValues invoice(int n) const
    {
        const QString today = sysclock::today().toString(QStringLiteral("yyyyMMdd"));
        savescene::newDocument(QStringLiteral("V"), client);
        OpenDok.DATA = today;
        for (int l = 0; l < kLinesPerDocument; ++l)
            savescene::addLine(goods[size_t(n * 37 + l * 11) % goods.size()], 1, 1.0);
        DokFormValues form = savescene::formOf(savescene::payTransfer);
        form.date = today;
        return form;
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
    const long syncsBefore = engine::fileSyncCount();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const DokFormValues form = s.invoice(n++);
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

// The writes to the data folder's files (tables and indexes) since the count was cleared;
// at g_killAt the process stops dead, as a workstation that loses its power.
std::atomic<long> g_dataWrites{0};
long g_killAt = 0;
void countDataWrites(const char* what, const std::string& path, uint64_t, const char*, std::size_t)
{
    if (std::strcmp(what, "write") != 0 || path.find("/DANE/") == std::string::npos) return;
    if (++g_dataWrites == g_killAt) ::raise(SIGKILL);
}

// A new 20-line invoice's save killed half way through its writes to the tables (in a
// child process on the same copy, the tables closed here first), then the next start's
// check of the journal: the roll-back with the recount of its goods' stock and
// reservations, timed.
void BM_RollBackAfterKill(benchmark::State& state)
{
    Set& s = set();
    if (!s.ok) return state.SkipWithError("no data set (SCALE_SET)");
    // The writes of a whole save.
    const DokFormValues whole = s.invoice(1000);
    g_killAt = 0;
    g_dataWrites = 0;
    engine::setFileTrace(countDataWrites);
    const bool saved = zap4Save(whole, true) == 0;
    engine::setFileTrace(nullptr);
    const long writes = g_dataWrites;
    if (!saved || writes < 4) return state.SkipWithError("the save to count failed");
    ib7seam::clearBoxes();
    int n = 1001;
    bool rolledBack = true;
    for (auto _ : state) {
        state.PauseTiming();
        // Nothing of this process's stays open for the child to share: its open file
        // descriptions (and the locks on them) would outlive it here.
        fl4closeAll();
        b4_resetForTests();
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            if (!s.open()) ::_exit(3);
            const DokFormValues form = s.invoice(n);
            g_dataWrites = 0;
            g_killAt = writes / 2;
            engine::setFileTrace(countDataWrites);
            zap4Save(form, true);
            ::_exit(0);
        }
        ++n;
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            state.SkipWithError("the saving workstation was not killed");
            break;
        }
        // The next start: the tables opened, then the journal checked.
        if (!s.open()) {
            state.SkipWithError("the tables did not open again");
            break;
        }
        state.ResumeTiming();
        rolledBack = tr4CheckAtStart(1) && rolledBack;
    }
    if (!rolledBack) state.SkipWithError("nothing was rolled back");
    state.counters["save_writes"] = double(writes);
    state.counters["killed_at_write"] = double(writes / 2);
    countsOf(state);
}
BENCHMARK(BM_RollBackAfterKill)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
