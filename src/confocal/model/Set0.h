#pragma once

#include "confocal/model/ConfocalState.h"
#include "confocal/model/SeriesScan.h"
#include "core/MatrixText.h"

#include <functional>
#include <string>

namespace zendral::confocal {

// What "Set 0" needs of its window, and what it shows there.
struct Set0Window {
    Series series;          // the frame list
    int selected = -1;      // the selected entry, -1 for none
    bool noOffset = false;  // "No offset" ticked
    bool automatic = false; // "Auto" ticked and the automatic-run flag set
    std::string frameField; // the frame selector's text (read, and written back)
    // The rows and columns of a file (the newest analysis window's matrix-size routine).
    std::function<core::MatrixTextSize(const std::filesystem::path&)> sizeOf;
    std::function<void(const std::string&)> message; // a message box
    std::function<void(const std::string&)> status;  // the analysis window's status line
    // The checking-data progress window: opened with its maximum, moved to a position with its label,
    // closed (also when an error ends the scan).
    std::function<void(int maximum)> progressOpen;
    std::function<void(int position, const std::string& label)> progressStep;
    std::function<void()> progressClose;
    bool showEnabled = false, convEnabled = false;
};

// "Set 0": the baseline frames of the chosen entry (entry 0 with "No offset" or in an automatic run; zeros
// with "No offset"), then the scan of the window's series for its largest value, which goes into
// GlobalMax and the frame selector. With no entry selected and neither "No offset" nor automatic: "No
// selected file". The series' folders are held for reading (SeriesReadLock) while files are read, from
// the first read of the baseline to its end and from the first read of the scan to its end, never while
// a message box waits: a run writing into one refuses the reading, naming it, and a run started while a
// message box waits goes ahead. Frames whose size does not fit in memory are refused before the baseline
// changes (frames of the scan's size, when it differs, before the scan), and so are frames of the scan's
// size that the baseline cannot normalise, naming both files; a frame file that cannot be read is named
// in the status line, and one that holds more than the scan's size also names the file the scan takes
// its size from.
void set0(SeriesState& state, Baseline& baseline, Set0Window& window, bool reference = false);

} // namespace zendral::confocal
