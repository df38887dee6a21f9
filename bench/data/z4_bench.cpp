// Walks by handle over a 100 000-record table with a tag: a filter that passes every
// other record (parsed once and kept), a key range, and field reads by number.
#include "data/BQ_DBLIST.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/engine/c4.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRecords = 100000;

// The table is reached through globals: the constructor enters it in dbEngine, dbTables and
// dbFields, and the z4 calls find it there by the handle h. The destructor's body shuts the engine
// down before dir, a member, removes the folder with the files.
struct Table {
    QTemporaryDir dir;
    CODE4* engine = nullptr;
    dbHndl h = 0;

    Table()
    {
        // Both lists end with an entry whose name is null. The fields' order here gives the
        // numbers used below: 1 KEY, 2 FLAG, 3 AMT.
        static const FIELD4INFO fields[]
            = {{"KEY", 'C', 10, 0, 0}, {"FLAG", 'C', 1, 0, 0}, {"AMT", 'N', 12, 2, 0}, {nullptr, 0, 0, 0, 0}};
        static const TAG4INFO tags[] = {{"KEY", "UPPER(KEY)", "", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
        engine = cb::d4init_v();
        dbEngine = engine;
        DATA4* d = cb::d4create(engine, dir.path() + "/BENCH", fields, tags);
        h = fl4allocHandle();
        dbTables[h].name = QStringLiteral("BENCH");
        dbTables[h].data = d;
        dbTables[h].numFields = static_cast<std::int16_t>(cb::d4numFields(d));
        // Field numbers start at 1, so the loop includes numFields itself.
        for (int i = 1; i <= dbTables[h].numFields; ++i) {
            FIELD4* f = cb::d4fieldJVB(d, i);
            dbFields[h][i].field = f;
            dbFields[h][i].kind = QString(QChar(cb::f4type(f))).leftJustified(3, ' ');
            dbFields[h][i].width = static_cast<std::int16_t>(cb::f4len(f));
        }
        z4rangeClear(h);
        for (int i = 0; i < kRecords; ++i) {
            cb::d4appendStartVB(d, 0);
            cb::d4blank(d);
            // Seven digits with leading zeros, 42 giving B0000042, make the text order of the keys
            // the same as the numeric one; the key range of BM_WalkKeyRange relies on it.
            z4writeStr(QStringLiteral("B%1").arg(i, 7, 10, QChar('0')), h, 1);
            // Odd numbers get T, so 50 000 of the records pass the filter FLAG = 'T'.
            z4writeStr(i % 2 ? QStringLiteral("T") : QStringLiteral("F"), h, 2);
            z4writeLong(i, h, 3);
            cb::d4append(d);
        }
        cb::d4flush(d);
        cb::d4unlock(d);
    }
    ~Table()
    {
        z4filterTrue(0);
        // The engine goes first and the global pointer to it is cleared straight after, so that
        // dbEngine doesn't point to a closed engine.
        cb::code4initUndo(engine);
        dbEngine = nullptr;
        dbListReset();
    }
};

// One table for all benchmarks, filled on the first call. A range or filter set on it outlasts the
// benchmark that set it, so each one sets the range it needs.
Table& table()
{
    static Table t;
    return t;
}

void BM_SkipOverFilter(benchmark::State& state)
{
    Table& t = table();
    QString order;
    z4setRange(t.h, RANGE_NONE, order, QString(), QString());
    z4setFilterExpr(t.h, QStringLiteral("FLAG = 'T'"));
    for (auto _ : state) {
        long n = 0;
        // z4top and z4skip return 0 while they stand on a record; any other result ends the walk.
        for (std::int16_t r = z4top(t.h); r == 0; r = z4skip(t.h, 1)) ++n;
        benchmark::DoNotOptimize(n);
    }
    z4setFilterExpr(t.h, QString());
    // Counts all records, not just those that pass, since the walk has to test the rejected ones
    // too.
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SkipOverFilter)->Unit(benchmark::kMillisecond);

void BM_WalkKeyRange(benchmark::State& state)
{
    Table& t = table();
    QString tag = QStringLiteral("KEY");
    for (auto _ : state) {
        long n = 0;
        // Both ends belong to the range: 10000 to 19999 makes the 10 000 items counted below.
        // Setting the range is part of the time measured.
        z4setRange(t.h, RANGE_KEYS, tag, QStringLiteral("B0010000"), QStringLiteral("B0019999"));
        for (std::int16_t r = z4top(t.h); r == 0; r = z4skip(t.h, 1)) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_WalkKeyRange)->Unit(benchmark::kMillisecond);

void BM_ReadFieldsByNumber(benchmark::State& state)
{
    Table& t = table();
    QString order;
    // Drops the key range that BM_WalkKeyRange may have left, then one record is chosen for all
    // the reads.
    z4setRange(t.h, RANGE_NONE, order, QString(), QString());
    z4top(t.h);
    for (auto _ : state) {
        benchmark::DoNotOptimize(z4readStr(t.h, 1));
        benchmark::DoNotOptimize(z4readLong(t.h, 3));
        benchmark::DoNotOptimize(z4readText(t.h, 3));
    }
}
BENCHMARK(BM_ReadFieldsByNumber);

} // namespace
