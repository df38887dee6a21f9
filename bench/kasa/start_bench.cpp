// The payments program's start, from the process start to its main window shown with the
// cash records and the start done ("running" in its trace), on the demo data set.
#include "bench/support/program_start.h"

#include <benchmark/benchmark.h>

namespace {

void BM_KasaStartToTable(benchmark::State& state)
{
    static benchstart::Installation in({QStringLiteral(KASA_EXE), "Kasa", "SUITE_KAS_TRACE", "ANNA"});
    benchstart::timeStarts(state, in);
}
BENCHMARK(BM_KasaStartToTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
