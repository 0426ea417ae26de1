#pragma once

#include "confocal/model/Convolution.h"

#include <string>

namespace zendral::confocal {

// What one 3-D window keeps of its own series: the number of frames it lists, the baseline's choice, the
// largest value of the series, the view mode and the animation frame. Another 3-D window opened, closed or
// given a baseline of its own changes none of it.
struct SeriesState {
    int FileCount = 0;
    bool ZeroSet = false;
    int ZeroIndex = 0;
    double GlobalMax = 0;
    std::string DisplayMode; // "show", "chop", "play", "playchop" or empty
    int AnimFrame = 0;
};

// What every 3-D window shares: the automatic-run flag and the running extremes of the convolution.
struct ConfocalState {
    // Set by every simulation run, cleared by an automatic laser scan.
    bool AutoRunFlag = false;
    ConvolutionExtremes extremes; // ConvMax, ConvMin
};

} // namespace zendral::confocal
