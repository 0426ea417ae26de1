#pragma once
// The scan sphere of the laser scan: its parameters, the offsets of its samples from its centre, and the
// cells of the fibre volume it covers at a scan position.

#include "confocal/model/Volume.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zendral::confocal {

// The scan sphere's radius, its depth (the near edge Pos cells from b = 0) and the step between positions.
struct LaserParameters {
    int Rad = 0;
    int Pos = 0;
    int Step = 0;
};

// The sphere's samples relative to its centre: (dx, da, db) for every shell and pair of angles.
struct Offset {
    int dx, da, db;
    friend bool operator==(const Offset&, const Offset&) = default;
    friend auto operator<=>(const Offset&, const Offset&) = default;
};

// The sphere of a scan: its offsets from the centre, made once per scan when there is room for making
// them, and how many there are (without the offsets: as many as there may be).
struct Sphere {
    std::vector<Offset> offsets;
    std::uint64_t count = 0;
};

// The most distinct offsets a radius can give: no more than its samples, nor than the cells of the cube
// around the centre.
std::uint64_t offsetBound(int Rad);

// The bytes of making the offsets of a radius: a mark for every cell of the cube around the centre (in
// whole words), and the offsets.
std::uint64_t sphereMakingBytes(int Rad, std::uint64_t count);

// The sphere of a radius, its offsets made when the memory the machine can give holds the making.
Sphere sphereOf(int Rad);

// The cells the offsets reach from the centre of position s, as volume indices in increasing order, each
// once: the centre is (s·Step + Rad, R, Rad + Pos); an index 0 becomes 1; samples outside the volume of
// C × 2R × 2R cells are dropped.
std::vector<size_t> cellsFrom(const std::vector<Offset>& offsets, int s, const LaserParameters& p, int C,
                              int R);

// The cells of the scan sphere at position s, as volume indices in increasing order: shells 1 … Rad, 196 ×
// 196 angles each, centred at (s·Step + Rad, R, Rad + Pos); an index 0 becomes 1; samples outside the
// volume are dropped.
std::vector<size_t> sphereCells(int s, const LaserParameters& p, int C, int R);

// The same mask as a volume of 0 and 1, sample by sample (the straightforward way).
Volume sphereMask(int s, const LaserParameters& p, int C, int R);

} // namespace zendral::confocal
