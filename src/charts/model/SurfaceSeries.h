#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zendral::charts {

struct PaletteStep;
// The default palette: a blue-to-red rainbow of 16 steps spanning min … max.
std::vector<PaletteStep> rainbowPalette(double min, double max);

// One colour step of a surface palette: values up to upTo get colour rgb (0xRRGGBB).
struct PaletteStep {
    double upTo;
    std::uint32_t rgb;
};

// The points of a 3-D surface: (X, Y, Z) with Y the value, kept in the order they were added and never
// sorted. Grid cells are addressed by 1-based indices (X index, Z index):
// - on an irregular grid the i-th smallest distinct X and the k-th smallest distinct Z;
// - on a regular grid X = smallest X + i - 1 and Z = smallest Z + k - 1.
// A cell holding several points answers with the one added last.
class SurfaceSeries {
public:
    enum class Grid { Irregular, Regular };

    explicit SurfaceSeries(Grid grid = Grid::Irregular)
        : grid_(grid) {}

    Grid grid() const { return grid_; }

    void addXYZ(double x, double y, double z);
    // Makes room for count points in all, so that adding them moves nothing.
    void reserve(std::size_t count);
    std::size_t count() const { return x_.size(); }
    const std::vector<double>& xValues() const { return x_; }
    const std::vector<double>& yValues() const { return y_; }
    const std::vector<double>& zValues() const { return z_; }

    // Deletes every value, or count values from start.
    void clear();
    void deleteRange(std::size_t start, std::size_t count);

    // The number of grid columns (X) and rows (Z).
    int NumXValues() const;
    int NumZValues() const;
    // The value at grid cell (xIndex, zIndex); "No value found at XZ: %d %d" when the cell holds none.
    double valueAt(int xIndex, int zIndex) const;
    std::optional<double> tryValueAt(int xIndex, int zIndex) const;
    // The X or Z value of a grid column or row (1-based).
    double gridX(int xIndex) const;
    double gridZ(int zIndex) const;

    // Aggregates of the values (Y); 0 for an empty series.
    double maxY() const;
    double minY() const;
    double sumY() const;

    // The colour steps, made from the value range when the surface is first drawn after being empty or
    // cleared, and kept while points are added.
    const std::vector<PaletteStep>& palette() const { return palette_; }
    void setPalette(std::vector<PaletteStep> steps) { palette_ = std::move(steps); }
    void clearPalette() { palette_.clear(); }
    // Makes the palette from the current values when there is none (the rainbow unless told otherwise).
    using PaletteMaker = std::vector<PaletteStep> (*)(double min, double max);
    void ensurePalette(PaletteMaker make = rainbowPalette);

    // Increases with every change of the points, so that views know when to draw again.
    std::uint64_t revision() const { return revision_; }

private:
    void changed();
    void buildGrid() const;

    Grid grid_;
    std::vector<double> x_, y_, z_;
    std::vector<PaletteStep> palette_;
    std::uint64_t revision_ = 0;

    // One direction of the grid: on an irregular grid the distinct values in increasing order, on a
    // regular grid first, first + 1, ... (count values, not stored).
    struct Axis {
        std::vector<double> values;
        double first = 0;
        std::int64_t count = 0;
        bool regular = false;
        // The 0-based place of v, or -1 when v is not on the axis.
        std::int64_t indexOf(double v) const;
        double at(std::int64_t i) const { return regular ? first + static_cast<double>(i) : values[i]; }
    };
    // The point a cell (0-based column i, row k) answers with, or -1.
    std::int64_t pointAt(std::int64_t i, std::int64_t k) const;

    // The grid, built when first asked for after a change. Its memory follows the points, not the cells:
    // a grid that the points fill at least half is a table of cells, row by row (-1 for an empty one);
    // a sparser grid keeps only the cells that hold points, sorted by cell, for a binary search.
    mutable bool gridValid_ = false;
    mutable Axis columns_, rows_;             // X and Z of the grid columns and rows
    mutable std::vector<std::int64_t> cells_; // the table of cells, when the grid is dense enough
    struct Cell {
        std::uint64_t key; // row × columns + column
        std::int64_t point;
    };
    mutable std::vector<Cell> sparseCells_; // otherwise the cells that hold points
    mutable bool aggregatesValid_ = false;
    mutable double max_ = 0, min_ = 0, sum_ = 0;
};

} // namespace zendral::charts
