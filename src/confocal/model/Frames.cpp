/*
 * Does the frame arithmetic of a series and turns frames into fibre volumes. The cell-by-cell
 * operations take their size from the first operand and refuse a second one that is smaller.
 * datatranslate lays each frame row r - 1 on the ring of radius r at 196 angles in every column's
 * slice, and ringCell fixes the cell each write lands on. CrossSection replays those writes once,
 * so rebuild only has to copy values. readSeriesFrame and normalisedFrame read a frame file and
 * add the series' size file to a size error.
 */
#include "confocal/model/Frames.h"

#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/MemoryBudget.h"
#include "core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace zendral::confocal {

using L = long double;

// The division is done in long double, so the value is rounded to double only once.
const double BaselineOffset = static_cast<double>(125.0L / (38 - 1));

namespace {

// ringCell is the only place that turns an angle into a cell, so datatranslate and CrossSection
// land on the same cells for the same angles.
constexpr int kAngles = 196;

// Refuses a second operand smaller than the first.
void checkCovers(const Frame& A, const Frame& B) {
    // A larger B is accepted; its cells beyond A's extent are never read.
    if (B.rows() < A.rows() || B.cols() < A.cols())
        throw core::ZendralError("A frame of " + std::to_string(A.rows()) + " x " + std::to_string(A.cols()) +
                                 " values does not fit the baseline frame of " + std::to_string(B.rows()) +
                                 " x " + std::to_string(B.cols()));
}

// The result has A's size, and only the rows and columns of B within A's extent are read.
template <class Op> Frame elementWise(const Frame& A, const Frame& B, Op op) {
    checkCovers(A, B);
    Frame D(A.rows(), A.cols());
    for (int i = 0; i < A.rows(); ++i) {
        const double* a = A[i];
        const double* b = B[i];
        double* d = D[i];
        for (int j = 0; j < A.cols(); ++j)
            d[j] = op(a[j], b[j]);
    }
    return D;
}

// The angle step 2π/196, held as a double.
const double kAngleStep = static_cast<double>(2 * std::numbers::pi_v<L> / kAngles);

void requireVolume(int R, int C) {
    core::requireMemory(volumeMemory(C, 2 * static_cast<long long>(R), 2 * static_cast<long long>(R)),
                        "A fibre volume for " + frameSizeText(R, C));
}

// The cross-section cell (i - 1, j - 1) that ring r writes at angle k, as the rebuild computes it.
void ringCell(int R, int r, int k, int& ia, int& ib) {
    // For R = 3, r = 3, k = 49, theta is π/2, so j = 1 + 3 = 6 and i = 0 + 3 = 3, giving ia = 2
    // and ib = 5. The largest index, 2R - 1, is still inside the slice.
    const L theta = L(k) * kAngleStep;
    int j = static_cast<int>(core::roundHalfEven(std::sin(theta) * r)) + R;
    int i = static_cast<int>(core::roundHalfEven(std::cos(theta) * r)) + R;
    // At k = 98 with r = R, cos is -1, so i is 0 and would give ia = -1. The clamp folds it onto
    // index 0, so the edge cell is written twice.
    if (j == 0) j = 1;
    if (i == 0) i = 1;
    ia = i - 1;
    ib = j - 1;
}

} // namespace

Frame arrayrest(const Frame& A, const Frame& B) {
    return elementWise(A, B, [](double a, double b) { return a - b; });
}

Frame arraydiv(const Frame& A, const Frame& B) {
    return elementWise(A, B, [](double a, double b) { return a / b; });
}

Frame arraysum(const Frame& A, const Frame& B) {
    return elementWise(A, B, [](double a, double b) { return a + b; });
}

void FillArrayWithCoef(Frame& A, double c) {
    for (int i = 0; i < A.rows(); ++i)
        for (int j = 0; j < A.cols(); ++j)
            A[i][j] = c;
}

