// The goods program's selection letters and quick search on a goods table of 20 000
// goods (and of 2 000, to show what grows with the table): "=TOWSEL" marking every goods
// item the grid lists and clearing the letter again through the selection order, typed
// into its window by the modal windows' seam; one quick-search keystroke by number and by
// bar code, which seeks the tags and walks no table.
#include "programs/towary/AA_CMD.h"
#include "programs/towary/AA_EVNT.h"
#include "programs/towary/AP_INIT.h"

#include "bench/towary/goods_station.h"
#include "trade/tests/trade_fixture.h"

#include "uiext/MVTblFrm.h"
#include "views/MV_G4.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"

#include "platform/forms/testing/formtester.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A workstation on a fresh folder with `goods` goods, the goods grid painted by names.
struct Station {
    QTemporaryDir dir;
    explicit Station(int goods)
    {
        startGoodsStation(dir.path());
        for (int n = 1; n <= goods; ++n) {
            z4appendStart(hTowHurt, 0);
            z4writeStr(fl4.branchId, hTowHurt, 1);
            z4writeStr(QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')), hTowHurt, 2);
            z4writeStr(QStringLiteral("T%1").arg(n, 6, 10, QLatin1Char('0')), hTowHurt, 3);
            z4writeStr(QStringLiteral("Towar %1").arg((n * 7919) % goods, 6, 10, QLatin1Char('0')), hTowHurt, 4);
            z4writeStr(QStringLiteral("%1").arg(500000 + n, 6, 10, QLatin1Char('0')), hTowHurt, 21);
            z4append(hTowHurt);
        }
        z4flush(hTowHurt);
        std::int16_t def = 3;
        twGoodsTable = u4paintTable(hTowHurt, twWindow()->DTable1, def, G4K_FILE);
    }
    ~Station() { tradetest::closeWorkstation(); }
};

void select(const QString& tag, const char* letter, int option)
{
    QString t = tag;
    z4setRange(hTowHurt, 0, t, QString(), QString());
    z4top(hTowHurt);
    g4refresh(twGoodsTable);
    fr7seam::enable();
    fr7seam::step(QStringLiteral("TowSel key SelSymbol KEY_END"));
    fr7seam::step(QStringLiteral("TowSel key SelSymbol KEY_BACK"));
    fr7seam::step(QStringLiteral("TowSel type SelSymbol ") + QString::fromLatin1(letter));
    if (option) fr7seam::step(QStringLiteral("TowSel click SelOpt(%1)").arg(option));
    fr7seam::step(QStringLiteral("TowSel key SelSymbol KEY_RETURN,1"));
    evntO[0] = nullptr;
    tw_Command(QStringLiteral("=TOWSEL"), 0);
    fr7seam::disable();
}

// One mark of every goods item by names and one clear of the letter by the selection tag.
void BM_TowSelMarkAndClear(benchmark::State& state)
{
    Station s(int(state.range(0)));
    for (auto _ : state) {
        select(QStringLiteral("ThNAZWA"), "K", 0);
        select(QStringLiteral("ThSEL"), "K", 1);
    }
    state.counters["goods"] = double(state.range(0));
    state.counters["per goods item"] = benchmark::Counter(
        double(state.range(0)) * 2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TowSelMarkAndClear)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A quick-search keystroke in the number order (a bar code found through the number tag's
// miss) and in the name order (a goods number typed as a name).
void BM_QuickSearchKeystroke(benchmark::State& state)
{
    const int goods = int(state.range(0));
    Station s(goods);
    int n = 0;
    for (auto _ : state) {
        n = n % goods + 1;
        benchmark::DoNotOptimize(tw_Seek(QStringLiteral("T%1").arg(n, 6, 10, QLatin1Char('0')), 1));
        benchmark::DoNotOptimize(tw_Seek(QString::number(500000 + n), 2));
    }
}
BENCHMARK(BM_QuickSearchKeystroke)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace
