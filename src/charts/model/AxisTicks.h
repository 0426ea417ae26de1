#pragma once

#include <string>
#include <vector>

namespace zendral::charts {

// Round values for the labels of an axis that spans min … max: the multiples of a step of 1, 2 or 5
// times a power of ten that lie in the span, at most `most` of them (and at least two where the span
// allows); none when `most` is below 2. Zero is exactly 0, never -0. An axis of whole numbers (positions in a
// grid) takes no step below 1: its labels are whole numbers too.
struct AxisTicks {
    double step = 1;
    std::vector<double> values;
};
AxisTicks niceTicks(double min, double max, int most, bool wholeNumbers = false);

// The text of a tick value as the program writes numbers, with the regional decimal separator.
std::string tickText(double value, char decimalSeparator);

} // namespace zendral::charts
