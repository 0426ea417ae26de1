#pragma once

#include "confocal/model/Convolution.h"
#include "confocal/model/ScanSphere.h"
#include "confocal/model/SeriesScan.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zendral::confocal {

// The last scan position K = Trunc((C - 2·Rad)/Step); 0 when the quotient is not finite.
long long laserK(int C, const LaserParameters& p);

// The sum of every cell of a volume, x outermost, b innermost.
double sum3d(const Volume& v);

// What a scan reports while it works.
class ScanProgress {
public:
    virtual ~ScanProgress() = default;
    // Frame f of n is about to be summed at positions 0 … K.
    virtual void frameStart(int /*f*/, int /*n*/, int /*K*/) {}
    virtual void position(int /*s*/) {}
    virtual void frameEnd(int /*f*/) {}
    // Every frame is summed; the table is about to be written (the data file comes next).
    virtual void tableStart() {}
    // The frame file `file` cannot be read or does not fit the baseline: the scan stops with `error`.
    virtual void frameFailed(const std::string& /*file*/, const std::string& /*error*/) {}
};

struct LaserScanResult;

struct LaserScanInput {
    Series series;
    int R = 0, C = 0;
    const Baseline* baseline = nullptr;
    LaserParameters parameters;
    std::string base;                          // the outputs' base name
    std::function<std::string(int)> sliceFile; // slice file of frame f, or "" for none
    std::string startText;                     // "date time" of the start
    std::function<std::string()> finishText;   // "date time" of the finish
    // The result chart's bitmap, made from the finished result: written as base + ".bmp", together with
    // the two text files; none when not given.
    std::function<std::string(const LaserScanResult&)> picture;
    char decimalSeparator = '.';
    bool reference = false; // the straightforward way, on one thread
    int threads = 0;        // otherwise on this many threads; 0: the cores the process may use
};

struct ChartPoint {
    double x, y, z;
};

struct LaserScanResult {
    int K = 0;
    core::TMatrix ScanTable;        // [K + 1][n], rows and columns both backwards
    std::vector<ChartPoint> points; // the result chart's points, column by column
};

// The laser scan: for every frame, the convolved fibre volume summed inside the sphere at every position;
// the series' folders held for reading (SeriesReadLock) from the start, before anything is read or written;
// the result file (base + ".txt", a log written as the scan goes, then the table), the data file (base +
// "_OnlyData.txt") and the bitmap (base + ".bmp", when the input makes one), which take their names
// together at the end. A negative K ends it with "Range check error" before any file is made, and so
// does a scan that needs more memory than the machine can give, with a message naming its radius and step
// or the frame file that sets its frames' size, whichever makes it large, and a scan whose frames, at the
// size of the first, do not fit the baseline. Every frame is read at the size of the first, and a frame
// file that cannot be read is told to the progress (frameFailed). A scan that stops later leaves
// the earlier files of those names as they were and keeps its log as far as it got under
// partialLogName(base); its message then ends with partialLogNote. The running extremes of the
// convolution are those of the program.
LaserScanResult laserScan(const LaserScanInput& in, ConvolutionExtremes& extremes,
                          ScanProgress* progress = nullptr);

// The bytes a scan of `in` needs on `workers` workers besides the text of the frame files it reads: what it
// checks against the memory the machine can give before it starts.
std::uint64_t laserScanMemory(const LaserScanInput& in, int workers);

// Where a stopped scan keeps its log: base + "_partial.txt"; and the line its message gains.
std::string partialLogName(const std::string& base);
std::string partialLogNote(const std::string& partialLog);

} // namespace zendral::confocal
