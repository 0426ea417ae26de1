#include "confocal/model/Blur.h"

#include "confocal/model/BlurKernel.h"
#include "confocal/model/BlurLanes.h"
#include "core/MemoryBudget.h"

#include <algorithm>
#include <cmath>

namespace zendral::confocal {

using blurlanes::lanesOf;
using blurlanes::regrow;

namespace {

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
    const std::uint64_t Nx = s.Nx, Na = s.Na, Hx = s.Hx, L = s.L, Lp = s.Lp;
    const std::uint64_t lines = product(L, Lp), quarterLines = product(L, L), area = product(Na, Na);
    const std::uint64_t words = (area + 63) / 64, longest = std::max(Nx, Na) + kAxialTaps;
    // The edge-extended quarter (later the Z pass), the X and the Y pass's quarters (the Y pass's also
    // holds the distinct lines along x and their X pass), a block's output rows and the same turned, one
    // slice, and the kernels (the axial one beside its positions).
    std::uint64_t doubles = std::max(product(Nx, lines), product(Hx + 1, Na, Lp));
    doubles = saturatingAdd(doubles, product(2, Hx + 1, lines));
    doubles = saturatingAdd(doubles, saturatingAdd(product(Na, Lp), product(L, Na)));
    doubles = saturatingAdd(doubles, saturatingAdd(area, kLateralTaps + 2 * kAxialTaps));
    std::uint64_t bytes = saturatingMultiply(doubles, sizeof(double));
    // The rows a pass reads and writes, and the inner loops' room.
    bytes = saturatingAdd(bytes, product(longest, 2 * sizeof(double*) + 8 * sizeof(int)));
    // The edge extension: which cell each cell of the quarter and of a slice takes, the cells it filled,
    // and two patterns of non-empty cells.
    bytes = saturatingAdd(bytes, product(quarterLines, sizeof(int)));
    bytes = saturatingAdd(bytes, product(area, sizeof(int) + 1));
    bytes = saturatingAdd(bytes, product(2, words, sizeof(std::uint64_t)));
    // The distinct lines along x: a hash of each line, their order, each line's place among them, and
    // those lines (at most half of them).
    bytes = saturatingAdd(bytes, product(quarterLines, sizeof(std::uint64_t) + 2 * sizeof(int)));
    bytes = saturatingAdd(bytes, product(quarterLines / 2, sizeof(int)));
    if (ofFrame) {
        const std::uint64_t R = (Na + 1) / 2;
        // The frame extended along x by column with a zero after its last row, its non-empty cells and
        // its full slices; the row and the lane of each cell of the quarter, the lane of each row and the
        // rows that have one.
        bytes = saturatingAdd(bytes, product(Nx, R + 1, sizeof(double)));
        bytes = saturatingAdd(bytes, saturatingAdd(product(R, Nx), Nx));
        bytes = saturatingAdd(bytes, product(quarterLines, 2 * sizeof(int)));
        bytes = saturatingAdd(bytes, product(R + 1, 2 * sizeof(int)));
    } else {
        // The non-empty cells of every slice as bits, those of some and of every slice, the first and
        // last value of every line along x, and the lines whose ends the extension along x fills.
        bytes = saturatingAdd(bytes, product(saturatingAdd(product(Nx, words), 1), sizeof(std::uint64_t)));
        bytes = saturatingAdd(bytes, product(2, words, sizeof(std::uint64_t)));
        bytes = saturatingAdd(bytes, product(area, 2 * sizeof(long long) + 2 * sizeof(int)));
    }
    return bytes;
}

void Blur::reshape(int nx, int na) {
    s_ = BlurShape(nx, na);
    const size_t lines = static_cast<size_t>(s_.L) * s_.Lp;
    const size_t area = static_cast<size_t>(s_.Na) * s_.Na;
    words_ = (area + 63) / 64;
    regrow(kept_,
           std::max(static_cast<size_t>(s_.Nx) * lines, static_cast<size_t>(s_.Hx + 1) * s_.Na * s_.Lp));
    regrow(xq_, static_cast<size_t>(s_.Hx + 1) * lines);
    regrow(yq_, static_cast<size_t>(s_.Hx + 1) * lines);
    regrow(rows_, static_cast<size_t>(s_.Na) * s_.Lp);
    regrow(turned_, static_cast<size_t>(s_.L) * s_.Na);
    const size_t longest = static_cast<size_t>(std::max(s_.Nx, s_.Na)) + kAxialTaps;
    regrow(in_, longest);
    regrow(out_, longest);
    regrow(scratch_, 8 * longest);
    regrow(map_, static_cast<size_t>(s_.L) * s_.L);
    regrow(source_, area);
    regrow(filled_, area);
    regrow(pattern_, words_);
    regrow(mapPattern_, words_);
    regrow(slice_, area);
    mapValid_ = false;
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
    regrow(cells_, static_cast<size_t>(Nx) * words_ + 1);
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
    regrow(first_, area);
    regrow(last_, area);
    std::fill(first_.begin(), first_.end(), 0);
    std::fill(last_.begin(), last_.end(), Nx - 1);
    // The slices that the extension along x changes, again: a line's cells before its first value take
    // that value (the lines in `before`, latest first value first), those after its last value take that
    // one (`after`, earliest last value first).
    size_t changing = 0;
    for (size_t w = 0; w < words_; ++w)
        changing += static_cast<size_t>(__builtin_popcountll(some[w] & ~every[w]));
    std::vector<int> before, after;
    before.reserve(changing);
    after.reserve(changing);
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
    regrow(columns_, static_cast<size_t>(C) * (R + 1));
    regrow(support_, static_cast<size_t>(R) * C);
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
        regrow(rowMap_, map_.size());
        regrow(laneOfRow_, static_cast<size_t>(R) + 1);
        std::fill(laneOfRow_.begin(), laneOfRow_.end(), -1);
        laneRows_.clear();
        laneRows_.reserve(static_cast<size_t>(R) + 1);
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
    regrow(full_, static_cast<size_t>(C));
    for (int x = 0; x < C; ++x) {
        const double* column = columns_.data() + static_cast<size_t>(x) * (R + 1);
        bool slice = true;
        for (const int r : cross.usedRows())
            slice = slice && !emptyCell(column[r]);
        full_[x] = slice;
        allFull = allFull && slice;
    }

    // Every line along x of the extended volume is then a row of the extended frame (or zeros): the X
    // pass blurs each such row once, when they fit beside each other.
    const bool rowsOnly = allFull && roomForLines(laneRows_.size());
    if (rowsOnly) {
        const int M = static_cast<int>(laneRows_.size()), Mp = static_cast<int>(lanesOf(M));
        double* const frameRows = roomForLines(M);
        for (int x = 0; x < C; ++x) {
            const double* column = columns_.data() + static_cast<size_t>(x) * (R + 1);
            double* row = frameRows + static_cast<size_t>(x) * Mp;
            for (int j = 0; j < M; ++j)
                row[j] = column[laneRows_[j]];
        }
        regrow(lineLane_, rowMap_.size());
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
    const bool xDone = rowsOnly || passXOverDistinctLines();
    passes(e, nullptr, Keep{*this}, xDone);
}

Blur::CellRef Blur::ref(const BlurShape& s, const CrossSection& cross, int C, int x, int a, int b) {
    const int xq = std::min(x, s.Nx - 1 - x), aq = std::min(a, s.Na - 1 - a);
    const int row = cross.rowOf(a * s.Na + b);
    return {(static_cast<size_t>(xq) * s.Na + b) * s.Lp + aq,
            row < 0 ? -1 : static_cast<std::ptrdiff_t>(row) * C + x};
}

} // namespace zendral::confocal
