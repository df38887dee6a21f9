// The cash document save: a new KP of 20 lines on the demo data set, each line paying one
// open document, under the journal and the cash section, as the payments program saves it.
// Reported: the time of one save (median of the repetitions) and its syncs.
// Beside it a cash payment of one invoice: a KP of one line paying a grosz of one of the
// newest open documents, another each save. With SCALE_SET the data set is a copy of a kept
// set of the demo builder (scripts/scale) instead of the demo built afresh.
#include "programs/Kasa/KAS_SAVE.h"

#include "bench/support/program_start.h"

#include "tools/demodata/demodata.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T3_NAL.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"
#include "trade/kasfields.h"
#include "trade/tests/trade_fixture.h"

#include "data/CB_LOCKS.h"
#include "data/CB_USER.h"
#include "data/dictionary.h"
#include "platform/engine/engine.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kLines = 20;

struct Folder {
    QTemporaryDir dir;
    KasSave kp;
    std::vector<KasSave> payments; // one line each, the newest open documents first
    bool ready = false;

    Folder()
    {
        forms::testing::app();
        const QString prog = dir.filePath(QStringLiteral("prog"));
        QDir().mkpath(prog);
        if (benchstart::buildDemo(prog).result != demo::DEMO_BUILT) return;
        resetProgramForTests();
        tr4resetForTests();
        registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] {});
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        a4setAllRights();
        a4User.USERNAME = QString::fromLatin1(demo::salesUser);
        a4User.USERFULLNAME = QString::fromUtf8(demo::salesName);
        tradetest::startWorkstation(prog, QStringLiteral("TEMP"));
        if (!tradetest::openTables()) return;
        b4_Enable(1);
        b4_Open();
        u4setCounter(hKasa, F_KS_IDKP, QStringLiteral("KASIDKP"));
        slow4reload();
        kp.branch = fl4.branchId;
        kp.kind = QStringLiteral("K+N");
        kp.account = 1;
        kp.station = dok__CashDesk(a4User.USERNAME);
        kp.date = fm4today();
        // One grosz on each of 20 documents with something to pay.
        for (std::int16_t r = z4top(hDokument); r == 0 && kp.lines.size() < kLines; r = z4skip(hDokument, 1)) {
            if (!z4readChars(hDokument, F_DK_NALTYP).startsWith(QLatin1Char('N'))) continue;
            if (kp.contractor == 0) kp.contractor = z4readLong(hDokument, F_DK_IDDK2);
            kp.lines.push_back({0, z4readLong(hDokument, F_DK_IDF), z4readChars(hDokument, F_DK_RDOK),
                                z4readStr(hDokument, F_DK_NUMER), Money::fromUnits(100), Money()});
        }
        kp.sum = Money::fromUnits(100 * std::int64_t(kp.lines.size()));
        for (std::int16_t r = z4bottom(hDokument); r == 0 && payments.size() < 100; r = z4skip(hDokument, -1)) {
            if (!z4readChars(hDokument, F_DK_NALTYP).startsWith(QLatin1Char('N'))) continue;
            KasSave one = kp;
            one.contractor = z4readLong(hDokument, F_DK_IDDK2);
            one.lines = {{0, z4readLong(hDokument, F_DK_IDF), z4readChars(hDokument, F_DK_RDOK),
                          z4readStr(hDokument, F_DK_NUMER), Money::fromUnits(1), Money()}};
            one.sum = Money::fromUnits(1);
            if (one.contractor > 0) payments.push_back(one);
        }
        ready = kp.lines.size() == kLines && kp.contractor > 0 && kp.station > 0;
    }
};

Folder& theFolder()
{
    static Folder f;
    return f;
}

void BM_SaveKp20(benchmark::State& state)
{
    Folder& folder = theFolder();
    if (!folder.ready) {
        state.SkipWithError("no demo folder");
        return;
    }
    long syncs = 0;
    for (auto _ : state) {
        KasSave s = folder.kp;
        const long before = engine::fileSyncCount();
        if (kas__Save(s) != KAS_SAVED) state.SkipWithError("not saved");
        syncs += engine::fileSyncCount() - before;
    }
    // The syncs of a save, whatever its lines: the journal's commit makes them all (its
    // entries; the data, in one sync of the file system; the commit mark).
    state.counters["fsyncs"] = benchmark::Counter(static_cast<double>(syncs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SaveKp20)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_PayInvoice(benchmark::State& state)
{
    Folder& f = theFolder();
    if (!f.ready || f.payments.empty()) {
        state.SkipWithError("no open document to pay");
        return;
    }
    long syncs = 0;
    std::size_t at = 0;
    for (auto _ : state) {
        KasSave s = f.payments[at++ % f.payments.size()];
        const long before = engine::fileSyncCount();
        if (kas__Save(s) != KAS_SAVED) state.SkipWithError("not saved");
        syncs += engine::fileSyncCount() - before;
    }
    state.counters["fsyncs"] = benchmark::Counter(static_cast<double>(syncs), benchmark::Counter::kAvgIterations);
    state.counters["documents"] = z4recCount(hDokument);
    state.counters["cash_records"] = z4recCount(hKasa);
}
BENCHMARK(BM_PayInvoice)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
