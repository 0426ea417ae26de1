/*
 * Turns a scan sphere's radius into sample offsets and those into cells of the fibre volume.
 * Samples come from shells 1 … Rad at 196 × 196 angle pairs, rounded to whole cells; sphereOffsets
 * marks them in a cube around the centre to keep each once and in order, and cellsFrom shifts them
 * to a position's centre. sphereOf makes the offsets only when their making fits the memory the
 * machine can give, and otherwise keeps just a bound on their count. sphereMask places every
 * sample one by one instead.
 */
#include "confocal/model/ScanSphere.h"

#include "core/MemoryBudget.h"
#include "core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zendral::confocal {

using L = long double;

namespace {

constexpr int kAngles = 196;
// One step is 2π/196, worked in long double and kept as a double; both sample paths multiply it by
// the angle's index the same way.
const double kAngleStep = static_cast<double>(2 * std::numbers::pi_v<L> / kAngles);

// Visits all Rad·196·196 samples with repeats; the angle indices run from 1 to 196, so angle 0 is
// taken as 2π.
template <class Visit> void forEachSample(int Rad, Visit visit) {
    for (int r = 1; r <= Rad; ++r)
        for (int j = 1; j <= kAngles; ++j) {
            const L phi = L(j) * kAngleStep;
            const L sinPhi = std::sin(phi), cosPhi = std::cos(phi);
            for (int i = 1; i <= kAngles; ++i) {
                const L theta = L(i) * kAngleStep;
                const L rs = r * std::sin(theta);
                visit(Offset{static_cast<int>(core::roundHalfEven(rs * cosPhi)),
                             static_cast<int>(core::roundHalfEven(rs * sinPhi)),
                             static_cast<int>(core::roundHalfEven(r * std::cos(theta)))});
            }
        }
}

// The sine and cosine of the angles k·2π/196, k = 1 … 196, as the samples take them.
struct Angles {
    // Index 0 is never set; every reader uses 1 … 196 only.
    L sin[kAngles + 1], cos[kAngles + 1];
    Angles() {
        for (int k = 1; k <= kAngles; ++k) {
            const L angle = L(k) * kAngleStep;
            sin[k] = std::sin(angle);
            cos[k] = std::cos(angle);
        }
    }
};

// The volume index of a sample, or nothing when it falls outside.
bool place(const Offset& o, long long xc, long long ac, long long bc, int C, int side, size_t& index) {
    // A coordinate that lands on 0 moves to 1 before the bounds test, so no sample reaches plane 0
    // along any index and those samples fall onto plane 1.
    long long x = xc + o.dx, a = ac + o.da, b = bc + o.db;
    if (x == 0) x = 1;
    if (a == 0) a = 1;
    if (b == 0) b = 1;
    if (x < 0 || x >= C || a < 0 || a >= side || b < 0 || b >= side) return false;
    // x outermost, b innermost: with side 4, (x, a, b) = (1, 2, 3) gives (1·4 + 2)·4 + 3 = 27.
    index = (static_cast<size_t>(x) * side + static_cast<size_t>(a)) * side + static_cast<size_t>(b);
    return true;
}

// The distinct offsets of a radius in increasing order, made once per scan: the samples of forEachSample
// with the sines and cosines taken from a table, marked in the cube around the centre.
std::vector<Offset> sphereOffsets(int Rad) {
    if (Rad < 1) return {};
    // Built on first use and shared by every later call.
    static const Angles angles;
    // Every rounded coordinate lies in −Rad … Rad, since no product of r with sines and cosines
    // exceeds r ≤ Rad, so a cube of side 2·Rad + 1 holds all offsets.
    const long long side = 2LL * Rad + 1;
    std::vector<bool> hit(static_cast<size_t>(side * side * side), false);
    for (int r = 1; r <= Rad; ++r)
        for (int j = 1; j <= kAngles; ++j) {
            const L sinPhi = angles.sin[j], cosPhi = angles.cos[j];
            for (int i = 1; i <= kAngles; ++i) {
                const L rs = r * angles.sin[i];
                // Halves to the even neighbour as core::roundHalfEven, without keeping the inexact flag
                // (llrint rounds in the default mode, to nearest, ties to even).
                const long long dx = std::llrint(rs * cosPhi);
                const long long da = std::llrint(rs * sinPhi);
                const long long db = std::llrint(r * angles.cos[i]);
                // The shift by Rad makes each coordinate 0 … 2·Rad; a cell marked twice keeps one
                // mark, which drops repeated samples.
                hit[static_cast<size_t>(((dx + Rad) * side + da + Rad) * side + db + Rad)] = true;
            }
        }
    std::vector<Offset> offsets;
    offsets.reserve(static_cast<size_t>(std::count(hit.begin(), hit.end(), true)));
    // Reading the marks in increasing k yields offsets ordered by dx, then da, then db; for Rad =
    // 1 (side 3), k = 14 decodes to (1 − 1, 4 % 3 − 1, 2 − 1) = (0, 0, 1).
    for (long long k = 0; k < side * side * side; ++k)
        if (hit[static_cast<size_t>(k)])
            offsets.push_back({static_cast<int>(k / (side * side) - Rad),
                               static_cast<int>(k / side % side - Rad), static_cast<int>(k % side - Rad)});
    return offsets;
}

} // namespace

