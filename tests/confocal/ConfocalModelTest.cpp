#include "LaserScanFiles.h"

#include "../support/ErrorOf.h"

#include "confocal/model/Convolution.h"
#include "confocal/model/Frames.h"
#include "confocal/model/LaserScan.h"
#include "confocal/model/OrderedParallel.h"
#include "confocal/model/SeriesScan.h"
#include "confocal/model/Set0.h"
#include "core/Errors.h"
#include "core/MemoryBudget.h"
#include "core/TextFile.h"
#include "simulation/model/FrameFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sched.h>
#include <thread>

using namespace zendral;
using namespace zendral::confocal;
using namespace zendral::confocal::testing;

namespace {

bool sameBytes(const Volume& a, const Volume& b) {
    return a.nx() == b.nx() && a.na() == b.na() && a.nb() == b.nb() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

Frame frameOf(int R, int C, double (*f)(int, int)) {
    Frame G(R, C);
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c)
            G[r][c] = f(r, c);
    return G;
}

TEST(FibreVolume, Rebuild) {
    for (const int R : {32, 31, 20, 2, 1}) {
        const Frame G = frameOf(R, 5, [](int r, int c) { return 1.0 + r + 0.01 * c; });
        const Volume V = datatranslate(G);
        ASSERT_EQ(V.nx(), 5);
        ASSERT_EQ(V.na(), 2 * R);
        EXPECT_TRUE(sameBytes(V, CrossSection(R).rebuild(G))) << R;
        if (R >= 2) {
            EXPECT_EQ(V.at(0, R - 1, R - 1), 0) << "the axis cell is never written";
        }
    }
    // R = 32: the outermost ring reaches indices 0 and 63; 96 cells inside it stay empty.
    const Frame G = frameOf(32, 1, [](int r, int) { return 1.0 + r; });
    const Volume V = datatranslate(G);
    EXPECT_EQ(V.at(0, 0, 31), 32);
    EXPECT_EQ(V.at(0, 63, 31), 32);
    EXPECT_EQ(V.at(0, 31, 63), 32);
    int emptyInside = 0;
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b)
            if (V.at(0, a, b) == 0 && std::hypot(a - 31.0, b - 31.0) < 31.5) ++emptyInside;
    EXPECT_GT(emptyInside, 0);
    // R = 1: all four cells take the value, the axis cell (0, 0) included.
    const Volume one = datatranslate(frameOf(1, 1, [](int, int) { return 7.0; }));
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            EXPECT_EQ(one.at(0, a, b), 7);
}

// Volumes that cannot fit are refused before anything is allocated, naming the frame size.
TEST(FibreVolume, RefusedWhenMemoryIsShort) {
    const Frame large(64, 567);
    const Frame G = frameOf(32, 283, [](int r, int c) { return 1.0 + r + 0.01 * c; });
    Volume V = CrossSection(32).rebuild(G);
    const SmallMachine machine(50 << 20);
    const std::string refusal = "A fibre volume for frames of 64 x 567 values needs 70.9 MB of memory, more "
                                "than the 50.0 MB this machine can give";
    EXPECT_EQ(errorOf([&] { CrossSection(64).rebuild(large); }), refusal);
    EXPECT_EQ(errorOf([&] { datatranslate(large); }), refusal);
    EXPECT_EQ(errorOf([] { CrossSection(20000); }),
              "The cross-section of a fibre volume for frames of 20000 rows needs 17.9 GB of memory, more "
              "than the 50.0 MB this machine can give");

    const SmallMachine smaller(2 << 20);
    const Volume before = V;
    ConvolutionExtremes e;
    for (const bool reference : {false, true}) {
        EXPECT_TRUE(startsAndEnds(errorOf([&] { convolucion(V, e, nullptr, reference); }),
                                  "The convolution of a fibre volume for frames of 32 x 283 values needs ",
                                  " of memory, more than the 2.0 MB this machine can give"))
            << reference;
        EXPECT_EQ(V, before);
    }
    EXPECT_EQ(e.ConvMax, -1000000);
}

