// The table programs' main lists on a copy of a kept data set of the demo builder
// (SCALE_SET, see scale_set.h): a 40-row table window over each table in the order its list
// shows it, paged down 100 times (turning back up at the end of a small table), and the
// quick searches and seeks by number of the documents, goods and contractors windows, each
// a seek on the table's tag and the window painted again from the record found. Against the
// demo's set and the larger ones, the figures show how one screen's cost grows with the
// data held.
//
//   SCALE_SET=build/scale/s10y1 build/release/bench/scale_pages_bench
#include "bench/scale/scale_set.h"

#include "trade/T3_TAXBOOK.h"
#include "views/MV_G4.h"
#include "views/tabledefs.h"

#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "platform/engine/engine.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kRows = 40;
constexpr int kPages = 100;

struct Window : forms::Form {
    Window() : forms::Form(QStringLiteral("MVTblFrm"))
    {
        move(0, 0, 9600, 11400);
        grid = add<forms::Grid>(QStringLiteral("DTable"), 0);
        grid->move(60, 60, 8880, kRows * 255);
        skip = add<forms::VScrollBar>(QStringLiteral("SSkip"), 0);
        skip->setMin(0);
        skip->setMax(1000);
        add<forms::Label>(QStringLiteral("TblHndl"), 0);
    }
    forms::Grid* grid;
    forms::VScrollBar* skip;
};

struct Set {
    QTemporaryDir dir;
    bool ok = false;
    std::unique_ptr<Window> window;

    Set()
    {
        forms::testing::app();
        resetProgramForTests();
        if (!benchscale::startOnSet(dir.path())) return;
        if (!tradetest::openTablesWith({[] { return dbf4openKpir(hKpir, 0); }})) return;
        fm4initFormats();
        window = std::make_unique<Window>();
        window->show();
        ok = true;
    }
};

Set& set()
{
    static Set s;
    return s;
}

// The table's window in the order of `tag`, its first five fields as columns, painted from
// the top.
g4tHandle paint(dbHndl h, const QString& tag, std::int16_t defNo)
{
    Set& s = set();
    g4resetForTests();
    z4rangeClear(h);
    QString order = tag;
    z4setRange(h, RANGE_NONE, order, QString(), QString());
    u4newTblDef(h, defNo, 1, 2, QStringLiteral("Lista"));
    for (std::int16_t f = 1; f <= 5 && f <= dbTables[h].numFields; ++f) u4addCol(f, 1500, QString(), QString());
    u4setTblDefOpt(h, defNo, 0, 240);
    z4top(h);
    std::int16_t def = defNo;
    return u4paintTable(h, s.window->grid, def, 1);
}

void counts(benchmark::State& state, dbHndl h, long reads)
{
    state.counters["records"] = z4recCount(h);
    state.counters["records_read"] = benchmark::Counter(double(reads), benchmark::Counter::kAvgIterations);
}

// 100 page downs, each one iteration; at the end of the table the window pages back up.
void pageDown(benchmark::State& state, dbHndl* h, const char* tag, std::int16_t defNo)
{
    if (!set().ok) return state.SkipWithError("no data set (SCALE_SET)");
    const g4tHandle t = paint(*h, QString::fromLatin1(tag), defNo);
    const int last = set().window->grid->rows() - 1;
    bool down = true;
    const long before = engine::recordReadCount();
    for (auto _ : state) {
        const std::int32_t lastShown = g4rowRecNo(t, last);
        if (down)
            g4pageDown(t);
        else
            g4pageUp(t);
        if (g4rowRecNo(t, last) == lastShown) down = !down;
    }
    counts(state, *h, engine::recordReadCount() - before);
}

#define SCALE_PAGES(NAME, HANDLE, TAG, DEF)                                                                            \
    void BM_PageDown_##NAME(benchmark::State& state) { pageDown(state, &HANDLE, TAG, DEF); }                           \
    BENCHMARK(BM_PageDown_##NAME)->Unit(benchmark::kMillisecond)->Iterations(kPages);

SCALE_PAGES(Documents, hDokument, "DokCzas", 11)
SCALE_PAGES(DocumentLines, hTowDok, "TDokIdf", 12)
SCALE_PAGES(Goods, hTowHurt, "ThNAZWA", 13)
SCALE_PAGES(Contractors, hOsoby, "DkNAZWA", 14)
SCALE_PAGES(Cash, hKasa, "KasIddk", 15)
SCALE_PAGES(Discounts, hRabaty, "RaTowOs", 16)
SCALE_PAGES(Ledger, hKpir, "TaxbookNR", 17)

// The keys to look for: `field` of 50 records spread over the table (upper-cased, `prefix`
// characters of it when not 0).
std::vector<QString> keysOf(dbHndl h, const char* field, int prefix)
{
    std::vector<QString> keys;
    const int f = z4fieldNumber(h, QString::fromLatin1(field));
    const std::int32_t n = z4recCount(h);
    for (std::int32_t i = 0; i < 50 && n > 0; ++i) {
        if (z4go(h, 1 + std::int32_t(std::int64_t(i) * n / 50)) != 0 || z4deleted(h)) continue;
        QString k = z4readStr(h, f).trimmed().toUpper();
        if (prefix > 0) k = k.left(prefix);
        if (!k.isEmpty()) keys.push_back(k);
    }
    return keys;
}

// A seek of each key in turn on `tag`, the window painted again from the record found.
void seek(benchmark::State& state, dbHndl* h, const char* tag, std::int16_t defNo, const char* field, int prefix)
{
    if (!set().ok) return state.SkipWithError("no data set (SCALE_SET)");
    const std::vector<QString> keys = keysOf(*h, field, prefix);
    if (keys.empty()) return state.SkipWithError("no keys");
    const g4tHandle t = paint(*h, QString::fromLatin1(tag), defNo);
    const QString order = QString::fromLatin1(tag);
    std::size_t at = 0;
    int found = 0;
    const long before = engine::recordReadCount();
    for (auto _ : state) {
        const QString& key = keys[at++ % keys.size()];
        if (z4seek(*h, order, key) == 0) ++found;
        g4refreshFrom(t, z4recNo(*h));
    }
    counts(state, *h, engine::recordReadCount() - before);
    state.counters["found"] = found;
}

#define SCALE_SEEK(NAME, HANDLE, TAG, DEF, FIELD, PREFIX)                                                              \
    void BM_##NAME(benchmark::State& state) { seek(state, &HANDLE, TAG, DEF, FIELD, PREFIX); }                         \
    BENCHMARK(BM_##NAME)->Unit(benchmark::kMillisecond)->Iterations(kPages);

SCALE_SEEK(SeekDocumentByNumber, hDokument, "DokNumer", 18, "NUMER", 0)
SCALE_SEEK(SeekGoodsByNumber, hTowHurt, "ThNRT", 19, "NRT", 0)
SCALE_SEEK(QuickSearchGoodsByName, hTowHurt, "ThNAZWA", 20, "NAZWA", 4)
SCALE_SEEK(QuickSearchContractorByName, hOsoby, "DkNAZWA", 14, "NAZWA", 4)

} // namespace
