#pragma once

#include "confocal/model/Frames.h"
#include "core/Folders.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace zendral::confocal {

using Series = std::vector<std::filesystem::path>;

// The folders of a series' frames, held for reading for as long as the object lives, so that no run writes
// into them meanwhile; taken before any frame is read, and refused, naming the folder, while a run of
// another process writes into one of them (see core::FolderLock).
class SeriesReadLock {
public:
    explicit SeriesReadLock(const Series& series);

private:
    std::vector<std::unique_ptr<core::FolderLock>> locks_;
};

// The frames folder/Buffer_Ca0.txt … Buffer_Ca<count - 1>.txt of a run. A count whose list cannot fit
// in memory, or whose last frame does not exist, is refused with a message naming the count before the
// list is made.
Series numberedFrames(const std::filesystem::path& folder, long long count);

// The baseline of a series: ZeroFrame (the baseline file read at rows x cols, or zeros with "No offset")
// and NormFrame = ZeroFrame + BaselineOffset.
struct Baseline {
    Frame ZeroFrame;
    Frame NormFrame;
};
Baseline makeBaseline(const std::filesystem::path* zeroFile, int rows, int cols);

// The bytes "Set 0" needs for frames of rows x cols scanned on `threads` threads: the baseline frames as
// they are made, a frame read by each thread, the rebuild's cross-section and the fibre volume it makes of
// a frame. Computed in 64 bits; saturates.
std::uint64_t set0Memory(int rows, int cols, int threads);

// The threads "Set 0" scans frames of rows x cols on: as many as the cores allow (or `threads`, when more
// than 0) and the memory holds. A scan that does not fit even on one thread is refused before anything is
// read, with a message naming sizeFile, the file that gives the frames their size, and the memory needed.
int set0Threads(const std::filesystem::path& sizeFile, int rows, int cols, int threads = 0);

// The largest cell over the fibre volumes of every frame, and the first frame that holds it.
struct SeriesMaximum {
    double GlobalMax = -1000000;
    int MaxFrame = 0;
};

// Reads, normalises and rebuilds every frame of the series at rows x cols and finds the largest value
// (strictly greater wins, so ties keep the earlier frame; a NaN never wins). progress(f) follows frame f.
// reference: every volume is built and visited cell by cell; otherwise the frames are spread over
// `threads` threads (0: the cores the process may use) and only the values the rebuild places are looked
// at, with the same result. A frame whose reading fails ends the scan with its error, and its index goes
// into *failedFrame when given. sizeFile names the file the series takes its size from, for the message
// of a frame that holds more than that size (see readSeriesFrame).
SeriesMaximum scanSeriesMaximum(const Series& series, int rows, int cols, const Baseline& baseline,
                                const std::function<void(int)>& progress = {}, bool reference = false,
                                int threads = 0, int* failedFrame = nullptr,
                                const std::filesystem::path& sizeFile = {});

} // namespace zendral::confocal
