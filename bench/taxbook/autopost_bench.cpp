// The ledger's automatic posting of a month of 5 000 approved documents (invoices, every
// fifth a receipt, every tenth a purchase, three lines each): the scan of the period, the
// list filled with every kind shown, and one run in one posting operation (journal and
// section 1024) on a fresh ledger. Reported: the time of each, per document as a counter.
// With SCALE_SET (bench/scale/scale_set.h) this month of a copy of a data set of the demo
// builder instead, which every set leaves open and unposted (the months before it posted
// and closed in order) with the documents of a month of the set's size: posted as the
// ledger program posts it, then the month closed after its posting.
#include "bench/scale/scale_set.h"
#include "bench/trade/ledger_bench.h"

#include "programs/taxbook/AP_INIT.h"
#include "programs/taxbook/AutoKsieguj.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include "platform/engine/engine.h"
#include "trade/T3_TAXBOOK.h"

#include <QDate>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <benchmark/benchmark.h>

namespace {

constexpr int kDocuments = 5000;
QString g_first = QStringLiteral("20240301"), g_last = QStringLiteral("20240331");

struct Month {
    QTemporaryDir dir;

    Month()
    {
        if (!benchscale::setFolder().isEmpty()) {
            forms::testing::app();
            resetProgramForTests();
            if (!benchscale::startOnSet(dir.path()) || !taxtest::openLedgerTables()) std::exit(1);
            const QDate today = QDate::currentDate();
            const QDate day(today.year(), today.month(), 1);
            g_first = day.toString(QStringLiteral("yyyyMMdd"));
            g_last = day.addDays(day.daysInMonth() - 1).toString(QStringLiteral("yyyyMMdd"));
            a4User.USERNAME = QStringLiteral("Demo");
            a4User.USERFULLNAME = QStringLiteral("Jan Demo");
            sysclock::setNow(QDateTime::currentDateTime());
            taxtest::loadLedgerSettings();
            tb4Month = g_first;
            if (tb4MonthState(tb4Company, g_first) != day.month()) {
                std::fprintf(stderr, "the set's month %s is not open\n", qPrintable(g_first.left(6)));
                std::exit(1);
            }
            return;
        }
        taxbench::startLedger(dir.path());
        tb4Month = QStringLiteral("20240301");
        for (int i = 0; i < kDocuments; ++i) {
            taxtest::Doc d;
            d.idf = i + 1;
            const QByteArray day = QByteArray("202403") + QByteArray::number(10 + i % 18);
            d.kind = i % 10 == 9 ? "D" : i % 5 == 4 ? "G" : "V";
            d.date = day.constData();
            d.typ = i % 10 == 9 ? "ZP" : nullptr;
            for (int l = 0; l < 3; ++l)
                d.lines.push_back({l % 2 == 0 ? tradetest::ids::goodsA : tradetest::ids::goodsB, 1.0 + l, 2.50});
            taxtest::addDoc(d);
        }
        z4flush(0);
    }
};

Month& month()
{
    static Month m;
    return m;
}

void BM_Scan(benchmark::State& state)
{
    month();
    for (auto _ : state) {
        tb4PostListKey.valid = false;
        tb4ScanDocuments(g_first, g_last, 0);
    }
    state.counters["documents"] = double(tb4PostList.size());
    state.counters["per_document_us"] = benchmark::Counter(double(tb4PostList.size()) * double(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);

void BM_FillList(benchmark::State& state)
{
    month();
    tb4PostListKey.valid = false;
    tb4ScanDocuments(g_first, g_last, 0);
    forms::Form f(QStringLiteral("Bench"));
    auto* list = f.add<forms::ListBox>(QStringLiteral("DokList"));
    list->setStyle(1);
    for (auto _ : state) tb4FillPostList(*list, 31);
    state.counters["lines"] = double(list->listCount());
    state.counters["per_line_us"] = benchmark::Counter(double(list->listCount()) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond);

// Once: the run changes the month for good.
void BM_Run(benchmark::State& state)
{
    month();
    tb4PostListKey.valid = false;
    tb4ScanDocuments(g_first, g_last, 0);
    std::int32_t posted = 0, failures = 0;
    for (auto _ : state) {
        if (tb4BeginPosting(true) != 0) state.SkipWithError("not begun");
        bool broken = false;
        posted = tb4RunAutoPost(failures, broken);
        if (tb4EndPosting(!broken) != 0) state.SkipWithError("rolled back");
    }
    state.counters["posted"] = posted;
    state.counters["failed"] = failures;
    state.counters["per_document_us"] = benchmark::Counter(double(posted) * double(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Run)->Unit(benchmark::kMillisecond)->Iterations(1);

// Once, after the run: the month closed (the numbering check, the sums rows recomputed,
// the closed mark, the later months renumbered) in one operation.
void BM_Close(benchmark::State& state)
{
    month();
    const long syncsBefore = engine::fileSyncCount();
    ib7seam::clearBoxes();
    for (auto _ : state)
        if (tb4CloseMonthData(tb4Company, g_first) != 0 || tb4MonthState(tb4Company, g_first) != -1) {
            static std::string why;
            why = "not closed";
            for (const ib7seam::Box& b : ib7seam::boxes())
                why += ": " + b.title.toStdString() + " " + b.description.toStdString();
            state.SkipWithError(why.c_str());
        }
    state.counters["fsyncs"] = double(engine::fileSyncCount() - syncsBefore);
    state.counters["entries"] = double(z4recCount(hKpir));
}
BENCHMARK(BM_Close)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
