#pragma once

#include "confocal/model/Convolution.h"

#include <string>

namespace zendral::confocal {

// What every 3-D window shares: the series size, the baseline's choice, the largest value of the series,
// the view mode and animation frame, the automatic-run flag and the running extremes of the convolution.
struct ConfocalState {
    int FileCount = 0;
    bool ZeroSet = false;
    int ZeroIndex = 0;
    double GlobalMax = 0;
    std::string DisplayMode; // "show", "chop", "play", "playchop" or empty
    int AnimFrame = 0;
    // Set by every simulation run, cleared by an automatic laser scan.
    bool AutoRunFlag = false;
    ConvolutionExtremes extremes; // ConvMax, ConvMin
};

} // namespace zendral::confocal
