// A goods table of 20 000 items walked under the filter the builder makes of
// "Od producentów oznaczonych symbolem" = X: the "#PRODSEL" macro is answered by the
// program's hook for every record (the producer's selection letter), so the filter's
// text changes whenever the letter does and is parsed again. Walks with the producers
// mixed (the letter changes at every record), with the goods in runs of one producer,
// and, for comparison, under a plain price filter.
#include <QApplication>

#include "uiext/BQ_PARSE.h"
#include "uiext/MV_Q1.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/engine/c4.h"
#include "platform/forms/testing/formtester.h"
#include "ui/MV_EVENT.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kGoods = 20000;
constexpr int kProducers = 26;

struct Fixture {
    QTemporaryDir dir;
    CODE4* engine = nullptr;
    dbHndl mixed = 0; // producer i % 26
    dbHndl runs = 0; // producer i * 26 / 20000: long runs of one producer
    dbHndl current = 0; // the table the hook answers for

    dbHndl makeTable(const char* name, bool inRuns)
    {
        static const FIELD4INFO fields[] = {{"NAZWA", 'C', 25, 0, 0},
                                            {"CENA", 'N', 9, 2, 0},
                                            {"VAT", 'N', 2, 0, 0},
                                            {"PROD", 'N', 7, 0, 0},
                                            {nullptr, 0, 0, 0, 0}};
        DATA4* d = cb::d4create(engine, dir.path() + "/" + name, fields, nullptr);
        const dbHndl h = fl4allocHandle();
        dbSlotAlloc(h);
        dbTables[h].name = QString::fromLatin1(name);
        dbTables[h].data = d;
        dbTables[h].numFields = static_cast<std::int16_t>(cb::d4numFields(d));
        for (int i = 1; i <= dbTables[h].numFields; ++i) {
            FIELD4* f = cb::d4fieldJVB(d, i);
            dbFields[h][i].field = f;
            dbFields[h][i].kind = QString(QChar(cb::f4type(f))).leftJustified(3, ' ');
            dbFields[h][i].width = static_cast<std::int16_t>(cb::f4len(f));
        }
        z4rangeClear(h);
        for (int i = 0; i < kGoods; ++i) {
            cb::d4appendStartVB(d, 0);
            cb::d4blank(d);
            z4writeStr(QStringLiteral("Towar %1").arg(i, 6, 10, QChar('0')), h, 1);
            z4writeText(QStringLiteral("%1.50").arg(i % 40), h, 2);
            z4writeText(QStringLiteral("3"), h, 3);
            const int producer = inRuns ? i * kProducers / kGoods : i % kProducers;
            z4writeText(QString::number(producer + 1), h, 4);
            cb::d4append(d);
        }
        cb::d4flush(d);
        cb::d4unlock(d);
        return h;
    }

    Fixture()
    {
        forms::testing::app();
        fm4initFormats();
        engine = cb::d4init_v();
        dbEngine = engine;
        mixed = makeTable("TOW_MIX", false);
        runs = makeTable("TOW_RUN", true);
        // The program's answer to "#PRODSEL": the current goods item's producer letter.
        registerProgram(
            [this](int16& code, int16&, int16&, int16& result) {
                result = 0;
                if (code != EVNT_FILTER_TEXT) return;
                const int producer = z4readText(current, 4).trimmed().toInt();
                evntS[1] = QLatin1Char('\'') + QChar(u'A' + (producer - 1) % kProducers) + QLatin1Char('\'');
            },
            [] {});
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The builder's text of the condition "=X" on the producers, translated.
QString producerFilter(QChar letter)
{
    q1CondRec c;
    c.kind = 4;
    c.field = QStringLiteral("#PRODSEL ");
    return q1Translate(q1CondText(c, QStringLiteral("=") + letter));
}

void walk(benchmark::State& state, dbHndl h, const QString& filter)
{
    Fixture& f = fixture();
    f.current = h;
    z4setFilterExpr(h, filter);
    long passed = 0;
    for (auto _ : state) {
        passed = 0;
        for (int r = z4top(h); r == 0; r = z4skip(h, 1)) ++passed;
    }
    z4setFilterExpr(h, QString());
    state.counters["passed"] = double(passed);
    state.counters["records_per_s"] = benchmark::Counter(double(kGoods), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ProducerMacroMixed(benchmark::State& state) { walk(state, fixture().mixed, producerFilter(u'X')); }
BENCHMARK(BM_ProducerMacroMixed)->Unit(benchmark::kMillisecond);

void BM_ProducerMacroRuns(benchmark::State& state) { walk(state, fixture().runs, producerFilter(u'X')); }
BENCHMARK(BM_ProducerMacroRuns)->Unit(benchmark::kMillisecond);

void BM_PlainPriceFilter(benchmark::State& state) { walk(state, fixture().mixed, QStringLiteral("CENA < 10 ")); }
BENCHMARK(BM_PlainPriceFilter)->Unit(benchmark::kMillisecond);

} // namespace
