// Each table program's start, from the process start to its main window shown and the
// start done ("running" in its trace), and its peak resident memory there, on a copy of a
// kept data set of the demo builder (SCALE_SET; without it, on the demo built afresh). The
// bench process stands in for the suite manager (bench/support/program_start.h).
//
//   SCALE_SET=build/scale/s10y1 build/release/bench/scale_starts_bench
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
#include <benchmark/benchmark.h>

namespace {

// The settlement tables, which a data set of the builder does not hold, made once as the
// settlements program makes them (the goods program asks for them at its start).
bool settlementTables(const QString& prog)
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
    if (!dbEngine) return false;
    ib7seam::enable();
    ib7seam::setDefault(IB7_YES);
    dbHndl hr = 0, ht = 0;
    for (int pass = 0; pass < 6 && dbf4openRozlicz(hr, 0) == 0; ++pass) { }
    for (int pass = 0; pass < 6 && dbf4openTowRoz(ht, 0) == 0; ++pass) { }
    for (int pass = 0; pass < 6 && sys4Open(0) == 0; ++pass) { }
    z4closeAll();
    return hr != 0 && ht != 0;
}

void startOf(benchmark::State& state, benchstart::Program program)
{
    benchstart::Installation in(std::move(program), settlementTables);
    benchstart::timeStarts(state, in);
}

#define SCALE_START(NAME, EXE, FILE, TRACE, USER)                                                                      \
    void BM_Start_##NAME(benchmark::State& state) { startOf(state, {QStringLiteral(EXE), FILE, TRACE, USER}); }        \
    BENCHMARK(BM_Start_##NAME)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

SCALE_START(Dokument, DOKUMENT_EXE, "Dokument", "SUITE_DOK_TRACE", "ANNA")
SCALE_START(Kasa, KASA_EXE, "Kasa", "SUITE_KAS_TRACE", "ANNA")
SCALE_START(Towary, TOWARY_EXE, "towary", "SUITE_TW_TRACE", "MAREK")
SCALE_START(Osoby, OSOBY_EXE, "Osoby", "SUITE_OSOBY_TRACE", "ANNA")
SCALE_START(Rabaty, RABATY_EXE, "Rabaty", "SUITE_RB_TRACE", "ANNA")
SCALE_START(Rozlicz, ROZLICZ_EXE, "Rozlicz", "SUITE_ROZ_TRACE", "MAREK")
SCALE_START(Taxbook, TAXBOOK_EXE, "taxbook", "SUITE_TB_TRACE", "ANNA")
SCALE_START(Magazyny, MAGAZYNY_EXE, "magazyny", "SUITE_MG_TRACE", "MAREK")
SCALE_START(Duesbook, DUESBOOK_EXE, "duesbook", "SUITE_DUES_TRACE", "ANNA")

} // namespace
