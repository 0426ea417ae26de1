/*
 * Picks round tick values for an axis and writes them as text. niceTicks tries steps of 1, 2 and 5
 * times a power of ten, smallest first, and takes the first one that leaves few enough ticks.
 */
#include "charts/model/AxisTicks.h"

#include "core/NumberText.h"

#include <cmath>

namespace zendral::charts {

AxisTicks niceTicks(double min, double max, int most, bool wholeNumbers) {
    AxisTicks ticks;
    if (!std::isfinite(min) || !std::isfinite(max) || most < 2) return ticks;
    if (max < min) std::swap(min, max);
    const double span = max - min;
    // A span of zero, or one too large for a double, gives a single tick at min, with -0 written
    // as 0.
    if (span <= 0 || !std::isfinite(span)) {
        ticks.values.push_back(min == 0 ? 0.0 : min);
        return ticks;
    }
    // The smallest step of 1, 2 or 5 times a power of ten that leaves at most `most` ticks.
    double power = std::pow(10.0, std::floor(std::log10(span / most)));
    // For 0 … 7 with most 5: power 1; step 1 gives 8 ticks, too many; step 2 gives 0, 2, 4, 6.
    for (;;) {
        for (const double mantissa : {1.0, 2.0, 5.0}) {
            const double step = mantissa * power;
            // A whole-number axis skips steps below 1 until the power reaches 1.
            if (wholeNumbers && step < 1) continue;
            const double first = std::ceil(min / step), last = std::floor(max / step);
            if (last - first + 1 <= most) {
                ticks.step = step;
                for (double k = first; k <= last; ++k)
                    ticks.values.push_back(k == 0 ? 0.0 : k * step);
                return ticks;
            }
        }
        power *= 10;
    }
}

std::string tickText(double value, char decimalSeparator) {
    return core::realToText(value == 0 ? 0.0 : value, decimalSeparator);
}

} // namespace zendral::charts