// Rad = 1 gives min(38416, 27) = 27; Rad = 100 gives min(3841600, 8120601) = 3841600.
std::uint64_t offsetBound(int Rad) {
    if (Rad < 1) return 0;
    const std::uint64_t side = 2 * static_cast<std::uint64_t>(Rad) + 1;
    return std::min(static_cast<std::uint64_t>(Rad) * kAngles * kAngles,
                    core::saturatingMultiply(core::saturatingMultiply(side, side), side));
}

std::vector<size_t> cellsFrom(const std::vector<Offset>& offsets, int s, const LaserParameters& p, int C,
                              int R) {
    // With Rad 5, Step 3, Pos 2 and s 4 the centre is (17, R, 7); a and b both span 2R cells.
    const long long xc = static_cast<long long>(s) * p.Step + p.Rad;
    const long long ac = R, bc = static_cast<long long>(p.Rad) + p.Pos;
    std::vector<size_t> cells;
    cells.reserve(offsets.size());
    for (const Offset& o : offsets) {
        size_t index = 0;
        if (place(o, xc, ac, bc, C, 2 * R, index)) cells.push_back(index);
    }
    // The move from 0 to 1 can send two offsets to one cell and put cells out of offset order, so
    // the indices are sorted and repeats removed.
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
}

std::vector<size_t> sphereCells(int s, const LaserParameters& p, int C, int R) {
    // Makes the offsets anew on every call; cellsFrom with offsets made once avoids that work
    // across many positions.
    return cellsFrom(sphereOffsets(p.Rad), s, p, C, R);
}

Volume sphereMask(int s, const LaserParameters& p, int C, int R) {
    Volume mask(C, 2 * R, 2 * R);
    const long long xc = static_cast<long long>(s) * p.Step + p.Rad;
    const long long ac = R, bc = static_cast<long long>(p.Rad) + p.Pos;
    forEachSample(p.Rad, [&](const Offset& o) {
        size_t index = 0;
        // A cell hit by several samples is set to 1 each time, so repeats need no removal.
        if (place(o, xc, ac, bc, C, 2 * R, index)) mask.data()[index] = 1.0;
    });
    return mask;
}

std::uint64_t sphereMakingBytes(int Rad, std::uint64_t count) {
    const std::uint64_t side = Rad < 1 ? 0 : 2 * static_cast<std::uint64_t>(Rad) + 1;
    const std::uint64_t marks = core::saturatingMultiply(core::saturatingMultiply(side, side), side);
    // The marks count as 64-bit words of 8 bytes plus one word for a remainder: Rad = 1 has 27
    // marks, 27/64·8 + 8 = 8 bytes, before count offsets.
    return core::saturatingAdd(marks / 64 * 8 + 8, core::saturatingMultiply(count, sizeof(Offset)));
}

Sphere sphereOf(int Rad) {
    Sphere sphere;
    sphere.count = offsetBound(Rad);
    // Without room the offsets stay empty and count keeps the bound, so a memory estimate sees the
    // most there could be; with them, count becomes the number actually made.
    if (Rad >= 1 && sphereMakingBytes(Rad, sphere.count) <= core::availableMemory()) {
        sphere.offsets = sphereOffsets(Rad);
        sphere.count = sphere.offsets.size();
    }
    return sphere;
}

} // namespace zendral::confocal