TEST(Baseline, NormalisationAndLimits) {
    EXPECT_DOUBLE_EQ(BaselineOffset, 125.0 / 37);
    const Frame F0 = frameOf(2, 3, [](int r, int c) { return 0.3 + r + c; });
    Frame offset(2, 3);
    FillArrayWithCoef(offset, BaselineOffset);
    const Frame norm = arraysum(offset, F0);
    const Frame same = arraydiv(arrayrest(F0, F0), norm);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(same[r][c], 0);
    // Without offset the normalised frame is F·37/125.
    const Frame zero(2, 3);
    const Frame noOffset = arraydiv(arrayrest(F0, zero), arraysum(offset, zero));
    EXPECT_DOUBLE_EQ(noOffset[1][2], (0.3 + 3) * 37 / 125);
    EXPECT_EQ(errorOf([&] { arrayrest(Frame(3, 3), F0); }),
              "A frame of 3 x 3 values does not fit the baseline frame of 2 x 3");
}

TEST(Convolution, Kernels) {
    for (const auto& [kernel, taps, fwhm] : {std::tuple{psf_x_y(kernelPositions(51)), 51, 21.0},
                                             std::tuple{psf_z(kernelPositions(119)), 119, 52.0}}) {
        ASSERT_EQ(static_cast<int>(kernel.size()), taps);
        const int c = (taps - 1) / 2;
        double sum = 0;
        for (int t = 0; t < taps; ++t) {
            sum += kernel[t];
            EXPECT_EQ(kernel[t], kernel[taps - 1 - t]);
            EXPECT_NEAR(kernel[t], kernel[c] * std::pow(16.0, -std::pow((t - c) / fwhm, 2)), 1e-15);
        }
        EXPECT_NEAR(sum, 1, 1e-14);
    }
}

TEST(Convolution, EdgeExtension) {
    Volume v(6, 1, 1);
    const double line[] = {0, 0, 3, 0, 5, 0};
    std::copy(line, line + 6, v.data());
    replicate(v);
    EXPECT_EQ(std::vector<double>(v.data(), v.data() + 6), (std::vector<double>{3, 3, 3, 0, 5, 5}));
    Volume zeros(4, 1, 1);
    replicate(zeros);
    EXPECT_EQ(zeros, Volume(4, 1, 1));
}

TEST(Convolution, WorkedCases) {
    ConvolutionExtremes e;
    // A constant volume stays constant.
    Volume constant(9, 6, 6, 2.5);
    convolucion(constant, e);
    for (size_t i = 0; i < constant.size(); ++i)
        ASSERT_NEAR(constant.data()[i], 2.5, 1e-13);
    // One non-empty cell keeps its value and is alone.
    Volume single(7, 4, 4);
    single.at(3, 1, 2) = 4;
    convolucion(single, e);
    for (int x = 0; x < 7; ++x)
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                EXPECT_NEAR(single.at(x, a, b), x == 3 && a == 1 && b == 2 ? 4 : 0, 1e-13);
    // The line of 101 cells with 2 at x = 20.
    Volume line(101, 1, 1, 1);
    line.at(20, 0, 0) = 2;
    ConvolutionExtremes lineExtremes;
    convolucion(line, lineExtremes);
    const double centre = psf_x_y(kernelPositions(51))[25];
    EXPECT_NEAR(line.at(20, 0, 0), 1 + centre, 1e-13);
    EXPECT_EQ(line.at(19, 0, 0), line.at(21, 0, 0));
    EXPECT_EQ(line.at(80, 0, 0), line.at(20, 0, 0)); // the Y pass's mirror copy
    for (int x = 0; x < 101; ++x)
        EXPECT_LE(line.at(x, 0, 0), line.at(20, 0, 0));
    // Zeros: the extremes reach 0 and keep larger ones across calls.
    ConvolutionExtremes fresh;
    Volume zeros(3, 2, 2);
    convolucion(zeros, fresh);
    EXPECT_EQ(zeros, Volume(3, 2, 2));
    EXPECT_GE(fresh.ConvMax, 0);
    EXPECT_LE(fresh.ConvMin, 0);
    ConvolutionExtremes kept{5, -5};
    Volume small(3, 2, 2, 1);
    convolucion(small, kept);
    EXPECT_EQ(kept.ConvMax, 5);
    EXPECT_EQ(kept.ConvMin, -5);
    EXPECT_NE(errorOf([&] {
                  Volume odd(3, 2, 4);
                  convolucion(odd, kept);
              }),
              "no error");
}

