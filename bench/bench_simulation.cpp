/*
 * Benchmarks for the calcium simulation, built on Google Benchmark. One time step is timed with
 * the band solver and with the dense solver. The fast number formatter is timed against its
 * reference. A whole default run is timed, both into an empty folder and over the files an earlier
 * run left. DefaultStart supplies the starting state for the step benchmarks, and each iteration
 * carries that state one step further.
 */
#include "core/NumberText.h"
#include "core/Random.h"
#include "simulation/model/AdiStep.h"
#include "simulation/model/RunLog.h"
#include "simulation/model/SimulationRun.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <vector>

using namespace zendral;
using namespace zendral::simulation;

namespace {

// The state a default run starts its first step from.
struct DefaultStart {
    SimulationParameters p;
    RestingValues rest;
    SimulationState s;
    // Computes the resting values from the default parameters and fills each concentration matrix,
    // Nr by Nx, with its resting value. Troponin is placed between Trop_left and Trop_right. The
    // half-step matrices are only given their size. The run log is discarded.
    DefaultStart() {
        RunLog log;
        rest = computeRestingState(p, log);
        const int Nr = p.Nr, Nx = p.Nx;
        s.Ca = TMatrix(Nr, Nx, p.RestingCa);
        s.CaEGTA = TMatrix(Nr, Nx, rest.CaEGTA0);
        s.CaOGB = TMatrix(Nr, Nx, rest.CaOGB0);
        s.CaATP = TMatrix(Nr, Nx, rest.CaATP0);
        s.CaPar = TMatrix(Nr, Nx, rest.CaPar0);
        s.CaTrop = Ini_matrix_Trop(Nr, Nx, rest.CaTrop0, p.Trop_left, p.Trop_right);
        for (TMatrix* m :
             {&s.Ca_half, &s.CaEGTA_half, &s.CaOGB_half, &s.CaATP_half, &s.CaPar_half, &s.CaTrop_half})
            *m = TMatrix(Nr, Nx);
    }
};

void stepWith(benchmark::State& state, SolverKind solver) {
    DefaultStart start;
    const TimeStep step(start.p, start.rest, solver);
    // Seed 1 makes the random draws repeat from one benchmark process to the next.
    core::Random32 random(1);
    int t = 0;
    for (auto _ : state) {
        // The same state keeps evolving, so later iterations time a state further along than the
        // start.
        step.advance(start.s, t, random);
        // t wraps at Nt, so the step index stays within a run's length however many iterations the
        // benchmark asks for.
        t = (t + 1) % start.p.Nt;
        // Uses the result, so the step is not dropped as unused work.
        benchmark::DoNotOptimize(start.s.CaOGB.data());
    }
}

void BM_StepBand(benchmark::State& state) {
    stepWith(state, SolverKind::Band);
}
void BM_StepGaussJordan(benchmark::State& state) {
    stepWith(state, SolverKind::Dense);
}
BENCHMARK(BM_StepBand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepGaussJordan)->Unit(benchmark::kMillisecond);

// Values like those of a frame: dye-bound calcium between a few and a hundred µM; the formatter beside its
// exact-digits reference.
void formatWith(benchmark::State& state, char* (*format)(double, char, char*)) {
    // Fixed seed 7, so both formatters get the same 4096 values between 0 and 120.
    std::mt19937_64 engine(7);
    std::uniform_real_distribution<double> dist(0, 120);
    std::vector<double> values(4096);
    for (double& v : values)
        v = dist(engine);
    char buffer[core::kMaxRealTextLength];
    for (auto _ : state) {
        for (double v : values)
            benchmark::DoNotOptimize(format(v, '.', buffer));
    }
    // With 4096 values per iteration, the report shows values formatted per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
void BM_FormatReal(benchmark::State& state) {
    formatWith(state, core::formatReal);
}
void BM_FormatRealReference(benchmark::State& state) {
    formatWith(state, core::formatRealReference);
}
BENCHMARK(BM_FormatReal);
BENCHMARK(BM_FormatRealReference);

// A whole default run with its files, into an empty folder or over the files of an earlier run.
void defaultRun(benchmark::State& state, bool overEarlierRun) {
    const auto folder = std::filesystem::temp_directory_path() / "zendral-bench-run";
    // Clears files a previous benchmark process may have left.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    core::Random32 random(1);
    auto run = [&] {
        // Each call builds a fresh default session, but the shared random continues, so successive
        // runs draw different numbers.
        SimulationSession session;
        RunEnvironment env;
        env.workingFolder = folder;
        env.random = &random;
        RunProgress progress;
        checkRunGrid(session.params);
        beginRun(session, env);
        return performRun(session, env, progress);
    };
    // One untimed run first, so that every timed run writes over existing files.
    if (overEarlierRun) run();
    for (auto _ : state) {
        if (!overEarlierRun) {
            // Emptying the folder is kept out of the timing.
            state.PauseTiming();
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(run());
    }
    std::filesystem::remove_all(folder);
}
void BM_DefaultRunIntoEmptyFolder(benchmark::State& state) {
    defaultRun(state, false);
}
void BM_DefaultRunOverEarlierRun(benchmark::State& state) {
    defaultRun(state, true);
}
BENCHMARK(BM_DefaultRunIntoEmptyFolder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DefaultRunOverEarlierRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
