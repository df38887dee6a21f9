// Table engine, the shared-mode workload (workload.h) at 10 000, 100 000 and 1 000 000
// records, the four figures of each size in this order: append with a lock and unlock
// per record, seek every ID, skip the whole name tag, rebuild the three tags. Each
// figure carries its allocations per operation; the rebuild also its time per record
// and per record and log2 of the count, which stays flat while it grows as n log n.
// Syscalls per operation: bench/engine/syscalls.sh.

#include "alloc_count.h"
#include "workload.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace {

struct Loaded {
    benchutil::TempDir dir;
    CODE4* c = nullptr;
    DATA4* d = nullptr;
    ~Loaded()
    {
        if (c) code4initUndo(c);
    }
};

// The table each size's append left behind, for its seeks, skips and rebuild.
std::map<long, std::unique_ptr<Loaded>>& tables()
{
    static std::map<long, std::unique_ptr<Loaded>> t;
    return t;
}

Loaded* tableOf(benchmark::State& state, long n)
{
    auto it = tables().find(n);
    if (it == tables().end() || !it->second->d) {
        state.SkipWithError("the append of this size did not run");
        return nullptr;
    }
    return it->second.get();
}

void perOp(benchmark::State& state, std::size_t allocs, long ops, const char* name)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ops);
    state.counters[name] = static_cast<double>(allocs) / static_cast<double>(ops);
}

void append(benchmark::State& state, long n)
{
    std::size_t allocs = 0, warmAllocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto l = std::make_unique<Loaded>();
        l->c = workload::sharedEngine();
        l->d = d4create(l->c, l->dir.file("TOW").c_str(), benchutil::kGoodsLayout, benchutil::kGoodsTags);
        if (!l->d) {
            state.SkipWithError("the table could not be made");
            return;
        }
        state.ResumeTiming();
        std::size_t before = benchalloc::count(), half = before;
        for (long i = 0; i < n; ++i) {
            if (i == n / 2) half = benchalloc::count();
            if (workload::appendLocked(l->d, i, n) != 0) {
                state.SkipWithError("an append failed");
                break;
            }
        }
        allocs = benchalloc::count() - before;
        warmAllocs = benchalloc::count() - half;
        tables()[n] = std::move(l);
    }
    perOp(state, allocs, n, "allocs_per_append");
    // The caches take their room while the tags grow; the second half shows the steady state.
    state.counters["allocs_per_append_2nd_half"] = static_cast<double>(warmAllocs) / static_cast<double>(n - n / 2);
}

void seek(benchmark::State& state, long n)
{
    Loaded* l = tableOf(state, n);
    if (!l) return;
    d4tagSelect(l->d, d4tag(l->d, "ID"));
    long found = 0;
    std::size_t allocs = 0;
    char key[24];
    for (auto _ : state) {
        found = 0;
        std::size_t before = benchalloc::count();
        for (long k = 0; k < n; ++k) {
            workload::seekKey(k, n, key);
            found += d4seek(l->d, key) == 0;
        }
        allocs = benchalloc::count() - before;
    }
    if (found != n) state.SkipWithError("a seek failed");
    perOp(state, allocs, n, "allocs_per_seek");
}

void skip(benchmark::State& state, long n)
{
    Loaded* l = tableOf(state, n);
    if (!l) return;
    d4tagSelect(l->d, d4tag(l->d, "NAZWA"));
    long walked = 0;
    std::size_t allocs = 0;
    for (auto _ : state) {
        walked = 0;
        std::size_t before = benchalloc::count();
        for (int rc = d4top(l->d); rc == 0; rc = d4skip(l->d, 1)) ++walked;
        allocs = benchalloc::count() - before;
    }
    if (walked != n) state.SkipWithError("the walk missed records");
    perOp(state, allocs, n, "allocs_per_skip");
}

void rebuild(benchmark::State& state, long n)
{
    Loaded* l = tableOf(state, n);
    if (!l) return;
    for (auto _ : state)
        if (d4reindex(l->d) != 0) state.SkipWithError("the rebuild failed");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
    // Seconds per record, and per record and log2 of the count (flat while the rebuild
    // grows as n log n), on the benchmark's own clock.
    using C = benchmark::Counter;
    const double records = static_cast<double>(n);
    state.counters["per_record"] = C(records, C::kIsIterationInvariantRate | C::kInvert);
    state.counters["per_record_log2n"] = C(records * std::log2(records), C::kIsIterationInvariantRate | C::kInvert);
    // The next size starts with a disk of its own.
    tables().erase(n);
}

const bool registered = [] {
    for (long n : {10000L, 100000L, 1000000L}) {
        std::string s = std::to_string(n);
        benchmark::RegisterBenchmark(("Workload_Append/" + s).c_str(), append, n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(("Workload_Seek/" + s).c_str(), seek, n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("Workload_Skip/" + s).c_str(), skip, n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("Workload_Rebuild/" + s).c_str(), rebuild, n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    return true;
}();

} // namespace
