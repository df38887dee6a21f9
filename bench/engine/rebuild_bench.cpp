// Table engine, the index rebuild alone: the goods-list table of the workload (workload.h)
// at 100 000 and 1 000 000 records with its three tags (ID; UPPER(NAZWA); DATA+ID), the
// three tags rebuilt. The table is loaded without tags and indexed once before the
// figures, so that loading a million records costs seconds, not the appends of the
// workload. Each figure gives the wall and CPU time per record and the allocations per
// record; the larger size also its CPU time per record over that of the smaller one
// (the rebuild's growth beyond linear: 1.0 when the cost per record stays flat), when
// both run in one process.

#include "alloc_count.h"
#include "workload.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>

namespace {

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU seconds per record of each size measured so far.
std::map<long, double>& cpuPerRecord()
{
    static std::map<long, double> m;
    return m;
}

void rebuild(benchmark::State& state, long n)
{
    benchutil::TempDir dir;
    CODE4* c = d4init_v();
    code4accessMode(c, 1); // exclusive: the load takes no locks
    code4safety(c, 0);
    code4autoOpen(c, 1);
    code4optimize(c, 0);
    code4errGo(c, 0);
    DATA4* d = d4create(c, dir.file("TOW").c_str(), benchutil::kGoodsLayout, nullptr);
    bool ok = d != nullptr;
    for (long i = 0; ok && i < n; ++i) {
        ok = d4appendStartVB(d, 0) == 0;
        workload::fill(d, i, n);
        ok = ok && d4append(d) == 0;
    }
    ok = ok && d4flush(d) == 0 && i4create(d, nullptr, benchutil::kGoodsTags) != nullptr;
    if (!ok) {
        state.SkipWithError("the table could not be made");
        code4initUndo(c);
        return;
    }
    double wall = 0, cpu = 0;
    std::size_t allocs = 0;
    for (auto _ : state) {
        std::size_t a0 = benchalloc::count();
        double c0 = cpuSeconds();
        auto w0 = std::chrono::steady_clock::now();
        if (d4reindex(d) != 0) state.SkipWithError("the rebuild failed");
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        cpu += cpuSeconds() - c0;
        allocs += benchalloc::count() - a0;
    }
    if (d4check(d) != 0) state.SkipWithError("the rebuilt index does not match the table");
    const double runs = static_cast<double>(state.iterations()), records = static_cast<double>(n);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
    state.counters["wall_ns_per_record"] = wall / runs / records * 1e9;
    state.counters["cpu_ns_per_record"] = cpu / runs / records * 1e9;
    state.counters["allocs_per_record"] = static_cast<double>(allocs) / runs / records;
    cpuPerRecord()[n] = cpu / runs / records;
    if (n > 100000 && cpuPerRecord().count(100000))
        state.counters["cpu_per_record_vs_100k"] = cpuPerRecord()[n] / cpuPerRecord()[100000];
    code4initUndo(c);
}

const bool registered = [] {
    for (long n : {100000L, 1000000L})
        benchmark::RegisterBenchmark(("Rebuild_ThreeTags/" + std::to_string(n)).c_str(), rebuild, n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    return true;
}();

} // namespace
