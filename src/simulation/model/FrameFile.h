#pragma once

#include "core/Matrix.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace zendral::simulation {

// The text of a frame: rows lines, each holding the row's values mirrored about its first point
// (columns cols-1 … 1, then 0 … cols-1), every value followed by TAB and every line ended by CR LF.
//     row (1, 2, 3)  ->  3 TAB 2 TAB 1 TAB 2 TAB 3 TAB CR LF
std::string frameText(int rows, int cols, const core::TMatrix& matrix, char decimalSeparator);

// The bytes the frame text of rows x cols may take before it is cut to what was written: room for the
// longest text of every value, its TAB and the line ends (64 bits; saturates).
std::uint64_t frameTextCapacity(std::int64_t rows, std::int64_t cols);

// The frame file's name: folder, then "Buffer_", the label, the step and ".txt".
std::filesystem::path frameFileName(const std::filesystem::path& folder, int step, const std::string& label);

// Writes the frame file of a step into folder, replacing one of that name. The text is built before the
// file is created, so a file that cannot be created stays as it was.
void SaveMatrix2_LABEL(const std::filesystem::path& folder, int rows, int cols, int step,
                       const core::TMatrix& matrix, const std::string& label, char decimalSeparator);

} // namespace zendral::simulation
