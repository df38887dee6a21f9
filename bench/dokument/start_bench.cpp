// The documents program's start, from the process start to its main window shown and the
// start done ("running" in its trace), on the demo data set (built by the demo builder
// into an installation of its own). The bench process stands in for the suite manager: it
// serves Solvshell|PlugT and answers the user items, and ends each run with "THEEND".
#include "bench/support/program_start.h"

#include <benchmark/benchmark.h>

namespace {

void BM_DokumentStartToWindow(benchmark::State& state)
{
    static benchstart::Installation in({QStringLiteral(DOKUMENT_EXE), "Dokument", "SUITE_DOK_TRACE", "ANNA"});
    benchstart::timeStarts(state, in);
}
BENCHMARK(BM_DokumentStartToWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
