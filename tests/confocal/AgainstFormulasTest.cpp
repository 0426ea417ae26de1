// The fibre volume, the blur, the slice files, the scan sphere, the laser scan's table and files and "Set
// 0"'s largest value, checked against values the tests compute themselves from the formulas (ByHand.h), on
// frames that differ along x and from frame to frame, so that neither a mirror image nor a fault shared by
// the quick and the straightforward way can pass.
#include "../simulation/TempFolder.h"
#include "ByHand.h"

#include "confocal/model/Blur.h"
#include "confocal/model/Convolution.h"
#include "confocal/model/Frames.h"
#include "confocal/model/LaserScan.h"
#include "confocal/model/SeriesScan.h"
#include "core/MatrixText.h"
#include "core/NumberText.h"
#include "core/TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace zendral;
using namespace zendral::confocal;

namespace {

namespace hand = zendral::confocal::byhand;

bool sameBytes(const Volume& a, const Volume& b) {
    return a.nx() == b.nx() && a.na() == b.na() && a.nb() == b.nb() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Equal, or both NaN.
bool same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

std::string text(double v, char separator = '.') {
    return core::realToText(v, separator);
}

// A frame whose values change along x (not mirrored about the middle column), with the row and with
// `seed`; cells listed in `zeros` are 0.
Frame unevenFrame(int R, int C, int seed, const std::vector<std::pair<int, int>>& zeros = {}) {
    Frame G(R, C);
    for (int r = 0; r < R; ++r)
        for (int x = 0; x < C; ++x)
            G[r][x] = 0.37 * seed + 0.051 * x + 0.0023 * x * x * (seed + 1) - 0.11 * r + 0.013 * r * x;
    for (const auto& [r, x] : zeros)
        G[r][x] = 0;
    return G;
}

// The fibre volume: rings of 196 points around the axis, the last write winning, for frame heights with
// and without empty cells and a frame of one row.
TEST(AgainstFormulas, FibreVolume) {
    for (const int R : {32, 20, 9, 2, 1}) {
        const Frame G = unevenFrame(R, 3, R);
        EXPECT_TRUE(sameBytes(datatranslate(G), hand::rebuild(G))) << R;
        EXPECT_TRUE(sameBytes(CrossSection(R).rebuild(G), hand::rebuild(G))) << R;
    }
}

// The blur of volumes the formulas blur cell by cell: a fibre volume of a frame with empty cells (a run
// at the start of a row, single cells inside), and volumes of odd and even sizes with values of both
// signs and empty cells. Both ways of the program, and the blur that works from the frame.
TEST(AgainstFormulas, Blur) {
    const Frame G = unevenFrame(5, 22, 2, {{1, 0}, {1, 1}, {1, 2}, {3, 7}, {4, 20}});
    std::vector<Volume> volumes = {hand::rebuild(G), Volume(9, 7, 7), Volume(12, 6, 6)};
    for (size_t k = 1; k < volumes.size(); ++k) {
        Volume& v = volumes[k];
        for (size_t i = 0; i < v.size(); ++i)
            v.data()[i] = i % 7 == 3 ? 0.0 : std::sin(0.7 * static_cast<double>(i * k)) + 0.2;
    }
    for (size_t k = 0; k < volumes.size(); ++k) {
        Volume expected = volumes[k];
        hand::Extremes he;
        hand::blur(expected, he);
        for (const bool reference : {false, true}) {
            Volume v = volumes[k];
            ConvolutionExtremes e;
            convolucion(v, e, nullptr, reference);
            EXPECT_TRUE(sameBytes(v, expected)) << k << (reference ? " reference" : " quick");
            EXPECT_EQ(e.ConvMax, he.max) << k;
            EXPECT_EQ(e.ConvMin, he.min) << k;
        }
    }
    // From the frame, without the volume.
    Volume expected = hand::rebuild(G);
    hand::Extremes he;
    hand::blur(expected, he);
    const CrossSection cross(5);
    Blur blur;
    ConvolutionExtremes e;
    blur.frame(G, cross, e);
    int differing = 0;
    for (int x = 0; x < 22; ++x)
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b)
                differing +=
                    same(blur.value(Blur::ref(blur.shape(), cross, 22, x, a, b)), expected.at(x, a, b)) ? 0
                                                                                                        : 1;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(e.ConvMax, he.max);
    EXPECT_EQ(e.ConvMin, he.min);
}

// The slice file holds the plane b = Ha, one line for each a = Ha + 1 … Na - 1 in order, the values along
// x on it: volumes whose cells tell where they are, one of them mirrored along x but for one cell (whose
// text must not be its mirror's), an odd cross-section, one cell across, and the decimal comma.
TEST(AgainstFormulas, SliceText) {
    struct Case {
        int nx, na;
        bool mirrored;
        char separator;
    };
    for (const Case& c :
         {Case{4, 6, false, '.'}, Case{7, 5, true, ','}, Case{5, 1, false, '.'}, Case{6, 8, true, '.'}}) {
        Volume v(c.nx, c.na, c.na);
        auto value = [&](int x, int a, int b) {
            const int xs = c.mirrored ? std::min(x, c.nx - 1 - x) : x;
            return 1000 + 100 * xs + 10 * a + b + 0.5;
        };
        for (int x = 0; x < c.nx; ++x)
            for (int a = 0; a < c.na; ++a)
                for (int b = 0; b < c.na; ++b)
                    v.at(x, a, b) = value(x, a, b);
        const int Ha = (c.na - 1) / 2;
        if (c.mirrored) v.at(c.nx - 1, c.na - 1, Ha) = 0;
        std::string expected;
        for (int a = Ha + 1; a < c.na; ++a) {
            for (int x = 0; x < c.nx; ++x)
                expected += (x > 0 ? "  " : "") + text(v.at(x, a, Ha), c.separator);
            expected += "\r\n";
        }
        EXPECT_EQ(convolutionSliceText(v, c.separator), expected) << c.nx << " x " << c.na;
    }
}

// The scan sphere's cells, sample by sample from the rule: radii 1, 2, 3 and 7 in the middle of a volume
// and against its faces (an index 0 moved to 1, samples beyond the far faces dropped), and radius 0.
TEST(AgainstFormulas, SphereCells) {
    struct Case {
        LaserParameters p;
        int s, C, R;
    };
    for (const Case& c : {Case{{1, 2, 3}, 1, 20, 6}, Case{{2, 0, 1}, 0, 12, 4}, Case{{3, 1, 1}, 14, 20, 3},
                          Case{{7, 0, 6}, 8, 63, 8}, Case{{7, 5, 1}, 49, 63, 6}, Case{{0, 0, 1}, 2, 9, 2}}) {
        const Volume mask =
            hand::sphereMask(hand::sphereSamples(c.p.Rad), c.s, c.p.Rad, c.p.Pos, c.p.Step, c.C, c.R);
        std::vector<size_t> expected;
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask.data()[i] == 1) expected.push_back(i);
        const std::string name = "radius " + std::to_string(c.p.Rad) + " at " + std::to_string(c.s);
        EXPECT_EQ(sphereCells(c.s, c.p, c.C, c.R), expected) << name;
        EXPECT_TRUE(sameBytes(sphereMask(c.s, c.p, c.C, c.R), mask)) << name;
    }
}

