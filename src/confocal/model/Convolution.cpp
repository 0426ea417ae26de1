#include "confocal/model/Convolution.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/TextFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace zendral::confocal {

using L = long double;

namespace {

constexpr int kLateralTaps = 51, kAxialTaps = 119;

std::vector<double> gaussian(const std::vector<double>& positions, double centre, double fwhm) {
    std::vector<double> w(positions.size());
    const L ln4 = std::log(4.0L);
    double sum = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        const L d = L(positions[i]) - centre;
        w[i] = static_cast<double>(std::exp(((ln4 * -2) * d) * d / (L(fwhm) * fwhm)));
        sum += w[i];
    }
    for (double& x : w)
        x = x / sum;
    return w;
}

bool emptyCell(double v) {
    return v == 0 || std::isnan(v);
}

// Fills the empty cells before the first and after the last value of one line (count cells, stride apart).
void extendLine(double* line, int count, std::ptrdiff_t stride) {
    int first = 0;
    while (first < count && emptyCell(line[first * stride]))
        ++first;
    if (first == count) return;
    for (int i = 0; i < first; ++i)
        line[i * stride] = line[first * stride];
    int last = count - 1;
    while (last >= 0 && emptyCell(line[last * stride]))
        --last;
    for (int i = last + 1; i < count; ++i)
        line[i * stride] = line[last * stride];
}

int lowerHalf(int n) {
    return (n - 1) / 2;
}

struct Lane {
    double max, min;
};

// One pass, line by line as written: for each computed line, the padded line, the output cells with
// their taps in order, and the copies to the three mirror lines.
// cellOf(outer, inner, i) gives the volume index of cell i of the line (outer, inner); mirrors(outer,
// inner) the three mirror lines as (outer, inner) pairs.
template <class CellOf, class Mirrors>
void referencePass(Volume& v, int outerCount, int innerCount, int n, const std::vector<double>& w,
                   CellOf cellOf, Mirrors mirrors, ConvolutionExtremes& e, ConvolutionProgress* progress,
                   char pass) {
    const int T = static_cast<int>(w.size());
    const int h = (T - 1) / 2;
    std::vector<double> line(n), padded(n + 2 * h), out(n);
    double* data = v.data();
    for (int o = 0; o < outerCount; ++o) {
        for (int in = 0; in < innerCount; ++in) {
            for (int i = 0; i < n; ++i)
                line[i] = data[cellOf(o, in, i)];
            for (int i = 0; i < h; ++i) {
                padded[i] = line[0];
                padded[h + n + i] = line[n - 1];
            }
            std::copy(line.begin(), line.end(), padded.begin() + h);
            for (int i = 0; i < n; ++i) {
                double sum = 0;
                for (int t = 0; t < T; ++t) {
                    sum = sum + w[T - 1 - t] * padded[i + t];
                    if (sum > e.ConvMax) e.ConvMax = sum;
                    if (sum < e.ConvMin) e.ConvMin = sum;
                }
                out[i] = sum;
            }
            const auto copies = mirrors(o, in);
            for (int i = 0; i < n; ++i) {
                data[cellOf(o, in, i)] = out[i];
                for (const auto& [mo, mi] : copies)
                    data[cellOf(mo, mi, i)] = out[i];
            }
        }
        if (progress) progress->passStep(pass);
    }
}

