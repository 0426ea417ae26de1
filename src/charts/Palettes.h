#pragma once

#include "charts/model/SurfaceSeries.h"

#include <QStringList>

namespace zendral::charts {

// The palette styles a surface can take, by index.
QStringList paletteNames();
// The colour steps of palette style `index` spanning min … max.
std::vector<PaletteStep> makePalette(int index, double min, double max);

} // namespace zendral::charts