// Frame files of the given frames, each value followed by a TAB, each row by CR LF.
void writeFrame(const std::filesystem::path& file, const std::vector<std::vector<std::string>>& rows) {
    std::string content;
    for (const auto& row : rows) {
        for (const std::string& value : row)
            content += value + "\t";
        content += "\r\n";
    }
    core::writeWholeFile(file, content, core::WriteErrors::InputOutput);
}

// A series of four frames of 5 rows and 22 columns that differ along x and from frame to frame: frame 0
// is the baseline; frame 1 equals it at two cells and frame 2 at the first three cells of a row (empty
// after the normalisation, so the edge extension and the support mask matter); frame 3 holds an infinity.
class UnevenSeries : public ::testing::Test {
protected:
    static constexpr int R = 5, C = 22, n = 4;
    void SetUp() override {
        for (int f = 0; f < n; ++f) {
            std::vector<std::vector<std::string>> rows(R);
            for (int r = 0; r < R; ++r)
                for (int x = 0; x < C; ++x) {
                    const bool asBaseline = (f == 1 && ((r == 2 && x == 3) || (r == 4 && x == 20))) ||
                                            (f == 2 && r == 1 && x < 3);
                    const int g = asBaseline ? 0 : f;
                    char value[32];
                    std::snprintf(value, sizeof value, "%.3f",
                                  1 + 0.037 * g * (x + 1) + 0.113 * r + 0.007 * x * r + 0.003 * x * x -
                                      0.05 * g * r);
                    rows[r].push_back(f == 3 && r == 3 && x == 10 ? "INF" : value);
                }
            series.push_back(folder / ("frame" + std::to_string(f) + ".txt"));
            writeFrame(series.back(), rows);
        }
        baseline = makeBaseline(&series[0], R, C);
    }
    // (F - F0) / (F0 + 125/37), cell by cell.
    Frame normalised(int f) const {
        const Frame F = core::arrayfillfromfile(series[f], R, C);
        const Frame F0 = core::arrayfillfromfile(series[0], R, C);
        const double offset = static_cast<double>(125.0L / 37);
        Frame G(R, C);
        for (int r = 0; r < R; ++r)
            for (int x = 0; x < C; ++x)
                G[r][x] = (F[r][x] - F0[r][x]) / (F0[r][x] + offset);
        return G;
    }
    TempFolder folder;
    Series series;
    Baseline baseline;
};

