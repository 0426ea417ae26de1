#include "confocal/model/LaserScan.h"

#include "confocal/model/Blur.h"
#include "confocal/model/OrderedParallel.h"
#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/MemoryBudget.h"
#include "core/NumberText.h"
#include "core/TextFile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace zendral::confocal {

namespace {

std::string number(double v, char separator) {
    return core::realToText(v, separator);
}

// One frame of the scan, as far as it got.
struct FrameScan {
    enum Stage { Read, Normalised, Rebuilt, Convolved, Summed } stage = Read;
    std::exception_ptr error;
    ConvolutionExtremes extremes{-INFINITY, INFINITY}; // of this frame's own partial sums
    // The slice file, when asked for: written by the worker, given its name in the order of the frames
    // (a scan that stops before it removes it), or the error that writing it met.
    std::unique_ptr<core::LineWriter> slice;
    std::exception_ptr sliceError;
    std::vector<double> sums; // per scan position
};

// Writes the slice text of frame f into its file, which takes its name when the log reaches the frame.
void writeSlice(FrameScan& scan, const std::string& file, const std::string& text) {
    try {
        scan.slice = std::make_unique<core::LineWriter>(file, core::WriteErrors::InputOutput);
        scan.slice->write(text);
    } catch (...) {
        scan.slice.reset();
        scan.sliceError = std::current_exception();
    }
}

} // namespace

long long laserK(int C, const LaserParameters& p) {
    const double q = (static_cast<double>(C) - 2.0 * p.Rad) / p.Step;
    if (!std::isfinite(q)) return 0;
    return static_cast<long long>(std::trunc(q));
}

double sum3d(const Volume& v) {
    double sum = 0;
    for (size_t i = 0; i < v.size(); ++i)
        sum += v.data()[i];
    return sum;
}

