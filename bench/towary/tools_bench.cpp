// The goods program's re-pricing and bar-code generator over a goods table of 20 000 goods,
// typed into their windows by the modal windows' seam: every goods item the grid lists
// re-priced by 10 per cent with its net rounded to whole units, and every one given a new
// code from a start number past 2 000 codes in use.
#include "programs/towary/AA_CMD.h"
#include "programs/towary/AA_EVNT.h"
#include "programs/towary/AP_INIT.h"

#include "bench/towary/goods_station.h"
#include "trade/T3_VAT.h"
#include "trade/tests/trade_fixture.h"

#include "uiext/MVTblFrm.h"
#include "views/MV_G4.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_IBOX.h"
#include "ui/formseam.h"

#include "platform/forms/testing/formtester.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A workstation on a fresh folder with `goods` goods (the first tenth coded), the goods grid
// painted by names.
struct Station {
    QTemporaryDir dir;
    explicit Station(int goods)
    {
        startGoodsStation(dir.path());
        vat4SetRate(1, QStringLiteral("23%"), Money::fromWhole(23), true);
        for (int n = 1; n <= goods; ++n) {
            z4appendStart(hTowHurt, 0);
            z4writeStr(fl4.branchId, hTowHurt, 1);
            z4writeStr(QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')), hTowHurt, 2);
            z4writeStr(QStringLiteral("T%1").arg(n, 6, 10, QLatin1Char('0')), hTowHurt, 3);
            z4writeStr(QStringLiteral("Towar %1").arg((n * 7919) % goods, 6, 10, QLatin1Char('0')), hTowHurt, 4);
            z4writeLong(1, hTowHurt, 7);
            z4writeDouble(10 + n % 90, hTowHurt, 9);
            z4writeDouble(20 + n % 90, hTowHurt, 11);
            if (n <= goods / 10) z4writeStr(QStringLiteral("%1").arg(n * 2, 6, 10, QLatin1Char('0')), hTowHurt, 21);
            z4append(hTowHurt);
        }
        z4flush(hTowHurt);
        std::int16_t def = 3;
        twGoodsTable = u4paintTable(hTowHurt, twWindow()->DTable1, def, G4K_FILE);
    }
    ~Station() { tradetest::closeWorkstation(); }
};

void run(const QString& command, const QStringList& steps)
{
    fr7seam::enable();
    for (const QString& s : steps) fr7seam::step(s);
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    evntO[0] = nullptr;
    tw_Command(command, 0);
    fr7seam::disable();
}

void BM_RepricingEveryGoodsItem(benchmark::State& state)
{
    Station s(int(state.range(0)));
    for (auto _ : state)
        run(QStringLiteral("=TOWPRZEC"),
            {QStringLiteral("TowPrzec key RoundList(0) KEY_DOWN"), QStringLiteral("TowPrzec key RoundList(0) KEY_DOWN"),
             QStringLiteral("TowPrzec command =OK")});
    state.counters["goods"] = double(state.range(0));
}
BENCHMARK(BM_RepricingEveryGoodsItem)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BarCodesForEveryGoodsItem(benchmark::State& state)
{
    Station s(int(state.range(0)));
    for (auto _ : state)
        run(QStringLiteral("=KODPAS"),
            {QStringLiteral("KodPasForm click CheckOpt(0)"), QStringLiteral("KodPasForm command =OK")});
    state.counters["goods"] = double(state.range(0));
}
BENCHMARK(BM_BarCodesForEveryGoodsItem)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