// The lines computed side by side give the same bytes and extremes as the passes line by line.
TEST(Convolution, FastPathEqualsReference) {
    // Values of both signs with a NaN; values of one sign (whose partial sums only grow or only fall).
    for (const int sign : {0, 1, -1}) {
        Volume v(23, 10, 10);
        unsigned seed = 3;
        for (size_t i = 0; i < v.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            const int k = static_cast<int>(seed >> 16) % 100;
            const double value = k < 20 ? 0.0 : (k - 60) * 0.37 + 1e-3 * i;
            v.data()[i] = sign == 0 ? value : sign * std::fabs(value);
        }
        if (sign == 0) v.at(5, 2, 3) = NAN;
        Volume fast = v, reference = v;
        ConvolutionExtremes ef, er;
        convolucion(fast, ef, nullptr, false);
        convolucion(reference, er, nullptr, true);
        EXPECT_TRUE(sameBytes(fast, reference)) << sign;
        EXPECT_EQ(ef.ConvMax, er.ConvMax) << sign;
        EXPECT_EQ(ef.ConvMin, er.ConvMin) << sign;
    }
}

TEST(Convolution, SliceFile) {
    const Frame G = frameOf(3, 4, [](int r, int c) { return 1.0 + r + c; });
    Volume V = datatranslate(G);
    ConvolutionExtremes e;
    convolucion(V, e);
    const std::string text = convolutionSliceText(V, '.');
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    const std::string first = text.substr(0, text.find("\r\n"));
    EXPECT_EQ(std::count(first.begin(), first.end(), ' '), 2 * 3);
    EXPECT_EQ(first.find("   "), std::string::npos);
}

TEST(LaserScan, PositionsAndSphere) {
    EXPECT_EQ(laserK(63, {7, 0, 6}), 8);
    EXPECT_EQ(laserK(63, {7, 0, 0}), 0);
    EXPECT_EQ(laserK(63, {7, 0, 1}), 49);
    EXPECT_EQ(laserK(10, {7, 0, 6}), 0); // -4/6 truncates to 0
    EXPECT_EQ(laserK(10, {9, 0, 6}), -1);
    // The sphere never has an index 0, never its centre, and stays inside the volume.
    const int C = 63, R = 8;
    for (const LaserParameters p :
         {LaserParameters{7, 0, 6}, LaserParameters{7, 0, 1}, LaserParameters{1, 2, 6}}) {
        const long long K = laserK(C, p);
        for (const int s : {0, static_cast<int>(K)}) {
            const std::vector<size_t> cells = sphereCells(s, p, C, R);
            const Volume mask = sphereMask(s, p, C, R);
            size_t ones = 0;
            for (size_t i = 0; i < mask.size(); ++i)
                ones += mask.data()[i] == 1 ? 1 : 0;
            EXPECT_EQ(cells.size(), ones);
            for (const size_t cell : cells) {
                ASSERT_EQ(mask.data()[cell], 1);
                const size_t b = cell % (2 * R), a = cell / (2 * R) % (2 * R), x = cell / (4 * R * R);
                EXPECT_TRUE(x > 0 && a > 0 && b > 0);
            }
            const size_t centre = mask.index(s * p.Step + p.Rad, R, p.Rad + p.Pos);
            if (p.Rad > 1) {
                EXPECT_EQ(mask.data()[centre], 0) << "the centre is never part of the sphere";
            }
        }
    }
    EXPECT_TRUE(sphereCells(0, {0, 0, 6}, C, R).empty());
}

