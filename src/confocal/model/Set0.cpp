#include "confocal/model/Set0.h"

#include "core/Errors.h"
#include "core/TextConvert.h"

#include <optional>

namespace zendral::confocal {

namespace {

const std::filesystem::path& entry(const Series& series, long long index) {
    if (index < 0 || index >= static_cast<long long>(series.size()))
        throw core::ZendralError("List index out of bounds (" + std::to_string(index) + ")");
    return series[static_cast<size_t>(index)];
}

// The status line's text for a frame file that cannot be read: the message box keeps the error's own
// text, the status line names the file.
std::string errorIn(const std::filesystem::path& file, const std::exception& e) {
    return "Error in " + core::quotedName(file.string()) + ": " + core::describeException(e);
}

// The progress window goes however the scan ends.
struct ProgressWindow {
    Set0Window& window;
    bool open = false;
    ~ProgressWindow() {
        if (open && window.progressClose) window.progressClose();
    }
};

} // namespace

void set0(SeriesState& state, Baseline& baseline, Set0Window& window, bool reference) {
    auto say = [&window](const std::string& text) {
        if (window.message) window.message(text);
    };
    auto status = [&window](const std::string& text) {
        if (window.status) window.status(text);
    };
    state.ZeroIndex = 0;
    if (window.selected < 0 && !window.noOffset && !window.automatic) {
        say("No selected file");
    } else {
        state.ZeroIndex = window.noOffset || window.automatic ? 0 : window.selected;
        // No run writes into the series' folders while they are read; one that does refuses "Set 0" here.
        // The folders are held only while files are read, not while a message box waits for the user.
        std::optional<SeriesReadLock> reading;
        reading.emplace(window.series);
        const std::filesystem::path& zeroFile = entry(window.series, state.ZeroIndex);
        const core::MatrixTextSize zeroSize = window.sizeOf(zeroFile);
        // Frames that cannot fit are refused before anything is read or changes.
        int threads = set0Threads(zeroFile, zeroSize.rows, zeroSize.cols, reference ? 1 : 0);
        try {
            baseline = makeBaseline(window.noOffset ? nullptr : &zeroFile, zeroSize.rows, zeroSize.cols);
        } catch (const std::exception& e) {
            if (!window.noOffset) status(errorIn(zeroFile, e));
            throw;
        }
        reading.reset();
        const int count = static_cast<int>(window.series.size());
        if (!window.automatic)
            say(std::to_string(count) + " files found. Checking data may take several minutes");

        // The scan for the largest value, at the size of the entry before the selected frame.
        state.GlobalMax = -1000000;
        const long long frame = core::textToInt(window.frameField);
        const std::filesystem::path& sizeFile = entry(window.series, frame - 1);
        reading.emplace(window.series);
        const core::MatrixTextSize size = window.sizeOf(sizeFile);
        if (size.rows != zeroSize.rows || size.cols != zeroSize.cols)
            threads = set0Threads(sizeFile, size.rows, size.cols, reference ? 1 : 0);
        // Frames of a size larger than the baseline's cannot be normalised, whichever they are: the file
        // that gives them their size is at fault.
        if (size.rows > zeroSize.rows || size.cols > zeroSize.cols) {
            const std::string error =
                "A frame of " + std::to_string(size.rows) + " x " + std::to_string(size.cols) +
                " values, the size the scan takes from " + core::quotedName(sizeFile.string()) +
                ", does not fit the baseline frame of " + std::to_string(zeroSize.rows) + " x " +
                std::to_string(zeroSize.cols) + ", the size of " + core::quotedName(zeroFile.string());
            status(errorIn(sizeFile, core::ZendralError(error)));
            throw core::ZendralError(error);
        }
        ProgressWindow progress{window};
        if (window.progressOpen) {
            window.progressOpen(count);
            progress.open = true;
        }
        status("Checking data, please wait");
        int position = 1;
        int failed = -1;
        SeriesMaximum maximum;
        try {
            maximum = scanSeriesMaximum(
                window.series, size.rows, size.cols, baseline,
                [&](int f) {
                    if (f < count - 1 && window.progressStep) {
                        ++position;
                        window.progressStep(position, "File " + std::to_string(position) + " of " +
                                                          std::to_string(count));
                    }
                },
                reference, threads, &failed, sizeFile);
        } catch (const std::exception& e) {
            if (failed >= 0) status(errorIn(window.series[static_cast<size_t>(failed)], e));
            throw;
        }
        reading.reset();
        state.GlobalMax = maximum.GlobalMax;
        if (window.progressStep) window.progressStep(position, "");
        progress.open = false;
        if (window.progressClose) window.progressClose();
        window.frameField.clear();
        status("Finished");
        if (!window.automatic) say("Max value found at frame " + std::to_string(maximum.MaxFrame));
        window.frameField = std::to_string(maximum.MaxFrame);
        window.convEnabled = true;
        state.ZeroSet = true;
    }
    window.showEnabled = true;
    window.convEnabled = true;
}

} // namespace zendral::confocal
