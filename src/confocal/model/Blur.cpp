#include "confocal/model/Blur.h"

#include "confocal/model/BlurKernel.h"
#include "core/MemoryBudget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zendral::confocal {

namespace {

// to[i] = from[index[i]] for i < count.
void gather(const double* from, const int* index, int count, double* to) {
    for (int i = 0; i < count; ++i)
        to[i] = from[index[i]];
}

using core::saturatingAdd;
using core::saturatingMultiply;

std::uint64_t product(std::uint64_t a, std::uint64_t b, std::uint64_t c = 1) {
    return saturatingMultiply(saturatingMultiply(a, b), c);
}

} // namespace

namespace blurkernel {

const Routines& routines() {
    static const Routines& chosen = []() -> const Routines& {
#if defined(__x86_64__) && defined(__GNUC__)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2")) return avx2::routines;
#endif
        return plain::routines;
    }();
    return chosen;
}

} // namespace blurkernel

BlurShape::BlurShape(int nx, int na)
    : Nx(nx)
    , Na(na)
    , Hx(lowerHalf(nx))
    , Ha(lowerHalf(na))
    , L(Ha + 1)
    , Lp((Ha + 4) / 4 * 4) {}

std::uint64_t Blur::workingBytes(int nx, int na, bool ofFrame) {
    const BlurShape s(std::max(nx, 1), std::max(na, 1));
    const std::uint64_t lines = product(s.L, s.Lp);
    const std::uint64_t kept = std::max(product(s.Nx, lines), product(s.Hx + 1, s.Na, s.Lp));
    const std::uint64_t doubles = saturatingAdd(kept, product(2, s.Hx + 1, lines));
    std::uint64_t bytes = saturatingMultiply(doubles, sizeof(double));
    const std::uint64_t area = product(s.Na, s.Na);
    if (ofFrame) {
        // The frame extended along x, by column, and its non-empty cells.
        bytes = saturatingAdd(bytes, product(s.Nx, (s.Na + 1) / 2 + 1, sizeof(double) + 1));
    } else {
        // The non-empty cells as bits, the first and last value of every line along x.
        bytes = saturatingAdd(bytes, product(s.Nx, area / 8 + 8));
        bytes = saturatingAdd(bytes, product(area, 2 * sizeof(long long)));
    }
    // One slice, which cell of it each cell takes, the rows of a block.
    return saturatingAdd(bytes, product(area, 2 * sizeof(double) + 2 * sizeof(int) + 1));
}

void Blur::reshape(int nx, int na) {
    s_ = BlurShape(nx, na);
    const size_t lines = static_cast<size_t>(s_.L) * s_.Lp;
    const size_t area = static_cast<size_t>(s_.Na) * s_.Na;
    words_ = (area + 63) / 64;
    kept_.resize(
        std::max(static_cast<size_t>(s_.Nx) * lines, static_cast<size_t>(s_.Hx + 1) * s_.Na * s_.Lp));
    xq_.resize(static_cast<size_t>(s_.Hx + 1) * lines);
    yq_.resize(static_cast<size_t>(s_.Hx + 1) * lines);
    rows_.resize(static_cast<size_t>(s_.Na) * s_.Lp);
    turned_.resize(static_cast<size_t>(s_.L) * s_.Na);
    const size_t longest = static_cast<size_t>(std::max(s_.Nx, s_.Na)) + kAxialTaps;
    in_.resize(longest);
    out_.resize(longest);
    scratch_.resize(8 * longest);
    map_.resize(static_cast<size_t>(s_.L) * s_.L);
    source_.resize(area);
    filled_.resize(area);
    pattern_.resize(words_);
    mapPattern_.resize(words_);
    slice_.resize(area);
    mapValid_ = false;
}