Volume datatranslate(const Frame& G) {
    const int R = G.rows();
    const int C = G.cols();
    requireVolume(R, C);
    Volume V(C, 2 * R, 2 * R);
    // Within a slice, a later ring or angle overwrites any cell it shares with an earlier one, so
    // each cell keeps the outermost, last-angle write.
    for (int c = 1; c <= C; ++c)
        for (int r = 1; r <= R; ++r)
            for (int k = 1; k <= kAngles; ++k) {
                int ia = 0, ib = 0;
                ringCell(R, r, k, ia, ib);
                V.at(c - 1, ia, ib) = G[r - 1][c - 1];
            }
    return V;
}

CrossSection::CrossSection(int R)
    : R_(R) {
    // A cell's row and the list of written cells: twelve bytes per cell of a slice.
    const std::uint64_t across = 2 * static_cast<std::uint64_t>(std::max(R, 0));
    // The twelve bytes are four for rowOf_ plus eight for each Cell entry.
    core::requireMemory(core::saturatingMultiply(core::saturatingMultiply(across, across), 12),
                        "The cross-section of a fibre volume for frames of " + std::to_string(R) + " rows");
    const int side = 2 * R;
    std::vector<int>& winner = rowOf_;
    // A value of -1 marks a cell that no ring writes.
    winner.assign(static_cast<size_t>(side) * side, -1);
    // These loops use the same r-then-k order as datatranslate, so each slot ends with the row of
    // the last write.
    for (int r = 1; r <= R; ++r)
        for (int k = 1; k <= kAngles; ++k) {
            int ia = 0, ib = 0;
            ringCell(R, r, k, ia, ib);
            winner[static_cast<size_t>(ia) * side + ib] = r - 1;
        }
    std::vector<bool> used(static_cast<size_t>(std::max(R, 0)), false);
    cells_.reserve(
        static_cast<size_t>(std::count_if(winner.begin(), winner.end(), [](int row) { return row >= 0; })));
    usedRows_.reserve(static_cast<size_t>(std::max(R, 0)));
    // Scanning the cells in index order keeps cells_ sorted by cell.
    for (int cell = 0; cell < side * side; ++cell) {
        if (winner[cell] >= 0) {
            cells_.push_back({cell, winner[cell]});
            used[winner[cell]] = true;
        }
    }
    for (int r = 0; r < R; ++r)
        if (used[r]) usedRows_.push_back(r);
}

Volume CrossSection::rebuild(const Frame& G) const {
    const int C = G.cols();
    requireVolume(R_, C);
    Volume V(C, 2 * R_, 2 * R_);
    // Every slice takes the same cells from column x of G, because the ring geometry does not
    // depend on the column.
    for (int x = 0; x < C; ++x) {
        double* slice = V.slice(x);
        for (const Cell& cell : cells_)
            slice[cell.cell] = G[cell.row][x];
    }
    return V;
}

Frame readSeriesFrame(const std::filesystem::path& file, int rows, int cols,
                      const std::filesystem::path& sizeFile) {
    try {
        return core::arrayfillfromfile(file, rows, cols);
    } catch (const core::MatrixSizeError& e) {
        // The reader's own message is enough when there is no separate file that fixes the size.
        if (sizeFile.empty() || sizeFile == file) throw;
        throw core::MatrixSizeError(std::string(e.what()) + ", the size the series takes from " +
                                    core::quotedName(sizeFile.string()));
    }
}

Frame normalisedFrame(const std::filesystem::path& file, int rows, int cols, const Frame& zero,
                      const Frame& norm, const std::filesystem::path& sizeFile) {
    Frame F = readSeriesFrame(file, rows, cols, sizeFile);
    // arraydiv(arrayrest(F, zero), norm) in place: the same two operations on every cell.
    checkCovers(F, zero);
    checkCovers(F, norm);
    for (int i = 0; i < F.rows(); ++i) {
        double* f = F[i];
        const double* z = zero[i];
        const double* d = norm[i];
        for (int j = 0; j < F.cols(); ++j)
            f[j] = (f[j] - z[j]) / d[j];
    }
    return F;
}

} // namespace zendral::confocal
