/*
 * Keeps surface points in three parallel vectors and answers grid questions from a lazily built
 * index. Every change goes through changed(), which marks the grid and the Y aggregates stale and
 * bumps the revision. Any grid query first calls buildGrid(), which makes the column and row axes
 * and maps each cell to the point added last there. maxY() likewise recomputes max, min and sum
 * together on its first call after a change. The palette is separate from this state: it is made
 * once by ensurePalette() and survives added points.
 */
#include "charts/model/SurfaceSeries.h"

#include "core/Errors.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace zendral::charts {

// The palette is left alone, so colours stay stable while points arrive.
void SurfaceSeries::changed() {
    gridValid_ = false;
    aggregatesValid_ = false;
    ++revision_;
}

void SurfaceSeries::addXYZ(double x, double y, double z) {
    x_.push_back(x);
    y_.push_back(y);
    z_.push_back(z);
    changed();
}

void SurfaceSeries::reserve(std::size_t count) {
    x_.reserve(count);
    y_.reserve(count);
    z_.reserve(count);
}

void SurfaceSeries::clear() {
    x_.clear();
    y_.clear();
    z_.clear();
    changed();
}

// Out-of-range start or count is clamped, so for example deleting past the end removes only what
// exists.
void SurfaceSeries::deleteRange(std::size_t start, std::size_t count) {
    start = std::min(start, x_.size());
    const std::size_t end = std::min(x_.size(), start + count);
    for (auto* v : {&x_, &y_, &z_})
        v->erase(v->begin() + static_cast<std::ptrdiff_t>(start),
                 v->begin() + static_cast<std::ptrdiff_t>(end));
    changed();
}

std::int64_t SurfaceSeries::Axis::indexOf(double v) const {
    if (regular) {
        const double i = v - first;
        // A regular axis holds only whole offsets from first; 3.5 on an axis starting at 1 gives
        // -1.
        return i == std::floor(i) && i >= 0 && i < static_cast<double>(count) ? static_cast<std::int64_t>(i)
                                                                              : -1;
    }
    // values is sorted and distinct, so a binary search finds an exact match or nothing.
    const auto it = std::lower_bound(values.begin(), values.end(), v);
    return it != values.end() && *it == v ? it - values.begin() : -1;
}

void SurfaceSeries::buildGrid() const {
    if (gridValid_) return;
    columns_ = Axis{};
    rows_ = Axis{};
    cells_.clear();
    // Freeing the old memory keeps it in line with the current points after a large grid shrinks.
    cells_.shrink_to_fit();
    sparseCells_.clear();
    sparseCells_.shrink_to_fit();
    gridValid_ = true;
    if (x_.empty()) return;
    auto makeAxis = [this](const std::vector<double>& v, Axis& axis) {
        if (grid_ == Grid::Irregular) {
            axis.values = v;
            std::sort(axis.values.begin(), axis.values.end());
            axis.values.erase(std::unique(axis.values.begin(), axis.values.end()), axis.values.end());
            axis.count = static_cast<std::int64_t>(axis.values.size());
            return;
        }
        // Every whole step from the smallest value up to the largest.
        const auto [min, max] = std::minmax_element(v.begin(), v.end());
        axis.regular = true;
        axis.first = *min;
        // The count runs from min in whole steps: min 2.5, max 5 gives 3 columns (2.5, 3.5, 4.5).
        // NaN makes steps fail the test and gives 0, and counts are capped so they fit an int.
        const double steps = std::floor(*max - *min) + 1;
        axis.count = !(steps >= 1) ? 0 : steps < 2147483647.0 ? static_cast<std::int64_t>(steps) : 2147483647;
    };
    makeAxis(x_, columns_);
    makeAxis(z_, rows_);
    if (columns_.count == 0 || rows_.count == 0) return;
    const auto nx = static_cast<std::uint64_t>(columns_.count);
    const auto nz = static_cast<std::uint64_t>(rows_.count);
    const std::uint64_t points = x_.size();
    // With 10 points and 4 columns, (20 + 64) / 4 = 21, so up to 21 rows use the table.
    const bool dense = nz <= (2 * points + 64) / nx; // nx·nz ≤ 2·points + 64, without overflow
    if (dense)
        cells_.assign(nx * nz, -1);
    else
        sparseCells_.reserve(points);
    for (std::size_t p = 0; p < x_.size(); ++p) {
        const std::int64_t i = columns_.indexOf(x_[p]);
        const std::int64_t k = rows_.indexOf(z_[p]);
        if (i < 0 || k < 0) continue;
        // Row-major key: row k, column i. In the dense table, later points overwrite earlier ones
        // in the same cell.
        const std::uint64_t key = static_cast<std::uint64_t>(k) * nx + static_cast<std::uint64_t>(i);
        if (dense)
            cells_[key] = static_cast<std::int64_t>(p);
        else
            sparseCells_.push_back({key, static_cast<std::int64_t>(p)});
    }
    if (!dense) {
        // Sorted by cell; of several points in one cell, the one added last answers.
        std::stable_sort(sparseCells_.begin(), sparseCells_.end(),
                         [](const Cell& a, const Cell& b) { return a.key < b.key; });
        // The stable sort leaves points in each cell in the order they were added. Removing
        // duplicates from the back keeps the last-added one at the tail, and the front is then
        // erased.
        auto last = std::unique(sparseCells_.rbegin(), sparseCells_.rend(),
                                [](const Cell& a, const Cell& b) { return a.key == b.key; });
        sparseCells_.erase(sparseCells_.begin(), last.base());
    }
}

