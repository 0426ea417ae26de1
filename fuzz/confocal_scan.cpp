// A frame series through "Set 0" and the laser scan, on a few tiny frames.
//
// Input: the number of frames, the selected entry, the switches ("No offset", automatic, slice files),
// the frame selector's index, the scan's radius, depth and step, then the frames' texts separated by
// form feeds (^L). Frames are bounded to 8 rows and 24 columns and the radius to 1, so that one input
// runs in a fraction of a second.
// - "Set 0" on several threads and the straightforward scan on one give the same baseline, largest
//   value, frame selector, messages and error.
// - The laser scan on several threads and the straightforward scan give the same files byte for byte,
//   the same table and the same error.
// The straightforward scans run only on the smallest inputs, where they stay cheap.
// - The data file sizes as one line per frame of K + 1 values and reads back as the table.
// - Frames beyond the bounds go through "Set 0" alone, under a small memory (1 MB): when the baseline's
//   size needs more, it is refused before anything is read, naming the file (a ragged frame of one long
//   row and many short ones sizes as far more cells than it holds).

#include "FuzzSupport.h"

#include "analysis/model/Analysis.h"
#include "confocal/model/LaserScan.h"
#include "confocal/model/Set0.h"
#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/MemoryBudget.h"
#include "core/TextFile.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace zendral;
using namespace zendral::confocal;

namespace {

constexpr int kMaxFrames = 3;
constexpr int kMaxRows = 8;
constexpr int kMaxColumns = 24;
// The straightforward scans turn every ring of every frame (196 angles in extended precision per row and
// column) and the straightforward laser scan samples the sphere (196 × 196 angles per shell) at every
// position of every frame: they run only up to this many frame cells and shell samplings.
constexpr long long kReferenceCells = 64;
constexpr long long kReferenceSamplings = 1;
constexpr std::uint64_t kSmallMemory = 1 << 20;

struct Set0Outcome {
    SeriesState state;
    Baseline baseline;
    Set0Window window;
    std::vector<std::string> said;
    std::string error;
};

Set0Outcome runSet0(const Series& series, int selected, bool noOffset, bool automatic,
                    const std::string& frameField, bool reference) {
    Set0Outcome out;
    Set0Window& w = out.window;
    w.series = series;
    w.selected = selected;
    w.noOffset = noOffset;
    w.automatic = automatic;
    w.frameField = frameField;
    w.sizeOf = [](const std::filesystem::path& p) {
        const analysis::MatrixFileSize s = analysis::file_size(p);
        return core::MatrixTextSize{s.rows, s.cols};
    };
    w.message = [&out](const std::string& t) { out.said.push_back("message " + t); };
    w.status = [&out](const std::string& t) { out.said.push_back("status " + t); };
    w.progressStep = [&out](int position, const std::string& label) {
        out.said.push_back("progress " + std::to_string(position) + " " + label);
    };
    try {
        set0(out.state, out.baseline, w, reference);
    } catch (const core::ZendralError& e) {
        out.error = e.what();
    }
    return out;
}

void compareSet0(const Set0Outcome& fast, const Set0Outcome& ref) {
    FUZZ_CHECK(fast.error == ref.error,
               "Set 0 fails with '" + fast.error + "', the reference with '" + ref.error + "'");
    FUZZ_CHECK(fast.said == ref.said, "Set 0 says other things than the reference");
    FUZZ_CHECK(fuzz::sameValue(fast.state.GlobalMax, ref.state.GlobalMax), "GlobalMax differs");
    FUZZ_CHECK(fast.state.ZeroSet == ref.state.ZeroSet && fast.state.ZeroIndex == ref.state.ZeroIndex,
               "ZeroSet or ZeroIndex differs");
    FUZZ_CHECK(fast.window.frameField == ref.window.frameField, "the frame selector differs");
    FUZZ_CHECK(fuzz::sameMatrix(fast.baseline.ZeroFrame, ref.baseline.ZeroFrame) &&
                   fuzz::sameMatrix(fast.baseline.NormFrame, ref.baseline.NormFrame),
               "the baseline differs");
}

std::optional<std::string> fileText(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) return std::nullopt;
    return core::readWholeFile(path);
}

struct ScanOutcome {
    std::optional<LaserScanResult> result;
    std::string error;
    std::vector<std::optional<std::string>> files; // log, data file, partial log, slice files
};

ScanOutcome runLaser(const Series& series, int R, int C, const Baseline& baseline, const LaserParameters& p,
                     bool slices, bool reference) {
    const std::string name = reference ? "reference" : "fast";
    const std::filesystem::path base = fuzz::scratchFolder() / name;
    LaserScanInput in;
    in.series = series;
    in.R = R;
    in.C = C;
    in.baseline = &baseline;
    in.parameters = p;
    in.base = base.string();
    in.sliceFile = [&](int f) {
        return slices ? (fuzz::scratchFolder() / (name + "Conv" + std::to_string(f) + ".txt")).string()
                      : std::string();
    };
    in.startText = "01/02/2027 03:04:05";
    in.finishText = [] { return std::string("01/02/2027 03:04:06"); };
    in.reference = reference;
    ScanOutcome out;
    ConvolutionExtremes extremes;
    const std::string partial = partialLogName(base.string());
    try {
        out.result = laserScan(in, extremes);
    } catch (const core::ZendralError& e) {
        // The same words for both ways: the name of the log a stopped scan keeps is its own.
        out.error = e.what();
        if (const size_t at = out.error.find(partial); at != std::string::npos)
            out.error.replace(at, partial.size(), "PARTIAL");
    }
    out.files.push_back(fileText(base.string() + ".txt"));
    out.files.push_back(fileText(base.string() + "_OnlyData.txt"));
    out.files.push_back(fileText(partial));
    for (size_t f = 0; f < series.size(); ++f)
        out.files.push_back(fileText(fuzz::scratchFolder() / (name + "Conv" + std::to_string(f) + ".txt")));
    return out;
}