TEST_F(LaserScanFiles, FastEqualsReferenceByteForByte) {
    ConvolutionExtremes fastExtremes, referenceExtremes;
    const LaserScanResult fast = laserScan(input("fast", false), fastExtremes);
    const LaserScanResult reference = laserScan(input("reference", true), referenceExtremes);
    EXPECT_EQ(fast.K, 5); // Trunc((31 - 6)/5)
    for (const char* suffix : {".txt", "_OnlyData.txt", "Conv0.txt", "Conv2.txt"})
        EXPECT_EQ(core::readWholeFile(folder / (std::string("fast") + suffix)),
                  core::readWholeFile(folder / (std::string("reference") + suffix)))
            << suffix;
    EXPECT_EQ(fast.ScanTable, reference.ScanTable);

    // The data file: one line per frame, the last frame first, each line from the last position down.
    const std::string data = core::readWholeFile(folder / "fast_OnlyData.txt");
    EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 3);
    const std::string result = core::readWholeFile(folder / "fast.txt");
    EXPECT_EQ(
        result.rfind("#######Final result#######\r\nStart time: 17/12/2026 10:00:00\r\nRad=3; Position=1; "
                     "Step=5\r\n3 files\r\n\r\nFile 0\r\nArray filled\r\nNormalized\r\nFiber loaded\r\n"
                     "Convolution applied\r\nMax=",
                     0),
        0u);
    EXPECT_NE(
        result.find("\r\n\r\n#######Array#######\r\n" + data + "\r\nFinish time: 17/12/2026 10:00:01\r\n"),
        std::string::npos);
    // Frame 0 is the baseline: all its sums are 0; the table's last column belongs to it.
    for (int r = 0; r <= fast.K; ++r)
        EXPECT_EQ(fast.ScanTable[r][2], 0);
    EXPECT_GT(fast.ScanTable[fast.K][0], 0); // frame 2 at scan position 0
    ASSERT_EQ(fast.points.size(), 18u);
    EXPECT_EQ(fast.points[1].x, 1);
    EXPECT_EQ(fast.points[1].z, 0);
    EXPECT_EQ(fast.points[1].y, fast.ScanTable[1][0]);
}

