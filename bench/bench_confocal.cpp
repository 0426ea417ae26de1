// The confocal engine on the default series (400 frames of 32 x 283 made by a default run) and on a series
// of larger frames (64 x 567, from a run with Nr = 64 and Nx = 284): "Set 0"'s scan for the largest value,
// the blur of one volume and the laser scan, each with the straightforward reference path beside it (on a
// few frames where the reference takes minutes for the whole series), and the machine's plain-AVX2 peak
// that the blur is measured against.
//
// The series stay in the temporary folder (zendral-bench-series, zendral-bench-large) for zendral-scan;
// zendral-bench-series/volume200.f64 holds the default volume of frame 200 as raw doubles [x][a][b], for
// comparing the blur with other implementations.

#include "confocal/model/Blur.h"
#include "confocal/model/Convolution.h"
#include "confocal/model/LaserScan.h"
#include "confocal/model/SeriesScan.h"
#include "core/MatrixText.h"
#include "core/Random.h"
#include "simulation/model/SimulationRun.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

using namespace zendral;
using namespace zendral::confocal;

namespace {

// A series made by a run of the given grid.
struct FrameSeries {
    std::filesystem::path folder;
    Series series;
    Baseline baseline;
    int R = 0, C = 0;
    FrameSeries(const char* name, int Nr, int Nx, int Nt) {
        folder = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(folder);
        simulation::SimulationSession session;
        session.params.Nr = Nr;
        session.params.Nx = Nx;
        session.params.Nt = Nt;
        session.params.computeconstants();
        core::Random32 random(1);
        simulation::RunEnvironment env;
        env.workingFolder = folder;
        env.random = &random;
        simulation::RunProgress progress;
        simulation::beginRun(session, env);
        simulation::performRun(session, env, progress);
        for (int f = 0; f < Nt; ++f)
            series.push_back(folder / ("Buffer_Ca" + std::to_string(f) + ".txt"));
        R = Nr;
        C = 2 * Nx - 1;
        baseline = makeBaseline(&series[0], R, C);
    }
    Series first(int n) const { return Series(series.begin(), series.begin() + n); }
    Volume volume(int f) const {
        return CrossSection(R).rebuild(
            normalisedFrame(series[f], R, C, baseline.ZeroFrame, baseline.NormFrame));
    }
};

const FrameSeries& defaultSeries() {
    static const FrameSeries s("zendral-bench-series", 32, 142, 400);
    return s;
}

const FrameSeries& largeSeries() {
    static const FrameSeries s("zendral-bench-large", 64, 284, 60);
    return s;
}

// ---------------------------------------------------------------- the machine's peak

// Independent vector additions and multiplications, six chains of each, four doubles a vector: the most
// floating-point operations a core can do per second without fused multiply-add.
typedef double Lanes __attribute__((vector_size(32)));
#if defined(__x86_64__)
__attribute__((target("avx2")))
#endif
__attribute__((noipa)) double
addsAndMultiplies(long rounds) {
    // Each chain starts from its own value, so that no two can be merged; one step and one factor for
    // all, so that every operand is in a register; additions and multiplications alternate.
    const Lanes step = {1e-9, 1e-9, 1e-9, 1e-9}, factor = {1.0000001, 1.0000001, 1.0000001, 1.0000001};
    Lanes a0 = step * 1, a1 = step * 2, a2 = step * 3, a3 = step * 4, a4 = step * 5, a5 = step * 6;
    Lanes m0 = factor, m1 = factor * factor, m2 = m1 * factor, m3 = m2 * factor, m4 = m3 * factor,
          m5 = m4 * factor;
    for (long r = 0; r < rounds; ++r) {
        a0 = a0 + step, m0 = m0 * factor, a1 = a1 + step, m1 = m1 * factor;
        a2 = a2 + step, m2 = m2 * factor, a3 = a3 + step, m3 = m3 * factor;
        a4 = a4 + step, m4 = m4 * factor, a5 = a5 + step, m5 = m5 * factor;
    }
    const Lanes s = (a0 + a1) + (a2 + a3) + (a4 + a5) + (m0 + m1) + (m2 + m3) + (m4 + m5);
    return s[0] + s[1] + s[2] + s[3];
}

void BM_PlainAvx2Peak(benchmark::State& state) {
    const long rounds = 1 << 24;
    for (auto _ : state)
        benchmark::DoNotOptimize(addsAndMultiplies(rounds));
    state.counters["flop/s"] = benchmark::Counter(
        48.0 * rounds, benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_PlainAvx2Peak)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- "Set 0"

void set0Scan(benchmark::State& state, const FrameSeries& d, bool reference) {
    const Series series = d.first(static_cast<int>(state.range(0)));
    const int threads = static_cast<int>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            scanSeriesMaximum(series, d.R, d.C, d.baseline, {}, reference, threads).GlobalMax);
    state.SetItemsProcessed(state.iterations() * state.range(0)); // frames
}
// Arguments: frames, threads (0: the cores the process may use).
void BM_Set0Scan(benchmark::State& state) {
    set0Scan(state, defaultSeries(), false);
}
void BM_Set0ScanReference(benchmark::State& state) {
    set0Scan(state, defaultSeries(), true);
}
// The floor "Set 0" is measured against: the same files read whole into a reused buffer, every value
// converted by std::from_chars and the largest kept, shared out over the threads as they come free (each
// takes the next file), with no order to keep.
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
// Arguments: frames, threads.
void BM_Set0WorkSharingRead(benchmark::State& state) {
    const FrameSeries& d = defaultSeries();
    const Series series = d.first(static_cast<int>(state.range(0)));
    const int threads = static_cast<int>(state.range(1));
    for (auto _ : state) {
        std::atomic<size_t> next{0};
        std::vector<double> best(static_cast<size_t>(threads), -INFINITY);
        auto share = [&](int t) {
            for (size_t f; (f = next.fetch_add(1)) < series.size();)
                best[static_cast<size_t>(t)] =
                    std::max(best[static_cast<size_t>(t)], plainMaximum(series[f]));
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(share, t);
        share(0);
        for (std::thread& t : pool)
            t.join();
        benchmark::DoNotOptimize(*std::max_element(best.begin(), best.end()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0)); // frames
}
// On one thread, and on 2 and 8 beside the floor on as many.
BENCHMARK(BM_Set0Scan)
    ->Args({400, 1})
    ->Args({400, 2})
    ->Args({400, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Set0WorkSharingRead)
    ->Args({400, 1})
    ->Args({400, 2})
    ->Args({400, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Set0ScanReference)->Args({4, 1})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// ---------------------------------------------------------------- the blur

// Multiplications and additions of the three passes: each computed cell of a pass takes one of each per
// tap, and each pass computes the lines whose other two indices lie in their lower halves.
double blurFlops(int Nx, int Na) {
    const double x = Nx, half = (Na - 1) / 2 + 1, halfX = (Nx - 1) / 2 + 1;
    return 2.0 * (51 * x * half * half + 51 * Na * halfX * half + 119 * Na * halfX * half);
}

void blur(benchmark::State& state, const FrameSeries& d, bool reference) {
    const Volume volume = d.volume(static_cast<int>(d.series.size() / 2));
    Volume v = volume;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy_n(volume.data(), volume.size(), v.data());
        state.ResumeTiming();
        ConvolutionExtremes e;
        convolucion(v, e, nullptr, reference);
        benchmark::DoNotOptimize(v.data());
    }
    state.counters["flop/s"] =
        benchmark::Counter(blurFlops(v.nx(), v.na()), benchmark::Counter::kIsIterationInvariantRate,
                           benchmark::Counter::kIs1000);
}
void BM_BlurDefaultVolume(benchmark::State& state) {
    // The default volume of frame 200 as raw doubles, for other implementations of the same blur.
    static const bool written = [] {
        const FrameSeries& d = defaultSeries();
        const Volume v = d.volume(200);
        std::ofstream(d.folder / "volume200.f64", std::ios::binary)
            .write(reinterpret_cast<const char*>(v.data()),
                   static_cast<std::streamsize>(v.size() * sizeof(double)));
        return true;
    }();
    benchmark::DoNotOptimize(written);
    blur(state, defaultSeries(), false);
}
void BM_BlurDefaultVolumeReference(benchmark::State& state) {
    blur(state, defaultSeries(), true);
}
void BM_BlurLargeVolume(benchmark::State& state) {
    blur(state, largeSeries(), false);
}
BENCHMARK(BM_BlurDefaultVolume)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurDefaultVolumeReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurLargeVolume)->Unit(benchmark::kMillisecond);

// The blur as the laser scan does it, from the frame, without the volume.
void BM_BlurDefaultFrame(benchmark::State& state) {
    const FrameSeries& d = defaultSeries();
    const Frame G = normalisedFrame(d.series[200], d.R, d.C, d.baseline.ZeroFrame, d.baseline.NormFrame);
    const CrossSection cross(d.R);
    Blur b;
    for (auto _ : state) {
        ConvolutionExtremes e;
        b.frame(G, cross, e);
        benchmark::DoNotOptimize(e.ConvMax);
    }
    state.counters["flop/s"] = benchmark::Counter(
        blurFlops(d.C, 2 * d.R), benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_BlurDefaultFrame)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the laser scan

void laser(benchmark::State& state, const FrameSeries& d, bool reference) {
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
    in.threads = static_cast<int>(state.range(1));
    for (auto _ : state) {
        ConvolutionExtremes e;
        benchmark::DoNotOptimize(laserScan(in, e).K);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0)); // frames
}
// Arguments: frames, threads (0: the cores the process may use).
void BM_LaserScan(benchmark::State& state) {
    laser(state, defaultSeries(), false);
}
void BM_LaserScanReference(benchmark::State& state) {
    laser(state, defaultSeries(), true);
}
void BM_LaserScanLarge(benchmark::State& state) {
    laser(state, largeSeries(), false);
}
// On 2 and on 8 threads, side by side.
BENCHMARK(BM_LaserScan)
    ->Args({400, 2})
    ->Args({400, 8})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_LaserScan)->Args({2, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LaserScanReference)->Args({2, 1})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// The cost of a frame of each size on one thread, side by side.
BENCHMARK(BM_LaserScan)->Args({60, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LaserScanLarge)->Args({60, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
