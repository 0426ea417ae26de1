#include "simulation/model/FrameFile.h"

#include "core/MemoryBudget.h"
#include "core/NumberText.h"
#include "core/TextFile.h"

#include <cstring>
#include <vector>

namespace zendral::simulation {

namespace {

// Builds the frame text in storage, which keeps its size from frame to frame (room for the longest
// texts), and returns the text, the first part of storage.
std::string_view buildFrameText(std::string& storage, int rows, int cols, const core::TMatrix& matrix,
                                char decimalSeparator) {
    if (rows <= 0) return {};
    if (cols <= 0) {
        // Every line still ends; with no columns a line holds no values.
        storage.clear();
        for (int r = 0; r < rows; ++r)
            storage += core::kLineEnd;
        return storage;
    }
    const size_t capacity = frameTextCapacity(rows, cols);
    if (storage.size() < capacity) storage.resize(capacity);
    char* p = storage.data();
    // Each value but that of column 0 stands twice in its line, so it is formatted once and copied.
    thread_local std::vector<char> texts;
    thread_local std::vector<int> lengths;
    texts.resize(static_cast<size_t>(cols) * core::kMaxRealTextLength);
    lengths.resize(cols);
    for (int r = 0; r < rows; ++r) {
        const double* row = matrix[r];
        for (int j = 0; j < cols; ++j) {
            char* slot = texts.data() + static_cast<size_t>(j) * core::kMaxRealTextLength;
            lengths[j] = static_cast<int>(core::formatReal(row[j], decimalSeparator, slot) - slot);
        }
        // A whole slot is copied and the end moved by the text's length: the room reckoned for each value
        // holds the slot.
        auto put = [&](int j) {
            std::memcpy(p, texts.data() + static_cast<size_t>(j) * core::kMaxRealTextLength,
                        core::kMaxRealTextLength);
            p += lengths[j];
            *p++ = '\t';
        };
        for (int j = cols - 1; j >= 1; --j)
            put(j);
        for (int j = 0; j < cols; ++j)
            put(j);
        *p++ = '\r';
        *p++ = '\n';
    }
    return std::string_view(storage.data(), static_cast<size_t>(p - storage.data()));
}

} // namespace

std::uint64_t frameTextCapacity(std::int64_t rows, std::int64_t cols) {
    if (rows <= 0) return 0;
    const std::uint64_t values = cols > 0 ? 2 * static_cast<std::uint64_t>(cols) - 1 : 0;
    const std::uint64_t perLine =
        core::saturatingAdd(core::saturatingMultiply(values, core::kMaxRealTextLength + 1), 2);
    return core::saturatingMultiply(perLine, static_cast<std::uint64_t>(rows));
}

std::string frameText(int rows, int cols, const core::TMatrix& matrix, char decimalSeparator) {
    std::string storage;
    return std::string(buildFrameText(storage, rows, cols, matrix, decimalSeparator));
}

std::filesystem::path frameFileName(const std::filesystem::path& folder, int step, const std::string& label) {
    return folder / ("Buffer_" + label + std::to_string(step) + ".txt");
}

void SaveMatrix2_LABEL(const std::filesystem::path& folder, int rows, int cols, int step,
                       const core::TMatrix& matrix, const std::string& label, char decimalSeparator) {
    thread_local std::string storage;
    const std::string_view text = buildFrameText(storage, rows, cols, matrix, decimalSeparator);
    core::writeWholeFile(frameFileName(folder, step, label), text, core::WriteErrors::Stream);
}

} // namespace zendral::simulation
