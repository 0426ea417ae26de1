#include "charts/model/SurfaceSeries.h"

#include "core/Errors.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zendral::charts {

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

void SurfaceSeries::clear() {
    x_.clear();
    y_.clear();
    z_.clear();
    changed();
}

void SurfaceSeries::deleteRange(std::size_t start, std::size_t count) {
    start = std::min(start, x_.size());
    const std::size_t end = std::min(x_.size(), start + count);
    for (auto* v : {&x_, &y_, &z_})
        v->erase(v->begin() + static_cast<std::ptrdiff_t>(start),
                 v->begin() + static_cast<std::ptrdiff_t>(end));
    changed();
}

void SurfaceSeries::buildGrid() const {
    if (gridValid_) return;
    columns_.clear();
    rows_.clear();
    cells_.clear();
    gridValid_ = true;
    if (x_.empty()) return;
    if (grid_ == Grid::Irregular) {
        columns_ = x_;
        rows_ = z_;
        for (auto* v : {&columns_, &rows_}) {
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
    } else {
        const auto [minX, maxX] = std::minmax_element(x_.begin(), x_.end());
        const auto [minZ, maxZ] = std::minmax_element(z_.begin(), z_.end());
        for (double v = *minX; v <= *maxX; v += 1)
            columns_.push_back(v);
        for (double v = *minZ; v <= *maxZ; v += 1)
            rows_.push_back(v);
    }
    const std::size_t nx = columns_.size();
    cells_.assign(nx * rows_.size(), -1);
    auto index = [this](const std::vector<double>& axis, double v) -> std::ptrdiff_t {
        if (grid_ == Grid::Regular) {
            const double i = v - axis.front();
            return i == std::floor(i) && i >= 0 && i < static_cast<double>(axis.size())
                       ? static_cast<std::ptrdiff_t>(i)
                       : -1;
        }
        const auto it = std::lower_bound(axis.begin(), axis.end(), v);
        return it != axis.end() && *it == v ? it - axis.begin() : -1;
    };
    for (std::size_t p = 0; p < x_.size(); ++p) {
        const std::ptrdiff_t i = index(columns_, x_[p]);
        const std::ptrdiff_t k = index(rows_, z_[p]);
        if (i >= 0 && k >= 0)
            cells_[static_cast<std::size_t>(k) * nx + static_cast<std::size_t>(i)] =
                static_cast<std::int64_t>(p);
    }
}

int SurfaceSeries::NumXValues() const {
    buildGrid();
    return static_cast<int>(columns_.size());
}

int SurfaceSeries::NumZValues() const {
    buildGrid();
    return static_cast<int>(rows_.size());
}

std::optional<double> SurfaceSeries::tryValueAt(int xIndex, int zIndex) const {
    buildGrid();
    if (xIndex < 1 || zIndex < 1 || xIndex > static_cast<int>(columns_.size()) ||
        zIndex > static_cast<int>(rows_.size()))
        return std::nullopt;
    const std::int64_t p = cells_[static_cast<std::size_t>(zIndex - 1) * columns_.size() + (xIndex - 1)];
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
    return columns_.at(static_cast<std::size_t>(xIndex - 1));
}

double SurfaceSeries::gridZ(int zIndex) const {
    buildGrid();
    return rows_.at(static_cast<std::size_t>(zIndex - 1));
}

double SurfaceSeries::maxY() const {
    if (!aggregatesValid_) {
        max_ = min_ = sum_ = 0;
        if (!y_.empty()) {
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
    if (palette_.empty() && !y_.empty()) palette_ = make(minY(), maxY());
}

std::vector<PaletteStep> rainbowPalette(double min, double max) {
    constexpr int kSteps = 16;
    std::vector<PaletteStep> steps;
    steps.reserve(kSteps);
    for (int i = 0; i < kSteps; ++i) {
        // Hue from blue (240°) down to red (0°), full saturation and value.
        const double t = static_cast<double>(i) / (kSteps - 1);
        const double hue = 240.0 * (1 - t) / 60.0;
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
        steps.push_back({min + (max - min) * (i + 1) / kSteps, (r << 16) | (g << 8) | b});
    }
    return steps;
}

} // namespace zendral::charts