void checkDataFile(const ScanOutcome& scan, int n) {
    if (!scan.result) return;
    const LaserScanResult& r = *scan.result;
    FUZZ_CHECK(scan.files[1].has_value(), "a finished scan left no data file");
    FUZZ_CHECK(r.points.size() == static_cast<size_t>(n) * (r.K + 1), "the chart's point count");
    const std::string& data = *scan.files[1];
    const core::MatrixTextSize size = core::measureMatrixText(data);
    FUZZ_CHECK(size.rows == n && size.cols == r.K + 1,
               "the data file sizes as " + std::to_string(size.rows) + " x " + std::to_string(size.cols));
    const core::TMatrix back = core::readMatrixText(data, n, r.K + 1, "data");
    for (int c = 0; c < n; ++c)
        for (int s = 0; s <= r.K; ++s)
            FUZZ_CHECK(fuzz::sameValue(back[c][s], fuzz::writtenAndRead(r.ScanTable[s][c])),
                       "the data file's value " + std::to_string(c) + "," + std::to_string(s));
}

void clearScratch() {
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::scratchFolder()))
        std::filesystem::remove(entry.path());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192) return 0;
    fuzz::FuzzInput input(data, size);
    const int n = input.inRange(1, kMaxFrames);
    const int selected = input.inRange(-1, n - 1);
    const std::uint8_t switches = input.byte();
    const bool noOffset = switches & 1, automatic = switches & 2, slices = switches & 4;
    const int frameIndex = input.inRange(-1, n + 1);
    const std::string frameField = frameIndex < 0 ? "first" : std::to_string(frameIndex);
    LaserParameters p;
    p.Rad = input.inRange(-1, 1);
    p.Pos = input.inRange(-3, 6);
    p.Step = input.inRange(-1, 5);

    clearScratch();
    const std::vector<std::string_view> texts = fuzz::split(input.rest(), '\f', n);
    Series series;
    std::vector<core::MatrixTextSize> sizes;
    long long cells = 0;
    bool beyond = false;
    for (int f = 0; f < n; ++f) {
        const std::string_view text = f < static_cast<int>(texts.size()) ? texts[f] : std::string_view();
        const core::MatrixTextSize s = core::measureMatrixText(text);
        beyond = beyond || s.rows > kMaxRows || s.cols > kMaxColumns;
        cells = std::max(cells, static_cast<long long>(s.rows) * s.cols);
        sizes.push_back(s);
        series.push_back(fuzz::scratchFile("frame" + std::to_string(f) + ".txt", text));
    }
    if (beyond) {
        const core::AvailableMemorySource saved = core::availableMemorySource();
        core::availableMemorySource() = [] { return kSmallMemory; };
        const Set0Outcome big = runSet0(series, selected, noOffset, automatic, frameField, false);
        core::availableMemorySource() = saved;
        if (selected < 0 && !noOffset && !automatic) return 0; // "No selected file"
        const int zero = noOffset || automatic ? 0 : selected;
        const core::MatrixTextSize& s = sizes[static_cast<size_t>(zero)];
        const bool refused = big.error.starts_with("\"Set 0\" on frames the size of \"" +
                                                   series[static_cast<size_t>(zero)].string() + "\"");
        FUZZ_CHECK(refused == (set0Memory(s.rows, s.cols, 1) > kSmallMemory),
                   "Set 0 on frames of " + std::to_string(s.rows) + " x " + std::to_string(s.cols) + ": " +
                       big.error);
        FUZZ_CHECK(!refused || (!big.state.ZeroSet && big.baseline.ZeroFrame.empty()),
                   "a refused Set 0 changed the baseline");
        return 0;
    }

    // The scan as the program starts it: the size of the series' first file.
    const analysis::MatrixFileSize first = analysis::file_size(series[0]);
    const bool cheap = n * cells <= kReferenceCells;

    const Set0Outcome fast = runSet0(series, selected, noOffset, automatic, frameField, false);
    if (cheap) compareSet0(fast, runSet0(series, selected, noOffset, automatic, frameField, true));
    if (!fast.state.ZeroSet) return 0;

    const ScanOutcome scan = runLaser(series, first.rows, first.cols, fast.baseline, p, slices, false);
    checkDataFile(scan, n);
    const long long K = laserK(first.cols, p);
    const long long samplings = K < 0 ? 0 : static_cast<long long>(n) * (K + 1) * std::max(p.Rad, 0);
    if (cheap && samplings <= kReferenceSamplings) {
        const ScanOutcome straight = runLaser(series, first.rows, first.cols, fast.baseline, p, slices, true);
        FUZZ_CHECK(scan.error == straight.error,
                   "the scan fails with '" + scan.error + "', the reference with '" + straight.error + "'");
        FUZZ_CHECK(scan.files == straight.files, "the scan's files differ from the reference's");
        if (scan.result) {
            FUZZ_CHECK(scan.result->K == straight.result->K, "K differs");
            FUZZ_CHECK(fuzz::sameMatrix(scan.result->ScanTable, straight.result->ScanTable),
                       "the table differs");
        }
    }
    return 0;
}