// The laser scan's table, its result file, data file, slice files and chart points, against sums of the
// sphere's cells over the blurred volume that the test computes: two spheres (one against the face b = 0),
// the last position's far side beyond the volume, on one thread and on three (the straightforward way
// gives the same bytes: ConfocalModelTest), with either decimal separator.
TEST_F(UnevenSeries, LaserScanFiles) {
    // Each frame's blurred volume, and the running extremes after it.
    std::vector<Volume> blurred;
    std::vector<hand::Extremes> extremes;
    hand::Extremes running;
    for (int f = 0; f < n; ++f) {
        blurred.push_back(hand::rebuild(normalised(f)));
        hand::blur(blurred.back(), running);
        extremes.push_back(running);
    }
    for (const LaserParameters p : {LaserParameters{2, 1, 3}, LaserParameters{3, 0, 4}}) {
        const int K = static_cast<int>(std::trunc((C - 2.0 * p.Rad) / p.Step));
        const auto samples = hand::sphereSamples(p.Rad);
        std::vector<std::vector<double>> sums(n, std::vector<double>(K + 1));
        for (int s = 0; s <= K; ++s) {
            const Volume mask = hand::sphereMask(samples, s, p.Rad, p.Pos, p.Step, C, R);
            for (int f = 0; f < n; ++f)
                sums[f][s] = hand::maskedSum(mask, blurred[f]);
        }
        ASSERT_TRUE(std::isnan(sums[3][0])) << "the infinity makes every sum of its frame NaN";
        ASSERT_NE(sums[2][0], sums[2][K]);

        for (const auto& [threads, sep] : {std::pair{1, '.'}, std::pair{3, ','}}) {
            // The log, then the table: line c is frame n - 1 - c from the last position down to the first.
            std::string log =
                "#######Final result#######\r\nStart time: start\r\nRad=" + std::to_string(p.Rad) +
                "; Position=" + std::to_string(p.Pos) + "; Step=" + std::to_string(p.Step) +
                "\r\n4 files\r\n";
            for (int f = 0; f < n; ++f) {
                log += "\r\nFile " + std::to_string(f) +
                       "\r\nArray filled\r\nNormalized\r\nFiber loaded\r\nConvolution applied\r\nMax=" +
                       text(extremes[f].max, sep) + "; Min=" + text(extremes[f].min, sep) + "\r\n\r\n";
                for (int s = 0; s <= K; ++s)
                    log += "Added " + text(sums[f][s], sep) + " to sum " + std::to_string(s) + "," +
                           std::to_string(f) + "\r\n";
            }
            std::string data;
            for (int c = 0; c < n; ++c) {
                for (int r = 0; r <= K; ++r)
                    data += (r > 0 ? "  " : "") + text(sums[n - 1 - c][K - r], sep);
                data += "\r\n";
            }
            log += "\r\n#######Array#######\r\n" + data + "\r\nFinish time: finish\r\n";

            const std::string base = "scan" + std::to_string(p.Rad) + "-" + std::to_string(threads);
            LaserScanInput in;
            in.series = series;
            in.R = R;
            in.C = C;
            in.baseline = &baseline;
            in.parameters = p;
            in.base = (folder / base).string();
            in.sliceFile = [&](int f) {
                return (folder / (base + "Conv" + std::to_string(f) + ".txt")).string();
            };
            in.startText = "start";
            in.finishText = [] { return std::string("finish"); };
            in.decimalSeparator = sep;
            in.threads = threads;
            ConvolutionExtremes e;
            const LaserScanResult result = laserScan(in, e);
            const std::string name = base;

            ASSERT_EQ(result.K, K) << name;
            int wrong = 0;
            for (int s = 0; s <= K; ++s)
                for (int f = 0; f < n; ++f)
                    wrong += same(result.ScanTable[K - s][n - 1 - f], sums[f][s]) ? 0 : 1;
            EXPECT_EQ(wrong, 0) << name << ": table cells that differ";
            EXPECT_EQ(core::readWholeFile(folder / (base + "_OnlyData.txt")), data) << name;
            EXPECT_EQ(core::readWholeFile(folder / (base + ".txt")), log) << name;
            ASSERT_EQ(result.points.size(), static_cast<size_t>(n * (K + 1))) << name;
            for (size_t i = 0; i < result.points.size(); ++i) {
                const int c = static_cast<int>(i) / (K + 1), r = static_cast<int>(i) % (K + 1);
                EXPECT_TRUE(result.points[i].x == r && result.points[i].z == c &&
                            same(result.points[i].y, sums[n - 1 - c][K - r]))
                    << name << ", point " << i;
            }
            // The slice files: the plane of the axis b = R - 1, lines a = R … 2R - 1.
            for (int f = 0; f < n; ++f) {
                std::string slice;
                for (int a = R; a < 2 * R; ++a) {
                    for (int x = 0; x < C; ++x)
                        slice += (x > 0 ? "  " : "") + text(blurred[f].at(x, a, R - 1), sep);
                    slice += "\r\n";
                }
                EXPECT_EQ(core::readWholeFile(folder / (base + "Conv" + std::to_string(f) + ".txt")), slice)
                    << name << ", frame " << f;
            }
        }
    }
}