namespace {

// How many frames' results the workers may keep ahead of the log, per worker: enough that a worker held
// back by the system for a while does not stop the others.
constexpr int kResultsAheadPerWorker = 4;

// The bytes a scan needs, in two parts: what grows with the scan positions (the table, the chart's points,
// the sphere's cells at every position and the sums of the frames in hand) and what grows with the frames'
// size (per worker the text of a frame file, its frames, its blur and a slice file's text, and the slice
// texts of the frames in hand). Everything a scan allocates is counted, up to a few hundred bytes per file
// it writes, but the result chart's picture, which the caller makes.
struct ScanMemory {
    std::uint64_t positions = 0, frames = 0;
};
ScanMemory scanMemory(const LaserScanInput& in, long long positions, int workers, std::uint64_t sphereCount) {
    using core::saturatingAdd;
    const auto times = [](std::uint64_t a, std::uint64_t b, std::uint64_t c = 1) {
        return core::saturatingMultiply(core::saturatingMultiply(a, b), c);
    };
    const std::uint64_t n = in.series.size(), P = static_cast<std::uint64_t>(std::max(positions, 0LL));
    const std::uint64_t R = static_cast<std::uint64_t>(std::max(in.R, 0));
    const std::uint64_t C = static_cast<std::uint64_t>(std::max(in.C, 0));
    const std::uint64_t W = static_cast<std::uint64_t>(std::max(workers, 1));
    // Frames in hand: one at a time on one thread; otherwise those the workers may keep ahead of the log,
    // besides the one being logged.
    const std::uint64_t inHand = W == 1 ? 1 : times(kResultsAheadPerWorker, W) + 1;
    // A value's text with its separator, and the texts of the files: a slice file, the data file, the log.
    constexpr std::uint64_t value = core::kMaxRealTextLength + 2;
    const std::string sliceFile = in.sliceFile ? in.sliceFile(0) : std::string();
    const std::uint64_t sliceText = sliceFile.empty() ? 0 : times(R, saturatingAdd(times(C, value), 2));
    const std::uint64_t dataText = times(n, saturatingAdd(times(P, value), 2));
    const std::uint64_t logText = saturatingAdd(saturatingAdd(512 + in.startText.size(), dataText),
                                                times(n, 256 + times(P, value + 40)));
    // A file's writer keeps its name as given, as it is made and the hidden name of its text, each with
    // the parts of its path (a frame number's digits and the hidden name's additions: 64 bytes at most);
    // and the text it gathers into blocks of 64 KB, whose room may reach twice the block.
    constexpr std::uint64_t kBlock = 1 << 16;
    const auto names = [&](const std::string& name) {
        const std::uint64_t parts = static_cast<std::uint64_t>(std::count(name.begin(), name.end(), '/')) + 2;
        return times(3,
                     2 * (name.size() + 64) + 16 + parts * (sizeof(std::filesystem::path) + sizeof(size_t)));
    };
    const auto writer = [&](std::uint64_t text) {
        return saturatingAdd(names(in.base + "_OnlyData.txt"), times(2, std::min(text, kBlock)));
    };
    const std::uint64_t sliceNames = sliceFile.empty() ? 0 : names(sliceFile);

    ScanMemory need;
    // The table, the chart's points, the log and the data file; the bookkeeping of the workers.
    need.positions = saturatingAdd(times(P, n, sizeof(double)), times(P, n, sizeof(ChartPoint)));
    need.positions = saturatingAdd(need.positions, saturatingAdd(writer(logText), writer(dataText)));
    if (W > 1) need.positions = saturatingAdd(need.positions, times(n, sizeof(std::optional<FrameScan>) + 8));
    // The sums of the frames in hand.
    need.positions = saturatingAdd(need.positions, times(inHand, P, sizeof(double)));
    // Per worker: the text of a frame file as the reader keeps it (on a thread that has read nothing yet,
    // and while its room grows, the old room beside the new); three frames (read, less the baseline,
    // divided); the slice file's text and its values.
    std::uint64_t fileSize = 0;
    if (!in.series.empty()) {
        std::error_code error;
        fileSize = std::filesystem::file_size(in.series[0], error);
        if (error) fileSize = 0;
    }
    const core::ReadRoom read = core::readRoom(fileSize);
    const std::uint64_t frame = times(R, C, sizeof(double));
    std::uint64_t worker = saturatingAdd(read.kept, times(frame, 3));
    if (!sliceFile.empty())
        worker = saturatingAdd(worker, saturatingAdd(sliceText, times(C, 3 * sizeof(double))));
    // The slice texts of the frames in hand, each kept by its writer until the log names the file (a text
    // of a block or more goes out at once).
    need.frames = times(inHand, saturatingAdd(sliceNames, std::min(sliceText, kBlock)));
    if (in.reference) {
        // The volume, the support mask and product of its convolution, the sphere's mask and its product.
        worker = saturatingAdd(worker, times(volumeMemory(in.C, 2LL * in.R, 2LL * in.R), 4));
        need.frames = saturatingAdd(need.frames, std::max(worker, read.most));
        return need;
    }
    // The rebuild's cross-section: the row each cell takes, the cells written.
    need.frames = saturatingAdd(need.frames, times(2 * R, 2 * R, sizeof(int) + sizeof(CrossSection::Cell)));
    // The sphere's offsets and its cells at every position (and the cells of one position as they are
    // found).
    need.positions = saturatingAdd(need.positions, sphereMakingBytes(in.parameters.Rad, sphereCount));
    need.positions = saturatingAdd(need.positions, times(P, sizeof(std::vector<Blur::CellRef>)));
    need.positions = saturatingAdd(need.positions, times(P, sphereCount, sizeof(Blur::CellRef)));
    need.positions = saturatingAdd(need.positions, times(sphereCount, sizeof(size_t)));
    // Each worker's blur.
    worker = saturatingAdd(worker, saturatingAdd(sizeof(Blur), Blur::workingBytes(in.C, 2 * in.R, true)));
    need.frames = saturatingAdd(need.frames, times(std::max(worker, read.most), W));
    return need;
}

std::uint64_t total(const ScanMemory& need) {
    return core::saturatingAdd(need.positions, need.frames);
}

LaserScanResult scanFrames(const LaserScanInput& in, const Sphere& sphere, ConvolutionExtremes& extremes,
                           ScanProgress* progress, long long K, int workers, core::LineWriter& log);

} // namespace

