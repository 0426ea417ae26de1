#include "charts/Palettes.h"

#include <QColor>

#include <cmath>

namespace zendral::charts {

namespace {

constexpr int kSteps = 16;

// Colours from t in [0, 1].
std::uint32_t colourOf(int index, double t) {
    QColor c;
    switch (index) {
    case 1: // grey scale
        c = QColor::fromRgbF(t, t, t);
        break;
    case 2: // pale: pastel hues from blue to red
        c = QColor::fromHsvF((1 - t) * 0.66, 0.45, 1.0);
        break;
    case 4: // warm: dark red through orange to yellow
        c = QColor::fromHsvF(t * 0.16, 1.0, 0.5 + 0.5 * t);
        break;
    default: { // 0 and 3: the rainbow, blue to red
        const auto steps = rainbowPalette(0, 1);
        const int i = std::min(kSteps - 1, static_cast<int>(std::floor(t * kSteps)));
        return steps[static_cast<size_t>(i)].rgb;
    }
    }
    return (static_cast<std::uint32_t>(c.red()) << 16) | (static_cast<std::uint32_t>(c.green()) << 8) |
           static_cast<std::uint32_t>(c.blue());
}

} // namespace

QStringList paletteNames() {
    return {QStringLiteral("Rainbow"), QStringLiteral("Grey scale"), QStringLiteral("Pale"),
            QStringLiteral("Rainbow (strong)"), QStringLiteral("Warm")};
}

std::vector<PaletteStep> makePalette(int index, double min, double max) {
    std::vector<PaletteStep> steps;
    for (int i = 0; i < kSteps; ++i) {
        const double t = static_cast<double>(i) / (kSteps - 1);
        steps.push_back({min + (max - min) * (i + 1) / kSteps, colourOf(index, t)});
    }
    return steps;
}

} // namespace zendral::charts