// An infinity far from the sphere: the blur carries it along x no further than the kernel reaches (and
// to the mirror image), so the sphere's own cells stay finite at some positions; but every cell outside
// the sphere adds 0 times its value, so every sum of that frame is NaN, both ways.
TEST(AgainstFormulas, LaserSumsOfAFrameWithAnInfinity) {
    TempFolder folder;
    const int R = 3, C = 81;
    std::vector<std::vector<std::string>> rows(R, std::vector<std::string>(C, "1"));
    const std::filesystem::path zero = folder / "zero.txt", frame = folder / "frame.txt";
    writeFrame(zero, rows);
    rows = std::vector<std::vector<std::string>>(R, std::vector<std::string>(C, "2"));
    rows[1][2] = "INF";
    writeFrame(frame, rows);
    const Baseline baseline = makeBaseline(&zero, R, C);

    LaserScanInput in;
    in.series = {frame};
    in.R = R;
    in.C = C;
    in.baseline = &baseline;
    in.parameters = {2, 1, 20};
    in.base = (folder / "scan").string();
    const int K = 3;
    Frame G(R, C, (2.0 - 1) / (1 + static_cast<double>(125.0L / 37)));
    G[1][2] = INFINITY;
    Volume V = hand::rebuild(G);
    hand::Extremes he;
    hand::blur(V, he);
    const auto samples = hand::sphereSamples(2);
    const Volume middle = hand::sphereMask(samples, 2, 2, 1, 20, C, R);
    double inside = 0;
    for (size_t i = 0; i < V.size(); ++i)
        inside += middle.data()[i] == 1 ? V.data()[i] : 0.0;
    ASSERT_TRUE(std::isfinite(inside)) << "the sphere at position 2 holds finite values only";
    for (const bool reference : {false, true}) {
        in.reference = reference;
        ConvolutionExtremes e;
        const LaserScanResult result = laserScan(in, e);
        ASSERT_EQ(result.K, K);
        for (int r = 0; r <= K; ++r)
            EXPECT_TRUE(std::isnan(result.ScanTable[r][0]))
                << "position " << K - r << (reference ? ", straightforward" : "");
    }
}

