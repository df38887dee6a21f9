// The global re-pricing of a whole catalogue through the document window: every goods item
// lies in one of three warehouses (taken in there by an approved receipt of the supplier),
// the user returns each goods item from its lot and takes it in again at a new price. A
// document holds at most towMaxLines lines, so a catalogue above that is re-priced by
// several runs one after another, each of an equal share of the goods (as a user splits it,
// by ranges of the goods list); the catalogue of 2 000 goods is one run.
//
// Each run is timed in its three phases as the approval sequences them: the first half
// (transfers into the return's warehouse, the return saved), the second half (the receipt
// saved, the transfers back, the commit) and the log with the print window (cancelled).
// The counters give each phase per goods item and the journal's fsyncs per run.
#include "bench/trade/bench_station.h"
#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/AP_MENU.h"
#include "programs/Dokument/AP_PRZEC.h"
#include "programs/Dokument/DOK_CHECK.h"
#include "programs/Dokument/DOK_CMD.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/DOK_LINES.h"
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/services6.h"
#include "programs/Dokument/settings.h"
#include "programs/Dokument/tests/repricing_scene.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/AP_TOWZAP.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T_TRANS.h"
#include "trade/tests/save_scenes.h"
#include "trade/tests/trade_fixture.h"

#include "data/T3_DEF.h"
#include "platform/engine/engine.h"
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"
#include "views/MV_C7.h"
#include "views/MV_G4.h"
#include "views/g7memory.h"
#include "views/MV_LL7.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace tradetest;

constexpr int kWarehouses = 3;
constexpr double kLotQty = 5;
constexpr double kReturned = 2;
constexpr int kReceiptLines = 500;

// A lot of an approved receipt: the goods item, its receipt's id and its TOW_PZ record.
struct Lot {
    std::int32_t goods = 0, idf = 0, rec = 0, line = 0;
};

// Appended without a flush each: the set is written once at the end.
void add(dbHndl h, Values values)
{
    if (z4appendStart(h, 0) != 0) return;
    z4blank(h);
    for (const auto& [name, value] : values) put(h, name, value);
    z4append(h);
}

// A workstation on a fresh folder: the catalogue, three active warehouses, the supplier,
// the stock of goods item g in warehouse 1 + g % 3 from receipts of 500 lines, the
// document window shown.
struct Station {
    QTemporaryDir dir;
    std::vector<Lot> lots; // by goods item, from 1

    explicit Station(int goods)
    {
        forms::testing::app();
        resetProgramForTests();
        registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] {});
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        fw7install({fw7MessageBox});
        a4setAllRights();
        a4User.USERNAME = QStringLiteral("Demo");
        a4User.USERFULLNAME = QStringLiteral("Jan Demo");
        sysclock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        startWorkstation(dir.path(), QStringLiteral("STAN1"));
        tr4resetForTests();
        towzap_resetForTests();
        zap4resetForTests();
        if (!savescene::openTablesWithCheckpoints()) std::abort();
        b4_Enable(1);
        b4_Open();
        seedDictionary();
        mag4InitTable();
        const QString b = fl4.branchId;
        for (std::int32_t m = 2; m <= kWarehouses; ++m)
            add(hMagazyny,
                {{"IDLAN", b},
                 {"IDM", m},
                 {"INDEKS", m},
                 {"NAZWA", QStringLiteral("Sklep %1").arg(m)},
                 {"FLAGS", QStringLiteral("00")},
                 {"KONTO", 2}});
        seedContractors();
        for (int g = 1; g <= goods; ++g) benchtrade::addGoodsItem(g, false);
        z4flush(0);
        savescene::linkCounters();
        mag4Load();
        ib7seam::answer(IB7_YES); // first in, first out
        ib7seam::answer(IB7_YES);
        his4LoadFifoLifo();
        roz4LoadOrder();
        dokSettings.paramProgramu = 0;
        lots.resize(static_cast<std::size_t>(goods) + 1);
        for (std::int32_t m = 1; m <= kWarehouses; ++m) receipts(m, goods);
        doktest::startRepricingWindow(dir.path(), 1);
    }
    ~Station()
    {
        doktest::endRepricingWindow();
        closeWorkstation();
        ib7seam::disable();
        forms::testing::processEvents();
    }

    // The approved receipts of the supplier's goods g with 1 + g % 3 == m into warehouse m,
    // of kReceiptLines lines each.
    void receipts(std::int32_t m, int goods)
    {
        int number = 0;
        for (int g = 1; g <= goods;) {
            savescene::newDocument(QStringLiteral("P"), ids::supplier);
            dok__SetMag(m);
            OpenDok.rozlCode = QStringLiteral("G0");
            OpenDok.NUMER2 = QStringLiteral("FZ/%1/%2/2024").arg(m).arg(++number);
            for (; g <= goods && dokLines.count < kReceiptLines; ++g)
                if (1 + g % kWarehouses == m) savescene::addLine(g, kLotQty, 0.40);
            if (dokLines.count == 0) break;
            if (zap4Save(savescene::formOf(savescene::payTransfer), true) != 0) std::abort();
            for (std::int32_t r = 1; r <= dokLines.count; ++r)
                lots[static_cast<std::size_t>(dokLines[r].IDT)] = {dokLines[r].IDT, OpenDok.IDF, dokLines[r].lotRec, r};
        }
    }

    // The return of goods first..last to the supplier from the main warehouse, opened as the
    // menu's re-pricing opens it, each line from its goods item's lot; approved into the
    // receipt of the same goods at new prices, ready to be approved in its turn.
    bool prepare(int first, int last)
    {
        appSettings.ActiveDok = QStringLiteral("S");
        app_SelectKind(QStringLiteral("S"));
        ib7seam::answer(IB7_YES); // "Przygotowanie globalnej przeceny towarów. Czy kontynuować?"
        app_MenuCommand(QStringLiteral("PRZECENA"));
        if (gp__Switch(-5) == 0 || !OpenDok.returnMode || dok__SetMag(1) != 0 || dok__SetOsoba(ids::supplier) != 0)
            return false;
        c7readRow(1, hOsoby, OpenDok.partyRecNo);
        for (int g = first; g <= last; ++g) {
            const Lot& lot = lots[static_cast<std::size_t>(g)];
            DokLine& l = savescene::addLine(g, kReturned, 0.40);
            l.srcDok = lot.idf;
            l.srcLine = lot.line;
            l.EXSTR = ut7packNum(lot.idf, 4) + ut7packNum(lot.line, 3);
            l.lotRec = lot.rec;
        }
        doktest::enterReturnHeader();
        fr7seam::step(QStringLiteral("AskPz command =OK"));
        if (app_Command(QStringLiteral("ZATWIERDZ")) != 0 || OpenDok.RDOK != QLatin1String("P")) return false;
        doktest::enterNewPrices(QStringLiteral("FZ/R%1/2024").arg(first));
        ib7seam::clearBoxes();
        return dokLines.count == last - first + 1;
    }
};

