#pragma once

#include "confocal/model/Frames.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace zendral::confocal {

using Series = std::vector<std::filesystem::path>;

// The baseline of a series: ZeroFrame (the baseline file read at rows x cols, or zeros with "No offset")
// and NormFrame = ZeroFrame + BaselineOffset.
struct Baseline {
    Frame ZeroFrame;
    Frame NormFrame;
};
Baseline makeBaseline(const std::filesystem::path* zeroFile, int rows, int cols);

// The largest cell over the fibre volumes of every frame, and the first frame that holds it.
struct SeriesMaximum {
    double GlobalMax = -1000000;
    int MaxFrame = 0;
};

// Reads, normalises and rebuilds every frame of the series at rows x cols and finds the largest value
// (strictly greater wins, so ties keep the earlier frame; a NaN never wins). progress(f) follows frame f.
// reference: every volume is built and visited cell by cell; otherwise the frames are spread over
// `threads` threads (0: the cores the process may use) and only the values the rebuild places are looked
// at, with the same result.
SeriesMaximum scanSeriesMaximum(const Series& series, int rows, int cols, const Baseline& baseline,
                                const std::function<void(int)>& progress = {}, bool reference = false,
                                int threads = 0);

} // namespace zendral::confocal
