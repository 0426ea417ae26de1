#pragma once

#include <cstdint>
#include <optional>

namespace zendral::confocal {

struct Rgb {
    std::uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The 68-band palette of the 3-D views: the colour of value v measured against the series' largest
// value M. Band K (1 … 68) is bounded by the thresholds t(K) = K·M/68; values up to t(1) are blue, values
// above t(67) red. Nothing (the colour stays as it was) when v falls in no band, as a NaN does.
std::optional<Rgb> setcolor(double v, double M);

} // namespace zendral::confocal
