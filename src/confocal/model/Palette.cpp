#include "confocal/model/Palette.h"

#include <array>

namespace zendral::confocal {

namespace {

constexpr int kBands = 68;

// Band 1 first. Blue rises through cyan, green and yellow to red in steps of 15, with a few
// irregular steps that are part of the palette (bands 18 to 23, 45/46 and 56/57).
constexpr std::array<Rgb, kBands> kPalette{{
    {0, 0, 255},   {0, 15, 255},  {0, 30, 255},  {0, 45, 255},  {0, 60, 255},  {0, 75, 255},  // 1-6
    {0, 90, 255},  {0, 105, 255}, {0, 120, 255}, {0, 135, 255}, {0, 150, 255}, {0, 165, 255}, // 7-12
    {0, 180, 255}, {0, 195, 255}, {0, 210, 255}, {0, 225, 255}, {0, 240, 255}, {0, 255, 255}, // 13-18
    {0, 255, 235}, {0, 255, 220}, {0, 255, 205}, {0, 255, 190}, {0, 255, 175}, {0, 255, 150}, // 19-24
    {0, 255, 135}, {0, 255, 120}, {0, 255, 105}, {0, 255, 90},  {0, 255, 75},  {0, 255, 60},  // 25-30
    {0, 255, 45},  {0, 255, 30},  {0, 255, 15},  {0, 255, 0},   {15, 255, 0},  {30, 255, 0},  // 31-36
    {45, 255, 0},  {60, 255, 0},  {75, 255, 0},  {90, 255, 0},  {105, 255, 0}, {120, 255, 0}, // 37-42
    {135, 255, 0}, {150, 255, 0}, {165, 255, 0}, {170, 255, 0}, {195, 255, 0}, {210, 255, 0}, // 43-48
    {225, 255, 0}, {240, 255, 0}, {255, 255, 0}, {255, 240, 0}, {255, 225, 0}, {255, 210, 0}, // 49-54
    {255, 195, 0}, {255, 180, 0}, {255, 175, 0}, {255, 150, 0}, {255, 135, 0}, {255, 120, 0}, // 55-60
    {255, 105, 0}, {255, 90, 0},  {255, 75, 0},  {255, 60, 0},  {255, 45, 0},  {255, 30, 0},  // 61-66
    {255, 15, 0},  {255, 0, 0},                                                               // 67-68
}};

} // namespace

std::optional<Rgb> setcolor(double v, double M) {
    const long double value = v;
    const auto threshold = [M](int K) { return (static_cast<long double>(K) * M) / kBands; };

    // Tested from the top band down; the first band that holds wins.
    if (value > threshold(kBands - 1)) return kPalette[kBands - 1];
    for (int K = kBands - 1; K >= 2; --K)
        if (threshold(K - 1) < value && value <= threshold(K)) return kPalette[K - 1];
    if (value <= threshold(1)) return kPalette[0];
    return std::nullopt;
}

} // namespace zendral::confocal
