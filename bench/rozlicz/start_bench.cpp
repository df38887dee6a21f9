// The settlements program's start, from the process start to its main window shown with
// the list of settlements and the start done ("running" in its trace), on the demo data
// set.
#include "bench/support/program_start.h"

#include <benchmark/benchmark.h>

namespace {

void BM_RozliczStartToList(benchmark::State& state)
{
    static benchstart::Installation in({QStringLiteral(ROZLICZ_EXE), "Rozlicz", "SUITE_ROZ_TRACE", "MAREK"});
    benchstart::timeStarts(state, in);
}
BENCHMARK(BM_RozliczStartToList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
