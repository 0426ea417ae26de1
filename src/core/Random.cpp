/*
 * Gives Random32 a seed from the system clock: milliseconds since the epoch, keeping only the low
 * 32 bits.
 */
#include "core/Random.h"

#include <chrono>

namespace zendral::core {

std::uint32_t Random32::clockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace zendral::core
