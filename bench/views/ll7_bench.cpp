// Lookup lists over 100 000 contractors: one keystroke (the edit's text changed, the
// list searched and shown) with many matches, with a unique match filled up with the
// following records, and with texts that match nothing. Each reports the seeks and the
// record reads the keystroke cost: one seek and the list's rows (two more reads when
// nothing matches and the list shows the records around the text), never a scan.
#include <QApplication>
#include <QWidget>

#include "views/MV_LL7.h"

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
    Window() : forms::Form(QStringLiteral("DokFrm"))
    {
        move(0, 0, 9600, 7200);
        edit = add<forms::TextBox>(QStringLiteral("TKontr"));
        edit->move(1500, 600, 3000, 315);
        ll7addPanel(*this, 0);
    }
    forms::TextBox* edit;
};

struct Fixture {
    QTemporaryDir dir;
    CODE4* engine = nullptr;
    dbHndl h = 0;
    std::int16_t list = 0;
    std::unique_ptr<Window> window;

    Fixture()
    {
        forms::testing::app();
        fm4initFormats();
        static const FIELD4INFO fields[]
            = {{"KOD", 'C', 8, 0, 0}, {"NAZWA", 'C', 30, 0, 0}, {"MIASTO", 'C', 20, 0, 0}, {nullptr, 0, 0, 0, 0}};
        static const TAG4INFO tags[] = {{"KOD", "UPPER(KOD)", "", 0, 0},
                                        {"NAZWA", "UPPER(NAZWA)", "", 0, 0},
                                        {"MIASTO", "UPPER(MIASTO)", "", 0, 0},
                                        {nullptr, nullptr, nullptr, 0, 0}};
        engine = cb::d4init_v();
        dbEngine = engine;
        DATA4* d = cb::d4create(engine, dir.path() + "/OSOBY", fields, tags);
        h = fl4allocHandle();
        dbSlotAlloc(h);
        dbTables[h].name = QStringLiteral("OSOBY");
        dbTables[h].data = d;
        dbTables[h].numFields = static_cast<std::int16_t>(cb::d4numFields(d));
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
            z4writeStr(QStringLiteral("K%1").arg(i, 7, 10, QChar('0')), h, 1);
            z4writeStr(QStringLiteral("Kontrahent %1").arg((i * 7919) % kRecords, 6, 10, QChar('0')), h, 2);
            z4writeStr(QStringLiteral("Miasto %1").arg(i % 311), h, 3);
            cb::d4append(d);
        }
        cb::d4flush(d);
        cb::d4unlock(d);
        ll7init(1);
        list = ll7addDef(h, QStringLiteral("NAZWA"), 1, 4500, LL7_FILL);
        ll7addCol(list, 1, 2, 3000, QString(), QString());
        ll7addCol(list, 2, 3, 1500, QString(), QString());
        window = std::make_unique<Window>();
        window->show();
    }
    ~Fixture()
    {
        window.reset();
        ll7resetForTests();
        cb::code4initUndo(engine);
        dbEngine = nullptr;
        dbListReset();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// One keystroke per iteration, alternating between two texts; reports its seeks and
// record reads and the rows the list holds.
void keystroke(benchmark::State& state, const QString& a, const QString& b)
{
    Fixture& f = fixture();
    bool first = true;
    long seeks = 0, reads = 0;
    for (auto _ : state) {
        f.window->edit->setText(first ? a : b);
        first = !first;
        const long s0 = engine::seekCount(), r0 = engine::recordReadCount();
        ll7boxOpen(f.list, *f.window->edit, 0);
        seeks = engine::seekCount() - s0;
        reads = engine::recordReadCount() - r0;
    }
    state.counters["seeks"] = double(seeks);
    state.counters["records_read"] = double(reads);
    state.counters["rows"] = double(ll7Def[size_t(f.list)].rows);
}

void BM_KeystrokeManyMatches(benchmark::State& state)
{
    keystroke(state, QStringLiteral("kontrahent 05"), QStringLiteral("kontrahent 050"));
}
BENCHMARK(BM_KeystrokeManyMatches)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeUniqueMatch(benchmark::State& state)
{
    keystroke(state, QStringLiteral("kontrahent 012345"), QStringLiteral("kontrahent 054321"));
}
BENCHMARK(BM_KeystrokeUniqueMatch)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeNoMatch(benchmark::State& state)
{
    keystroke(state, QStringLiteral("kontrahent 0123x"), QStringLiteral("kontrahent 0543x"));
}
BENCHMARK(BM_KeystrokeNoMatch)->Unit(benchmark::kMicrosecond);

// Beyond the last key the list shows the table from its first record (a second seek).
void BM_KeystrokeBeyondTheLastKey(benchmark::State& state)
{
    keystroke(state, QStringLiteral("kontrahent 999999x"), QStringLiteral("kontrahent 999999y"));
}
BENCHMARK(BM_KeystrokeBeyondTheLastKey)->Unit(benchmark::kMicrosecond);

} // namespace
