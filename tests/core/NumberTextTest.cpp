#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using zendral::core::formatReal;
using zendral::core::formatRealReference;
using zendral::core::intToText;
using zendral::core::kMaxRealTextLength;
using zendral::core::realToText;

namespace {

struct Case {
    double value;
    const char* text;
};

TEST(NumberText, GeneralFormat) {
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-4.4235, "-4.4235"},
        {2E-6, "2E-6"},
        {1.4E-6, "1.4E-6"},
        {3.74E-7, "3.74E-7"},
        {1.2E-5, "1.2E-5"},
        {1E-5, "1E-5"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.016, "0.016"},
        {12.5, "12.5"},
        {400, "400"},
        {1.667808219, "1.667808219"},
        {1E15, "1E15"},
        {999999999999999, "999999999999999"},
        {123456789012345.6, "123456789012346"},
        {-1.5E300, "-1.5E300"},
        {5E-324, "4.94065645841247E-324"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {0.378878169153519, "0.378878169153519"},
        {inf, "INF"},
        {-inf, "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(realToText(c.value), c.text) << "value " << c.value;
}

// Rounding to fifteen digits decides the notation: a value just below a power of ten that rounds up to it
// is written as that power.
TEST(NumberText, RoundingEdges) {
    const Case cases[] = {
        // 999999999999999.5 is exact in binary: a true half, rounded away from zero.
        {9.999999999999995E14, "1E15"},
        {-9.999999999999995E14, "-1E15"},
        {9.99999999999999E14, "999999999999999"},
        {0.00009999999999999999, "0.0001"},
        {9.9999999999999996E-5, "0.0001"},
        {0.0000999999999999995, "9.99999999999995E-5"},
        {0.000099999999999999, "9.9999999999999E-5"},
        // 100000000000000.5 and 10000000000000.25 are exact halves of the last digit.
        {100000000000000.5, "100000000000001"},
        {10000000000000.25, "10000000000000.3"},
        {10000000000000.75, "10000000000000.8"},
        // Not halves: both binary values lie just below the half, so both round down.
        {0.1234567890123445, "0.123456789012344"},
        {0.1234567890123455, "0.123456789012345"},
        {9.9999999999999999, "10"},
        {99999.99999999999, "100000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(realToText(c.value), c.text) << "value " << c.value;
}

TEST(NumberText, RegionalSeparator) {
    EXPECT_EQ(realToText(12.5, ','), "12,5");
    EXPECT_EQ(realToText(1.4E-6, ','), "1,4E-6");
    EXPECT_EQ(realToText(400, ','), "400");
}

TEST(NumberText, Integers) {
    EXPECT_EQ(intToText(0), "0");
    EXPECT_EQ(intToText(-2147483648LL), "-2147483648");
    EXPECT_EQ(intToText(142), "142");
}

// Every text has at most fifteen significant digits and names the nearest fifteen-digit decimal.
TEST(NumberText, FifteenDigitsRoundTrip) {
    unsigned seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double mantissa = 1 + (seed % 1000000007u) / 1000000007.0;
        const int exponent = static_cast<int>(seed % 31) - 20; // up to 2^30: no value is an exact half
        const double x = std::ldexp(mantissa, exponent * 3);
        const std::string text = realToText(x);
        const double back = std::stod(text);
        EXPECT_LE(std::fabs(back - x), std::fabs(x) * 5.000001e-15) << text;
        char expected[40];
        std::snprintf(expected, sizeof expected, "%.14e", x);
        char mine[40];
        std::snprintf(mine, sizeof mine, "%.14e", back);
        // printf rounds exact halves to even; none of these values is an exact half.
        EXPECT_STREQ(mine, expected) << text;
    }
}

// Values whose sixteenth and seventeenth digits lie next to one half, where the digits of the shortest
// text alone cannot decide the rounding.
TEST(NumberText, NearHalvesRoundLikeTheExactValue) {
    unsigned long long seed = 777;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        char text[40];
        const int tail = 45 + static_cast<int>((seed >> 8) % 11); // 45 … 55
        const long long head = 100000000000000LL + static_cast<long long>((seed >> 12) % 900000000000000ULL);
        // Below 1 no such value is an exact half, where the two roundings part.
        std::snprintf(text, sizeof text, "%lld%02de%d", head, tail, -17 - static_cast<int>((seed >> 4) % 40));
        const double x = std::strtod(text, nullptr);
        char expected[40];
        std::snprintf(expected, sizeof expected, "%.14e", x);
        char mine[40];
        std::snprintf(mine, sizeof mine, "%.14e", std::stod(realToText(x)));
        EXPECT_STREQ(mine, expected) << text;
    }
}

// The quick digits against the exact ones, where they are most likely to part: next to halves of the
// fifteenth digit, at the powers of ten (1E-4 and 1E15 among them), across the whole range of exponents,
// subnormals, and the values a frame holds.
TEST(NumberText, QuickDigitsMatchTheExactOnes) {
    std::mt19937_64 engine(2024);
    long long checked = 0;
    std::vector<std::string> mismatches;
    auto check = [&](double x) {
        char fast[kMaxRealTextLength];
        char exact[kMaxRealTextLength];
        const std::string a(fast, formatReal(x, ',', fast));
        const std::string b(exact, formatRealReference(x, ',', exact));
        ++checked;
        if (a != b && mismatches.size() < 10) {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", x);
            mismatches.push_back(std::string(text) + ": " + a + " vs " + b);
        }
    };
    auto bothSigns = [&](double x) {
        check(x);
        check(-x);
    };
    for (int i = 0; i < 100000; ++i) {
        // Sixteen digits ending in 5 and their binary neighbours, over the exponents of the quick range
        // and beyond.
        char text[40];
        const long long head = 100000000000000LL + static_cast<long long>(engine() % 900000000000000ULL);
        std::snprintf(text, sizeof text, "%lld5e%d", head, static_cast<int>(engine() % 70) - 45);
        const double half = std::strtod(text, nullptr);
        bothSigns(half);
        bothSigns(std::nextafter(half, 0.0));
        bothSigns(std::nextafter(half, INFINITY));
        // Exact halves: whole numbers and binary fractions with sixteen digits.
        bothSigns(static_cast<double>(head * 10 + 5) / (1 << (engine() % 4 * 2)));
        // Any bit pattern; subnormals; values like a frame's.
        std::uint64_t bits = engine();
        double x = 0;
        std::memcpy(&x, &bits, sizeof x);
        check(x);
        bits >>= 12;
        std::memcpy(&x, &bits, sizeof x);
        check(x);
        check(std::uniform_real_distribution<double>(0, 120)(engine));
    }
    for (int e = -20; e <= 45; ++e) {
        const double power = std::pow(10.0, e);
        double below = power;
        double above = power;
        for (int k = 0; k < 1000; ++k) {
            bothSigns(below);
            bothSigns(above);
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, INFINITY);
        }
    }
    EXPECT_EQ(mismatches, std::vector<std::string>{}) << "of " << checked;
}

} // namespace
