#include "actionpotential/model/ApRun.h"

#include <benchmark/benchmark.h>

using namespace zendral::actionpotential;

namespace {

// The default run of the model alone: 35,000 steps of a cable of 21 nodes.
void BM_ApDefaultRun(benchmark::State& state) {
    const ApParameters p = convertApParameters(defaultApTexts('.'), '.');
    for (auto _ : state) {
        ApResults results;
        runActionPotential(p, results);
        benchmark::DoNotOptimize(results.SurfaceVoltage.data());
    }
}
BENCHMARK(BM_ApDefaultRun)->Unit(benchmark::kMillisecond);

} // namespace
