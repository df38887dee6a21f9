// The grid engine over a 100 000-record table with three tags: the first paint of a
// 40-row table window, a refresh, one scroll step, a page down and a skip-bar jump.
// Each reports the records it read from the table file (records_read): only the rows
// shown, never a scan.
#include <QApplication>
#include <QWidget>

#include "views/MV_G4.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/engine/c4.h"
#include "platform/engine/engine.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/testing/formtester.h"
#include "ui/MV_EVENT.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kRecords = 100000;

struct Window : forms::Form {
    Window() : forms::Form(QStringLiteral("MVTblFrm"))
    {
        move(0, 0, 9600, 11400);
        grid = add<forms::Grid>(QStringLiteral("DTable"), 0);
        // The height is 40 rows of 255 units. It bounds the rows a paint has to fill, so
        // records_read moves with it.
        grid->move(60, 60, 8880, 40 * 255);
        skip = add<forms::VScrollBar>(QStringLiteral("SSkip"), 0);
        skip->setMin(0);
        skip->setMax(1000);
        add<forms::Label>(QStringLiteral("TblHndl"), 0);
    }
    forms::Grid* grid;
    forms::VScrollBar* skip;
};

// The destructor body runs before the members are destroyed, so the table files are closed by the
// time dir removes the temporary folder.
struct Fixture {
    QTemporaryDir dir;
    CODE4* engine = nullptr;
    dbHndl h = 0;
    std::unique_ptr<Window> window;

    Fixture()
    {
        // Qt needs its application object before any widget exists, so this comes ahead of the
        // Window made at the end.
        forms::testing::app();
        fm4initFormats();
        static const FIELD4INFO fields[] = {{"NR", 'C', 10, 0, 0},
                                            {"NAME", 'C', 30, 0, 0},
                                            {"AMT", 'N', 12, 2, 0},
                                            {"DDATE", 'D', 8, 0, 0},
                                            {nullptr, 0, 0, 0, 0}};
        static const TAG4INFO tags[] = {{"NR", "UPPER(NR)", "", 0, 0},
                                        {"NAME", "UPPER(NAME)", "", 0, 0},
                                        {"DDATE", "DTOS(DDATE)", "", 0, 0},
                                        {nullptr, nullptr, nullptr, 0, 0}};
        engine = cb::d4init_v();
        dbEngine = engine;
        DATA4* d = cb::d4create(engine, dir.path() + "/DOCS", fields, tags);
        // Enters the table into the program's lists by hand. The z4 calls below take this handle
        // and a field number counted from 1, so dbTables and dbFields have to be filled before the
        // first write.
        h = fl4allocHandle();
        dbSlotAlloc(h);
        dbTables[h].name = QStringLiteral("DOCS");
        dbTables[h].data = d;
        dbTables[h].numFields = static_cast<std::int16_t>(cb::d4numFields(d));
        for (int i = 1; i <= dbTables[h].numFields; ++i) {
            FIELD4* f = cb::d4fieldJVB(d, i);
            dbFields[h][i].field = f;
            dbFields[h][i].kind = QString(QChar(cb::f4type(f))).leftJustified(3, ' ');
            dbFields[h][i].width = static_cast<std::int16_t>(cb::f4len(f));
        }
        // Has to follow the loop, which would set the kind of this field back to a plain N.
        dbFields[h][3].kind = QStringLiteral("NŁ ");
        z4rangeClear(h);
        // The 977 names repeat, so each has 102 or 103 records and the NAME order holds long runs
        // of equal keys; the 2000 dates have 50 records each.
        for (int i = 0; i < kRecords; ++i) {
            cb::d4appendStartVB(d, 0);
            cb::d4blank(d);
            z4writeStr(QStringLiteral("FV%1").arg(i, 7, 10, QChar('0')), h, 1);
            z4writeStr(QStringLiteral("Kontrahent %1").arg(i % 977), h, 2);
            z4writeLong(i, h, 3);
            z4writeDate(fm4addDays(u"20200101", i % 2000), h, 4);
            cb::d4append(d);
        }
        cb::d4flush(d);
        cb::d4unlock(d);
        QString tag = QStringLiteral("NAME");
        z4setRange(h, RANGE_NONE, tag, QString(), QString());
        u4newTblDef(h, 1, 1, 2, QStringLiteral("Dokumenty"));
        u4addCol(1, 1200, QStringLiteral("Numer"), QString());
        u4addCol(2, 3300, QStringLiteral("Kontrahent"), QString());
        u4addCol(3, 1500, QStringLiteral("Wartość"), QString());
        u4addCol(4, 1300, QStringLiteral("Data"), QString());
        u4setTblDefOpt(h, 1, 0, 240);
        window = std::make_unique<Window>();
        window->show();
    }
    ~Fixture()
    {
        // The window goes first, while the tables it shows are still open. dbEngine is cleared
        // after code4initUndo because the engine it pointed to is gone.
        window.reset();
        g4resetForTests();
        cb::code4initUndo(engine);
        dbEngine = nullptr;
        dbListReset();
    }
};

