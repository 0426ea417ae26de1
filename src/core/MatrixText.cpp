#include "core/MatrixText.h"

#include "core/Errors.h"
#include "core/TextConvert.h"
#include "core/TextFile.h"

#include <algorithm>

namespace zendral::core {

TMatrix readMatrixText(std::string_view text, int rows, int cols, const std::string& name) {
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    struct Sink {
        TMatrix& m;
        const std::string& name;
        int row = 0;
        int col = 0;
        void value(std::string_view number) {
            // Readers accept "," and "." alike: the comma has become a point while collecting.
            const double v = textToFloat(number, '.');
            if (row >= m.rows() || col >= m.cols())
                throw ZendralError("File \"" + name + "\" holds more than " + std::to_string(m.rows()) +
                                   " rows or more than " + std::to_string(m.cols()) + " values in a row");
            m[row][col++] = v;
        }
        void rowEnd() {
            col = 0;
            ++row;
        }
    };
    TMatrix result(rows, cols);
    Sink sink{result, name};
    scanMatrixText<MatrixTextDialect::Reader>(text, sink);
    return result;
}

TMatrix arrayfillfromfile(const std::filesystem::path& name, int rows, int cols) {
    return readMatrixText(readWholeFile(name), rows, cols, name.string());
}

MatrixTextSize measureMatrixText(std::string_view text) {
    struct Sink {
        MatrixTextSize size;
        int count = 0;
        void value(std::string_view) { ++count; }
        void rowEnd() {
            size.cols = std::max(size.cols, count);
            ++size.rows;
            count = 0;
        }
    } sink;
    scanMatrixText<MatrixTextDialect::Sizer>(text, sink);
    // A last row that the file leaves open (its last value followed by a blank or two separators, or
    // lines ended by LF alone) holds values the reader stores all the same.
    if (sink.count > 0) sink.rowEnd();
    return sink.size;
}

} // namespace zendral::core
