#include "confocal/model/SeriesScan.h"

#include "confocal/model/OrderedParallel.h"
#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/MemoryBudget.h"

#include <cerrno>
#include <cmath>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zendral::confocal {

SeriesReadLock::SeriesReadLock(const Series& series) {
    std::set<std::filesystem::path> folders;
    const std::filesystem::path* last = nullptr; // a series is mostly of one folder
    for (const std::filesystem::path& file : series) {
        if (last && file.parent_path() == last->parent_path()) continue;
        last = &file;
        folders.insert(file.has_parent_path() ? file.parent_path() : std::filesystem::path("."));
    }
    for (const std::filesystem::path& folder : folders)
        locks_.push_back(std::make_unique<core::FolderLock>(folder, core::FolderLock::Use::Read));
}

Series numberedFrames(const std::filesystem::path& folder, long long count) {
    if (count <= 0) return {};
    // Per name, twice (the list and the scan's copy of it): the path, its text, and the list of its parts
    // that the path keeps (a path and a position per part, each part's text on its own when long).
    std::uint64_t parts = 1;
    for (auto part = folder.begin(); part != folder.end(); ++part)
        ++parts;
    const std::uint64_t length = folder.native().size() + 32;
    const std::uint64_t perName = 2 * (sizeof(std::filesystem::path) + 2 * (length + 16) +
                                       parts * (sizeof(std::filesystem::path) + 8 + 16));
    const std::string series = "A series of " + std::to_string(count) + " frames";
    core::requireMemory(core::saturatingMultiply(static_cast<std::uint64_t>(count), perName), series);
    // The frames are numbered from 0 on: the last one tells whether the folder holds as many.
    const std::filesystem::path last = folder / ("Buffer_Ca" + std::to_string(count - 1) + ".txt");
    struct stat st {};
    if (::stat(last.c_str(), &st) != 0)
        throw core::ZendralError(series + " ends with " + core::quotedName(last.string()) + ": " +
                                 core::ioMessage(core::ioCodeFromErrno(errno)));
    Series frames;
    frames.reserve(static_cast<size_t>(count));
    for (long long f = 0; f < count; ++f)
        frames.push_back(folder / ("Buffer_Ca" + std::to_string(f) + ".txt"));
    return frames;
}

std::uint64_t set0Memory(int rows, int cols, int threads) {
    using core::saturatingAdd;
    using core::saturatingMultiply;
    const auto R = static_cast<std::uint64_t>(std::max(rows, 0));
    const auto C = static_cast<std::uint64_t>(std::max(cols, 0));
    const std::uint64_t frame = saturatingMultiply(saturatingMultiply(R, C), sizeof(double));
    // The baseline: a zero frame, the frame read, the offset frame and their sum; then a frame per thread.
    std::uint64_t bytes = saturatingMultiply(frame, 4 + static_cast<std::uint64_t>(std::max(threads, 1)));
    // The cross-section: a row per cell and the list of cells written (twelve bytes per cell of a slice).
    bytes = saturatingAdd(bytes, saturatingMultiply(saturatingMultiply(2 * R, 2 * R), 12));
    return saturatingAdd(bytes, volumeMemory(cols, 2LL * std::max(rows, 0), 2LL * std::max(rows, 0)));
}

int set0Threads(const std::filesystem::path& sizeFile, int rows, int cols, int threads) {
    if (threads <= 0) threads = frameThreads();
    while (threads > 1 && set0Memory(rows, cols, threads) > core::availableMemory())
        --threads;
    core::requireMemory(set0Memory(rows, cols, threads),
                        "\"Set 0\" on " + frameFileText(sizeFile.string(), rows, cols));
    return threads;
}

Baseline makeBaseline(const std::filesystem::path* zeroFile, int rows, int cols) {
    Baseline b;
    b.ZeroFrame = Frame(rows, cols);
    if (zeroFile)
        b.ZeroFrame = core::arrayfillfromfile(*zeroFile, rows, cols);
    else
        FillArrayWithCoef(b.ZeroFrame, 0);
    Frame offset(rows, cols);
    FillArrayWithCoef(offset, BaselineOffset);
    b.NormFrame = arraysum(offset, b.ZeroFrame);
    return b;
}

namespace {

// The largest value of one frame's volume.
double frameMaximumReference(const Frame& G) {
    const Volume V = datatranslate(G);
    double best = -INFINITY;
    for (size_t i = 0; i < V.size(); ++i)
        if (V.data()[i] > best) best = V.data()[i];
    return best;
}

// The largest value of each row of a frame: NaN never wins, and of equal values the first stays.
std::vector<double> rowMaxima(const Frame& G) {
    std::vector<double> maxima(static_cast<size_t>(G.rows()), -INFINITY);
    for (int r = 0; r < G.rows(); ++r) {
        const double* row = G[r];
        double best = -INFINITY;
        for (int c = 0; c < G.cols(); ++c)
            if (row[c] > best) best = row[c];
        maxima[static_cast<size_t>(r)] = best;
    }
    return maxima;
}

// The largest value of the volume from its rows' largest values: those of the rows the rebuild places,
// and the 0 of the cells it leaves empty; the same value as comparing every cell in turn.
double frameMaximum(const std::vector<double>& maxima, int cols, const CrossSection& cross) {
    if (cols == 0) return -INFINITY;
    double best = cross.hasEmptyCells() ? 0.0 : -INFINITY;
    for (const int r : cross.usedRows())
        if (maxima[static_cast<size_t>(r)] > best) best = maxima[static_cast<size_t>(r)];
    return best;
}

struct FrameOutcome {
    double maximum = -INFINITY;
    std::vector<double> rowMaxima;
    std::exception_ptr error;
};

} // namespace

SeriesMaximum scanSeriesMaximum(const Series& series, int rows, int cols, const Baseline& baseline,
                                const std::function<void(int)>& progress, bool reference, int threads,
                                int* failedFrame, const std::filesystem::path& sizeFile) {
    SeriesMaximum result;
    const int n = static_cast<int>(series.size());
    // Which rows the rebuild places is worked out by the calling thread while the workers read the first
    // frames: they hand on the largest value of every row.
    std::optional<CrossSection> cross;
    auto work = [&](int, int f) {
        FrameOutcome outcome;
        try {
            const Frame G =
                normalisedFrame(series[f], rows, cols, baseline.ZeroFrame, baseline.NormFrame, sizeFile);
            if (reference)
                outcome.maximum = frameMaximumReference(G);
            else
                outcome.rowMaxima = rowMaxima(G);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    };
    auto consume = [&](int f, FrameOutcome& outcome) {
        if (outcome.error) {
            if (failedFrame) *failedFrame = f;
            std::rethrow_exception(outcome.error);
        }
        if (!reference) {
            if (!cross) cross.emplace(rows);
            outcome.maximum = frameMaximum(outcome.rowMaxima, cols, *cross);
        }
        if (outcome.maximum > result.GlobalMax) {
            result.GlobalMax = outcome.maximum;
            result.MaxFrame = f;
        }
        if (progress) progress(f);
    };
    orderedParallel<FrameOutcome>(n, reference ? 1 : threads > 0 ? threads : frameThreads(), work, consume);
    return result;
}

} // namespace zendral::confocal
