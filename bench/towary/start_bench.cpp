// The goods program's start, from the process start to its main window shown and the
// start done ("running" in its trace), on the demo data set with its goods table grown to
// 20 000 goods. The bench process stands in for the suite manager: it serves
// Solvshell|PlugT, answers the user items, and ends each run with "THEEND".
#include "bench/support/program_start.h"

#include "data/BQ_FILE.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "trade/T3_HIST.h"
#include "ui/MV_IBOX.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

constexpr int kGoods = 20000;

// Copies of the demo's goods under new numbers until the table holds `total` goods.
bool growGoods(const QString& prog, int total)
{
    const QString folder = QDir(prog).absolutePath();
    fl4setProgramFolder(folder);
    fl4 = fl4Settings{};
    fl4.mainFolder = folder + "\\";
    fl4.dataFolder = folder + "\\DANE\\";
    fl4.indexFolder = fl4.dataFolder;
    fl4.localFolder = folder + "\\TEMP\\";
    QDir().mkpath(folder + "/TEMP");
    z4initEngine();
    if (!dbEngine || dbf4openTowHurt(hTowHurt, 0) == 0) return false;
    const std::int32_t have = z4recCount(hTowHurt);
    QStringList names;
    for (std::int32_t r = 1; r <= have; ++r) {
        z4go(hTowHurt, r);
        names << z4readStr(hTowHurt, 4).trimmed();
    }
    for (std::int32_t n = have + 1; n <= total; ++n) {
        if (z4appendStart(hTowHurt, 0) != 0) return false;
        z4writeStr(QStringLiteral("%1").arg(900000 + n, 7, 10, QLatin1Char('0')), hTowHurt, 2);
        z4writeStr(QStringLiteral("B%1").arg(n, 6, 10, QLatin1Char('0')), hTowHurt, 3);
        z4writeStr(names[int(n % have)] + QStringLiteral(" %1").arg(n), hTowHurt, 4);
        if (z4append(hTowHurt) <= 0) return false;
    }
    z4flush(hTowHurt);
    // The settlement tables, which the demo data set does not hold, made once.
    ib7seam::enable();
    ib7seam::setDefault(IB7_YES);
    dbHndl hr = 0, ht = 0;
    for (int pass = 0; pass < 6 && dbf4openRozlicz(hr, 0) == 0; ++pass) { }
    for (int pass = 0; pass < 6 && dbf4openTowRoz(ht, 0) == 0; ++pass) { }
    for (int pass = 0; pass < 6 && sys4Open(0) == 0; ++pass) { }
    z4closeAll();
    return hr != 0 && ht != 0;
}

void BM_TowaryStartToWindow(benchmark::State& state)
{
    static benchstart::Installation in({QStringLiteral(TOWARY_EXE), "towary", "SUITE_TW_TRACE", "MAREK"},
                                       [](const QString& prog) {
                                           if (!growGoods(prog, kGoods)) {
                                               std::fprintf(stderr, "the goods could not be added\n");
                                               return false;
                                           }
                                           std::fprintf(stderr, "goods table: %d goods\n", kGoods);
                                           return true;
                                       });
    benchstart::timeStarts(state, in);
}
BENCHMARK(BM_TowaryStartToWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
