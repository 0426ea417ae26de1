#pragma once

#include "charts/model/SurfaceSeries.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zendral::analysis {

using charts::SurfaceSeries;

// What all analysis windows share.
struct AnalysisState {
    std::string OpenedFile;              // the file chosen with "Open file...", or "No opened file"
    double MaxZ = 0, MinZ = 0, MedZ = 0; // the last statistics
    bool CutActive = false;              // the cut menu is open and clicks pick limits
    bool SecondClick = false;            // the next click sets the second limit
    int CrossCount = 0;                  // crosses drawn since the chart was last redrawn
    std::optional<double> FirstPick;     // the axis value of the first limit picked for this cut, if any
    std::string OpenedProfilePath;       // the profile file chosen with "Open profile:"
};

inline constexpr const char* kNoOpenedFile = "No opened file";

// Adds every number of a matrix text as a surface point: X its place in its row, Y its value, Z its row.
// The grammar is the number reader's, but "+" is skipped (1E+5 is 1E5); a number that does not convert
// ends the scan with the points before it added.
void plotMatrixText(std::string_view text, SurfaceSeries& series);
void plotMatrixFile(const std::filesystem::path& name, SurfaceSeries& series);

// The matrix-size routine: the rows of a matrix text file and the largest number of values in a row.
struct MatrixFileSize {
    int cols = 0;
    int rows = 0;
};
MatrixFileSize file_size(const std::filesystem::path& name);

// The test surface: X = i, Y = 10·i·j, Z = j for i, j = 0 … 10 (121 points).
void addTestSurface(SurfaceSeries& series);

// Largest, smallest and mean value (sum / count: NaN for an empty series).
struct SurfaceStatistics {
    double max = 0, min = 0, mean = 0;
};
SurfaceStatistics statistics(const SurfaceSeries& series);

// The row whose value in data column `column` lies closest above `level` and the one closest below, and
// the rounded middle of the two (halves to even). When only one side has a row, that row; when neither,
// row 0.
int searchzvalue(const SurfaceSeries& series, int column, double level);

enum class CutType { None, X, Y };

// Refuses a cut that would hold nothing, before anything is made: one without a cut type, and one whose
// first limit lies past its second (no column of an X cut, no row of a Y cut between them); the message
// names the limits.
void requireCutBand(CutType type, int first, int second);

// Adds the cut between the limits to `cut`: an X cut keeps data columns first … second of every row, a Y
// cut rows first … second of every column, with the positions of the analysis surface. A missing cell
// ends it with "No value found at XZ: %d %d", the points before it added.
void buildCut(const SurfaceSeries& source, CutType type, int first, int second, SurfaceSeries& cut);

// The cut file: one line per grid row, values two spaces apart, CR LF between lines and nothing after
// the last value.
std::string cutFileText(const SurfaceSeries& cut, char decimalSeparator);

enum class ProfileType { None, X, Y };

// Calls add(position, value) for each point of a profile: an X profile runs along row `position` over
// data columns first … second, a Y profile along column `position` over rows first … second.
void forEachProfilePoint(const SurfaceSeries& series, ProfileType type, int first, int second, int position,
                         const std::function<void(int, double)>& add);

// The profile file's text of these values: each followed by one space, no line end.
std::string profileText(const std::vector<double>& values, char decimalSeparator);

// Reads a profile file's text, calling add(index, value) for each value: digits, ".", "-" and "E" (a
// comma as ".") make numbers, and so do the words "INF", "-INF" and "NAN"; a space ends one, every other
// character is skipped; the last number of the text counts without a space after it. A number that does
// not convert ends the read.
void readProfileText(std::string_view text, const std::function<void(int, double)>& add);

} // namespace zendral::analysis