// The work spread over 2 or 7 threads gives the bytes of one thread, which does everything in order
// (and equals the straightforward way, above): the log, the data file and every slice file; "Set 0"'s
// largest value and its frame likewise. The series is longer than the threads: the three frames again
// and again, so that the largest value comes more than once. A scan that a missing frame stops leaves
// the same partial log and no slice file past that frame.
TEST_F(LaserScanFiles, AnyNumberOfThreadsGivesTheSameBytes) {
    Series longer;
    for (int k = 0; k < 17; ++k)
        longer.push_back(series[(k * 2 + k / 3) % 3]);
    std::vector<std::string> suffixes = {".txt", "_OnlyData.txt"};
    for (int f = 0; f < 17; ++f)
        suffixes.push_back("Conv" + std::to_string(f) + ".txt");
    const SeriesMaximum referenceMaximum = scanSeriesMaximum(longer, 4, 31, baseline, {}, true);
    ConvolutionExtremes oneThread;
    for (const int threads : {1, 2, 7}) {
        const std::string base = "threads" + std::to_string(threads);
        LaserScanInput in = input(base, false);
        in.series = longer;
        in.threads = threads;
        ConvolutionExtremes extremes;
        laserScan(in, extremes);
        if (threads == 1) oneThread = extremes;
        EXPECT_EQ(extremes.ConvMax, oneThread.ConvMax) << threads;
        EXPECT_EQ(extremes.ConvMin, oneThread.ConvMin) << threads;
        for (const std::string& suffix : suffixes)
            EXPECT_EQ(core::readWholeFile(folder / (base + suffix)),
                      core::readWholeFile(folder / ("threads1" + suffix)))
                << threads << " threads, " << suffix;

        // A frame missing in the middle: the log as far as it got, and no slice file of a frame after it,
        // however far the workers had gone.
        in = input("missing" + base, false);
        in.series = longer;
        in.series[9] = folder / "nothing.txt";
        in.threads = threads;
        EXPECT_EQ(errorOf([&] { laserScan(in, extremes); }).rfind("File not found\n", 0), 0u);
        EXPECT_EQ(core::readWholeFile(partialLogName((folder / ("missing" + base)).string())),
                  core::readWholeFile(partialLogName((folder / "missingthreads1").string())))
            << threads;
        EXPECT_TRUE(std::filesystem::exists(folder / ("missing" + base + "Conv8.txt")));
        EXPECT_FALSE(std::filesystem::exists(folder / ("missing" + base + "Conv10.txt")));

        // A slice file that cannot be made stops the scan where its frame's slice is written.
        in = input("unwritable" + base, false);
        in.series = longer;
        in.threads = threads;
        in.sliceFile = [this, base](int f) {
            return (folder / (f == 5 ? "no-such-folder" : ".") /
                    ("unwritable" + base + "Conv" + std::to_string(f) + ".txt"))
                .string();
        };
        EXPECT_EQ(errorOf([&] { laserScan(in, extremes); }).rfind("File not found\n", 0), 0u);
        const std::string log =
            core::readWholeFile(partialLogName((folder / ("unwritable" + base)).string()));
        EXPECT_TRUE(log.ends_with("File 5\r\nArray filled\r\nNormalized\r\nFiber loaded\r\n")) << threads;
        EXPECT_TRUE(std::filesystem::exists(folder / ("unwritable" + base + "Conv4.txt")));
        EXPECT_FALSE(std::filesystem::exists(folder / ("unwritable" + base + "Conv6.txt")));
        // No hidden file of an unfinished slice stays behind.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();

        std::vector<int> seen;
        const SeriesMaximum maximum = scanSeriesMaximum(
            longer, 4, 31, baseline, [&](int f) { seen.push_back(f); }, false, threads);
        EXPECT_EQ(maximum.GlobalMax, referenceMaximum.GlobalMax) << threads;
        EXPECT_EQ(maximum.MaxFrame, referenceMaximum.MaxFrame) << threads;
        EXPECT_EQ(seen.size(), 17u);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    }
}

TEST_F(LaserScanFiles, RefusalsAndFailures) {
    LaserScanInput in = input("wide", false);
    in.parameters = {20, 0, 6};
    ConvolutionExtremes e;
    EXPECT_EQ(errorOf([&] { laserScan(in, e); }), "Range check error");
    EXPECT_FALSE(std::filesystem::exists(folder / "wide.txt"));

    // A missing frame ends the scan after its "File" line: no table, no data file; the log so far is kept
    // beside the result file's name.
    in = input("missing", false);
    in.series.push_back(folder / "nothing.txt");
    EXPECT_EQ(errorOf([&] { laserScan(in, e); }), stopped("File not found", "missing"));
    const std::string log = core::readWholeFile(folder / "missing_partial.txt");
    EXPECT_EQ(log.substr(log.size() - 10), "\r\nFile 3\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing_OnlyData.txt"));

    // An empty frame: the convolution refuses its volume after "Fiber loaded", both ways alike.
    core::writeWholeFile(folder / "blank.txt", "", core::WriteErrors::InputOutput);
    const Baseline none = makeBaseline(nullptr, 0, 0);
    for (const bool reference : {false, true}) {
        const std::string base = reference ? "empty-reference" : "empty";
        in = input(base, reference);
        in.series = {folder / "blank.txt"};
        in.R = in.C = 0;
        in.baseline = &none;
        in.parameters = {0, 0, 6};
        EXPECT_EQ(errorOf([&] { laserScan(in, e); }),
                  stopped("The convolution needs a volume with cells along each index and as many along b as "
                          "along a",
                          base));
    }
    EXPECT_EQ(core::readWholeFile(folder / "empty_partial.txt"),
              core::readWholeFile(folder / "empty-reference_partial.txt"));
    EXPECT_NE(core::readWholeFile(folder / "empty_partial.txt").find("Fiber loaded\r\n"), std::string::npos);

    // Radius 0: every sum is 0, the files are made.
    in = input("empty", false);
    in.parameters = {0, 0, 6};
    const LaserScanResult r = laserScan(in, e);
    EXPECT_EQ(r.K, 5);
    for (int s = 0; s <= r.K; ++s)
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(r.ScanTable[s][f], 0);
}