// i and k must lie inside the axes. A non-empty cells_ means the table form was built.
std::int64_t SurfaceSeries::pointAt(std::int64_t i, std::int64_t k) const {
    const std::uint64_t key = static_cast<std::uint64_t>(k) * static_cast<std::uint64_t>(columns_.count) +
                              static_cast<std::uint64_t>(i);
    if (!cells_.empty()) return cells_[key];
    const auto it = std::lower_bound(sparseCells_.begin(), sparseCells_.end(), key,
                                     [](const Cell& c, std::uint64_t v) { return c.key < v; });
    return it != sparseCells_.end() && it->key == key ? it->point : -1;
}

int SurfaceSeries::NumXValues() const {
    buildGrid();
    return static_cast<int>(columns_.count);
}

int SurfaceSeries::NumZValues() const {
    buildGrid();
    return static_cast<int>(rows_.count);
}

std::optional<double> SurfaceSeries::tryValueAt(int xIndex, int zIndex) const {
    buildGrid();
    // The indices are 1-based, so 0 and any count past the axis give no value.
    if (xIndex < 1 || zIndex < 1 || xIndex > columns_.count || zIndex > rows_.count) return std::nullopt;
    const std::int64_t p = pointAt(xIndex - 1, zIndex - 1);
    if (p < 0) return std::nullopt;
    return y_[static_cast<std::size_t>(p)];
}

double SurfaceSeries::valueAt(int xIndex, int zIndex) const {
    if (const auto v = tryValueAt(xIndex, zIndex)) return *v;
    throw core::ZendralError("No value found at XZ: " + std::to_string(xIndex) + " " +
                             std::to_string(zIndex));
}

double SurfaceSeries::gridX(int xIndex) const {
    buildGrid();
    if (xIndex < 1 || xIndex > columns_.count) throw std::out_of_range("SurfaceSeries::gridX");
    return columns_.at(xIndex - 1);
}

double SurfaceSeries::gridZ(int zIndex) const {
    buildGrid();
    if (zIndex < 1 || zIndex > rows_.count) throw std::out_of_range("SurfaceSeries::gridZ");
    return rows_.at(zIndex - 1);
}

// max, min and sum are computed in one pass. minY and sumY call this only to refresh them.
double SurfaceSeries::maxY() const {
    if (!aggregatesValid_) {
        max_ = min_ = sum_ = 0;
        if (!y_.empty()) {
            // Starting from the first value rather than 0 keeps the max right when every value is
            // negative.
            max_ = min_ = y_.front();
            for (double v : y_) {
                max_ = std::max(max_, v);
                min_ = std::min(min_, v);
                sum_ += v;
            }
        }
        aggregatesValid_ = true;
    }
    return max_;
}

double SurfaceSeries::minY() const {
    maxY();
    return min_;
}

double SurfaceSeries::sumY() const {
    maxY();
    return sum_;
}

void SurfaceSeries::ensurePalette(PaletteMaker make) {
    // A palette is made only when none exists and there are points, so an empty series keeps none.
    if (palette_.empty() && !y_.empty()) palette_ = make(minY(), maxY());
}

std::vector<PaletteStep> rainbowPalette(double min, double max) {
    constexpr int kSteps = 16;
    std::vector<PaletteStep> steps;
    steps.reserve(kSteps);
    for (int i = 0; i < kSteps; ++i) {
        // Hue from blue (240°) down to red (0°), full saturation and value.
        const double t = static_cast<double>(i) / (kSteps - 1);
        // Hue, in sixths of the circle, runs from 4 (blue) down to 0 (red).
        const double hue = 240.0 * (1 - t) / 60.0;
        // The sector is 0 to 4. The default case takes sector 4, reached only at i = 0 with f = 0,
        // which gives pure blue 0x0000FF.
        const int sector = static_cast<int>(std::floor(hue)) % 6;
        const double f = hue - std::floor(hue);
        const auto up = static_cast<std::uint32_t>(std::lround(255 * f));
        const auto down = 255 - up;
        std::uint32_t r = 0, g = 0, b = 0;
        switch (sector) {
        case 0:
            r = 255, g = up;
            break;
        case 1:
            r = down, g = 255;
            break;
        case 2:
            g = 255, b = up;
            break;
        case 3:
            g = down, b = 255;
            break;
        default:
            r = up, b = 255;
            break;
        }
        // Step i covers values up to min + (max - min)·(i+1)/16, so the last step ends at max.
        // With 0 … 16, step 0 covers up to 1, and step 15 is red 0xFF0000 up to 16.
        steps.push_back({min + (max - min) * (i + 1) / kSteps, (r << 16) | (g << 8) | b});
    }
    return steps;
}

} // namespace zendral::charts
