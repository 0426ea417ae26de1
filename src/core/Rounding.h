#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace zendral::core {

// Rounds to the nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
inline long double roundHalfEven(long double x) {
    return std::nearbyint(x);
}

// The rounded value as a 32-bit integer, or nothing when it lies outside that range (or is not finite).
inline std::optional<std::int32_t> roundToInt32(long double x) {
    const long double r = roundHalfEven(x);
    if (!(r >= -2147483648.0L && r <= 2147483647.0L)) return std::nullopt;
    return static_cast<std::int32_t>(r);
}

} // namespace zendral::core