// Which cell of the slice every cell of the lower quarter takes after the extension along a (every
// column b) and then along b (the rows a ≤ Ha), given which cells are not empty. A cell that no
// extension reaches takes itself.
void Blur::buildMap(const std::uint64_t* pattern) {
    const int Na = s_.Na, Nb = s_.Na;
    const size_t area = static_cast<size_t>(Na) * Nb;
    for (size_t c = 0; c < area; ++c) {
        source_[c] = static_cast<int>(c);
        filled_[c] = (pattern[c / 64] >> (c % 64)) & 1;
    }
    auto extend = [&](int start, int count, int stride) {
        int first = 0;
        while (first < count && !filled_[start + first * stride])
            ++first;
        if (first == count) return;
        for (int i = 0; i < first; ++i) {
            source_[start + i * stride] = source_[start + first * stride];
            filled_[start + i * stride] = 1;
        }
        int last = count - 1;
        while (last >= 0 && !filled_[start + last * stride])
            --last;
        for (int i = last + 1; i < count; ++i) {
            source_[start + i * stride] = source_[start + last * stride];
            filled_[start + i * stride] = 1;
        }
    };
    for (int b = 0; b < Nb; ++b)
        extend(b, Na, Nb);
    for (int a = 0; a <= s_.Ha; ++a)
        extend(a * Nb, Nb, 1);
    for (int a = 0; a < s_.L; ++a)
        for (int b = 0; b < s_.L; ++b)
            map_[static_cast<size_t>(a) * s_.L + b] = source_[static_cast<size_t>(a) * Nb + b];
    std::copy_n(pattern, words_, mapPattern_.data());
    mapValid_ = true;
}

// The lower quarter of slice x after the extension along a and b, from the slice as extended along x and
// its non-empty cells.
void Blur::extendSlice(int x, const double* slice, const std::uint64_t* pattern) {
    if (!mapValid_ || !std::equal(pattern, pattern + words_, mapPattern_.data())) buildMap(pattern);
    for (int a = 0; a < s_.L; ++a) {
        double* row = kept_.data() + (static_cast<size_t>(x) * s_.L + a) * s_.Lp;
        gather(slice, map_.data() + static_cast<size_t>(a) * s_.L, s_.L, row);
        std::fill(row + s_.L, row + s_.Lp, row[s_.L - 1]);
    }
}

// The X pass over the distinct lines along x of the edge-extended quarter, when at most half of its lines
// differ (as in a fibre volume, whose lines along x are rows of its frame): each distinct line is blurred
// once, side by side with the others, and every line takes its result. Equal lines have equal partial
// sums, so the extremes are those of all lines. False (nothing done) when too many lines differ.
bool Blur::passXOverDistinctLines() {
    const int Nx = s_.Nx, L = s_.L, Lp = s_.Lp;
    const size_t count = static_cast<size_t>(L) * L;
    // A hash of each line's values; lines are equal only when their hashes are.
    hashes_.assign(count, 0);
    for (int x = 0; x < Nx; ++x)
        for (int a = 0; a < L; ++a) {
            const double* row = kept_.data() + (static_cast<size_t>(x) * L + a) * Lp;
            std::uint64_t* h = hashes_.data() + static_cast<size_t>(a) * L;
            for (int b = 0; b < L; ++b) {
                std::uint64_t bits;
                std::memcpy(&bits, row + b, sizeof bits);
                h[b] = ((h[b] << 5) | (h[b] >> 59)) ^ bits;
            }
        }
    // The first line of each hash stands for the lines of that hash (distinctLines_, each line's place
    // among them in laneOfLine_).
    order_.resize(count);
    for (size_t i = 0; i < count; ++i)
        order_[i] = static_cast<int>(i);
    std::sort(order_.begin(), order_.end(),
              [&](int p, int q) { return hashes_[p] != hashes_[q] ? hashes_[p] < hashes_[q] : p < q; });
    laneOfLine_.resize(count);
    distinctLines_.clear();
    for (size_t i = 0; i < count; ++i) {
        if (i == 0 || hashes_[order_[i]] != hashes_[order_[i - 1]]) {
            if (2 * (distinctLines_.size() + 1) > count) return false;
            distinctLines_.push_back(order_[i]);
        }
        laneOfLine_[order_[i]] = static_cast<int>(distinctLines_.size()) - 1;
    }
    // Those lines side by side, and every line checked against its own, value by value.
    const int M = static_cast<int>(distinctLines_.size()), Mp = (M + 3) / 4 * 4;
    frameRows_.resize(static_cast<size_t>(Nx) * Mp);
    for (int x = 0; x < Nx; ++x) {
        double* row = frameRows_.data() + static_cast<size_t>(x) * Mp;
        for (int j = 0; j < M; ++j) {
            const size_t line = static_cast<size_t>(distinctLines_[j]);
            row[j] = kept_[(static_cast<size_t>(x) * L + line / L) * Lp + line % L];
        }
    }
    for (int x = 0; x < Nx; ++x)
        for (int a = 0; a < L; ++a) {
            const double* row = kept_.data() + (static_cast<size_t>(x) * L + a) * Lp;
            gather(frameRows_.data() + static_cast<size_t>(x) * Mp,
                   laneOfLine_.data() + static_cast<size_t>(a) * L, L, slice_.data());
            if (std::memcmp(row, slice_.data(), L * sizeof(double)) != 0) return false;
        }
    blurLines(M, laneOfLine_.data());
    return true;
}

