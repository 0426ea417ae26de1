#include "confocal/model/Blur.h"

#include "confocal/model/BlurKernel.h"
#include "confocal/model/BlurLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The blur's edge extension of a slice, worked out once per pattern of empty cells, and its X pass over
// the distinct lines along x of a fibre volume.

namespace zendral::confocal {

using blurlanes::gather;
using blurlanes::lanesOf;
using blurlanes::regrow;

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
// differ (as in a fibre volume, whose lines along x are rows of its frame) and they fit in the room of the
// Y pass's quarter: each distinct line is blurred once, side by side with the others, and every line takes
// its result. Equal lines have equal partial sums, so the extremes are those of all lines. False (nothing
// done) when too many lines differ.
bool Blur::passXOverDistinctLines() {
    const int Nx = s_.Nx, L = s_.L, Lp = s_.Lp;
    const size_t count = static_cast<size_t>(L) * L;
    // A hash of each line's values; lines are equal only when their hashes are.
    regrow(hashes_, count);
    std::fill(hashes_.begin(), hashes_.end(), 0);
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
    regrow(order_, count);
    for (size_t i = 0; i < count; ++i)
        order_[i] = static_cast<int>(i);
    std::sort(order_.begin(), order_.end(),
              [&](int p, int q) { return hashes_[p] != hashes_[q] ? hashes_[p] < hashes_[q] : p < q; });
    regrow(laneOfLine_, count);
    distinctLines_.clear();
    distinctLines_.reserve(count / 2);
    for (size_t i = 0; i < count; ++i) {
        if (i == 0 || hashes_[order_[i]] != hashes_[order_[i - 1]]) {
            const size_t M = distinctLines_.size() + 1;
            if (2 * M > count || !roomForLines(M)) return false;
            distinctLines_.push_back(order_[i]);
        }
        laneOfLine_[order_[i]] = static_cast<int>(distinctLines_.size()) - 1;
    }
    // Those lines side by side, and every line checked against its own, value by value.
    const int M = static_cast<int>(distinctLines_.size()), Mp = static_cast<int>(lanesOf(M));
    double* const frameRows = roomForLines(M);
    for (int x = 0; x < Nx; ++x) {
        double* row = frameRows + static_cast<size_t>(x) * Mp;
        for (int j = 0; j < M; ++j) {
            const size_t line = static_cast<size_t>(distinctLines_[j]);
            row[j] = kept_[(static_cast<size_t>(x) * L + line / L) * Lp + line % L];
        }
    }
    for (int x = 0; x < Nx; ++x)
        for (int a = 0; a < L; ++a) {
            const double* row = kept_.data() + (static_cast<size_t>(x) * L + a) * Lp;
            gather(frameRows + static_cast<size_t>(x) * Mp, laneOfLine_.data() + static_cast<size_t>(a) * L,
                   L, slice_.data());
            if (std::memcmp(row, slice_.data(), L * sizeof(double)) != 0) return false;
        }
    blurLines(M, laneOfLine_.data());
    return true;
}

// Where M lines along x lie side by side (rows x, M lanes rounded up to whole vectors), followed by room
// for their X pass (rows x ≤ Hx): the room of the Y pass's quarter. Null when they do not fit.
double* Blur::roomForLines(size_t M) {
    const size_t rows = static_cast<size_t>(s_.Nx) + static_cast<size_t>(s_.Hx) + 1;
    return M > 0 && rows * lanesOf(M) <= yq_.size() ? yq_.data() : nullptr;
}

// The X pass of M lines side by side in roomForLines(M) (the extra lanes still to fill), each line (a, b)
// of the quarter taking the result of line lineLane[a·L + b].
void Blur::blurLines(int M, const int* lineLane) {
    const int Nx = s_.Nx, Hx = s_.Hx, L = s_.L, Lp = s_.Lp, Mp = static_cast<int>(lanesOf(M));
    double* const frameRows = roomForLines(M);
    double* const blurredRows = frameRows + static_cast<size_t>(Nx) * Mp;
    for (int x = 0; x < Nx; ++x) {
        double* row = frameRows + static_cast<size_t>(x) * Mp;
        std::fill(row + M, row + Mp, row[M - 1]);
    }
    const std::vector<double> lateral = psf_x_y(kernelPositions(kLateralTaps));
    const int h = (kLateralTaps - 1) / 2;
    for (int r = 0; r < Nx + 2 * h; ++r)
        in_[r] = frameRows + static_cast<size_t>(std::clamp(r - h, 0, Nx - 1)) * Mp;
    for (int x = 0; x < Nx; ++x)
        out_[x] = x <= Hx ? blurredRows + static_cast<size_t>(x) * Mp : nullptr;
    highest_ = -INFINITY, lowest_ = INFINITY;
    blurkernel::routines().convolveRows(in_.data(), Nx, Mp, lateral.data(), kLateralTaps, out_.data(),
                                        highest_, lowest_, scratch_.data());
    const size_t lines = static_cast<size_t>(L) * Lp;
    for (int x = 0; x <= Hx; ++x) {
        const double* blurred = blurredRows + static_cast<size_t>(x) * Mp;
        for (int a = 0; a < L; ++a) {
            double* row = xq_.data() + static_cast<size_t>(x) * lines + static_cast<size_t>(a) * Lp;
            gather(blurred, lineLane + static_cast<size_t>(a) * L, L, row);
            std::fill(row + L, row + Lp, row[L - 1]);
        }
    }
}

} // namespace zendral::confocal