// The taps of m lines side by side: P holds n + T - 1 rows of m padded values (m a multiple of 16), O
// receives n rows of m sums, each cell adding its taps in order; the extremes of every partial sum are
// gathered in max and min. Four lanes go together in one vector and four vectors at a time; every
// operation is the same double multiplication or addition as in the line-by-line pass.
typedef double Lanes __attribute__((vector_size(32)));

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void convolveLanes(const double* P, int n, int m, const double* w, int T, double* O, double& max, double& min) {
    const Lanes none = {0, 0, 0, 0};
    Lanes hi[4], lo[4];
    for (int k = 0; k < 4; ++k) {
        hi[k] = none - INFINITY;
        lo[k] = none + INFINITY;
    }
    const int rows = n + T - 1;
    for (int lane = 0; lane < m; lane += 16) {
        // With every value of these lines of one sign (the weights are positive), the partial sums of a
        // cell only grow (or only fall): their extremes are its first partial sum and its final sum.
        bool nonNegative = true, nonPositive = true;
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < 16; ++k) {
                const double v = P[static_cast<size_t>(r) * m + lane + k];
                nonNegative = nonNegative && v >= 0;
                nonPositive = nonPositive && v <= 0;
            }
        const bool monotonic = nonNegative || nonPositive;
        for (int i = 0; i < n; ++i) {
            Lanes s[4] = {none, none, none, none};
            const double* p = P + static_cast<size_t>(i) * m + lane;
            if (monotonic) {
                Lanes first[4];
                for (int k = 0; k < 4; ++k) {
                    Lanes v;
                    std::memcpy(&v, p + 4 * k, sizeof v);
                    first[k] = s[k] = s[k] + w[T - 1] * v;
                }
                p += m;
                for (int t = 1; t < T; ++t, p += m) {
                    const double wt = w[T - 1 - t];
                    for (int k = 0; k < 4; ++k) {
                        Lanes v;
                        std::memcpy(&v, p + 4 * k, sizeof v);
                        s[k] = s[k] + wt * v;
                    }
                }
                for (int k = 0; k < 4; ++k) {
                    const Lanes top = nonNegative ? s[k] : first[k];
                    const Lanes bottom = nonNegative ? first[k] : s[k];
                    hi[k] = top > hi[k] ? top : hi[k];
                    lo[k] = bottom < lo[k] ? bottom : lo[k];
                }
            } else {
                for (int t = 0; t < T; ++t, p += m) {
                    const double wt = w[T - 1 - t];
                    for (int k = 0; k < 4; ++k) {
                        Lanes v;
                        std::memcpy(&v, p + 4 * k, sizeof v);
                        s[k] = s[k] + wt * v;
                        hi[k] = s[k] > hi[k] ? s[k] : hi[k];
                        lo[k] = s[k] < lo[k] ? s[k] : lo[k];
                    }
                }
            }
            std::memcpy(O + static_cast<size_t>(i) * m + lane, s, sizeof s);
        }
    }
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j) {
            max = hi[k][j] > max ? hi[k][j] : max;
            min = lo[k][j] < min ? lo[k][j] : min;
        }
}

// How a pass walks the volume: the cell of line (outer, lane) at position i is
// outer·outerStride + lane·laneStride + i·step; mirror images take outerSize - 1 - outer and
// laneSize - 1 - lane.
struct PassLayout {
    int outerCount, laneCount, n;
    std::ptrdiff_t outerStride, laneStride, step;
    int outerSize, laneSize;
};

// The same pass with the lines of one outer index side by side.
void lanePass(Volume& v, const PassLayout& L, const std::vector<double>& w, ConvolutionExtremes& e,
              ConvolutionProgress* progress, char pass) {
    const int T = static_cast<int>(w.size());
    const int h = (T - 1) / 2;
    const int n = L.n;
    // Lanes in groups of sixteen; the extra lanes repeat the last line, which leaves the extremes alone.
    const int m = (L.laneCount + 15) / 16 * 16;
    thread_local std::vector<double> P, O;
    P.resize(static_cast<size_t>(n + 2 * h) * m);
    O.resize(static_cast<size_t>(n) * m);
    double highest = -INFINITY, lowest = INFINITY;
    double* data = v.data();
    for (int o = 0; o < L.outerCount; ++o) {
        const double* line = data + o * L.outerStride;
        for (int i = 0; i < n; ++i) {
            double* row = P.data() + static_cast<size_t>(h + i) * m;
            const double* cell = line + i * L.step;
            if (L.laneStride == 1) {
                std::copy_n(cell, L.laneCount, row);
            } else {
                for (int lane = 0; lane < L.laneCount; ++lane)
                    row[lane] = cell[lane * L.laneStride];
            }
            std::fill(row + L.laneCount, row + m, row[L.laneCount - 1]);
        }
        for (int i = 0; i < h; ++i) {
            std::copy_n(P.data() + static_cast<size_t>(h) * m, m, P.data() + static_cast<size_t>(i) * m);
            std::copy_n(P.data() + static_cast<size_t>(h + n - 1) * m, m,
                        P.data() + static_cast<size_t>(h + n + i) * m);
        }
        convolveLanes(P.data(), n, m, w.data(), T, O.data(), highest, lowest);
        // The line itself and its three mirror images.
        for (const int to : {o, L.outerSize - 1 - o}) {
            double* target = data + to * L.outerStride;
            for (int i = 0; i < n; ++i) {
                const double* out = O.data() + static_cast<size_t>(i) * m;
                double* cell = target + i * L.step;
                double* mirror = cell + static_cast<std::ptrdiff_t>(L.laneSize - 1) * L.laneStride;
                if (L.laneStride == 1) {
                    std::copy_n(out, L.laneCount, cell);
                    for (int lane = 0; lane < L.laneCount; ++lane)
                        mirror[-lane] = out[lane];
                } else {
                    for (int lane = 0; lane < L.laneCount; ++lane) {
                        cell[lane * L.laneStride] = out[lane];
                        mirror[-lane * L.laneStride] = out[lane];
                    }
                }
            }
        }
        if (progress) progress->passStep(pass);
    }
    if (highest > e.ConvMax) e.ConvMax = highest;
    if (lowest < e.ConvMin) e.ConvMin = lowest;
}

} // namespace

std::vector<double> psf_x_y(const std::vector<double>& positions) {
    return gaussian(positions, 25, 21);
}

std::vector<double> psf_z(const std::vector<double>& positions) {
    return gaussian(positions, 59, 52);
}

std::vector<double> kernelPositions(int count) {
    std::vector<double> p(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        p[i] = i;
    return p;
}

void replicate(Volume& v) {
    const int nx = v.nx(), na = v.na(), nb = v.nb();
    const std::ptrdiff_t sx = static_cast<std::ptrdiff_t>(na) * nb, sa = nb;
    double* d = v.data();
    for (int a = 0; a < na; ++a)
        for (int b = 0; b < nb; ++b)
            extendLine(d + v.index(0, a, b), nx, sx);
    for (int x = 0; x < nx; ++x)
        for (int b = 0; b < nb; ++b)
            extendLine(d + v.index(x, 0, b), na, sa);
    for (int x = 0; x < nx; ++x)
        for (int a = 0; a < na; ++a)
            extendLine(d + v.index(x, a, 0), nb, 1);
}

Volume array4dmult(const Volume& A, const Volume& B) {
    if (B.nx() < A.nx() || B.na() < A.na() || B.nb() < A.nb())
        throw core::ZendralError("The second volume is smaller than the first");
    Volume P(A.nx(), A.na(), A.nb());
    for (int x = 0; x < A.nx(); ++x)
        for (int a = 0; a < A.na(); ++a) {
            const double* pa = A.data() + A.index(x, a, 0);
            const double* pb = B.data() + B.index(x, a, 0);
            double* pp = P.data() + P.index(x, a, 0);
            for (int b = 0; b < A.nb(); ++b)
                pp[b] = pa[b] * pb[b];
        }
    return P;
}

void ConvolutionExtremes::merge(const ConvolutionExtremes& other) {
    if (other.ConvMax > ConvMax) ConvMax = other.ConvMax;
    if (other.ConvMin < ConvMin) ConvMin = other.ConvMin;
}

void convolucion(Volume& v, ConvolutionExtremes& extremes, ConvolutionProgress* progress, bool reference) {
    const int Nx = v.nx(), Na = v.na(), Nb = v.nb();
    if (Nx < 1 || Na < 1 || Na != Nb)
        throw core::ZendralError(
            "The convolution needs a volume with cells along each index and as many along b as "
            "along a");
    const int Hx = lowerHalf(Nx), Ha = lowerHalf(Na), Hb = lowerHalf(Na);

    // The support mask, then the edge extension. (The fast path keeps the mask in a buffer of its own
    // thread and multiplies in place: a volume is large, and making a new one costs more than the blur.)
    Volume mask;
    thread_local std::vector<double> support;
    if (reference) {
        mask = Volume(Nx, Na, Nb);
        for (size_t i = 0; i < v.size(); ++i)
            mask.data()[i] = emptyCell(v.data()[i]) ? 0.0 : 1.0;
    } else {
        support.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i)
            support[i] = emptyCell(v.data()[i]) ? 0.0 : 1.0;
    }
    replicate(v);

    const std::vector<double> lateral = psf_x_y(kernelPositions(kLateralTaps));
    auto cell = [&v](int x, int a, int b) { return v.index(x, a, b); };
    using Pair = std::pair<int, int>;
    const std::ptrdiff_t sx = static_cast<std::ptrdiff_t>(Na) * Nb, sa = Nb;

    // X: lines along x for a ≤ Ha (outer), b ≤ Hb (inner).
    if (progress) progress->passStart('X', Ha);
    if (reference)
        referencePass(
            v, Ha + 1, Hb + 1, Nx, lateral, [&](int a, int b, int x) { return cell(x, a, b); },
            [&](int a, int b) {
                return std::array<Pair, 3>{
                    {Pair{Na - 1 - a, b}, Pair{a, Nb - 1 - b}, Pair{Na - 1 - a, Nb - 1 - b}}};
            },
            extremes, progress, 'X');
    else
        lanePass(v, {Ha + 1, Hb + 1, Nx, sa, 1, sx, Na, Nb}, lateral, extremes, progress, 'X');
    if (progress) progress->passEnd('X');
    // Y: lines along a for x ≤ Hx (outer), b ≤ Hb (inner).
    if (progress) progress->passStart('Y', Hx);
    if (reference)
        referencePass(
            v, Hx + 1, Hb + 1, Na, lateral, [&](int x, int b, int a) { return cell(x, a, b); },
            [&](int x, int b) {
                return std::array<Pair, 3>{
                    {Pair{Nx - 1 - x, b}, Pair{x, Nb - 1 - b}, Pair{Nx - 1 - x, Nb - 1 - b}}};
            },
            extremes, progress, 'Y');
    else
        lanePass(v, {Hx + 1, Hb + 1, Na, sx, 1, sa, Nx, Nb}, lateral, extremes, progress, 'Y');
    if (progress) progress->passEnd('Y');
    // Z: lines along b for x ≤ Hx (outer), a ≤ Ha (inner).
    const std::vector<double> axial = psf_z(kernelPositions(kAxialTaps));
    if (progress) progress->passStart('Z', Hx);
    if (reference)
        referencePass(
            v, Hx + 1, Ha + 1, Nb, axial, [&](int x, int a, int b) { return cell(x, a, b); },
            [&](int x, int a) {
                return std::array<Pair, 3>{
                    {Pair{Nx - 1 - x, a}, Pair{x, Na - 1 - a}, Pair{Nx - 1 - x, Na - 1 - a}}};
            },
            extremes, progress, 'Z');
    else
        lanePass(v, {Hx + 1, Ha + 1, Nb, sx, sa, 1, Nx, Na}, axial, extremes, progress, 'Z');
    if (progress) progress->passEnd('Z');

    if (reference) {
        v = array4dmult(v, mask);
    } else {
        double* d = v.data();
        for (size_t i = 0; i < v.size(); ++i)
            d[i] = d[i] * support[i];
    }
}

std::string convolutionSliceText(const Volume& v, char decimalSeparator) {
    std::string text;
    const int Ha = lowerHalf(v.na());
    char buffer[core::kMaxRealTextLength];
    for (int a = Ha + 1; a < v.na(); ++a) {
        for (int x = 0; x < v.nx(); ++x) {
            if (x > 0) text += "  ";
            text.append(buffer, core::formatReal(v.at(x, a, Ha), decimalSeparator, buffer));
        }
        text += core::kLineEnd;
    }
    return text;
}

void writeConvolutionSlice(const std::filesystem::path& name, const Volume& v, char decimalSeparator) {
    core::writeWholeFile(name, convolutionSliceText(v, decimalSeparator), core::WriteErrors::InputOutput);
}

} // namespace zendral::confocal