// The X pass of M lines side by side in frameRows_ (rows x, M lanes rounded up to whole vectors, the
// extra lanes still to fill), each line (a, b) of the quarter taking the result of line lineLane[a·L + b].
void Blur::blurLines(int M, const int* lineLane) {
    const int Nx = s_.Nx, Hx = s_.Hx, L = s_.L, Lp = s_.Lp, Mp = (M + 3) / 4 * 4;
    for (int x = 0; x < Nx; ++x) {
        double* row = frameRows_.data() + static_cast<size_t>(x) * Mp;
        std::fill(row + M, row + Mp, row[M - 1]);
    }
    const std::vector<double> lateral = psf_x_y(kernelPositions(kLateralTaps));
    const int h = (kLateralTaps - 1) / 2;
    blurredRows_.resize(static_cast<size_t>(Hx + 1) * Mp);
    for (int r = 0; r < Nx + 2 * h; ++r)
        in_[r] = frameRows_.data() + static_cast<size_t>(std::clamp(r - h, 0, Nx - 1)) * Mp;
    for (int x = 0; x < Nx; ++x)
        out_[x] = x <= Hx ? blurredRows_.data() + static_cast<size_t>(x) * Mp : nullptr;
    highest_ = -INFINITY, lowest_ = INFINITY;
    blurkernel::routines().convolveRows(in_.data(), Nx, Mp, lateral.data(), kLateralTaps, out_.data(),
                                        highest_, lowest_, scratch_.data());
    const size_t lines = static_cast<size_t>(L) * Lp;
    for (int x = 0; x <= Hx; ++x) {
        const double* blurred = blurredRows_.data() + static_cast<size_t>(x) * Mp;
        for (int a = 0; a < L; ++a) {
            double* row = xq_.data() + static_cast<size_t>(x) * lines + static_cast<size_t>(a) * Lp;
            gather(blurred, lineLane + static_cast<size_t>(a) * L, L, row);
            std::fill(row + L, row + Lp, row[L - 1]);
        }
    }
}

// The rows of a line of n cells extended by h at each end, for a block that keeps the rows of its lower
// half only: row i above the middle reads its mirror n - 1 - i.
void Blur::mirroredRows(const double* block, int n, int h) {
    for (int r = 0; r < n + 2 * h; ++r) {
        const int i = std::clamp(r - h, 0, n - 1);
        in_[r] = block + static_cast<size_t>(std::min(i, n - 1 - i)) * s_.Lp;
    }
}

