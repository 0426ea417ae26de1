#include "confocal/model/Blur.h"
#include "confocal/model/BlurKernel.h"
#include "confocal/model/Convolution.h"
#include "confocal/model/Frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace zendral::confocal;

namespace {

// Values of a small generator: mostly of one sign or of both, some exactly 0 (empty cells).
class Values {
public:
    explicit Values(unsigned seed)
        : seed_(seed) {}
    // sign 0: both signs; +1 or -1: that sign only. zeros: percent of cells that are 0.
    double next(int sign, int zeros) {
        seed_ = seed_ * 1103515245u + 12345u;
        const int k = static_cast<int>(seed_ >> 16) % 100;
        if (k < zeros) return 0.0;
        const double v = 0.2 + (k - 50) * 0.037 + 1e-4 * static_cast<int>(seed_ >> 24);
        return sign == 0 ? v : sign * std::fabs(v);
    }

private:
    unsigned seed_;
};

bool sameBytes(const double* a, const double* b, size_t n) {
    return std::memcmp(a, b, n * sizeof(double)) == 0;
}

struct VolumeCase {
    const char* name;
    int nx, na;
    int sign, zeros;
    double special; // put at a few cells (0: none)
};

// What a convolution shows of its passes, in order.
struct Recorder : ConvolutionProgress {
    std::string events;
    void passStart(char pass, int maximum) override {
        char text[16];
        std::snprintf(text, sizeof text, "%c%d", pass, maximum);
        events.append(text);
    }
    void passStep(char pass) override { events.append({pass, '+'}); }
    void passEnd(char pass) override { events.append({pass, '.'}); }
};

void expectSameBlur(Volume v, const std::string& name) {
    Volume fast = v, reference = v;
    ConvolutionExtremes ef, er;
    Recorder pf, pr;
    Blur().volume(fast, ef, &pf);
    convolucion(reference, er, &pr, true);
    EXPECT_TRUE(sameBytes(fast.data(), reference.data(), v.size())) << name;
    EXPECT_EQ(ef.ConvMax, er.ConvMax) << name;
    EXPECT_EQ(ef.ConvMin, er.ConvMin) << name;
    EXPECT_EQ(pf.events, pr.events) << name;
}

// The quarters give the same bytes, extremes and progress as the line-by-line passes: blocks of 8 and 4
// lines, odd and even sizes, lines that need the extension along x, values of one sign and of both, a NaN,
// an infinity; and fibre volumes, whose lines along x repeat the rows of their frame.
TEST(Blur, VolumesEqualTheLineByLineWay) {
    const VolumeCase cases[] = {
        {"all block widths, NaN", 9, 56, 0, 20, NAN},
        {"positive, empty cells", 23, 10, 1, 20, 0},
        {"negative, infinity, odd across", 12, 7, -1, 0, INFINITY},
        {"both signs, one line", 30, 1, 0, 10, 0},
        {"one slice", 1, 4, 1, 0, 0},
        {"negative infinity", 20, 33, 1, 30, -INFINITY},
    };
    for (const VolumeCase& c : cases) {
        Volume v(c.nx, c.na, c.na);
        Values values(7);
        for (size_t i = 0; i < v.size(); ++i)
            v.data()[i] = values.next(c.sign, c.zeros);
        if (c.special != 0) {
            v.at(c.nx / 2, c.na / 3, c.na - 1) = c.special;
            v.at(0, 0, 0) = c.special;
        }
        expectSameBlur(v, c.name);
    }
    for (const bool holes : {false, true}) {
        Frame G(20, 17);
        Values values(5);
        for (int r = 0; r < G.rows(); ++r)
            for (int x = 0; x < G.cols(); ++x)
                G[r][x] = holes && r == 3 && x % 5 == 0 ? 0.0 : values.next(0, 0);
        expectSameBlur(datatranslate(G), holes ? "fibre volume with holes" : "fibre volume");
    }
}

// A fibre volume blurred from its frame equals the blur of the rebuilt volume, cell by cell, and so do
// its extremes and its count of cells that are not finite: frames without an empty cell (whose lines
// along x are all rows of the frame), and frames with runs of zeros (slices whose empty cells differ from
// the rest) and a NaN, of one sign and of both, one with an infinity.
TEST(Blur, FramesEqualTheBlurOfTheirVolume) {
    struct FrameCase {
        const char* name;
        int R, C, sign;
        bool holes;
    };
    for (const FrameCase& c :
         {FrameCase{"default rows", 32, 21, 1, false}, FrameCase{"default rows, holes", 32, 21, 1, true},
          FrameCase{"both signs", 14, 9, 0, false}, FrameCase{"both signs, holes", 14, 9, 0, true},
          FrameCase{"one row", 1, 6, -1, false}, FrameCase{"two rows", 2, 40, 1, false}}) {
        Frame G(c.R, c.C);
        Values values(11);
        for (int r = 0; r < c.R; ++r)
            for (int x = 0; x < c.C; ++x)
                G[r][x] = values.next(c.sign, 0);
        if (c.R == 2) G[1][5] = INFINITY; // not empty: the frame's lines along x stay its rows
        if (c.holes) {
            for (int x = 0; x < c.C; ++x)
                G[2][x] = x < 3 || x == c.C / 2 || x == c.C - 1 ? 0.0 : G[2][x];
            G[c.R - 1][c.C / 3] = NAN;
        }
        const CrossSection cross(c.R);
        Blur blur;
        ConvolutionExtremes ef, er;
        blur.frame(G, cross, ef);
        Volume reference = datatranslate(G);
        convolucion(reference, er, nullptr, true);
        std::vector<double> fast(reference.size());
        std::uint64_t nonFinite = 0;
        for (int x = 0; x < reference.nx(); ++x)
            for (int a = 0; a < reference.na(); ++a)
                for (int b = 0; b < reference.nb(); ++b) {
                    fast[reference.index(x, a, b)] = blur.value(Blur::ref(blur.shape(), cross, c.C, x, a, b));
                    nonFinite += std::isfinite(reference.at(x, a, b)) ? 0 : 1;
                }
        EXPECT_TRUE(sameBytes(fast.data(), reference.data(), fast.size())) << c.name;
        EXPECT_EQ(ef.ConvMax, er.ConvMax) << c.name;
        EXPECT_EQ(ef.ConvMin, er.ConvMin) << c.name;
        EXPECT_EQ(blur.nonFiniteCells(), nonFinite) << c.name;
    }
}

// The two compiled versions of the inner loops give the same bytes.
TEST(Blur, InstructionSetsAgree) {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "this processor has no AVX2";
    const blurkernel::Routines* versions[] = {&blurkernel::plain::routines, &blurkernel::avx2::routines};

    // A block of 28 lines (16 + 8 + 4) of both signs with one-sign stretches, 37 outputs, 51 taps.
    const int n = 37, lanes = 28, T = 51;
    std::vector<double> block(static_cast<size_t>(n) * lanes), w = psf_x_y(kernelPositions(T));
    Values values(3);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = values.next(i / lanes % 9 < 5 ? 1 : 0, 5);
    std::vector<const double*> in(n + T - 1);
    for (int r = 0; r < n + T - 1; ++r)
        in[r] = block.data() + static_cast<size_t>(std::clamp(r - T / 2, 0, n - 1)) * lanes;
    std::vector<double> results[2];
    double highest[2], lowest[2];
    for (int k = 0; k < 2; ++k) {
        results[k].assign(static_cast<size_t>(n) * lanes, 0.0);
        std::vector<double*> out(n);
        for (int i = 0; i < n; ++i)
            out[i] = i % 3 == 2 ? nullptr : results[k].data() + static_cast<size_t>(i) * lanes;
        std::vector<int> scratch(8 * (n + T));
        highest[k] = -1e6;
        lowest[k] = 1e6;
        versions[k]->convolveRows(in.data(), n, lanes, w.data(), T, out.data(), highest[k], lowest[k],
                                  scratch.data());
    }
    EXPECT_TRUE(sameBytes(results[0].data(), results[1].data(), results[0].size()));
    EXPECT_EQ(highest[0], highest[1]);
    EXPECT_EQ(lowest[0], lowest[1]);

    // Marking, turning and settling a slice of 10 x 10 cells (not a whole number of words).
    const int Na = 10, L = 5, Lp = 8, Nx = 3;
    std::vector<double> slice(Na * Na);
    for (double& v : slice)
        v = values.next(0, 30);
    slice[17] = NAN;
    std::vector<std::uint64_t> bits[2];
    std::vector<double> turned[2], volume[2];
    std::vector<double> rows(Na * Lp);
    for (double& v : rows)
        v = values.next(0, 0);
    for (int k = 0; k < 2; ++k) {
        bits[k].assign(Nx * 2 + 1, 0);
        for (int x = 0; x < Nx; ++x)
            versions[k]->markCells(slice.data(), Na * Na, bits[k].data() + 2 * x);
        turned[k].assign(Na * Na, 0.0);
        versions[k]->turn(rows.data(), Lp, Na, L, turned[k].data(), Na);
        volume[k].assign(Nx * Na * Na, 0.0);
        std::vector<double> room(L * Na);
        versions[k]->settle(rows.data(), Lp, L, Na, 0, Nx, volume[k].data(), bits[k].data(), 128,
                            room.data());
        versions[k]->settle(rows.data(), Lp, L, Na, 1, Nx, volume[k].data(), bits[k].data(), 128,
                            room.data());
    }
    EXPECT_EQ(bits[0], bits[1]);
    EXPECT_EQ(bits[0][0] >> 17 & 1, 0u); // the NaN is empty
    EXPECT_TRUE(sameBytes(turned[0].data(), turned[1].data(), turned[0].size()));
    EXPECT_TRUE(sameBytes(volume[0].data(), volume[1].data(), volume[0].size()));
    rows[3] = INFINITY;
    rows[Lp + 4] = NAN;
    rows[2 * Lp + 6] = NAN; // beyond L: not counted
    for (const blurkernel::Routines* version : versions)
        EXPECT_EQ(version->countNonFinite(rows.data(), Na, Lp, L), 2u);
}

} // namespace
