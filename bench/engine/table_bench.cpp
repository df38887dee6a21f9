// Table engine, records: append with a flush per record, read every record by
// number, write every record; 100 000 records of the goods-list layout.

#include "platform/engine/c4.h"

#include "alloc_count.h"
#include "bench_util.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Measures three costs of the engine per record: appending with a flush, fetching by number, and
// rewriting one field. Each benchmark sets up an engine and a table of its own in a temporary
// directory; the read and write ones fill the table before their timed loop, while the append one
// times the filling itself. Allocations are counted around the work, and the figure reported is
// that of the last iteration.
constexpr long kRecords = 100000;

const FIELD4INFO* const kLayout = benchutil::kGoodsLayout;

CODE4* engineWithSuiteSettings()
{
    CODE4* c = d4init_v();
    // With safety off d4create may replace an existing file; the append benchmark needs this, as
    // it creates TOW anew in each iteration.
    code4safety(c, 0);
    code4autoOpen(c, 0);
    code4optimize(c, 0);
    code4fileFlush(c, 0);
    code4errGo(c, 0);
    return c;
}

void fillRecord(DATA4* d, long i)
{
    char id[16], name[48];
    std::snprintf(id, sizeof id, "%07ld", i);
    // 7919 and 100 000 share no factor, so each number from 0 to 99 999 occurs once, out of record
    // order: record 1 gets 7919, record 13 gets 102 947 % 100 000 = 2947.
    std::snprintf(name, sizeof name, "TOWAR NUMER %ld", (i * 7919) % kRecords);
    f4assign(d4fieldJVB(d, 1), id);
    f4assign(d4fieldJVB(d, 2), name);
    f4assignDouble(d4fieldJVB(d, 3), static_cast<double>(i % 10000) / 100.0);
    f4assignDouble(d4fieldJVB(d, 4), static_cast<double>(i % 1000) / 8.0);
    f4assign(d4fieldJVB(d, 5), "20240115");
}

void appendAll(DATA4* d, long n)
{
    for (long i = 1; i <= n; ++i) {
        d4appendStartVB(d, 0);
        fillRecord(d, i);
        d4append(d);
        d4flush(d);
    }
}

void BM_AppendFlushPerRecord(benchmark::State& state)
{
    benchutil::TempDir dir;
    CODE4* c = engineWithSuiteSettings();
    std::size_t allocs = 0;
    for (auto _ : state) {
        DATA4* d = d4create(c, dir.file("TOW").c_str(), kLayout, nullptr);
        // Creating and closing the table count towards the time but not towards the allocations.
        std::size_t before = benchalloc::count();
        appendAll(d, kRecords);
        allocs = benchalloc::count() - before;
        d4close(d);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["allocs_per_record"] = static_cast<double>(allocs) / kRecords;
    code4initUndo(c);
}

void BM_ReadEveryRecordByNumber(benchmark::State& state)
{
    benchutil::TempDir dir;
    CODE4* c = engineWithSuiteSettings();
    DATA4* d = d4create(c, dir.file("TOW").c_str(), kLayout, nullptr);
    appendAll(d, kRecords);
    double sum = 0;
    std::size_t allocs = 0;
    for (auto _ : state) {
        std::size_t before = benchalloc::count();
        for (long r = 1; r <= kRecords; ++r) {
            d4go(d, r);
            sum += f4double(d4fieldJVB(d, 3));
        }
        allocs = benchalloc::count() - before;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["allocs_per_record"] = static_cast<double>(allocs) / kRecords;
    // The table is still open here; code4initUndo closes it before dir, declared first, is
    // destroyed.
    code4initUndo(c);
}

void BM_WriteEveryRecord(benchmark::State& state)
{
    benchutil::TempDir dir;
    CODE4* c = engineWithSuiteSettings();
    DATA4* d = d4create(c, dir.file("TOW").c_str(), kLayout, nullptr);
    appendAll(d, kRecords);
    std::size_t allocs = 0;
    for (auto _ : state) {
        std::size_t before = benchalloc::count();
        for (long r = 1; r <= kRecords; ++r) {
            d4go(d, r);
            // Record 1000 was appended with 0 in this field and now gets 223 / 4 = 55.75.
            f4assignDouble(d4fieldJVB(d, 4), static_cast<double>(r % 777) / 4.0);
            d4writeVB(d, -1);
        }
        allocs = benchalloc::count() - before;
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["allocs_per_record"] = static_cast<double>(allocs) / kRecords;
    code4initUndo(c);
}

} // namespace

BENCHMARK(BM_AppendFlushPerRecord)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadEveryRecordByNumber)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteEveryRecord)->Unit(benchmark::kMillisecond)->Iterations(3);
