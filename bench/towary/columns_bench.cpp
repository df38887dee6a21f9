// Painting the goods grid with two computed columns, the current stock value (code 1) and
// the sales quantity of a period (code 2), for 20 goods rows whose history holds 500 lines
// each (sales lines): every painted row asks the stock and sales services per cell.
#include "programs/towary/AA_EVNT.h"
#include "programs/towary/AP_INIT.h"

#include "bench/towary/goods_station.h"
#include "trade/tests/trade_fixture.h"

#include "uiext/MVTblFrm.h"
#include "views/MV_G4.h"
#include "views/MV_G4EX.h"
#include "data/BQ_FMT.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/testing/formtester.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Goods numbers run from 1 to kRows, and the same number is the POZ of that goods item's history
// lines below.
constexpr int kRows = 20;
constexpr int kLines = 500;

// The constructor's order matters: the station opens the tables and makes the window, the rows go
// in next, and the grid is painted and given its columns last.
struct PaintedGoods {
    QTemporaryDir dir;
    PaintedGoods()
    {
        startGoodsStation(dir.path());
        const QString b = fl4.branchId;
        const std::int32_t firstDay = fm4dateValue(u"20260101");
        for (int n = 1; n <= kRows; ++n) {
            tradetest::append(hTowHurt,
                              {{"IDLAN", b},
                               {"IDT", QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'))},
                               {"NRT", QStringLiteral("T%1").arg(n, 3, 10, QLatin1Char('0'))},
                               {"NAZWA", QStringLiteral("Towar %1").arg(n, 3, 10, QLatin1Char('0'))}});
            for (int line = 0; line < kLines; ++line)
                tradetest::append(hTowDok,
                                  {{"IDLAN", b},
                                   {"IDF", 1000 + line},
                                   {"POZ", QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'))},
                                   {"IDT", n},
                                   {"IDM", 1},
                                   {"CDATA", fm4dayNumber(firstDay + line / 2)},
                                   {"PM", QStringLiteral("-W")},
                                   {"RDOK", QStringLiteral("W")},
                                   {"ILOSC", 1.0},
                                   {"EXVAL", 1.0},
                                   {"CENA", 2.0}});
        }
        std::int16_t def = 3;
        // The handle is kept in twGoodsTable because both column inserts and the timed refresh
        // work on it.
        twGoodsTable = u4paintTable(hTowHurt, twWindow()->DTable1, def, G4K_FILE);
        int col = 1;
        g4insCol(twGoodsTable, col, 52, 900, QStringLiteral("Wartość "), QStringLiteral("<M 0><N 1><T VN >"), true);
        // The position is set to 1 again before the second insert, so both inserts ask for the
        // same place whatever the first call leaves in col.
        col = 1;
        g4insCol(twGoodsTable, col, 52, 1050, QStringLiteral("Wielkość sprz."),
                 QStringLiteral("<M 0><N 2><1 20260101><2 20261231><T VN >"), true);
    }
    // This body runs before dir is destroyed, so the workstation is closed while its folder still
    // exists.
    ~PaintedGoods() { tradetest::closeWorkstation(); }
};

void BM_PaintComputedColumns(benchmark::State& state)
{
    // Being static, the data is built on the first entry only and outside the timed loop; later
    // entries by the library repaint the same grid.
    static PaintedGoods goods;
    for (auto _ : state) g4refresh(twGoodsTable);
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_PaintComputedColumns)->Unit(benchmark::kMillisecond);

} // namespace
