// The diagnostics program's run of every test (the whole history and the settlement sums
// included) on a data folder of 2 000 goods and 50 000 document lines: 2 000 documents of
// 25 lines (receipts and issues in turn over 200 days, their stock records, checkpoints and
// delivery lots written with them), 50 contractors of which 5 replaced by newer versions,
// 200 supplier settlements of 5 lines. The first run repairs what the direct writes left
// (the document totals, the settlement sums, the contractors' references, the goods'
// flags); the second finds nothing. The clock is frozen, so the boxes' pauses take no
// time; the time of each test is a counter (ms_<bit>), the report files' lines are others.
// With SCALE_SET (bench/scale/scale_set.h) the run takes a copy of a data set of the demo
// builder instead, and counts the tables the run changed (changed_tables): 0 on a sound set.
#include "bench/scale/scale_set.h"
#include "bench/trade/bench_station.h"

#include "programs/checkup/AA_EVNT.h"
#include "programs/checkup/AP_INIT.h"

#include "data/T3_DBF_R.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_VAT.h"

#include "platform/system/sysclock.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

constexpr int kGoods = 2000;
constexpr int kDocuments = 2000;
constexpr int kLinesEach = 25; // 50 000 lines
constexpr int kContractors = 50;
constexpr int kSettlements = 200;
constexpr std::int32_t kFirstDay = 45000;

using benchtrade::add;

struct DataSet {
    QTemporaryDir dir;

    DataSet()
    {
        if (!benchscale::setFolder().isEmpty()) {
            if (!benchscale::startOnSet(dir.path())) std::exit(1);
            chkResetForTests();
            while (chk4OpenTables()) { }
            roz4LoadOrder();
            vat4Load();
            sysclock::setNow(QDateTime::currentDateTime());
            return;
        }
        benchtrade::startStation(dir.path());
        const QString b = fl4.branchId;
        for (const auto& open : std::initializer_list<std::function<dbHndl()>>{
                 [] { return sys4Open(0); }, [] { return dbf4openRozlicz(hRozlicz, 0); },
                 [] { return dbf4openTowRoz(hTowRoz, 0); }}) {
            fl4closeAll();
            tradetest::openInPasses(open);
        }
        fl4closeAll();
        tradetest::openTables();
        sys4Open(0);
        dbf4openRozlicz(hRozlicz, 0);
        dbf4openTowRoz(hTowRoz, 0);
        tradetest::seedDictionary();
        mag4InitTable();
        ib7seam::answer(IB7_YES);
        ib7seam::answer(IB7_YES);
        his4LoadFifoLifo();
        vat4Load();
        for (int g = 1; g <= kGoods; ++g) benchtrade::addGoodsItem(g, false);
        z4flush(hTowHurt);
        for (int c = 1; c <= kContractors; ++c)
            add(hOsoby,
                {{"IDLAN", b},
                 {"IDDK", c},
                 {"INDEKS", c},
                 {"NAZWA", QStringLiteral("Kontrahent %1").arg(c)},
                 {"OLD", c % 10 == 0 ? QStringLiteral("*") : QString()},
                 {"IDFPS", c % 10 == 0 ? c - 1 : 0}});
        z4flush(hOsoby);
        // Receipts and issues in turn; an issue takes half of what the receipt before it
        // brought of each item, so that no stock goes below zero. Each item's receipts are
        // one delivery lot (TOW_PZ), what was issued of it sold from the lot.
        std::map<int, std::pair<double, double>> moved; // goods: received, issued
        int received = 0;
        for (int d = 1; d <= kDocuments; ++d) {
            const bool receipt = d % 2 == 1;
            const std::int32_t day = kFirstDay + (d - 1) / 10;
            add(hDokument,
                {{"IDLAN", b},
                 {"IDF", d},
                 {"NUMWEW", d},
                 {"IDDK", 1 + d % kContractors},
                 {"IDDK2", 1 + d % kContractors},
                 {"RDOK", receipt ? QStringLiteral("P") : QStringLiteral("W")},
                 {"FLAGS", QStringLiteral("0")}});
            z4writeDate(fm4dateToDbf(day), hDokument, 14);
            for (int p = 1; p <= kLinesEach; ++p) {
                const int g = 1 + (received - kLinesEach + p - 1 + (receipt ? kLinesEach : 0)) % kGoods;
                const double qty = receipt ? 10 : 5;
                add(hTowDok,
                    {{"IDLAN", b},
                     {"IDF", d},
                     {"POZ", p},
                     {"IDT", g},
                     {"IDM", 1},
                     {"CDATA", day},
                     {"ILOSC", qty},
                     {"CENA", 2.0 + (g % 7) * 0.25},
                     {"VAT", 2},
                     {"FLAGS", QStringLiteral("0")},
                     {"RDOK", receipt ? QStringLiteral("P") : QStringLiteral("W")},
                     {"PM", receipt ? QStringLiteral("+H") : QStringLiteral("-H")}});
                (receipt ? moved[g].first : moved[g].second) += qty;
                sys4ApplyChange(QString(), 1, g, day, Money::fromWhole(receipt ? 10 : -5));
            }
            if (receipt) received += kLinesEach;
        }
        z4flush(hDokument);
        z4flush(hTowDok);
        for (const auto& [g, m] : moved) {
            const double stock = m.first - m.second;
            add(hTowMag,
                {{"IDLAN", b},
                 {"IDM", 1},
                 {"IDT", g},
                 {"ILOSC", stock},
                 {"DYSP", stock},
                 {"FLAGS", QStringLiteral("0")}});
            add(hTowPz,
                {{"IDLAN", b},
                 {"IDF", 1},
                 {"RDOK", QStringLiteral("P")},
                 {"CDATA", kFirstDay},
                 {"POZ", 1},
                 {"IDT", g},
                 {"IDD", 2},
                 {"TYP", QStringLiteral("G")},
                 {"ILE", m.first},
                 {"ILESPRZ", m.second}});
        }
        z4flush(hTowMag);
        z4flush(hTowPz);
        for (int s = 1; s <= kSettlements; ++s) {
            const QString idr = QStringLiteral("%1").arg(s, 6, 10, QLatin1Char('0'));
            add(hRozlicz, {{"IDLAN", b}, {"IDR", idr}, {"IDD", 1 + s % kContractors}});
            for (int lp = 1; lp <= 5; ++lp)
                add(hTowRoz,
                    {{"IDLAN", b},
                     {"IDR", idr},
                     {"LP", lp},
                     {"STATUS", lp % 2 ? QStringLiteral("F") : QStringLiteral("P")},
                     {"ILOSC", double(lp)},
                     {"CENA", 1.5 * lp},
                     {"VAT", 2}});
        }
        z4flush(0);
        z4unlockAll();
        // The program's own start of its tables, as on a workstation.
        fl4closeAll();
        chkResetForTests();
        while (chk4OpenTables()) { }
        roz4LoadOrder();
        sysclock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    }
};