struct Phases {
    double firstMs = 0, secondMs = 0, logMs = 0;
    std::size_t documents = 0;
    long firstSyncs = 0, secondSyncs = 0, logSyncs = 0;
};

// The prepared receipt approved as the approval command does it after its question: the
// first half, the receipt's save with the second half inside it, the log and the print
// window. False when a half failed.
bool approve(Phases& p)
{
    QElapsedTimer t;
    long s = engine::fileSyncCount();
    t.start();
    if (gp__Save() != 0) return false;
    p.firstMs += static_cast<double>(t.nsecsElapsed()) / 1e6;
    p.firstSyncs += engine::fileSyncCount() - s;
    OpenDokRecord& d = OpenDok;
    s = engine::fileSyncCount();
    t.restart();
    d.dokState = QString(d.prof.approveTo);
    d.dokFlags = static_cast<std::int16_t>(d.dokFlags | 4);
    const std::int16_t r = app_SaveDok(1);
    d.dokFlags = static_cast<std::int16_t>(d.dokFlags & ~4);
    if (r != 0 || tr4InJournal() || gp__Phase() != 2) return false;
    p.secondMs += static_cast<double>(t.nsecsElapsed()) / 1e6;
    p.secondSyncs += engine::fileSyncCount() - s;
    s = engine::fileSyncCount();
    t.restart();
    fr7seam::step(QStringLiteral("PrintDokPrzec command =ANULUJ"));
    gp__LogAndPrint();
    gp__Switch(0);
    p.documents += gp__Docs().size();
    p.logMs += static_cast<double>(t.nsecsElapsed()) / 1e6;
    p.logSyncs += engine::fileSyncCount() - s;
    return true;
}

void BM_Repricing(benchmark::State& state)
{
    const int goods = static_cast<int>(state.range(0));
    const int runs = (goods + towMaxLines - 1) / towMaxLines;
    Phases p;
    for (auto _ : state) {
        state.PauseTiming();
        Station station(goods);
        for (int run = 0; run < runs; ++run) {
            const int first = 1 + run * goods / runs, last = (run + 1) * goods / runs;
            if (!station.prepare(first, last)) {
                state.SkipWithError("the receipt could not be prepared");
                return;
            }
            state.ResumeTiming();
            const bool ok = approve(p);
            state.PauseTiming();
            if (!ok) {
                state.SkipWithError("the re-pricing failed");
                return;
            }
        }
        state.ResumeTiming();
    }
    const double perRun = 1.0 / (static_cast<double>(runs) * static_cast<double>(state.iterations()));
    const double perGoods = 1000.0 / (static_cast<double>(goods) * static_cast<double>(state.iterations()));
    state.counters["runs"] = runs;
    state.counters["documents_per_run"] = static_cast<double>(p.documents) * perRun;
    state.counters["first_us_per_goods"] = p.firstMs * perGoods;
    state.counters["second_us_per_goods"] = p.secondMs * perGoods;
    state.counters["log_us_per_goods"] = p.logMs * perGoods;
    state.counters["total_us_per_goods"] = (p.firstMs + p.secondMs + p.logMs) * perGoods;
    state.counters["first_fsyncs_per_run"] = static_cast<double>(p.firstSyncs) * perRun;
    state.counters["second_fsyncs_per_run"] = static_cast<double>(p.secondSyncs) * perRun;
    state.counters["log_fsyncs_per_run"] = static_cast<double>(p.logSyncs) * perRun;
}
BENCHMARK(BM_Repricing)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
