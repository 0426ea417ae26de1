#pragma once

#include <cstdint>

namespace zendral::core {

// The program's one random generator: a 32-bit linear congruential generator,
// seed := seed * 134775813 + 1 (mod 2^32), each value the new seed / 2^32, in [0, 1).
class Random32 {
public:
    static constexpr std::uint32_t kMultiplier = 134775813u;
    static constexpr std::uint32_t kIncrement = 1u;

    explicit Random32(std::uint32_t seed = 0)
        : seed_(seed) {}

    void setSeed(std::uint32_t seed) { seed_ = seed; }
    std::uint32_t seed() const { return seed_; }

    double next() {
        seed_ = seed_ * kMultiplier + kIncrement;
        return seed_ * (1.0 / 4294967296.0);
    }

    // A seed taken from the clock, as the program seeds its generator at start.
    static std::uint32_t clockSeed();

private:
    std::uint32_t seed_;
};

} // namespace zendral::core
