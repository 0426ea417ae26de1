#pragma once

#include "confocal/model/Volume.h"
#include "core/Matrix.h"

#include <filesystem>
#include <vector>

namespace zendral::confocal {

using Frame = core::TMatrix; // one frame of a series, [row][column]

// The offset added to the baseline frame to form the divisor: 125/37.
extern const double BaselineOffset;

// Cell by cell A - B, A / B and A + B, sized by A; B must be at least as large (a message otherwise).
Frame arrayrest(const Frame& A, const Frame& B);
Frame arraydiv(const Frame& A, const Frame& B);
Frame arraysum(const Frame& A, const Frame& B);
// Every cell of A becomes c.
void FillArrayWithCoef(Frame& A, double c);

// The fibre volume of a frame of R rows and C columns: C slices of 2R x 2R cells, each radial row laid on
// the ring of its radius around the axis a = b = R - 1, sampled at 196 angles.
Volume datatranslate(const Frame& G);

// Which frame row each cross-section cell of the rebuild takes (the last write wins), for R rows: row
// r - 1 for a cell the ring of radius r writes last, -1 for a cell no ring writes. The same for every
// column, so the rebuild can copy values instead of turning every ring again.
class CrossSection {
public:
    explicit CrossSection(int R);
    int rows() const { return R_; }
    // The cells written, as (a·2R + b) with the row they take, in increasing cell order.
    struct Cell {
        int cell;
        int row;
    };
    const std::vector<Cell>& cells() const { return cells_; }
    // Whether some cell of the cross-section stays empty (holds 0).
    bool hasEmptyCells() const { return static_cast<int>(cells_.size()) < 4 * R_ * R_; }
    // The rows that some cell takes.
    const std::vector<int>& usedRows() const { return usedRows_; }
    // The row cell (a·2R + b) takes, or -1.
    int rowOf(int cell) const { return rowOf_[static_cast<size_t>(cell)]; }
    // The same volume as datatranslate(G), built by copying.
    Volume rebuild(const Frame& G) const;

private:
    int R_;
    std::vector<Cell> cells_;
    std::vector<int> usedRows_;
    std::vector<int> rowOf_;
};

// A frame file of a series read at rows x cols, the size the series takes from the file sizeFile: a frame
// that holds more than that size is refused with a message naming both files, each for what it is. With
// no sizeFile, or when the frame is that file, the reader's own message.
Frame readSeriesFrame(const std::filesystem::path& file, int rows, int cols,
                      const std::filesystem::path& sizeFile = {});

// The normalised frame (F - ZeroFrame) / NormFrame of a frame file read at rows x cols (sizeFile as for
// readSeriesFrame).
Frame normalisedFrame(const std::filesystem::path& file, int rows, int cols, const Frame& zero,
                      const Frame& norm, const std::filesystem::path& sizeFile = {});

} // namespace zendral::confocal
