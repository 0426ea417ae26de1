#pragma once

// The confocal computations written out plainly from their formulas, cell by cell, for small volumes: the
// fibre volume's rings, the point-spread blur with its edge extension, three passes and their mirror
// copies, and the scan sphere's samples. The tests check the program's results against these, so that a
// fault shared by the program's quick and straightforward ways still shows.

#include "confocal/model/Frames.h"
#include "confocal/model/Volume.h"

#include <cmath>
#include <numbers>
#include <set>
#include <tuple>
#include <vector>

namespace zendral::confocal::byhand {

using L = long double;

constexpr int kAngles = 196;
// The angle step 2π/196, held as a double.
inline const double kAngleStep = static_cast<double>(2 * std::numbers::pi_v<L> / kAngles);

// Rounding to the nearest integer, halves to the even neighbour (the default rounding mode).
inline long long roundEven(L v) {
    return static_cast<long long>(std::nearbyint(v));
}

inline bool isEmpty(double v) {
    return v == 0 || std::isnan(v);
}

// The fibre volume of a frame: every radial row r - 1 laid on the ring of radius r, 196 points a ring,
// the last write winning.
inline Volume rebuild(const Frame& G) {
    const int R = G.rows(), C = G.cols();
    Volume V(C, 2 * R, 2 * R);
    for (int c = 1; c <= C; ++c)
        for (int r = 1; r <= R; ++r)
            for (int k = 1; k <= kAngles; ++k) {
                const L theta = L(k) * kAngleStep;
                long long j = roundEven(std::sin(theta) * r) + R;
                long long i = roundEven(std::cos(theta) * r) + R;
                if (j == 0) j = 1;
                if (i == 0) i = 1;
                V.at(c - 1, static_cast<int>(i - 1), static_cast<int>(j - 1)) = G[r - 1][c - 1];
            }
    return V;
}

// The Gaussian kernel of T taps centred at c with full width at half maximum F, normalised by the sum of
// its raw weights taken in order.
inline std::vector<double> kernel(int T, int c, int F) {
    std::vector<double> w(static_cast<size_t>(T));
    double sum = 0;
    for (int p = 0; p < T; ++p) {
        const L d = L(p) - c;
        w[p] = static_cast<double>(std::exp(((std::log(4.0L) * -2) * d) * d / (L(F) * F)));
        sum = sum + w[p];
    }
    for (double& x : w)
        x = x / sum;
    return w;
}

struct Extremes {
    double max = -1000000, min = 1000000;
};

// The blur of a volume with na == nb, in place: the support mask, the edge extension along x, a and b,
// the X, Y and Z passes over the lines whose two other indices lie in their lower halves (each result
// line also written to its three mirror lines), and the product with the mask. Every partial sum goes
// into the extremes.
inline void blur(Volume& v, Extremes& e) {
    const int Nx = v.nx(), Na = v.na(), Nb = v.nb();
    const int Hx = (Nx - 1) / 2, Ha = (Na - 1) / 2, Hb = (Nb - 1) / 2;
    Volume mask(Nx, Na, Nb);
    for (int x = 0; x < Nx; ++x)
        for (int a = 0; a < Na; ++a)
            for (int b = 0; b < Nb; ++b)
                mask.at(x, a, b) = isEmpty(v.at(x, a, b)) ? 0.0 : 1.0;

    // Edge extension of one line, given as the cells of the volume it runs through.
    auto extend = [&](std::vector<double*> line) {
        const int n = static_cast<int>(line.size());
        int first = 0;
        while (first < n && isEmpty(*line[first]))
            ++first;
        if (first == n) return;
        for (int i = 0; i < first; ++i)
            *line[i] = *line[first];
        int last = n - 1;
        while (isEmpty(*line[last]))
            --last;
        for (int i = last + 1; i < n; ++i)
            *line[i] = *line[last];
    };
    for (int a = 0; a < Na; ++a)
        for (int b = 0; b < Nb; ++b) {
            std::vector<double*> line;
            for (int x = 0; x < Nx; ++x)
                line.push_back(&v.at(x, a, b));
            extend(line);
        }
    for (int x = 0; x < Nx; ++x)
        for (int b = 0; b < Nb; ++b) {
            std::vector<double*> line;
            for (int a = 0; a < Na; ++a)
                line.push_back(&v.at(x, a, b));
            extend(line);
        }
    for (int x = 0; x < Nx; ++x)
        for (int a = 0; a < Na; ++a) {
            std::vector<double*> line;
            for (int b = 0; b < Nb; ++b)
                line.push_back(&v.at(x, a, b));
            extend(line);
        }

    // One line of n cells, cell(i) its i-th cell: blurred with w, padded with its first and last value.
    auto convolve = [&](auto cell, int n, const std::vector<double>& w) {
        const int T = static_cast<int>(w.size()), h = (T - 1) / 2;
        std::vector<double> padded;
        for (int i = -h; i < n + h; ++i)
            padded.push_back(cell(i < 0 ? 0 : i >= n ? n - 1 : i));
        std::vector<double> out(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            double sum = 0;
            for (int t = 0; t < T; ++t) {
                sum = sum + w[T - 1 - t] * padded[i + t];
                if (sum > e.max) e.max = sum;
                if (sum < e.min) e.min = sum;
            }
            out[i] = sum;
        }
        return out;
    };
    const std::vector<double> lateral = kernel(51, 25, 21), axial = kernel(119, 59, 52);
    for (int a = 0; a <= Ha; ++a)
        for (int b = 0; b <= Hb; ++b) {
            const auto out = convolve([&](int x) { return v.at(x, a, b); }, Nx, lateral);
            for (int x = 0; x < Nx; ++x)
                v.at(x, a, b) = v.at(x, Na - 1 - a, b) = v.at(x, a, Nb - 1 - b) =
                    v.at(x, Na - 1 - a, Nb - 1 - b) = out[x];
        }
    for (int x = 0; x <= Hx; ++x)
        for (int b = 0; b <= Hb; ++b) {
            const auto out = convolve([&](int a) { return v.at(x, a, b); }, Na, lateral);
            for (int a = 0; a < Na; ++a)
                v.at(x, a, b) = v.at(Nx - 1 - x, a, b) = v.at(x, a, Nb - 1 - b) =
                    v.at(Nx - 1 - x, a, Nb - 1 - b) = out[a];
        }
    for (int x = 0; x <= Hx; ++x)
        for (int a = 0; a <= Ha; ++a) {
            const auto out = convolve([&](int b) { return v.at(x, a, b); }, Nb, axial);
            for (int b = 0; b < Nb; ++b)
                v.at(x, a, b) = v.at(Nx - 1 - x, a, b) = v.at(x, Na - 1 - a, b) =
                    v.at(Nx - 1 - x, Na - 1 - a, b) = out[b];
        }
    for (int x = 0; x < Nx; ++x)
        for (int a = 0; a < Na; ++a)
            for (int b = 0; b < Nb; ++b)
                v.at(x, a, b) = v.at(x, a, b) * mask.at(x, a, b);
}

// The samples of a scan sphere of radius Rad around its centre, (dx, da, db), each once: shells 1 … Rad,
// and for each 196 angles φ and within them 196 angles θ.
inline std::set<std::tuple<long long, long long, long long>> sphereSamples(int Rad) {
    L sine[kAngles + 1], cosine[kAngles + 1];
    for (int k = 1; k <= kAngles; ++k) {
        sine[k] = std::sin(L(k) * kAngleStep);
        cosine[k] = std::cos(L(k) * kAngleStep);
    }
    std::set<std::tuple<long long, long long, long long>> samples;
    for (int r = 1; r <= Rad; ++r)
        for (int j = 1; j <= kAngles; ++j)
            for (int i = 1; i <= kAngles; ++i)
                samples.emplace(roundEven((r * sine[i]) * cosine[j]), roundEven((r * sine[i]) * sine[j]),
                                roundEven(r * cosine[i]));
    return samples;
}

// The mask of the scan sphere at position s of a fibre volume of C × 2R × 2R cells: centre (s·Step + Rad,
// R, Rad + Pos), an index 0 moved to 1, samples outside the volume dropped.
inline Volume sphereMask(const std::set<std::tuple<long long, long long, long long>>& samples, int s, int Rad,
                         int Pos, int Step, int C, int R) {
    Volume mask(C, 2 * R, 2 * R);
    for (const auto& [dx, da, db] : samples) {
        long long x = static_cast<long long>(s) * Step + Rad + dx, a = R + da, b = Rad + Pos + db;
        x = x == 0 ? 1 : x;
        a = a == 0 ? 1 : a;
        b = b == 0 ? 1 : b;
        if (x >= 0 && x < C && a >= 0 && a < 2 * R && b >= 0 && b < 2 * R)
            mask.at(static_cast<int>(x), static_cast<int>(a), static_cast<int>(b)) = 1;
    }
    return mask;
}

// The sum of mask × volume over every cell, x outermost, b innermost.
inline double maskedSum(const Volume& mask, const Volume& v) {
    double sum = 0;
    for (int x = 0; x < v.nx(); ++x)
        for (int a = 0; a < v.na(); ++a)
            for (int b = 0; b < v.nb(); ++b)
                sum = sum + mask.at(x, a, b) * v.at(x, a, b);
    return sum;
}

} // namespace zendral::confocal::byhand
