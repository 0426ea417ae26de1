#include "simulation/model/FrameFile.h"

#include "core/NumberText.h"
#include "core/TextFile.h"

#include <vector>

namespace zendral::simulation {

std::string frameText(int rows, int cols, const core::TMatrix& matrix, char decimalSeparator) {
    std::string text;
    if (rows <= 0 || cols <= 0) {
        // Every line still ends; with no columns a line holds no values.
        for (int r = 0; r < rows; ++r)
            text += core::kLineEnd;
        return text;
    }
    // Each value stands twice in its line (but column 0), so it is formatted once and copied.
    std::vector<char> texts(static_cast<size_t>(cols) * core::kMaxRealTextLength);
    std::vector<int> lengths(cols);
    text.reserve(static_cast<size_t>(rows) * (2 * cols) * 12);
    for (int r = 0; r < rows; ++r) {
        const double* row = matrix[r];
        for (int j = 0; j < cols; ++j) {
            char* slot = texts.data() + static_cast<size_t>(j) * core::kMaxRealTextLength;
            lengths[j] = static_cast<int>(core::formatReal(row[j], decimalSeparator, slot) - slot);
        }
        auto put = [&](int j) {
            text.append(texts.data() + static_cast<size_t>(j) * core::kMaxRealTextLength, lengths[j]);
            text.push_back('\t');
        };
        for (int j = cols - 1; j >= 1; --j)
            put(j);
        for (int j = 0; j < cols; ++j)
            put(j);
        text += core::kLineEnd;
    }
    return text;
}

std::filesystem::path frameFileName(const std::filesystem::path& folder, int step, const std::string& label) {
    return folder / ("Buffer_" + label + std::to_string(step) + ".txt");
}

void SaveMatrix2_LABEL(const std::filesystem::path& folder, int rows, int cols, int step,
                       const core::TMatrix& matrix, const std::string& label, char decimalSeparator) {
    const std::string text = frameText(rows, cols, matrix, decimalSeparator);
    core::writeWholeFile(frameFileName(folder, step, label), text, core::WriteErrors::Stream);
}

} // namespace zendral::simulation
