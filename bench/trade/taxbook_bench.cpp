// Posting into the ledger: one operation of 2 000 approved documents (10 000 lines:
// invoices, receipts of ten days, purchases) on a fresh ledger, under the journal and the
// section 1024, as the automatic posting runs it. Reported: the median time of one
// document's posting and the syncs of the whole operation.
#include "ledger_bench.h"

#include "trade/T_TRANS.h"

#include "platform/engine/engine.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kDocuments = 2000;
constexpr int kLinesPerDocument = 5;

struct Folder {
    QTemporaryDir dir;
    std::int32_t nextId = 0;

    Folder()
    {
        taxbench::startLedger(dir.path());
    }

    // The next operation's documents: every fifth a receipt, every tenth a purchase.
    std::vector<std::int32_t> documents()
    {
        std::vector<std::int32_t> recs;
        for (int i = 0; i < kDocuments; ++i) {
            taxtest::Doc d;
            d.idf = ++nextId;
            const QByteArray day = QByteArray("202403") + QByteArray::number(10 + i % 10);
            d.kind = i % 10 == 9 ? "D" : i % 5 == 4 ? "G" : "V";
            d.date = day.constData();
            d.typ = i % 10 == 9 ? "ZP" : nullptr;
            for (int l = 0; l < kLinesPerDocument; ++l)
                d.lines.push_back({l % 2 == 0 ? tradetest::ids::goodsA : tradetest::ids::goodsB, 1.0 + l, 2.50});
            recs.push_back(taxtest::addDoc(d));
        }
        return recs;
    }
};

void BM_PostOperation(benchmark::State& state)
{
    static Folder folder;
    std::vector<double> perDocument;
    long syncs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<std::int32_t> recs = folder.documents();
        z4flush(0);
        const long syncsBefore = engine::fileSyncCount();
        state.ResumeTiming();
        if (tb4BeginPosting(true) != 0) state.SkipWithError("not begun");
        for (const std::int32_t rec : recs) {
            const auto start = std::chrono::steady_clock::now();
            if (tb4PostDocument(tb4Company, rec) != 0) state.SkipWithError("not posted");
            perDocument.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        if (tb4EndPosting() != 0) state.SkipWithError("not committed");
        syncs += engine::fileSyncCount() - syncsBefore;
    }
    std::sort(perDocument.begin(), perDocument.end());
    state.counters["median_doc_us"] = perDocument.empty() ? 0 : perDocument[perDocument.size() / 2];
    // The syncs of an operation, whatever its documents: those of the section's take and
    // end and the journal's commit (its entries, the data, the commit mark).
    state.counters["fsyncs"] = benchmark::Counter(static_cast<double>(syncs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PostOperation)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace
