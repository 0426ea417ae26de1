#include "confocal/model/Convolution.h"

#include "confocal/model/Blur.h"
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

} // namespace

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

void convolucion(Volume& v, ConvolutionExtremes& extremes, ConvolutionProgress* progress, bool reference) {
    const int Nx = v.nx(), Na = v.na(), Nb = v.nb();
    requireConvolvable(Nx, Na, Nb);
    const std::uint64_t volumeBytes = volumeMemory(Nx, Na, Nb);
    const std::string what = "The convolution of " + volumeText(Nx, Na, Nb);
    if (!reference) {
        core::requireMemory(Blur::workingBytes(Nx, Na, false), what);
        // The buffers stay with the thread: the next volume is mostly of the same size.
        thread_local Blur blur;
        blur.volume(v, extremes, progress);
        return;
    }
    // The support mask and the product with it beside the volume.
    core::requireMemory(core::saturatingMultiply(volumeBytes, 2), what);
    const int Hx = lowerHalf(Nx), Ha = lowerHalf(Na), Hb = lowerHalf(Na);

    // The support mask, then the edge extension.
    Volume mask(Nx, Na, Nb);
    for (size_t i = 0; i < v.size(); ++i)
        mask.data()[i] = emptyCell(v.data()[i]) ? 0.0 : 1.0;
    replicate(v);

    const std::vector<double> lateral = psf_x_y(kernelPositions(kLateralTaps));
    auto cell = [&v](int x, int a, int b) { return v.index(x, a, b); };
    using Pair = std::pair<int, int>;

    // X: lines along x for a ≤ Ha (outer), b ≤ Hb (inner).
    if (progress) progress->passStart('X', Ha);
    referencePass(
        v, Ha + 1, Hb + 1, Nx, lateral, [&](int a, int b, int x) { return cell(x, a, b); },
        [&](int a, int b) {
            return std::array<Pair, 3>{
                {Pair{Na - 1 - a, b}, Pair{a, Nb - 1 - b}, Pair{Na - 1 - a, Nb - 1 - b}}};
        },
        extremes, progress, 'X');
    if (progress) progress->passEnd('X');
    // Y: lines along a for x ≤ Hx (outer), b ≤ Hb (inner).
    if (progress) progress->passStart('Y', Hx);
    referencePass(
        v, Hx + 1, Hb + 1, Na, lateral, [&](int x, int b, int a) { return cell(x, a, b); },
        [&](int x, int b) {
            return std::array<Pair, 3>{
                {Pair{Nx - 1 - x, b}, Pair{x, Nb - 1 - b}, Pair{Nx - 1 - x, Nb - 1 - b}}};
        },
        extremes, progress, 'Y');
    if (progress) progress->passEnd('Y');
    // Z: lines along b for x ≤ Hx (outer), a ≤ Ha (inner).
    const std::vector<double> axial = psf_z(kernelPositions(kAxialTaps));
    if (progress) progress->passStart('Z', Hx);
    referencePass(
        v, Hx + 1, Ha + 1, Nb, axial, [&](int x, int a, int b) { return cell(x, a, b); },
        [&](int x, int a) {
            return std::array<Pair, 3>{
                {Pair{Nx - 1 - x, a}, Pair{x, Na - 1 - a}, Pair{Nx - 1 - x, Na - 1 - a}}};
        },
        extremes, progress, 'Z');
    if (progress) progress->passEnd('Z');

    v = array4dmult(v, mask);
}

std::string convolutionSliceText(int nx, int na, const std::function<double(int, int, int)>& at,
                                 char decimalSeparator) {
    std::string text;
    const int Ha = lowerHalf(na), Hx = lowerHalf(nx);
    // Room for the longest texts, so that the text is made once, in the room it is counted with.
    text.reserve(static_cast<size_t>(std::max(na - 1 - Ha, 0)) *
                 (static_cast<size_t>(std::max(nx, 0)) * (core::kMaxRealTextLength + 2) + 2));
    // The blur leaves each line mirrored along x, so a value above the middle is mostly the very value
    // of its mirror image, whose text is then taken again.
    std::vector<double> values(static_cast<size_t>(std::max(nx, 0)));
    std::vector<std::pair<size_t, size_t>> written(values.size()); // where a value's text is in `text`
    char buffer[core::kMaxRealTextLength];
    for (int a = Ha + 1; a < na; ++a) {
        for (int x = 0; x < nx; ++x) {
            values[x] = at(x, a, Ha);
            if (x > 0) text += "  ";
            const int mirror = nx - 1 - x;
            if (x > Hx && std::memcmp(&values[x], &values[mirror], sizeof(double)) == 0) {
                const auto [from, length] = written[mirror];
                written[x] = {text.size(), length};
                text.append(text, from, length);
            } else {
                const size_t from = text.size();
                text.append(buffer, core::formatReal(values[x], decimalSeparator, buffer));
                written[x] = {from, text.size() - from};
            }
        }
        text += core::kLineEnd;
    }
    return text;
}

std::string convolutionSliceText(const Volume& v, char decimalSeparator) {
    return convolutionSliceText(
        v.nx(), v.na(), [&v](int x, int a, int b) { return v.at(x, a, b); }, decimalSeparator);
}

void writeConvolutionSlice(const std::filesystem::path& name, const Volume& v, char decimalSeparator) {
    core::writeWholeFile(name, convolutionSliceText(v, decimalSeparator), core::WriteErrors::InputOutput);
}

} // namespace zendral::confocal