// The X, Y and Z passes from the edge-extended quarter; sink(x, rows) takes the Z pass's result for
// slice x, Nb rows of Lp lanes (b, then a).
template <class Sink>
void Blur::passes(ConvolutionExtremes& e, ConvolutionProgress* progress, Sink sink, bool xDone) {
    const blurkernel::Routines& kernel = blurkernel::routines();
    const int Nx = s_.Nx, Na = s_.Na, Nb = s_.Na, Hx = s_.Hx, Ha = s_.Ha, L = s_.L, Lp = s_.Lp;
    const size_t lines = static_cast<size_t>(L) * Lp;
    double& highest = highest_;
    double& lowest = lowest_;
    if (!xDone) highest = -INFINITY, lowest = INFINITY;

    const std::vector<double> lateral = psf_x_y(kernelPositions(kLateralTaps));
    int h = (kLateralTaps - 1) / 2;
    // X: the lines along x of every a ≤ Ha, side by side over b ≤ Hb; the rows x ≤ Hx are kept.
    if (progress) progress->passStart('X', Ha);
    for (int a = 0; a <= Ha; ++a) {
        if (!xDone) {
            const double* block = kept_.data() + static_cast<size_t>(a) * Lp;
            for (int r = 0; r < Nx + 2 * h; ++r)
                in_[r] = block + static_cast<size_t>(std::clamp(r - h, 0, Nx - 1)) * lines;
            for (int x = 0; x < Nx; ++x)
                out_[x] = x <= Hx ? xq_.data() + static_cast<size_t>(x) * lines + static_cast<size_t>(a) * Lp
                                  : nullptr;
            kernel.convolveRows(in_.data(), Nx, Lp, lateral.data(), kLateralTaps, out_.data(), highest,
                                lowest, scratch_.data());
        }
        if (progress) progress->passStep('X');
    }
    if (progress) progress->passEnd('X');

    // Y: the lines along a of every x ≤ Hx, over b ≤ Hb; a above Ha reads its mirror a' = Na - 1 - a. The
    // rows a ≤ Ha are kept, turned so that a runs across the lanes.
    if (progress) progress->passStart('Y', Hx);
    for (int x = 0; x <= Hx; ++x) {
        mirroredRows(xq_.data() + static_cast<size_t>(x) * lines, Na, h);
        for (int a = 0; a < Na; ++a)
            out_[a] = a <= Ha ? rows_.data() + static_cast<size_t>(a) * Lp : nullptr;
        kernel.convolveRows(in_.data(), Na, Lp, lateral.data(), kLateralTaps, out_.data(), highest, lowest,
                            scratch_.data());
        double* turned = yq_.data() + static_cast<size_t>(x) * lines;
        kernel.turn(rows_.data(), Lp, L, L, turned, Lp);
        for (int b = 0; b < L; ++b) {
            double* row = turned + static_cast<size_t>(b) * Lp;
            std::fill(row + L, row + Lp, row[L - 1]);
        }
        if (progress) progress->passStep('Y');
    }
    if (progress) progress->passEnd('Y');

    // Z: the lines along b of every x ≤ Hx, over a ≤ Ha; b above Hb reads its mirror.
    const std::vector<double> axial = psf_z(kernelPositions(kAxialTaps));
    h = (kAxialTaps - 1) / 2;
    if (progress) progress->passStart('Z', Hx);
    for (int x = 0; x <= Hx; ++x) {
        mirroredRows(yq_.data() + static_cast<size_t>(x) * lines, Nb, h);
        double* result = sink.rows(x);
        for (int b = 0; b < Nb; ++b)
            out_[b] = result + static_cast<size_t>(b) * Lp;
        kernel.convolveRows(in_.data(), Nb, Lp, axial.data(), kAxialTaps, out_.data(), highest, lowest,
                            scratch_.data());
        sink.done(x, result);
        if (progress) progress->passStep('Z');
    }
    if (progress) progress->passEnd('Z');

    if (highest > e.ConvMax) e.ConvMax = highest;
    if (lowest < e.ConvMin) e.ConvMin = lowest;
}

