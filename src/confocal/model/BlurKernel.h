#pragma once

#include <cstddef>
#include <cstdint>

namespace zendral::confocal::blurkernel {

// The inner loops of the blur. Each is compiled for the plain x86-64 instruction set and with AVX2; both
// versions make the same floating-point operations in the same order and so give the same bytes.
struct Routines {
    // One pass over a block of lines that lie side by side: row r of the block holds the value at position
    // r of every line (`lanes` values, a multiple of 4). Output row i is the sum over t = 0 … T - 1, in
    // that order, of w[T - 1 - t] × in[i + t], each product and each addition rounded to a double: in holds
    // n + T - 1 row pointers (the lines already padded at both ends), out n row pointers (nullptr: the row
    // is computed for the extremes only). max and min take every partial sum that is larger or smaller
    // than them (a NaN never). scratch: room for 8·(n + T) ints.
    void (*convolveRows)(const double* const* in, int n, int lanes, const double* w, int T,
                         double* const* out, double& max, double& min, int* scratch);

    // Sets bit c of `bits` (bits[c / 64], bit c % 64) for every cell c of a slice of `count` cells that is
    // not empty (neither 0 nor NaN), and clears the others; the words that cover count cells are all
    // written.
    void (*markCells)(const double* slice, std::size_t count, std::uint64_t* bits);

    // Turns a block: out[j·outStride + i] = in[i·inStride + j] for i < rows, j < cols.
    void (*turn)(const double* in, std::size_t inStride, int rows, int cols, double* out,
                 std::size_t outStride);

    // Writes the rows of a Z pass, rows[b·Lp + a] for b < Nb, a < L, into the volume cells [xs][as][b],
    // xs ∈ {x, Nx - 1 - x}, as ∈ {a, Na - 1 - a} (Na = Nb; each cell once), each multiplied by the support
    // mask: a cell whose bit is clear gets value × 0. The bits of slice xs start at bit xs·sliceBits of
    // `bits`, cell (as, b) at as·Nb + b after that. turned: room for L·Nb doubles.
    void (*settle)(const double* rows, int Lp, int L, int Na, int x, int Nx, double* volume,
                   const std::uint64_t* bits, std::size_t sliceBits, double* turned);

    // How many of the values rows[r·Lp + a], r < count, a < L, are infinite or NaN.
    std::uint64_t (*countNonFinite)(const double* rows, int count, int Lp, int L);
};

namespace plain {
extern const Routines routines;
}
namespace avx2 {
extern const Routines routines;
}

// The version this machine runs best, chosen once.
const Routines& routines();

} // namespace zendral::confocal::blurkernel