// "Set 0"'s largest value over the fibre volumes and its first frame, against every cell of volumes
// rebuilt by the test: frames all below the baseline (the cells the rebuild leaves empty hold the
// largest value, 0, unless a frame of one row leaves none), and largest values in the first and in the
// last column of frames that are not mirrored. On one thread and on three, and the straightforward way.
TEST_F(UnevenSeries, SeriesMaximum) {
    struct Case {
        const char* name;
        int rows;
        double (*value)(int f, int r, int x); // the frame's value; the baseline is 10 everywhere
    };
    const Case cases[] = {
        {"below the baseline", 5, [](int f, int r, int x) { return 9.5 - 0.1 * f + 0.01 * x - 0.2 * r; }},
        {"below the baseline, one row", 1,
         [](int f, int, int x) { return 9.5 - 0.3 * (f - 1) * (f - 1) - 0.01 * x; }},
        {"largest in the first column", 4,
         [](int f, int r, int x) { return 10.5 + (x == 0 && f == 2 && r == 1 ? 1 : 0.01 * x); }},
        {"largest in the last column", 4,
         [](int f, int r, int x) { return 10.5 + (x == C - 1 && f == 1 && r == 3 ? 1 : 0.001 * x * r); }},
    };
    for (const Case& c : cases) {
        const std::filesystem::path zeroFile = folder / "ten.txt";
        writeFrame(zeroFile,
                   std::vector<std::vector<std::string>>(c.rows, std::vector<std::string>(C, "10")));
        const Baseline ten = makeBaseline(&zeroFile, c.rows, C);
        Series frames;
        double expected = -1000000;
        int expectedFrame = 0;
        for (int f = 0; f < 3; ++f) {
            std::vector<std::vector<std::string>> rows(c.rows);
            for (int r = 0; r < c.rows; ++r)
                for (int x = 0; x < C; ++x)
                    rows[r].push_back(text(c.value(f, r, x)));
            frames.push_back(folder / ("low" + std::to_string(f) + ".txt"));
            writeFrame(frames.back(), rows);
            Frame G = core::arrayfillfromfile(frames.back(), c.rows, C);
            for (int r = 0; r < c.rows; ++r)
                for (int x = 0; x < C; ++x)
                    G[r][x] = (G[r][x] - 10) / (10 + static_cast<double>(125.0L / 37));
            const Volume V = hand::rebuild(G);
            for (size_t i = 0; i < V.size(); ++i)
                if (V.data()[i] > expected) {
                    expected = V.data()[i];
                    expectedFrame = f;
                }
        }
        for (const int threads : {1, 3, 0}) {
            const SeriesMaximum m = scanSeriesMaximum(frames, c.rows, C, ten, {}, threads == 0, threads);
            EXPECT_EQ(m.GlobalMax, expected) << c.name << ", " << threads;
            EXPECT_EQ(m.MaxFrame, expectedFrame) << c.name << ", " << threads;
        }
    }
}

} // namespace
