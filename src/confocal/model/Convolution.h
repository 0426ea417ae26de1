#pragma once

#include "confocal/model/PointSpread.h"
#include "confocal/model/Volume.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zendral::confocal {

// Edge extension in place: along x, then a, then b, every empty cell (0 or NaN) before the first and
// after the last value of its line takes that value.
//     0 0 3 0 5 0  ->  3 3 3 0 5 5
void replicate(Volume& v);

// Cell by cell A × B, sized by A.
Volume array4dmult(const Volume& A, const Volume& B);

// Blurs the volume in place with the point-spread function: support mask, edge extension, the X, Y and
// Z passes (each computing the lines whose other two indices lie in their lower halves and copying
// every result line to its three mirror images), then the product with the mask. Every partial sum of
// the passes updates the extremes. Needs na() == nb() and at least one cell along each index.
// reference: the straightforward line-by-line passes; otherwise the lines of a pass are computed side by
// side, each cell with the same additions in the same order, so both give the same bytes.
void convolucion(Volume& v, ConvolutionExtremes& extremes, ConvolutionProgress* progress = nullptr,
                 bool reference = false);

// The convolution slice file: for a = Ha + 1 … Na - 1 one line of the values [x][a][Ha], x = 0 … Nx - 1,
// two blanks apart, CR LF after each line.
std::string convolutionSliceText(const Volume& v, char decimalSeparator);
// The same of a volume of nx × na × na cells whose cell [x][a][b] is at(x, a, b).
std::string convolutionSliceText(int nx, int na, const std::function<double(int, int, int)>& at,
                                 char decimalSeparator);
void writeConvolutionSlice(const std::filesystem::path& name, const Volume& v, char decimalSeparator);

} // namespace zendral::confocal