// The scan driver's frame list: frames 0 … count - 1 of a folder, checked by the last one only; no count
// (0 or below) is an empty list, asked of no folder.
TEST(NumberedFrames, ListAndItsCheck) {
    TempFolder folder;
    for (const int f : {0, 1, 2, 4})
        core::writeWholeFile(folder / ("Buffer_Ca" + std::to_string(f) + ".txt"), "1\r\n",
                             core::WriteErrors::InputOutput);
    const Series three = numberedFrames(folder.path(), 3);
    ASSERT_EQ(three.size(), 3u);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(three[f], folder / ("Buffer_Ca" + std::to_string(f) + ".txt"));
    EXPECT_EQ(numberedFrames(folder.path(), 5).size(), 5u); // frame 3 is missing: only the last is looked at
    EXPECT_EQ(numberedFrames(folder.path(), 1), Series{folder / "Buffer_Ca0.txt"});
    EXPECT_EQ(errorOf([&] { numberedFrames(folder.path(), 4); }), "A series of 4 frames ends with \"" +
                                                                      (folder / "Buffer_Ca3.txt").string() +
                                                                      "\": File not found");
    EXPECT_EQ(errorOf([&] { numberedFrames(folder.path(), 6); }), "A series of 6 frames ends with \"" +
                                                                      (folder / "Buffer_Ca5.txt").string() +
                                                                      "\": File not found");
    for (const long long none : {0LL, -1LL, -9223372036854775807LL - 1})
        EXPECT_TRUE(numberedFrames(folder / "nowhere", none).empty()) << none;
}

// NaN is never the largest value: a NaN at the front, in the middle or at the end of a row, and a frame
// of NaN only at the front, in the middle or at the end of the series, leave the largest number and its
// frame, on both ways. Without an offset a frame's value v is scanned as v / BaselineOffset.
TEST_F(LaserScanFiles, SeriesMaximumPassesOverNaN) {
    const std::string nan = "NAN\tNAN\tNAN\r\nNAN\tNAN\tNAN\r\n";
    const std::string low = "1\t2\t3\r\n1\t2\t3\r\n", high = "1\t5\t2\r\n3\t4\t1\r\n";
    const struct {
        std::vector<std::string> frames;
        double largest;
        int frame;
    } cases[] = {
        {{"NAN\t1\t2\r\n3\t8\t4\r\n"}, 8, 0},
        {{"1\tNAN\t2\r\n3\t8\t4\r\n"}, 8, 0},
        {{"1\t2\tNAN\r\n3\t8\tNAN\r\n"}, 8, 0},
        {{low, "2\t1\tNAN\r\n3\t9\tNAN\r\n", low}, 9, 1},
        {{nan, high, low}, 5, 1},
        {{low, nan, high}, 5, 2},
        {{high, low, nan}, 5, 0},
    };
    const Baseline none = makeBaseline(nullptr, 2, 3);
    int n = 0;
    for (const auto& c : cases) {
        Series frames;
        for (const std::string& text : c.frames) {
            frames.push_back(folder / ("nan" + std::to_string(n++) + ".txt"));
            core::writeWholeFile(frames.back(), text, core::WriteErrors::InputOutput);
        }
        for (const bool reference : {false, true}) {
            const SeriesMaximum m = scanSeriesMaximum(frames, 2, 3, none, {}, reference, 1);
            EXPECT_EQ(m.GlobalMax, c.largest / BaselineOffset) << c.frames[0] << reference;
            EXPECT_EQ(m.MaxFrame, c.frame) << c.frames[0] << reference;
        }
    }
}

