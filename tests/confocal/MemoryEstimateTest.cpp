// The memory the blur and the laser scan count on before they start (and refuse to start without), against
// what they really allocate: never less, and for the usual inputs not much more.
#include "../simulation/TempFolder.h"
#include "../support/AllocationPeak.h"

#include "confocal/model/Blur.h"
#include "confocal/model/Frames.h"
#include "confocal/model/LaserScan.h"
#include "confocal/model/SeriesScan.h"
#include "core/TextFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>

using namespace zendral;
using namespace zendral::confocal;
using zendral::testing::AllocationPeak;

namespace {

// The frame sizes of the default run and of two smaller ones, as rows and columns.
constexpr std::pair<int, int> kFrameSizes[] = {{32, 283}, {20, 101}, {9, 57}};

// A frame mirrored about its middle column, as a run writes them; `holes` makes a few cells 0.
Frame frameOf(int R, int C, int seed, bool holes = false) {
    Frame G(R, C);
    for (int r = 0; r < R; ++r)
        for (int x = 0; x < C; ++x)
            G[r][x] = holes && (r * 7 + x) % 11 == 0
                          ? 0.0
                          : 0.5 + 0.01 * seed + 0.003 * std::min(x, C - 1 - x) - 0.002 * r;
    return G;
}

// The most bytes allocated at once while `work` runs on a thread of its own (which has read no file yet).
std::uint64_t peakOf(const std::function<void()>& work) {
    std::uint64_t bytes = 0;
    std::thread([&] {
        AllocationPeak peak;
        work();
        bytes = peak.bytes();
    }).join();
    return bytes;
}

// Whether an estimate is at least the measured peak and at most `slack` above it.
::testing::AssertionResult covers(std::uint64_t estimate, std::uint64_t measured, double slack) {
    const double above = 100.0 * (static_cast<double>(estimate) / static_cast<double>(measured) - 1);
    if (estimate >= measured && above <= 100 * slack) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "estimate " << estimate << " bytes, measured " << measured
                                         << " bytes (" << above << " % above)";
}

// A new blur of a fibre volume, of a volume whose lines along x mostly differ and that has empty cells
// (lines the extension along x fills), and of fibre volumes from their frames (one blur going on from a
// frame to frames with empty cells and back, as a scan's worker does).
TEST(MemoryEstimate, Blur) {
    if (!zendral::testing::allocationsCounted()) GTEST_SKIP() << "the sanitizers keep their own allocator";
    for (const auto& [R, C] : kFrameSizes) {
        const std::string size = std::to_string(C) + " x " + std::to_string(R);
        const std::uint64_t ofVolume = Blur::workingBytes(C, 2 * R, false);
        const std::uint64_t ofFrame = Blur::workingBytes(C, 2 * R, true);
        ConvolutionExtremes e;

        Volume fibre = datatranslate(frameOf(R, C, 1));
        EXPECT_TRUE(covers(ofVolume, peakOf([&] { Blur().volume(fibre, e); }), 0.05)) << size;

        Volume uneven(C, 2 * R, 2 * R);
        for (size_t i = 0; i < uneven.size(); ++i)
            uneven.data()[i] =
                i % 13 == 5 || i / (4 * R * R) % 17 == 3 ? 0.0 : std::sin(0.37 * static_cast<double>(i));
        EXPECT_TRUE(covers(ofVolume, peakOf([&] { Blur().volume(uneven, e); }), 0.05)) << size << ", uneven";

        const CrossSection cross(R);
        const Frame frames[] = {frameOf(R, C, 1), frameOf(R, C, 2, true), frameOf(R, C, 3)};
        EXPECT_TRUE(covers(ofFrame, peakOf([&] { Blur().frame(frames[0], cross, e); }), 0.05)) << size;
        EXPECT_TRUE(covers(ofFrame, peakOf([&] {
                               Blur blur;
                               for (const Frame& G : frames)
                                   blur.frame(G, cross, e);
                           }),
                           0.05))
            << size << ", frames with empty cells";
    }
}

// A laser scan with slice files on one thread, close to its estimate; on two and three threads, and the
// straightforward way, within it (the estimate counts the most frames the workers may keep in hand, which
// they seldom do).
TEST(MemoryEstimate, LaserScan) {
    if (!zendral::testing::allocationsCounted()) GTEST_SKIP() << "the sanitizers keep their own allocator";
    TempFolder folder;
    for (const auto& [R, C] : kFrameSizes) {
        Series series;
        for (int f = 0; f < 4; ++f) {
            std::string text;
            const Frame G = frameOf(R, C, f);
            for (int r = 0; r < R; ++r) {
                for (int x = 0; x < C; ++x)
                    text += std::to_string(G[r][x]) + "\t";
                text += "\r\n";
            }
            series.push_back(folder / ("frame" + std::to_string(f) + ".txt"));
            core::writeWholeFile(series.back(), text, core::WriteErrors::InputOutput);
        }
        const Baseline baseline = makeBaseline(&series[0], R, C);
        LaserScanInput in;
        in.series = series;
        in.R = R;
        in.C = C;
        in.baseline = &baseline;
        in.parameters = {7, 0, 6};
        in.base = (folder / "scan").string();
        in.sliceFile = [&](int f) { return (folder / ("Conv" + std::to_string(f) + ".txt")).string(); };
        ConvolutionExtremes e;
        for (const int threads : {1, 2, 3}) {
            in.threads = threads;
            EXPECT_TRUE(covers(laserScanMemory(in, threads), peakOf([&] { laserScan(in, e); }),
                               threads == 1 ? 0.1 : HUGE_VAL))
                << C << " x " << R << " on " << threads << " threads";
        }
        if (R < 10) {
            in.reference = true;
            in.parameters = {2, 1, 25};
            EXPECT_TRUE(covers(laserScanMemory(in, 1), peakOf([&] { laserScan(in, e); }), HUGE_VAL))
                << C << " x " << R << ", straightforward";
        }
    }
}

} // namespace