Fixture& fixture()
{
    // Built on the first call and kept, so the 100 000 records are written once, before a timed
    // loop starts. The benchmarks therefore share one grid and one table position.
    static Fixture f;
    return f;
}

// Drops the grid state left by the benchmark before and paints from 50 000 records past the top,
// so there are rows to move to in both directions.
g4tHandle freshTable(Fixture& f)
{
    g4resetForTests();
    z4top(f.h);
    z4skip(f.h, 50000);
    std::int16_t def = 1;
    return u4paintTable(f.h, f.window->grid, def, 1);
}

// Runs op once per iteration and reports the records it read and the rows shown.
template <class Op> void measure(benchmark::State& state, Op op)
{
    Fixture& f = fixture();
    const g4tHandle t = freshTable(f);
    long reads = 0;
    for (auto _ : state) {
        const long before = engine::recordReadCount();
        op(f, t);
        // Overwritten in each pass, so the counter shows the reads of the last iteration, not a
        // sum.
        reads = engine::recordReadCount() - before;
    }
    state.counters["records_read"] = double(reads);
    // Less one for the heading row.
    state.counters["rows"] = double(f.window->grid->rows() - 1);
}

// Does not go through measure, because each pass needs a new grid: the reset and the skip to the
// middle run with the timer paused and before the read count is taken, so neither figure includes
// them.
void BM_FirstPaint(benchmark::State& state)
{
    Fixture& f = fixture();
    long reads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g4resetForTests();
        z4top(f.h);
        z4skip(f.h, 50000);
        state.ResumeTiming();
        std::int16_t def = 1;
        const long before = engine::recordReadCount();
        benchmark::DoNotOptimize(u4paintTable(f.h, f.window->grid, def, 1));
        reads = engine::recordReadCount() - before;
    }
    state.counters["records_read"] = double(reads);
    state.counters["rows"] = double(f.window->grid->rows() - 1);
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);

void BM_Refresh(benchmark::State& state)
{
    measure(state, [](Fixture&, g4tHandle t) { g4refresh(t); });
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state)
{
    // The direction turns after each step, so the window swings about one place and does not reach
    // an end of the table however many iterations run.
    int dir = 1;
    measure(state, [&dir](Fixture&, g4tHandle t) {
        g4scroll(t, dir);
        dir = -dir;
    });
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

void BM_PageDown(benchmark::State& state)
{
    measure(state, [](Fixture& f, g4tHandle t) {
        // No record in the last row means the pages have reached the end of the table, so painting
        // starts again from the middle. That repaint falls inside the iteration's time and read
        // count.
        if (g4rowRecNo(t, f.window->grid->rows() - 1) <= 0) freshTable(f);
        g4pageDown(t);
    });
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond);

void BM_SkipBarJump(benchmark::State& state)
{
    // Starting from 200, the first pass jumps to 800 and the next back again, so every iteration
    // is a real move across three fifths of the bar's range.
    int value = 200;
    measure(state, [&value](Fixture& f, g4tHandle t) {
        value = value == 200 ? 800 : 200;
        {
            // The block ends the suppression before g4skipBarMoved, so it covers setValue alone
            // and the jump is made by the explicit call.
            G4Suppress s(1);
            f.window->skip->setValue(value);
        }
        g4skipBarMoved(t, f.window->skip);
    });
}
BENCHMARK(BM_SkipBarJump)->Unit(benchmark::kMillisecond);

} // namespace
