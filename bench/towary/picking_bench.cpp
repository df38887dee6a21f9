// The goods picking and the text search on a goods table of 20 000 goods, each with stock
// in two warehouses: every goods item picked in name order; a piece of the name; two pairs
// of the quantity criterion in the stock order (the criteria window typed into by the
// modal windows' seam); the text search through the whole table in batches of twenty, with
// and without the stock test.
#include "programs/towary/AA_CMD.h"
#include "programs/towary/AA_EVNT.h"
#include "programs/towary/AP_INIT.h"

#include "bench/towary/goods_station.h"
#include "trade/T3_SELTH.h"
#include "trade/T_SEEKTH.h"
#include "trade/tests/trade_fixture.h"

#include "uiext/MVTblFrm.h"
#include "views/MV_G4.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_IBOX.h"
#include "ui/formseam.h"

#include "platform/forms/testing/formtester.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kGoods = 20000;

struct Station {
    QTemporaryDir dir;
    Station()
    {
        startGoodsStation(dir.path());
        const QString b = fl4.branchId;
        for (int n = 1; n <= kGoods; ++n) {
            z4appendStart(hTowHurt, 0);
            z4writeStr(b, hTowHurt, 1);
            z4writeStr(QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')), hTowHurt, 2);
            z4writeStr(QStringLiteral("T%1").arg(n, 6, 10, QLatin1Char('0')), hTowHurt, 3);
            z4writeStr(QStringLiteral("Towar %1").arg((n * 7919) % kGoods, 6, 10, QLatin1Char('0')), hTowHurt, 4);
            z4append(hTowHurt);
            for (int idm : {1, 2}) {
                z4appendStart(hTowMag, 0);
                z4writeStr(b, hTowMag, 1);
                z4writeStr(QStringLiteral("%1").arg(idm, 3, 10, QLatin1Char('0')), hTowMag, 2);
                z4writeStr(QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')), hTowMag, 3);
                z4writeDouble(double(n % 20), hTowMag, 4);
                z4writeDouble(double(n % 20), hTowMag, 5);
                z4writeStr(QStringLiteral("0"), hTowMag, 9);
                z4append(hTowMag);
            }
        }
        z4flush(0);
        std::int16_t def = 3;
        twGoodsTable = u4paintTable(hTowHurt, twWindow()->DTable1, def, G4K_FILE);
    }
    ~Station() { tradetest::closeWorkstation(); }
};

void pick(benchmark::State& state, std::initializer_list<const char*> steps)
{
    Station station;
    for (auto _ : state) {
        fr7seam::enable();
        for (const char* s : steps) fr7seam::step(QStringLiteral("SelForm ") + QString::fromUtf8(s));
        fr7seam::step(QStringLiteral("SelForm command =SEL_DRUKUJ"));
        benchmark::DoNotOptimize(sel4ChooseTow());
        fr7seam::disable();
    }
    dbf4openThTmp(QStringLiteral("THTMP"));
    state.counters["picked"] = double(hThTmp ? z4recCount(hThTmp) : 0);
    fl4close(hThTmp);
}

void BM_PickAllByNames(benchmark::State& state) { pick(state, {"click selCheck(16)"}); }
void BM_PickNamePiece(benchmark::State& state) { pick(state, {"type selText(5) 99"}); }
void BM_PickTwoStockPairsByStock(benchmark::State& state)
{
    pick(state,
         {"type selText(7) >5,1,<15,2", "key SortCombo KEY_DOWN", "key SortCombo KEY_DOWN", "key SortCombo KEY_DOWN"});
}

// The whole table: the first batch and every "Następne &20" until the last record.
void BM_TextSearchWholeTable(benchmark::State& state)
{
    Station station;
    sk4Show();
    SeekTh* f = sk4Form();
    f->SeekCheck[0]->setValue(1);
    f->SeekCheck[11]->setValue(state.range(0) ? 1 : 0);
    f->Text1->setText(QStringLiteral("99"));
    int batches = 0;
    for (auto _ : state) {
        f->Key[1]->onClick();
        for (batches = 1; f->Key[2]->enabled(); ++batches) f->Key[2]->onClick();
    }
    state.counters["batches"] = batches;
    sk4seam::resetForTests();
}

BENCHMARK(BM_PickAllByNames)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PickNamePiece)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PickTwoStockPairsByStock)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TextSearchWholeTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
