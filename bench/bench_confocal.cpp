// The confocal engine on the default series (400 frames of 32 x 283 made by a default run): "Set 0"'s scan
// for the largest value, the blur of one volume and the laser scan, each with the straightforward
// reference path beside it (on a few frames where the reference takes minutes for the whole series).

#include "confocal/model/Convolution.h"
#include "confocal/model/LaserScan.h"
#include "confocal/model/OrderedParallel.h"
#include "confocal/model/SeriesScan.h"
#include "core/MatrixText.h"
#include "core/Random.h"
#include "simulation/model/SimulationRun.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace zendral;
using namespace zendral::confocal;

namespace {

struct DefaultSeries {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "zendral-bench-series";
    Series series;
    Baseline baseline;
    int R = 0, C = 0;
    DefaultSeries() {
        std::filesystem::create_directories(folder);
        simulation::SimulationSession session;
        core::Random32 random(1);
        simulation::RunEnvironment env;
        env.workingFolder = folder;
        env.random = &random;
        simulation::RunProgress progress;
        simulation::beginRun(session, env);
        simulation::performRun(session, env, progress);
        for (int f = 0; f < session.params.Nt; ++f)
            series.push_back(folder / ("Buffer_Ca" + std::to_string(f) + ".txt"));
        R = 32;
        C = 283;
        baseline = makeBaseline(&series[0], R, C);
    }
    Series first(int n) const { return Series(series.begin(), series.begin() + n); }
};

const DefaultSeries& defaultSeries() {
    static const DefaultSeries s;
    return s;
}

void set0Scan(benchmark::State& state, bool reference) {
    const DefaultSeries& d = defaultSeries();
    const Series series = d.first(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(scanSeriesMaximum(series, d.R, d.C, d.baseline, {}, reference).GlobalMax);
    state.SetItemsProcessed(state.iterations() * state.range(0)); // frames
}
void BM_Set0Scan(benchmark::State& state) {
    set0Scan(state, false);
}
void BM_Set0ScanReference(benchmark::State& state) {
    set0Scan(state, true);
}
// The floor "Set 0" is measured against: the same files read whole into a reused buffer, every value
// converted by std::from_chars and the largest kept, on the same threads as the scan.
double plainMaximum(const std::filesystem::path& file) {
    thread_local std::string buffer(1 << 20, '\0');
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + file.string());
    size_t length = 0;
    for (ssize_t n; (n = ::read(fd, buffer.data() + length, buffer.size() - length)) > 0;)
        length += static_cast<size_t>(n);
    ::close(fd);
    const char* p = buffer.data();
    const char* const end = p + length;
    double best = -INFINITY;
    while (p < end) {
        if (*p == '\t' || *p == '\r' || *p == '\n') {
            ++p;
            continue;
        }
        double v = 0;
        const auto r = std::from_chars(p, end, v);
        if (r.ec != std::errc()) throw std::runtime_error("not a number in " + file.string());
        best = std::max(best, v);
        p = r.ptr;
    }
    return best;
}
void BM_Set0PlainReadBaseline(benchmark::State& state) {
    const DefaultSeries& d = defaultSeries();
    const Series series = d.first(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        double best = -INFINITY;
        orderedParallel<double>(
            static_cast<int>(series.size()), frameThreads(), [&](int f) { return plainMaximum(series[f]); },
            [&](int, double& m) { best = std::max(best, m); });
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0)); // frames
}
BENCHMARK(BM_Set0Scan)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Set0PlainReadBaseline)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Set0ScanReference)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void blur(benchmark::State& state, bool reference) {
    const DefaultSeries& d = defaultSeries();
    const Volume volume = CrossSection(d.R).rebuild(
        normalisedFrame(d.series[200], d.R, d.C, d.baseline.ZeroFrame, d.baseline.NormFrame));
    for (auto _ : state) {
        state.PauseTiming();
        Volume v = volume;
        state.ResumeTiming();
        ConvolutionExtremes e;
        convolucion(v, e, nullptr, reference);
        benchmark::DoNotOptimize(v.data());
    }
}
void BM_BlurDefaultVolume(benchmark::State& state) {
    blur(state, false);
}
void BM_BlurDefaultVolumeReference(benchmark::State& state) {
    blur(state, true);
}
BENCHMARK(BM_BlurDefaultVolume)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurDefaultVolumeReference)->Unit(benchmark::kMillisecond);

void laser(benchmark::State& state, bool reference) {
    const DefaultSeries& d = defaultSeries();
    LaserScanInput in;
    in.series = d.first(static_cast<int>(state.range(0)));
    in.R = d.R;
    in.C = d.C;
    in.baseline = &d.baseline;
    in.parameters = {7, 0, 6};
    in.base = (d.folder / (reference ? "laser-reference" : "laser")).string();
    in.sliceFile = [&d, reference](int f) {
        return (d.folder / ((reference ? "ref-Conv" : "Conv") + std::to_string(f) + ".txt")).string();
    };
    in.startText = "start";
    in.finishText = [] { return std::string("finish"); };
    in.reference = reference;
    for (auto _ : state) {
        ConvolutionExtremes e;
        benchmark::DoNotOptimize(laserScan(in, e).K);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0)); // frames
}
void BM_LaserScan(benchmark::State& state) {
    laser(state, false);
}
void BM_LaserScanReference(benchmark::State& state) {
    laser(state, true);
}
BENCHMARK(BM_LaserScan)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LaserScan)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LaserScanReference)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
