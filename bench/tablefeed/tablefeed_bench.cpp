// The Access data source as the report engine drives it, loaded with dlopen: a walk of
// "Order Details" (kind 1) reading every field of every record, and 1 000 index seeks
// on the primary key of Orders.
#include "report/values/custom_data_table.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

namespace {

// The library's entry points and one open database. db stays 0 when the library, the fixture or
// dbInit is lacking, and the benchmarks test it before they use anything else.
struct Library {
    dbInitFn init = nullptr;
    dbOpenFn open = nullptr;
    dbCloseFn close = nullptr;
    unsigned long db = 0;
    QTemporaryDir dir;
    Library()
    {
        // RTLD_NOW binds the library's symbols here, so none is resolved inside a timed loop. The
        // handle is never closed, which keeps the pointers below valid.
        void* h = dlopen(TABLEFEED_LIB, RTLD_NOW | RTLD_LOCAL);
        const QString src = QStringLiteral(DAO_FIXTURES "/nwind.mdb");
        if (!h || !QFile::exists(src)) return;
        init = reinterpret_cast<dbInitFn>(dlsym(h, "dbInit"));
        open = reinterpret_cast<dbOpenFn>(dlsym(h, "dbOpen"));
        close = reinterpret_cast<dbCloseFn>(dlsym(h, "dbClose"));
        // The database is opened on a copy, so the fixture keeps its contents whatever the engine
        // writes.
        const QString path = dir.filePath(QStringLiteral("nwind.mdb"));
        QFile::copy(src, path);
        if (init) db = init(0, vq_string(path.toUtf8().constData()), 0, vq_string());
    }
};

Library& library()
{
    static Library lib;
    return lib;
}

void WalkOrderDetailsEveryField(benchmark::State& state)
{
    Library& lib = library();
    if (!lib.db) {
        state.SkipWithError("no Access fixtures or no library");
        return;
    }
    CCustomDataTable* t = lib.open(lib.db, "Order Details", 1, "", 0, nullptr, nullptr);
    long rows = 0;
    for (auto _ : state) {
        for (t->GoTop(); !t->IsEOF(); t->Skip(1)) {
            for (int f = 0; f < 5; ++f) benchmark::DoNotOptimize(t->GetFieldNoValue(f));
            ++rows;
        }
    }
    t->CloseTable(0);
    // Rows add up over the iterations and kAvgIterations divides them again: 3 walks of 2 000 rows
    // report 2 000, not 6 000.
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(WalkOrderDetailsEveryField)->Unit(benchmark::kMillisecond);

void ThousandSeeks(benchmark::State& state)
{
    Library& lib = library();
    if (!lib.db) {
        state.SkipWithError("no Access fixtures or no library");
        return;
    }
    CCustomDataTable* t = lib.open(lib.db, "Orders", 1, "", 0, nullptr, nullptr);
    t->SetIndex("PrimaryKey");
    variant_array keys;
    keys.SetElementsNo(1);
    long found = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // As 7 and 830 share no factor, the first 830 steps hit each key from 10248 to 11077
            // once, out of order (10248, 10255, 10262), and the last 170 repeat the start.
            keys[0] = 10248 + (i * 7) % 830;
            found += t->Seek(&keys, 0) == 0;
        }
    }
    t->CloseTable(0);
    state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ThousandSeeks)->Unit(benchmark::kMillisecond);

} // namespace