LaserScanResult laserScan(const LaserScanInput& in, ConvolutionExtremes& extremes, ScanProgress* progress) {
    const SeriesReadLock lock(in.series);
    const LaserParameters& p = in.parameters;
    const int n = static_cast<int>(in.series.size());
    const long long K = laserK(in.C, p);
    if (K < 0 || K > 2147483646) throw core::ZendralError("Range check error");

    // Every frame is read at the size of the first; frames of that size that the baseline cannot
    // normalise are refused before any file, naming the first frame.
    const Frame& zero = in.baseline->ZeroFrame;
    if (!in.series.empty() && (in.R > zero.rows() || in.C > zero.cols())) {
        const std::string error = "A frame of " + std::to_string(in.R) + " x " + std::to_string(in.C) +
                                  " values, the size the scan takes from " +
                                  core::quotedName(in.series[0].string()) +
                                  ", does not fit the baseline frame of " + std::to_string(zero.rows()) +
                                  " x " + std::to_string(zero.cols());
        if (progress) progress->frameFailed(in.series[0].string(), error);
        throw core::ZendralError(error);
    }

    // As many workers as the cores allow and the memory holds; none at all is refused before any file,
    // naming what makes the scan large: its positions, or its frames.
    const Sphere sphere = in.reference ? Sphere{{}, offsetBound(p.Rad)} : sphereOf(p.Rad);
    int workers = in.reference ? 1 : in.threads > 0 ? in.threads : frameThreads();
    while (workers > 1 && total(scanMemory(in, K + 1, workers, sphere.count)) > core::availableMemory())
        --workers;
    const ScanMemory need = scanMemory(in, K + 1, workers, sphere.count);
    if (need.positions >= need.frames)
        core::requireMemory(total(need), "A laser scan with Radium = " + std::to_string(p.Rad) +
                                             " and Step = " + std::to_string(p.Step) + ", at " +
                                             std::to_string(K + 1) + " positions over " + std::to_string(n) +
                                             " frames,");
    else
        core::requireMemory(total(need),
                            "A laser scan of " + (in.series.empty()
                                                      ? frameSizeText(in.R, in.C)
                                                      : frameFileText(in.series[0].string(), in.R, in.C)));

    // The result file, the data file and the bitmap are one set: their names are checked before the
    // first is made, and they take them together at the end. A scan that stops leaves the earlier set as
    // it was and keeps its own log, as far as it got, beside it under a name of its own.
    core::checkFileName(in.base + ".txt", core::WriteErrors::InputOutput);
    core::checkFileName(in.base + "_OnlyData.txt", core::WriteErrors::InputOutput);
    if (in.picture) core::checkFileName(in.base + ".bmp", core::WriteErrors::Stream);
    core::LineWriter log(in.base + ".txt");
    try {
        return scanFrames(in, sphere, extremes, progress, K, workers, log);
    } catch (const std::exception& e) {
        const std::string partial = partialLogName(in.base);
        if (!log.keepAs(partial)) throw;
        throw core::ZendralError(core::describeException(e) + "\n" + partialLogNote(partial));
    }
}