TEST_F(LaserScanFiles, SeriesMaximum) {
    const SeriesMaximum fast = scanSeriesMaximum(series, 4, 31, baseline);
    const SeriesMaximum reference = scanSeriesMaximum(series, 4, 31, baseline, {}, true);
    EXPECT_EQ(fast.GlobalMax, reference.GlobalMax);
    EXPECT_EQ(fast.MaxFrame, 2);
    EXPECT_EQ(reference.MaxFrame, 2);
    // Two equal frames: the earlier wins.
    Series twice = {series[2], series[2], series[1]};
    EXPECT_EQ(scanSeriesMaximum(twice, 4, 31, baseline).MaxFrame, 0);
    std::vector<int> seen;
    scanSeriesMaximum(series, 4, 31, baseline, [&](int f) { seen.push_back(f); });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

// The normalisation done in place as a frame is read gives the bytes of the two element-wise steps, also
// where the divisor is 0; a frame larger than the baseline is refused with their message.
TEST_F(LaserScanFiles, NormalisedFrameIsRestThenDivide) {
    Frame zero = baseline.ZeroFrame;
    zero[1][2] = -BaselineOffset;
    zero[3][30] = 1e300;
    Frame offset(4, 31);
    FillArrayWithCoef(offset, BaselineOffset);
    for (const Baseline& b : {baseline, Baseline{zero, arraysum(offset, zero)}}) {
        for (const auto& file : series) {
            const Frame quick = normalisedFrame(file, 4, 31, b.ZeroFrame, b.NormFrame);
            const Frame steps =
                arraydiv(arrayrest(core::arrayfillfromfile(file, 4, 31), b.ZeroFrame), b.NormFrame);
            EXPECT_EQ(std::memcmp(quick.data(), steps.data(), sizeof(double) * 4 * 31), 0) << file;
        }
    }
    EXPECT_EQ(errorOf([&] { normalisedFrame(series[0], 5, 31, baseline.ZeroFrame, baseline.NormFrame); }),
              "A frame of 5 x 31 values does not fit the baseline frame of 4 x 31");
}

TEST_F(LaserScanFiles, Set0) {
    SeriesState state;
    Baseline base;
    std::vector<std::string> messages, statuses, labels;
    int closed = 0;
    auto window = [&](int selected, bool noOffset, bool automatic, const std::string& frame) {
        Set0Window w;
        w.series = series;
        w.selected = selected;
        w.noOffset = noOffset;
        w.automatic = automatic;
        w.frameField = frame;
        w.sizeOf = [](const std::filesystem::path& p) {
            return core::measureMatrixText(core::readWholeFile(p));
        };
        w.message = [&](const std::string& t) { messages.push_back(t); };
        w.status = [&](const std::string& t) { statuses.push_back(t); };
        w.progressOpen = [&](int max) { labels.push_back("open " + std::to_string(max)); };
        w.progressStep = [&](int position, const std::string& label) {
            labels.push_back(std::to_string(position) + " " + label);
        };
        w.progressClose = [&] { ++closed; };
        return w;
    };
    // By hand with entry 1 chosen.
    Set0Window w = window(1, false, false, "1");
    set0(state, base, w);
    EXPECT_EQ(messages, (std::vector<std::string>{"3 files found. Checking data may take several minutes",
                                                  "Max value found at frame 2"}));
    EXPECT_EQ(statuses, (std::vector<std::string>{"Checking data, please wait", "Finished"}));
    EXPECT_EQ(labels, (std::vector<std::string>{"open 3", "2 File 2 of 3", "3 File 3 of 3", "3 "}));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(w.frameField, "2");
    EXPECT_TRUE(state.ZeroSet && w.showEnabled && w.convEnabled);
    EXPECT_EQ(state.ZeroIndex, 1);
    EXPECT_EQ(base.ZeroFrame, core::arrayfillfromfile(series[1], 4, 31));
    // Automatic: entry 0, no message boxes.
    messages.clear();
    state.ZeroSet = false;
    w = window(-1, false, true, "1");
    set0(state, base, w);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(state.ZeroIndex, 0);
    EXPECT_TRUE(state.ZeroSet);
    // "No offset": zeros; nothing selected and not automatic: the message, and the buttons enabled.
    w = window(-1, true, false, "1");
    set0(state, base, w);
    EXPECT_EQ(base.ZeroFrame, core::TMatrix(4, 31));
    state.ZeroSet = false;
    messages.clear();
    w = window(-1, false, false, "1");
    set0(state, base, w);
    EXPECT_EQ(messages, (std::vector<std::string>{"No selected file"}));
    EXPECT_FALSE(state.ZeroSet);
    EXPECT_TRUE(w.showEnabled && w.convEnabled);
    // Frame index 0, or one past the list: the size entry does not exist; the baseline is already
    // replaced.
    for (const auto& [frame, error] :
         {std::pair{"0", "List index out of bounds (-1)"}, std::pair{"4", "List index out of bounds (3)"}}) {
        w = window(0, false, true, frame);
        EXPECT_EQ(errorOf([&] { set0(state, base, w); }), error);
        EXPECT_EQ(state.GlobalMax, -1000000);
        EXPECT_FALSE(state.ZeroSet);
    }
}

// Work spread over the cores that the process may use, never more threads than those: every worker keeps
// to one thread of its own, and the results come out in order on the calling thread.
TEST(OrderedParallel, ThreadsFollowTheCoresTheProcessMayUse) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one core only";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const int threads = frameThreads();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(threads, 2);
    EXPECT_EQ(frameThreads(), CPU_COUNT(&all));

    std::mutex mutex;
    std::map<int, std::thread::id> threadOf;
    std::vector<int> order;
    bool sameThread = true, consumedHere = true;
    const std::thread::id caller = std::this_thread::get_id();
    orderedParallel<int>(
        40, 3,
        [&](int worker, int i) {
            std::lock_guard lock(mutex);
            const auto [where, added] = threadOf.emplace(worker, std::this_thread::get_id());
            sameThread = sameThread && where->second == std::this_thread::get_id();
            return i * i;
        },
        [&](int i, int& square) {
            EXPECT_EQ(square, i * i);
            consumedHere = consumedHere && std::this_thread::get_id() == caller;
            order.push_back(i);
        },
        2);
    EXPECT_TRUE(sameThread);
    EXPECT_TRUE(consumedHere);
    EXPECT_LE(threadOf.size(), 3u);
    for (const auto& [worker, id] : threadOf) {
        EXPECT_TRUE(worker >= 0 && worker < 3);
        EXPECT_NE(id, caller);
    }
    EXPECT_EQ(order.size(), 40u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

// The workers go on while one of them is held back, up to the results they may keep: with 10 kept, item 0
// can wait until items 1 … 9 are done, and no item from 10 on starts before item 0 is done.
TEST(OrderedParallel, OneSlowItemHoldsBackOnlyItself) {
    std::atomic<bool> ninthDone{false}, zeroDone{false}, startedTooEarly{false};
    bool zeroSawNinth = false;
    orderedParallel<int>(
        40, 4,
        [&](int, int i) {
            if (i == 0) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!ninthDone && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                zeroSawNinth = ninthDone;
                zeroDone = true;
            }
            if (i >= 10 && !zeroDone) startedTooEarly = true;
            if (i == 9) ninthDone = true;
            return i;
        },
        [&](int i, int& r) { EXPECT_EQ(r, i); }, 10);
    EXPECT_TRUE(zeroSawNinth);
    EXPECT_FALSE(startedTooEarly);
}

} // namespace
