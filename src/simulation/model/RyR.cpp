#include "simulation/model/RyR.h"

#include "simulation/model/SimulationParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zendral::simulation {

using L = long double;
using K = ReleaseConstants;

namespace {

// x^n; a small whole exponent (the Hill coefficients are 4) by repeated multiplication, which is far
// cheaper than the general power function.
L power(L x, double n) {
    if (n == std::trunc(n) && n >= 1 && n <= 8) {
        L result = x;
        for (int i = 1; i < static_cast<int>(n); ++i)
            result *= x;
        return result;
    }
    return std::pow(x, L(n));
}

const L kOpenHalfPower = power(K::RyR_KOpen, K::RyR_nOpen);
const L kInactHalfPower = power(K::RyR_KInact, K::RyR_nInact);

} // namespace

long double ryrOpenProbability(double c, double tau) {
    L k1 = 0;
    L k2 = 0;
    if (c > 0) {
        const L cOpen = power(c, K::RyR_nOpen);
        const L cInact = K::RyR_nInact == K::RyR_nOpen ? cOpen : power(c, K::RyR_nInact);
        k1 = L(K::RyR_kOpenMax) * cOpen / (kOpenHalfPower + cOpen);
        k2 = L(K::RyR_kInactMax) * cInact / (kInactHalfPower + cInact);
    }
    const L b1 = K::RyR_kClose;
    const L b2 = K::RyR_kRecover;
    const L S = k1 + b1 + k2 + b2;
    const L q = std::sqrt(1 - 4 * ((k1 + b1 + k2) * b2 + k1 * k2) / (S * S));
    const L l1 = -(S / 2) * (1 + q);
    const L l2 = -(S / 2) * (1 - q);
    const L t = tau;
    return k1 * ((std::exp(l1 * t) * (l1 + b2) / l1 - std::exp(l2 * t) * (l2 + b2) / l2) / (l1 - l2) +
                 b2 / (l1 * l2));
}

double ryrDrawReference(long double P, double c, double Csr, core::Random32& random) {
    const L perChannel = (L(Csr) - L(c)) * L(K::RyR_FluxPerChannel);
    L sum = 0;
    for (int i = 0; i < K::RyR_ChannelCount; ++i)
        if (random.next() < P) sum += perChannel;
    return static_cast<double>(sum);
}

double ryrDraw(long double P, double c, double Csr, core::Random32& random) {
    // A draw is seed/2^32 with a 32-bit seed, so it falls below P exactly when the seed falls below
    // X = P·2^32 (exact in extended precision), that is below its ceiling T: whole-number comparisons.
    // T comes from X as a double and the remainder that double leaves: where the double is not whole,
    // its distance to the next whole number is at least one of its units, twice the remainder.
    const L scaled = P * 0x1p32L;
    std::uint64_t T = 0;
    if (scaled >= 0x1p32L) {
        T = std::uint64_t{1} << 32;
    } else if (scaled > 0) {
        const double high = static_cast<double>(scaled);
        const double low = static_cast<double>(scaled - L(high));
        T = static_cast<std::uint64_t>(high);
        if (static_cast<double>(T) < high || low > 0) ++T;
        T = std::max<std::uint64_t>(T, 1); // X > 0: the seed 0 lies below it, also where the double is 0
    }
    // The seeds of the draws in four interleaved sequences, each four draws apart (seed_{i+4} =
    // A·seed_i + B), so that four multiplications are under way at once instead of one.
    using R = core::Random32;
    constexpr std::uint32_t a = R::kMultiplier, b = R::kIncrement;
    constexpr std::uint32_t A = a * a * a * a, B = b * (a * a * a + a * a + a + 1);
    static_assert(K::RyR_ChannelCount >= 1);
    const int draws = static_cast<int>(K::RyR_ChannelCount);
    std::uint32_t s[4];
    s[0] = random.seed() * a + b;
    for (int j = 1; j < 4; ++j)
        s[j] = s[j - 1] * a + b;
    int open = 0;
    int i = 0;
    for (; i + 4 <= draws; i += 4) {
        open += (s[0] < T) + (s[1] < T) + (s[2] < T) + (s[3] < T);
        if (i + 4 < draws)
            for (std::uint32_t& seed : s)
                seed = seed * A + B;
    }
    for (int j = 0; i < draws; ++i, ++j)
        open += s[j] < T;
    random.setSeed(s[(draws - 1) % 4]);
    // Each open channel adds its flux in turn, as the draws come.
    const L perChannel = (L(Csr) - L(c)) * L(K::RyR_FluxPerChannel);
    L sum = 0;
    for (int k = 0; k < open; ++k)
        sum += perChannel;
    return static_cast<double>(sum);
}

double RyR(double c, double Csr, double tau, core::Random32& random) {
    return ryrDraw(ryrOpenProbability(c, tau), c, Csr, random);
}

} // namespace zendral::simulation
