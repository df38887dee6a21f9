// Table engine, indexes: 100 000 records of the goods-list layout with three tags
// (ID; UPPER(NAZWA); DATA+ID): append with the keys maintained, seek every ID, skip
// the whole name tag, rebuild the three tags.

#include "platform/engine/c4.h"

#include "alloc_count.h"
#include "bench_util.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr long kRecords = 100000;

const FIELD4INFO* const kLayout = benchutil::kGoodsLayout;
const TAG4INFO* const kTags = benchutil::kGoodsTags;

CODE4* engineWithSuiteSettings()
{
    CODE4* c = d4init_v();
    code4safety(c, 0);
    code4autoOpen(c, 0);
    code4optimize(c, 0);
    code4errGo(c, 0);
    return c;
}

// 7919 shares no factor with 100 000, so no ID repeats: i = 0 gives 1, i = 1 gives 7920, i = 13
// gives 102947 % 100000 + 1 = 2948. The keys thus arrive scattered, not in rising order.
long idOf(long i) { return (i * 7919) % kRecords + 1; } // a permutation of 1..kRecords

void fillRecord(DATA4* d, long i)
{
    char id[16], name[48], date[16];
    std::snprintf(id, sizeof id, "%07ld", idOf(i));
    // Also distinct for each i. The number is not padded, so the name tag sorts it as text: "Towar
    // numer 10" comes before "Towar numer 2".
    std::snprintf(name, sizeof name, "Towar numer %ld", (i * 104729) % kRecords);
    // The day stops at 28, so each month gets a valid date: i = 27 gives 20240428. The dates
    // repeat every 84 records; the ID behind them keeps the DATA+ID keys apart.
    std::snprintf(date, sizeof date, "2024%02ld%02ld", 1 + i % 12, 1 + i % 28);
    f4assign(d4fieldJVB(d, 1), id);
    f4assign(d4fieldJVB(d, 2), name);
    f4assignDouble(d4fieldJVB(d, 3), static_cast<double>(i % 10000) / 100.0);
    f4assignDouble(d4fieldJVB(d, 4), static_cast<double>(i % 1000) / 8.0);
    f4assign(d4fieldJVB(d, 5), date);
}

void appendAll(DATA4* d)
{
    for (long i = 0; i < kRecords; ++i) {
        d4appendStartVB(d, 0);
        fillRecord(d, i);
        d4append(d);
        d4flush(d);
    }
}

// The order matters at both ends: dir exists before the table is created in it, and the destructor
// body closes the engine before dir, destroyed after it, removes the files.
struct Loaded {
    benchutil::TempDir dir;
    CODE4* c = engineWithSuiteSettings();
    DATA4* d = nullptr;
    Loaded()
    {
        d = d4create(c, dir.file("TOW").c_str(), kLayout, kTags);
        appendAll(d);
    }
    ~Loaded() { code4initUndo(c); }
};

// Built by the first benchmark that asks, before its timed loop, and kept for the later ones. The
// selected tag carries over between them, so a benchmark that depends on the order selects its
// own.
Loaded& shared()
{
    static Loaded l;
    return l;
}

void BM_AppendWithThreeTags(benchmark::State& state)
{
    for (auto _ : state) {
        benchutil::TempDir dir;
        CODE4* c = engineWithSuiteSettings();
        DATA4* d = d4create(c, dir.file("TOW").c_str(), kLayout, kTags);
        appendAll(d);
        code4initUndo(c);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SeekEveryId(benchmark::State& state)
{
    Loaded& l = shared();
    d4tagSelect(l.d, d4tag(l.d, "ID"));
    // Adds up over all iterations, unlike allocs, which keeps the last pass only: three iterations
    // must find 300 000.
    long found = 0;
    std::size_t allocs = 0;
    char keys[16];
    for (auto _ : state) {
        std::size_t before = benchalloc::count();
        for (long i = 1; i <= kRecords; ++i) {
            std::snprintf(keys, sizeof keys, "%07ld", i);
            found += d4seek(l.d, keys) == 0;
        }
        allocs = benchalloc::count() - before;
    }
    if (found != static_cast<long>(state.iterations()) * kRecords) state.SkipWithError("a seek failed");
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["allocs_per_seek"] = static_cast<double>(allocs) / kRecords;
}

void BM_SkipWholeNameTag(benchmark::State& state)
{
    Loaded& l = shared();
    d4tagSelect(l.d, d4tag(l.d, "NAZWA"));
    std::size_t allocs = 0;
    long n = 0;
    for (auto _ : state) {
        n = 0;
        std::size_t before = benchalloc::count();
        // An error ends the walk just as the end of the table does; the count checked below tells
        // the two apart.
        for (int rc = d4top(l.d); rc == 0; rc = d4skip(l.d, 1)) ++n;
        allocs = benchalloc::count() - before;
    }
    if (n != kRecords) state.SkipWithError("the walk missed records");
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["allocs_per_skip"] = static_cast<double>(allocs) / kRecords;
}

void BM_FilterEveryRecord(benchmark::State& state)
{
    Loaded& l = shared();
    d4tagSelect(l.d, nullptr);
    // Each name passes the first condition, so the price decides: CENA is (i % 10000) / 100, above
    // 10 for 8 999 of every 10 000 records, 89 990 in all. Parsed once, outside the allocation
    // count.
    EXPR4* e = expr4parseVB(l.d, "UPPER(SUBSTR(NAZWA,1,8))='TOWAR NU' .AND. CENA > 10 .AND. .NOT. DELETED()");
    long passed = 0;
    std::size_t allocs = 0;
    for (auto _ : state) {
        passed = 0;
        std::size_t before = benchalloc::count();
        for (long r = 1; r <= kRecords; ++r) {
            d4go(l.d, r);
            passed += expr4true(e);
        }
        allocs = benchalloc::count() - before;
    }
    expr4freeVB(e);
    if (passed == 0) state.SkipWithError("the filter admitted nothing");
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["allocs_per_record"] = static_cast<double>(allocs) / kRecords;
}

void BM_RebuildThreeTags(benchmark::State& state)
{
    Loaded& l = shared();
    for (auto _ : state) d4reindex(l.d);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

} // namespace

BENCHMARK(BM_AppendWithThreeTags)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SeekEveryId)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SkipWholeNameTag)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilterEveryRecord)->Unit(benchmark::kMillisecond)->Iterations(3);
// Registered last, so that in a full run the seeks and walks above use the index as the appends
// left it, not a freshly rebuilt one.
BENCHMARK(BM_RebuildThreeTags)->Unit(benchmark::kMillisecond)->Iterations(3);
