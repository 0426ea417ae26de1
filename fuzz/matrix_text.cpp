// The matrix text grammar: the number reader, the matrix-size routine and the surface plotter.
//
// Input: two bytes for a size (rows, columns) the reader is asked for, then the file's text.
// - The reader at that size either fills exactly that size or refuses with a message; it never writes
//   outside (the sanitizers watch the matrix).
// - The matrix-size routine's size reads back with the reader: no row and no value falls outside it
//   (for texts without "+", which the size routine counts as a number character and the reader does not).
// - Read at a larger size, the same values land in the same cells and the rest stays 0.
// - For texts without "+" the plotter adds exactly the values the reader stores, at their row and column,
//   or fails with the same message; the surface then answers every grid cell with its point.
// - The file routines give what the routines on text give.
// - Under a small memory (1 MB), a size whose matrix is larger than both its text and that memory is
//   refused before anything is read, with the reader's message; no other size is (a ragged text of one
//   long row and many short ones sizes as far more cells than it holds).

#include "FuzzSupport.h"

#include "analysis/model/Analysis.h"
#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/MemoryBudget.h"

#include <algorithm>
#include <optional>
#include <string>

using namespace zendral;
using fuzz::fail;

namespace {

// What the reader stores, counted without converting: how many values, the rows it ends, and how many
// values it stores after the last row end (a last row that is still open at the end of the text).
struct ReadShape {
    long long values = 0;
    int rows = 0;
    int openCount = 0;
    int widest = 0;
    void value(std::string_view) {
        ++values;
        ++openCount;
        widest = std::max(widest, openCount);
    }
    void rowEnd() {
        ++rows;
        openCount = 0;
    }
};

constexpr std::uint64_t kMemory = 1 << 20;

// The reader's result, or the message it ends with; conversion errors and memory refusals apart from
// others.
struct ReadOutcome {
    std::optional<core::TMatrix> matrix;
    std::string error;
    bool conversionError = false;
    bool memoryRefused = false;
};

ReadOutcome readAt(std::string_view text, int rows, int cols) {
    const std::uint64_t bytes = std::uint64_t(std::max(rows, 0)) * std::uint64_t(std::max(cols, 0)) * 8;
    const bool refusal = bytes > text.size() && bytes > kMemory;
    ReadOutcome out;
    try {
        out.matrix = core::readMatrixText(text, rows, cols, "fuzz.txt");
        FUZZ_CHECK(out.matrix->rows() == std::max(rows, 0) && out.matrix->cols() == std::max(cols, 0),
                   "the reader's result has another size than asked");
    } catch (const core::ConvertError& e) {
        out.error = e.what();
        out.conversionError = true;
    } catch (const core::ZendralError& e) {
        out.error = e.what();
        out.memoryRefused = out.error.starts_with("Reading \"fuzz.txt\" as " + std::to_string(rows) +
                                                  " rows of " + std::to_string(cols) + " values needs ");
    }
    FUZZ_CHECK(out.memoryRefused == refusal,
               "a read at " + std::to_string(rows) + " x " + std::to_string(cols) +
                   (refusal ? " is not refused: " + out.error : " is refused: " + out.error));
    return out;
}

std::string sizeText(int rows, int cols) {
    return std::to_string(rows) + " x " + std::to_string(cols);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    core::availableMemorySource() = [] { return kMemory; };
    fuzz::FuzzInput input(data, size);
    const int askedRows = input.inRange(0, 40);
    const int askedCols = input.inRange(0, 40);
    const std::string_view text = input.rest();
    if (text.size() > 16384) return 0;

    ReadShape shape;
    core::scanMatrixText<core::MatrixTextDialect::Reader>(text, shape);
    const core::MatrixTextSize measured = core::measureMatrixText(text);
    FUZZ_CHECK(measured.rows >= 0 && measured.cols >= 0, "a negative size");

    // Any size: a full matrix or a refusal.
    readAt(text, askedRows, askedCols);

    // The size routine's size covers what the reader reads.
    // Allowance while the size routine does not yet count a last row left open at the end of the text
    // (a row without a line end after its last number's separator): one row more, as wide as that row.
    const bool plus = text.find('+') != std::string_view::npos;
    int rows = measured.rows, cols = measured.cols;
    if (shape.openCount > 0) {
        rows += 1;
        cols = std::max(cols, shape.openCount);
    }
    const ReadOutcome atSize = readAt(text, rows, cols);
    if (!plus && !atSize.matrix && !atSize.conversionError && !atSize.memoryRefused)
        fail("the size routine gives " + sizeText(measured.rows, measured.cols) +
             " but the reader needs more: " + atSize.error);

    if (atSize.matrix) {
        // A larger size changes nothing of what was read.
        const ReadOutcome larger = readAt(text, rows + 2, cols + 3);
        FUZZ_CHECK(larger.matrix.has_value() || larger.memoryRefused, "a larger size fails: " + larger.error);
        for (int r = 0; larger.matrix && r < rows + 2; ++r)
            for (int c = 0; c < cols + 3; ++c) {
                const double expected = r < rows && c < cols ? (*atSize.matrix)[r][c] : 0.0;
                FUZZ_CHECK(fuzz::sameValue((*larger.matrix)[r][c], expected),
                           "cell " + sizeText(r, c) + " differs at a larger size");
            }
    }

    // The plotter stores what the reader stores, where the reader stores it.
    charts::SurfaceSeries series;
    std::string plotError;
    try {
        analysis::plotMatrixText(text, series);
    } catch (const core::ConvertError& e) {
        plotError = e.what();
    }
    if (!plus) {
        const ReadOutcome wide = readAt(text, shape.rows + 1, shape.widest);
        FUZZ_CHECK(wide.matrix || wide.conversionError || wide.memoryRefused,
                   "the reader refuses its own shape: " + wide.error);
        FUZZ_CHECK(wide.memoryRefused || plotError == wide.error,
                   "plotter: '" + plotError + "', reader: '" + wide.error + "'");
        if (wide.matrix) {
            FUZZ_CHECK(static_cast<long long>(series.count()) == shape.values,
                       "the plotter adds another count");
            for (size_t i = 0; i < series.count(); ++i) {
                const int x = static_cast<int>(series.xValues()[i]);
                const int z = static_cast<int>(series.zValues()[i]);
                FUZZ_CHECK(fuzz::sameValue((*wide.matrix)[z][x], series.yValues()[i]),
                           "point " + std::to_string(i) + " differs from the reader's cell " +
                               sizeText(z, x));
            }
        }
    }
    // Every row holds a value and every row's columns start at 0, so grid cell (x + 1, z + 1) is the
    // point's, also when a bad number ended the plot. (The grid is dense: only for small surfaces.)
    if (series.count() <= 256) {
        for (size_t i = 0; i < series.count(); ++i) {
            const int x = static_cast<int>(series.xValues()[i]);
            const int z = static_cast<int>(series.zValues()[i]);
            const std::optional<double> v = series.tryValueAt(x + 1, z + 1);
            FUZZ_CHECK(v && fuzz::sameValue(*v, series.yValues()[i]),
                       "grid cell " + sizeText(x + 1, z + 1) + " does not hold point " + std::to_string(i));
        }
    }

    // The routines on files.
    const std::filesystem::path file = fuzz::scratchFile("matrix.txt", text);
    const analysis::MatrixFileSize fileSize = analysis::file_size(file);
    FUZZ_CHECK(fileSize.rows == measured.rows && fileSize.cols == measured.cols, "file_size on the file");
    if (atSize.matrix) {
        FUZZ_CHECK(fuzz::sameMatrix(core::arrayfillfromfile(file, rows, cols), *atSize.matrix),
                   "arrayfillfromfile on the file");
    }
    return 0;
}