DataSet& data()
{
    static DataSet d;
    return d;
}

// One run of every test, each test's time a counter.
// The bytes of the set's tables, to tell what a run changed.
std::map<QString, QByteArray> tableBytes()
{
    std::map<QString, QByteArray> bytes;
    const QDir d(data().dir.path() + QStringLiteral("/DANE"));
    for (const QString& f :
         d.entryList({QStringLiteral("*.DBF"), QStringLiteral("*.dbf"), QStringLiteral("*.FPT")}, QDir::Files)) {
        QFile file(d.filePath(f));
        if (file.open(QIODevice::ReadOnly)) bytes[f] = file.readAll();
    }
    return bytes;
}

void runEveryTest(benchmark::State& state)
{
    data();
    const bool onSet = !benchscale::setFolder().isEmpty();
    const std::map<QString, QByteArray> before = onSet ? tableBytes() : std::map<QString, QByteArray>{};
    std::map<std::int32_t, double> ms;
    for (auto _ : state) {
        QElapsedTimer clock;
        std::int32_t current = 0;
        chk4SetTestObserver([&](std::int32_t bit) {
            if (current != 0) ms[current] += double(clock.nsecsElapsed()) / 1e6;
            current = bit;
            clock.restart();
        });
        chkMask = 255 | 512 | 1024;
        chkStockControl = -1;
        ib7seam::answer(IB7_YES);
        clock.start();
        if (chk4Run(QString()) != 1) state.SkipWithError("the run did not start");
        ms[current] += double(clock.nsecsElapsed()) / 1e6;
        chk4SetTestObserver(nullptr);
    }
    for (const auto& [bit, t] : ms) state.counters["ms_" + std::to_string(bit)] = t / double(state.iterations());
    // What the last run found: the lines of its stock reports, the records it walked.
    for (const char* name : {"CMP_TMHI.LOG", "CMP_TMT2.LOG", "RES_UPD.LOG"}) {
        QFile f(data().dir.path() + QStringLiteral("/DANE/") + QString::fromLatin1(name));
        state.counters[name] = f.open(QIODevice::ReadOnly) ? double(f.readAll().count('\n')) : -1;
    }
    state.counters["goods"] = z4recCount(hTowHurt);
    state.counters["lines"] = z4recCount(hTowDok);
    state.counters["stock"] = z4recCount(hTowMag);
    state.counters["documents"] = z4recCount(hDokument);
    if (onSet) {
        z4flush(0);
        const std::map<QString, QByteArray> after = tableBytes();
        int changed = 0;
        for (const auto& [name, bytes] : after) {
            const auto was = before.find(name);
            if (was == before.end() || was->second != bytes) {
                ++changed;
                QString at;
                if (was != before.end())
                    for (qsizetype i = 0, n = std::min(bytes.size(), was->second.size()), told = 0; i < n && told < 8;
                         ++i)
                        if (bytes[i] != was->second[i]) at += QStringLiteral(" %1").arg(i), ++told;
                std::fprintf(stderr, "the run changed %s at%s\n", qPrintable(name), qPrintable(at));
            }
        }
        state.counters["changed_tables"] = changed;
    }
}

void BM_CheckupFirstRun(benchmark::State& state) { runEveryTest(state); }
BENCHMARK(BM_CheckupFirstRun)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CheckupSecondRun(benchmark::State& state) { runEveryTest(state); }
BENCHMARK(BM_CheckupSecondRun)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
