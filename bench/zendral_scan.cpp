// zendral-scan: "Set 0" and the laser scan of a frame series from the command line, as an automatic run
// does them, for benchmarks and cross-checks (no chart, no bitmap).
//
//   zendral-scan --frames DIR --count N --out BASE [--rad R] [--pos P] [--step S] [--no-offset]
//                [--conv-dir DIR] [--reference] [--threads T]
//
// --threads: how many threads "Set 0" and the scan use (default: the cores the process may use).

#include "confocal/model/LaserScan.h"
#include "confocal/model/SeriesScan.h"
#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/RegionalSettings.h"
#include "core/TextFile.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

using namespace zendral;
using namespace zendral::confocal;

int main(int argc, char** argv) {
    std::string frames, out, convDir;
    int count = -1, threads = 0;
    LaserParameters p{7, 0, 6};
    bool noOffset = false, reference = false;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw core::ZendralError("missing value after " + std::string(arg));
                return argv[++i];
            };
            if (arg == "--frames")
                frames = value();
            else if (arg == "--count")
                count = std::stoi(value());
            else if (arg == "--out")
                out = value();
            else if (arg == "--rad")
                p.Rad = std::stoi(value());
            else if (arg == "--pos")
                p.Pos = std::stoi(value());
            else if (arg == "--step")
                p.Step = std::stoi(value());
            else if (arg == "--conv-dir")
                convDir = value();
            else if (arg == "--no-offset")
                noOffset = true;
            else if (arg == "--reference")
                reference = true;
            else if (arg == "--threads")
                threads = std::stoi(value());
            else
                throw core::ZendralError("unknown option " + std::string(arg));
        }
        if (frames.empty() || out.empty() || count < 0)
            throw core::ZendralError(
                "usage: zendral-scan --frames DIR --count N --out BASE [--rad R] [--pos P] "
                "[--step S] [--no-offset] [--conv-dir DIR] [--reference] [--threads T]");
        Series series;
        for (int f = 0; f < count; ++f)
            series.push_back(std::filesystem::path(frames) / ("Buffer_Ca" + std::to_string(f) + ".txt"));
        if (series.empty()) throw core::ZendralError("An empty series has nothing to scan");

        // "Set 0" of an automatic run: the baseline is entry 0, sized by that file.
        const core::MatrixTextSize size = core::measureMatrixText(core::readWholeFile(series[0]));
        threads = set0Threads(series[0], size.rows, size.cols, reference ? 1 : threads);
        const Baseline baseline = makeBaseline(noOffset ? nullptr : &series[0], size.rows, size.cols);
        const auto started = std::chrono::steady_clock::now();
        const SeriesMaximum maximum =
            scanSeriesMaximum(series, size.rows, size.cols, baseline, {}, reference, threads);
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
        laserScan(in, extremes);
        const auto finished = std::chrono::steady_clock::now();
        std::fprintf(stderr, "GlobalMax %s at frame %d; Set 0 scan %.3f s; laser scan %.3f s\n",
                     std::to_string(maximum.GlobalMax).c_str(), maximum.MaxFrame,
                     std::chrono::duration<double>(scanned - started).count(),
                     std::chrono::duration<double>(finished - scanned).count());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", core::describeException(e).c_str());
        return 1;
    }
    return 0;
}