namespace {

LaserScanResult scanFrames(const LaserScanInput& in, const Sphere& sphere, ConvolutionExtremes& extremes,
                           ScanProgress* progress, long long K, int workers, core::LineWriter& log) {
    const LaserParameters& p = in.parameters;
    const int n = static_cast<int>(in.series.size());
    LaserScanResult result;
    result.K = static_cast<int>(K);
    const int positions = result.K + 1;
    result.ScanTable = core::TMatrix(positions, n);
    const char sep = in.decimalSeparator;

    log.line("#######Final result#######");
    log.line("Start time: " + in.startText);
    log.line("Rad=" + std::to_string(p.Rad) + "; Position=" + std::to_string(p.Pos) +
             "; Step=" + std::to_string(p.Step));
    log.line(std::to_string(n) + " files");

    // The sphere's cells at every position, made once (the straightforward way makes a mask per position),
    // as places of the blurred volume that each worker keeps.
    std::unique_ptr<CrossSection> cross;
    std::vector<std::vector<Blur::CellRef>> cells;
    if (!in.reference) {
        cross = std::make_unique<CrossSection>(in.R);
        const BlurShape shape(in.C, 2 * in.R);
        const int side = 2 * in.R;
        cells.reserve(static_cast<size_t>(positions));
        for (int s = 0; s < positions; ++s) {
            const std::vector<size_t> found = cellsFrom(sphere.offsets, s, p, in.C, in.R);
            std::vector<Blur::CellRef> refs;
            refs.reserve(found.size());
            for (const size_t cell : found) {
                const int b = static_cast<int>(cell % side), a = static_cast<int>(cell / side % side);
                const int x = static_cast<int>(cell / side / side);
                refs.push_back(Blur::ref(shape, *cross, in.C, x, a, b));
            }
            cells.push_back(std::move(refs));
        }
    }
    std::vector<Blur> blurs(static_cast<size_t>(workers));

    auto work = [&](int worker, int f) {
        FrameScan scan;
        try {
            const Frame F = readSeriesFrame(in.series[f], in.R, in.C, in.series[0]);
            scan.stage = FrameScan::Normalised;
            const Frame G = arraydiv(arrayrest(F, in.baseline->ZeroFrame), in.baseline->NormFrame);
            scan.stage = FrameScan::Rebuilt;
            const std::string sliceFile = in.sliceFile ? in.sliceFile(f) : std::string();
            const bool slice = !sliceFile.empty();
            scan.sums.resize(static_cast<size_t>(positions));
            if (in.reference) {
                Volume V = datatranslate(G);
                convolucion(V, scan.extremes, nullptr, true);
                scan.stage = FrameScan::Convolved;
                if (slice) writeSlice(scan, sliceFile, convolutionSliceText(V, sep));
                for (int s = 0; s < positions; ++s)
                    scan.sums[s] = sum3d(array4dmult(sphereMask(s, p, in.C, in.R), V));
            } else {
                // The blurred volume stays in the worker's blur, which knows its cells by place.
                Blur& blur = blurs[static_cast<size_t>(worker)];
                blur.frame(G, *cross, scan.extremes);
                scan.stage = FrameScan::Convolved;
                if (slice)
                    writeSlice(scan, sliceFile,
                               convolutionSliceText(
                                   in.C, 2 * in.R,
                                   [&](int x, int a, int b) {
                                       return blur.value(Blur::ref(blur.shape(), *cross, in.C, x, a, b));
                                   },
                                   sep));
                // Only the sphere's cells can add anything: the rest add 0 × value, which is 0 unless
                // the value is infinite or NaN, and then the whole sum is NaN.
                for (int s = 0; s < positions; ++s) {
                    double sum = 0;
                    std::uint64_t inside = 0;
                    for (const Blur::CellRef& cell : cells[s]) {
                        const double value = blur.value(cell);
                        sum += value;
                        inside += std::isfinite(value) ? 0 : 1;
                    }
                    scan.sums[s] = blur.nonFiniteCells() > inside ? NAN : sum;
                }
            }
            scan.stage = FrameScan::Summed;
        } catch (...) {
            scan.error = std::current_exception();
        }
        return scan;
    };

    auto consume = [&](int f, FrameScan& scan) {
        log.line("");
        log.line("File " + std::to_string(f));
        auto failAt = [&](FrameScan::Stage stage) {
            if (!scan.error || scan.stage != stage) return;
            // The frame file itself could not be read or normalised: the progress names it.
            if (progress && stage <= FrameScan::Normalised) {
                try {
                    std::rethrow_exception(scan.error);
                } catch (const std::exception& e) {
                    progress->frameFailed(in.series[f].string(), core::describeException(e));
                } catch (...) {
                }
            }
            std::rethrow_exception(scan.error);
        };
        failAt(FrameScan::Read);
        log.line("Array filled");
        failAt(FrameScan::Normalised);
        log.line("Normalized");
        log.line("Fiber loaded");
        extremes.merge(scan.extremes);
        failAt(FrameScan::Rebuilt);
        if (scan.sliceError) std::rethrow_exception(scan.sliceError);
        if (scan.slice) scan.slice->close();
        log.line("Convolution applied");
        log.line("Max=" + number(extremes.ConvMax, sep) + "; Min=" + number(extremes.ConvMin, sep));
        log.line("");
        failAt(FrameScan::Convolved);
        if (progress) progress->frameStart(f, n, result.K);
        for (int s = 0; s < positions; ++s) {
            const double v = scan.sums[s];
            result.ScanTable[result.K - s][n - 1 - f] = v;
            log.line("Added " + number(v, sep) + " to sum " + std::to_string(s) + "," + std::to_string(f));
            if (progress) progress->position(s);
        }
        if (progress) progress->frameEnd(f);
    };
    orderedParallel<FrameScan>(n, workers, work, consume, kResultsAheadPerWorker * workers);

    if (progress) progress->tableStart();
    core::LineWriter data(in.base + "_OnlyData.txt");
    log.line("");
    log.line("#######Array#######");
    result.points.reserve(static_cast<size_t>(n) * static_cast<size_t>(positions));
    for (int c = 0; c < n; ++c) {
        std::string line;
        for (int r = 0; r < positions; ++r) {
            if (r > 0) line += "  ";
            line += number(result.ScanTable[r][c], sep);
            result.points.push_back({double(r), result.ScanTable[r][c], double(c)});
        }
        log.line(line);
        data.line(line);
    }
    log.line("");
    log.line("Finish time: " + (in.finishText ? in.finishText() : std::string()));
    std::optional<core::LineWriter> picture;
    if (in.picture) {
        picture.emplace(in.base + ".bmp", core::WriteErrors::Stream);
        picture->write(in.picture(result));
    }
    core::closeTogether({&log, &data, picture ? &*picture : nullptr});
    return result;
}

} // namespace

std::uint64_t laserScanMemory(const LaserScanInput& in, int workers) {
    const std::uint64_t sphere =
        in.reference ? offsetBound(in.parameters.Rad) : sphereOf(in.parameters.Rad).count;
    return total(scanMemory(in, std::max(laserK(in.C, in.parameters), 0LL) + 1, workers, sphere));
}

std::string partialLogName(const std::string& base) {
    return base + "_partial.txt";
}

std::string partialLogNote(const std::string& partialLog) {
    return "The scan's log up to the error is in " + core::quotedName(partialLog);
}

} // namespace zendral::confocal
