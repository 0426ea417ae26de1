// zendral-scan: "Set 0" and the laser scan of a frame series from the command line, as an automatic run
// does them, for benchmarks and cross-checks (no chart, no bitmap).
//
//   zendral-scan --frames DIR --count N --out BASE [--rad R] [--pos P] [--step S] [--no-offset]
//                [--conv-dir DIR] [--reference] [--threads T]
//
// --threads: how many threads "Set 0" and the scan use (0, the default: the cores the process may use;
// at most 1024).
//
// The folder of the frames is held for reading from the start: a run writing into it refuses the scan,
// and a run started into it meanwhile is refused. A count is checked against the memory and the frames
// in the folder before the list of names is made. A frame file that stops the scan is named in the
// message, as the 3-D window's status line names it.

#include "DriverOptions.h"
#include "confocal/model/LaserScan.h"
#include "confocal/model/SeriesScan.h"
#include "core/Errors.h"
#include "core/Folders.h"
#include "core/MatrixText.h"
#include "core/RegionalSettings.h"
#include "core/TextFile.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

using namespace zendral;
using namespace zendral::confocal;

namespace {

// Names the frame file that stopped the laser scan.
struct FaultyFrame : ScanProgress {
    std::string* file;
    explicit FaultyFrame(std::string& f)
        : file(&f) {}
    void frameFailed(const std::string& frame, const std::string&) override { *file = frame; }
};

constexpr const char* kUsage =
    "usage: zendral-scan --frames DIR --count N --out BASE [--rad R] [--pos P] [--step S] [--no-offset] "
    "[--conv-dir DIR] [--reference] [--threads T]";

// More threads than this are refused: the memory "Set 0" counts on grows with every thread.
constexpr long long kMostThreads = 1024;

} // namespace

int main(int argc, char** argv) {
    drivers::answerHelp(argc, argv, kUsage);
    return drivers::runDriver(kUsage, [&] {
        std::string frames, out, convDir;
        long long count = -1;
        int threads = 0;
        LaserParameters p{7, 0, 6};
        bool noOffset = false, reference = false;
        constexpr long long kIntLowest = -2147483648LL, kIntHighest = 2147483647;
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            const auto value = [&] { return drivers::optionValue(argc, argv, i); };
            const auto whole = [&](long long lowest, long long highest) {
                return drivers::wholeNumber(arg, value(), lowest, highest);
            };
            if (arg == "--frames")
                frames = value();
            else if (arg == "--count")
                count = whole(0, kIntHighest);
            else if (arg == "--out")
                out = value();
            else if (arg == "--rad")
                p.Rad = static_cast<int>(whole(kIntLowest, kIntHighest));
            else if (arg == "--pos")
                p.Pos = static_cast<int>(whole(kIntLowest, kIntHighest));
            else if (arg == "--step")
                p.Step = static_cast<int>(whole(kIntLowest, kIntHighest));
            else if (arg == "--conv-dir")
                convDir = value();
            else if (arg == "--no-offset")
                noOffset = true;
            else if (arg == "--reference")
                reference = true;
            else if (arg == "--threads")
                threads = static_cast<int>(whole(0, kMostThreads));
            else
                throw drivers::OptionError("unknown option " + core::shownText(arg));
        }
        if (frames.empty() || out.empty() || count < 0)
            throw drivers::OptionError("--frames, --count and --out are required");
        std::string faultyFile; // the frame file an error comes from
        try {
            const core::FolderLock lock(frames, core::FolderLock::Use::Read);
            const Series series = numberedFrames(frames, count);
            if (series.empty()) throw core::ZendralError("An empty series has nothing to scan");

            // "Set 0" of an automatic run: the baseline is entry 0, sized by that file.
            faultyFile = series[0].string();
            const core::MatrixTextSize size = core::measureMatrixText(core::readWholeFile(series[0]));
            faultyFile.clear();
            threads = set0Threads(series[0], size.rows, size.cols, reference ? 1 : threads);
            faultyFile = series[0].string();
            const Baseline baseline = makeBaseline(noOffset ? nullptr : &series[0], size.rows, size.cols);
            faultyFile.clear();
            const auto started = std::chrono::steady_clock::now();
            int failed = -1;
            SeriesMaximum maximum;
            try {
                maximum = scanSeriesMaximum(series, size.rows, size.cols, baseline, {}, reference, threads,
                                            &failed, series[0]);
            } catch (...) {
                if (failed >= 0) faultyFile = series[static_cast<size_t>(failed)].string();
                throw;
            }
            const auto scanned = std::chrono::steady_clock::now();

            const core::RegionalSettings regional;
            const auto now = [&regional] {
                const auto t = std::chrono::system_clock::now();
                return regional.shortDate(t) + " " + regional.longTime(t);
            };
            LaserScanInput in;
            in.series = series;
            in.R = size.rows;
            in.C = size.cols;
            in.baseline = &baseline;
            in.parameters = p;
            in.base = out;
            if (!convDir.empty())
                in.sliceFile = [&convDir](int f) {
                    return (std::filesystem::path(convDir) / ("Conv" + std::to_string(f) + ".txt")).string();
                };
            in.startText = now();
            in.finishText = now;
            in.reference = reference;
            in.threads = threads;
            ConvolutionExtremes extremes;
            FaultyFrame faulty(faultyFile);
            laserScan(in, extremes, &faulty);
            const auto finished = std::chrono::steady_clock::now();
            std::fprintf(stderr, "GlobalMax %s at frame %d; Set 0 scan %.3f s; laser scan %.3f s\n",
                         std::to_string(maximum.GlobalMax).c_str(), maximum.MaxFrame,
                         std::chrono::duration<double>(scanned - started).count(),
                         std::chrono::duration<double>(finished - scanned).count());
        } catch (const std::exception& e) {
            if (faultyFile.empty()) throw;
            throw core::ZendralError("Error in " + core::quotedName(faultyFile) + ": " +
                                     core::describeException(e));
        }
    });
}
