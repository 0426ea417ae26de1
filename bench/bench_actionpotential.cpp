#include "actionpotential/model/ApRun.h"

#include <benchmark/benchmark.h>

using namespace zendral::actionpotential;

namespace {

// The default run of the model alone: 35,000 steps of a cable of 21 nodes, the cable solved in O(N) as
// the run does, and with the dense inverse (the reference).
void BM_ApDefaultRun(benchmark::State& state) {
    const ApParameters p = convertApParameters(defaultApTexts('.'), '.');
    for (auto _ : state) {
        ApResults results;
        runActionPotential(p, results);
        benchmark::DoNotOptimize(results.SurfaceVoltage.data());
    }
}
BENCHMARK(BM_ApDefaultRun)->Unit(benchmark::kMillisecond);

void BM_ApDefaultRunDenseInverse(benchmark::State& state) {
    const ApParameters p = convertApParameters(defaultApTexts('.'), '.');
    for (auto _ : state) {
        ApResults results;
        runActionPotential(p, results, {}, CableSolver::DenseInverse);
        benchmark::DoNotOptimize(results.SurfaceVoltage.data());
    }
}
BENCHMARK(BM_ApDefaultRunDenseInverse)->Unit(benchmark::kMillisecond);

// A cable of Radius 0.2 (1,001 nodes) for 200 steps. (With the dense inverse, making the inverse alone
// takes seconds; a whole run of such a cable took minutes.)
void BM_ApLongCable(benchmark::State& state) {
    ApParameters p = convertApParameters(defaultApTexts('.'), '.');
    p.Radius = 0.2;
    p.t_end = 0.2;
    for (auto _ : state) {
        ApResults results;
        runActionPotential(p, results);
        benchmark::DoNotOptimize(results.SurfaceVoltage.data());
    }
}
BENCHMARK(BM_ApLongCable)->Unit(benchmark::kMillisecond);

} // namespace