void Blur::volume(Volume& v, ConvolutionExtremes& e, ConvolutionProgress* progress) {
    reshape(v.nx(), v.na());
    const int Nx = s_.Nx;
    const size_t area = static_cast<size_t>(s_.Na) * s_.Na;
    const blurkernel::Routines& kernel = blurkernel::routines();

    // Which cells are not empty; and each slice extended as if no line needed the extension along x,
    // while the slice is at hand.
    cells_.resize(static_cast<size_t>(Nx) * words_ + 1);
    cells_.back() = 0;
    for (int x = 0; x < Nx; ++x) {
        std::uint64_t* bits = cells_.data() + static_cast<size_t>(x) * words_;
        kernel.markCells(v.slice(x), area, bits);
        extendSlice(x, v.slice(x), bits);
    }

    // The lines along x with a value in some slices but not in all are the ones the extension along x
    // changes: their first and last value.
    std::vector<std::uint64_t> some(words_, 0), every(words_, ~std::uint64_t{0});
    for (int x = 0; x < Nx; ++x) {
        const std::uint64_t* bits = cells_.data() + static_cast<size_t>(x) * words_;
        for (size_t w = 0; w < words_; ++w) {
            some[w] |= bits[w];
            every[w] &= bits[w];
        }
    }
    auto has = [&](int x, size_t c) {
        return (cells_[static_cast<size_t>(x) * words_ + c / 64] >> (c % 64)) & 1;
    };
    first_.assign(area, 0);
    last_.assign(area, Nx - 1);
    // The slices that the extension along x changes, again: a line's cells before its first value take
    // that value (the lines in `before`, latest first value first), those after its last value take that
    // one (`after`, earliest last value first).
    std::vector<int> before, after;
    for (size_t c = 0; c < area; ++c) {
        if (!((some[c / 64] & ~every[c / 64]) >> (c % 64) & 1)) continue;
        int first = 0, last = Nx - 1;
        while (!has(first, c))
            ++first;
        while (!has(last, c))
            --last;
        first_[c] = first;
        last_[c] = last;
        if (first > 0) before.push_back(static_cast<int>(c));
        if (last < Nx - 1) after.push_back(static_cast<int>(c));
    }
    std::sort(before.begin(), before.end(), [&](int p, int q) { return first_[p] > first_[q]; });
    std::sort(after.begin(), after.end(), [&](int p, int q) { return last_[p] < last_[q]; });
    size_t starting = before.size(), ended = 0;
    for (int x = 0; x < Nx; ++x) {
        while (starting > 0 && first_[before[starting - 1]] <= x)
            --starting;
        while (ended < after.size() && last_[after[ended]] < x)
            ++ended;
        if (starting == 0 && ended == 0) continue;
        std::copy_n(v.slice(x), area, slice_.data());
        std::copy_n(cells_.data() + static_cast<size_t>(x) * words_, words_, pattern_.data());
        auto take = [&](int c, long long from) {
            slice_[c] = v.slice(static_cast<int>(from))[c];
            pattern_[c / 64] |= std::uint64_t{1} << (c % 64);
        };
        for (size_t i = 0; i < starting; ++i)
            take(before[i], first_[before[i]]);
        for (size_t i = 0; i < ended; ++i)
            take(after[i], last_[after[i]]);
        extendSlice(x, slice_.data(), pattern_.data());
    }

    // The Z pass's rows go straight into the volume, mirrored along x and a and multiplied by the support
    // mask (a cell that was empty gets value × 0).
    struct Into {
        Blur& blur;
        Volume& v;
        double* rows(int) { return blur.rows_.data(); }
        void done(int x, const double* rows) {
            const BlurShape& s = blur.s_;
            blurkernel::routines().settle(rows, s.Lp, s.L, s.Na, x, s.Nx, v.data(), blur.cells_.data(),
                                          blur.words_ * 64, blur.turned_.data());
        }
    };
    const bool xDone = passXOverDistinctLines();
    passes(e, progress, Into{*this, v}, xDone);
}

void Blur::frame(const Frame& G, const CrossSection& cross, ConvolutionExtremes& e) {
    const int R = G.rows(), C = G.cols();
    requireConvolvable(C, 2 * R, 2 * R);
    reshape(C, 2 * R);
    const size_t area = static_cast<size_t>(s_.Na) * s_.Na;

    // The frame extended along x (a line along x of the volume is a row of the frame, or zeros), by
    // column, and which of the frame's cells are not empty.
    columns_.resize(static_cast<size_t>(C) * (R + 1));
    support_.resize(static_cast<size_t>(R) * C);
    for (int r = 0; r < R; ++r) {
        const double* row = G[r];
        int first = C, last = -1;
        for (int c = 0; c < C; ++c) {
            const bool full = !emptyCell(row[c]);
            support_[static_cast<size_t>(r) * C + c] = full;
            if (full) {
                first = std::min(first, c);
                last = c;
            }
        }
        for (int c = 0; c < C; ++c)
            columns_[static_cast<size_t>(c) * (R + 1) + r] =
                first == C ? row[c] : row[std::clamp(c, first, last)];
    }
    for (int c = 0; c < C; ++c)
        columns_[static_cast<size_t>(c) * (R + 1) + R] = 0;

    // With every used row non-empty the slices share one pattern: the cells of the cross-section, each
    // cell of the lower quarter taking a row of the frame (or the zero after the last row).
    if (rowMapRows_ != R) {
        std::fill(pattern_.begin(), pattern_.end(), 0);
        for (const CrossSection::Cell& cell : cross.cells())
            pattern_[cell.cell / 64] |= std::uint64_t{1} << (cell.cell % 64);
        buildMap(pattern_.data());
        rowMap_.resize(map_.size());
        laneOfRow_.assign(static_cast<size_t>(R) + 1, -1);
        laneRows_.clear();
        for (size_t i = 0; i < map_.size(); ++i) {
            const int row = cross.rowOf(map_[i]);
            rowMap_[i] = row < 0 ? R : row;
            if (laneOfRow_[rowMap_[i]] < 0) laneOfRow_[rowMap_[i]] = 0;
        }
        for (int r = 0; r <= R; ++r)
            if (laneOfRow_[r] >= 0) {
                laneOfRow_[r] = static_cast<int>(laneRows_.size());
                laneRows_.push_back(r);
            }
        rowMapRows_ = R;
    }
    bool allFull = true;
    full_.resize(static_cast<size_t>(C));
    for (int x = 0; x < C; ++x) {
        const double* column = columns_.data() + static_cast<size_t>(x) * (R + 1);
        bool slice = true;
        for (const int r : cross.usedRows())
            slice = slice && !emptyCell(column[r]);
        full_[x] = slice;
        allFull = allFull && slice;
    }

    if (allFull) {
        // Every line along x of the extended volume is then a row of the extended frame (or zeros): the X
        // pass blurs each such row once.
        const int M = static_cast<int>(laneRows_.size()), Mp = (M + 3) / 4 * 4;
        frameRows_.resize(static_cast<size_t>(C) * Mp);
        for (int x = 0; x < C; ++x) {
            const double* column = columns_.data() + static_cast<size_t>(x) * (R + 1);
            double* row = frameRows_.data() + static_cast<size_t>(x) * Mp;
            for (int j = 0; j < M; ++j)
                row[j] = column[laneRows_[j]];
        }
        lineLane_.resize(rowMap_.size());
        for (size_t i = 0; i < rowMap_.size(); ++i)
            lineLane_[i] = laneOfRow_[rowMap_[i]];
        blurLines(M, lineLane_.data());
    } else {
        for (int x = 0; x < C; ++x) {
            const double* column = columns_.data() + static_cast<size_t>(x) * (R + 1);
            if (full_[x]) {
                for (int a = 0; a < s_.L; ++a) {
                    double* row = kept_.data() + (static_cast<size_t>(x) * s_.L + a) * s_.Lp;
                    const int* m = rowMap_.data() + static_cast<size_t>(a) * s_.L;
                    for (int b = 0; b < s_.L; ++b)
                        row[b] = column[m[b]];
                    std::fill(row + s_.L, row + s_.Lp, row[s_.L - 1]);
                }
            } else {
                std::fill_n(slice_.data(), area, 0.0);
                std::fill(pattern_.begin(), pattern_.end(), 0);
                for (const CrossSection::Cell& cell : cross.cells()) {
                    slice_[cell.cell] = column[cell.row];
                    if (!emptyCell(column[cell.row]))
                        pattern_[cell.cell / 64] |= std::uint64_t{1} << (cell.cell % 64);
                }
                extendSlice(x, slice_.data(), pattern_.data());
            }
        }
    }

    // The Z pass is kept whole; count the cells of the volume that are not finite on the way.
    nonFinite_ = 0;
    struct Keep {
        Blur& blur;
        double* rows(int x) { return blur.kept_.data() + static_cast<size_t>(x) * blur.s_.Na * blur.s_.Lp; }
        void done(int x, const double* rows) {
            // The kept rows a ≤ Ha stand for their mirror images along x and a as well.
            const BlurShape& s = blur.s_;
            const std::uint64_t slices = x == s.Nx - 1 - x ? 1 : 2;
            const blurkernel::Routines& kernel = blurkernel::routines();
            std::uint64_t found = kernel.countNonFinite(rows, s.Na, s.Lp, s.L) * 2;
            if (s.Na % 2 == 1) found -= kernel.countNonFinite(rows + s.Ha, s.Na, s.Lp, 1);
            blur.nonFinite_ += slices * found;
        }
    };
    const bool xDone = allFull || passXOverDistinctLines();
    passes(e, nullptr, Keep{*this}, xDone);
}

Blur::CellRef Blur::ref(const BlurShape& s, const CrossSection& cross, int C, int x, int a, int b) {
    const int xq = std::min(x, s.Nx - 1 - x), aq = std::min(a, s.Na - 1 - a);
    const int row = cross.rowOf(a * s.Na + b);
    return {(static_cast<size_t>(xq) * s.Na + b) * s.Lp + aq,
            row < 0 ? -1 : static_cast<std::ptrdiff_t>(row) * C + x};
}

} // namespace zendral::confocal
