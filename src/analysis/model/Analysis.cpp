/*
 * Turns matrix text into surface points, and reads values back out of a SurfaceSeries as
 * statistics, the row nearest a level, cuts and profiles, along with the texts of cut and profile
 * files. Grid loops run from 1, while positions passed in and stored are 0-based, so calls that
 * take a position add one before valueAt. None of the functions keeps state between calls.
 */
#include "analysis/model/Analysis.h"

#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/TextConvert.h"
#include "core/TextFile.h"

namespace zendral::analysis {

void plotMatrixText(std::string_view text, SurfaceSeries& series) {
    struct Sink {
        SurfaceSeries& series;
        int row = 0;
        int col = 0;
        // Each number becomes (column, value, row), and the column is counted up after use. The
        // decimal point is always '.', whatever the regional setting. For "1 2" on one row and "3
        // 4" on the next, the points are (0,1,0), (1,2,0), (0,3,1) and (1,4,1).
        void value(std::string_view number) { series.addXYZ(col++, core::textToFloat(number, '.'), row); }
        void rowEnd() {
            col = 0;
            ++row;
        }
    } sink{series};
    core::scanMatrixText<core::MatrixTextDialect::Plotter>(text, sink);
}

void plotMatrixFile(const std::filesystem::path& name, SurfaceSeries& series) {
    plotMatrixText(core::readWholeFile(name), series);
}

MatrixFileSize file_size(const std::filesystem::path& name) {
    // Both sizes come from one read of the whole file and are copied into MatrixFileSize in its
    // cols-then-rows order.
    const core::MatrixTextSize size = core::measureMatrixText(core::readWholeFile(name));
    return {size.cols, size.rows};
}

void addTestSurface(SurfaceSeries& series) {
    // The inclusive bounds give 11 values each way. For example, i = 3, j = 4 gives the point (3,
    // 120, 4).
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j)
            series.addXYZ(i, 10.0 * i * j, j);
}

SurfaceStatistics statistics(const SurfaceSeries& series) {
    // Dividing by a double count means an empty series raises nothing; its mean comes out NaN
    // instead.
    const double count = static_cast<double>(series.count());
    return {series.maxY(), series.minY(), series.sumY() / count};
}

int searchzvalue(const SurfaceSeries& series, int column, double level) {
    // These are sentinels: a row lying more than 1000000 above or below level is never picked on
    // that side.
    double bestAbove = 1000000, bestBelow = -1000000;
    int rowAbove = -1, rowBelow = -1;
    const int rows = series.NumZValues();
    // k runs over the 1-based grid rows. column + 1 turns the 0-based data column into its grid
    // index, and k - 1 turns the row back into a 0-based row.
    for (int k = 1; k <= rows; ++k) {
        const double d = series.valueAt(column + 1, k) - level;
        // Only a strictly smaller distance replaces the best, so ties keep the earlier row; d == 0
        // counts as above.
        if (d >= 0 && d < bestAbove) {
            bestAbove = d;
            rowAbove = k - 1;
        }
        if (d < 0 && d > bestBelow) {
            bestBelow = d;
            rowBelow = k - 1;
        }
    }
    // When one side has no row, its -1 loses to the other side's row in max; when both are empty
    // the result is 0.
    if (rowAbove < 0 || rowBelow < 0) return std::max(std::max(rowAbove, rowBelow), 0);
    // For example, values 0, 5, 10 in rows 0 to 2 with level 6 give d = -6, -1, 4, so rowAbove is
    // 2 and rowBelow is 1, and (2 + 1) / 2 = 1.5 rounds to 2. Rows 1 and 4 give 2.5, which rounds
    // to 2.
    return static_cast<int>(core::roundHalfEven((static_cast<long double>(rowAbove) + rowBelow) / 2));
}

void requireCutBand(CutType type, int first, int second) {
    if (type == CutType::None) throw core::ZendralError("No cut type chosen: choose X cut or Y cut");
    // first == second passes and holds one column or row. An X cut from 5 to 3 throws "The X cut
    // from 5 to 3 holds no column: …".
    if (first > second)
        throw core::ZendralError(std::string(type == CutType::X ? "The X cut" : "The Y cut") + " from " +
                                 std::to_string(first) + " to " + std::to_string(second) + " holds no " +
                                 (type == CutType::X ? "column" : "row") +
                                 ": the first limit must not be greater than the second");
}

void buildCut(const SurfaceSeries& source, CutType type, int first, int second, SurfaceSeries& cut) {
    // A Y cut takes every column over rows first … second. Points keep their 0-based row z as Z,
    // so the cut's Z axis starts at first, not 0. CutType::None adds nothing.
    if (type == CutType::Y) {
        const int columns = source.NumXValues();
        for (int i = 1; i <= columns; ++i)
            for (int z = first; z <= second; ++z)
                cut.addXYZ(i - 1, source.valueAt(i, z + 1), z);
    } else if (type == CutType::X) {
        // An X cut takes every row over columns first … second, each point keeping its 0-based
        // column x as X.
        const int rows = source.NumZValues();
        for (int r = 1; r <= rows; ++r)
            for (int x = first; x <= second; ++x)
                cut.addXYZ(x, source.valueAt(x + 1, r), r - 1);
    }
}

std::string cutFileText(const SurfaceSeries& cut, char decimalSeparator) {
    std::string text;
    const int rows = cut.NumZValues();
    const int columns = cut.NumXValues();
    // Rows are outer and columns inner, with each separator written before every item but the
    // first. A 2 × 2 cut gives "a  b", a line end, then "c  d".
    for (int k = 1; k <= rows; ++k) {
        if (k > 1) text += core::kLineEnd;
        for (int i = 1; i <= columns; ++i) {
            if (i > 1) text += "  ";
            text += core::realToText(cut.valueAt(i, k), decimalSeparator);
        }
    }
    return text;
}

void forEachProfilePoint(const SurfaceSeries& series, ProfileType type, int first, int second, int position,
                         const std::function<void(int, double)>& add) {
    // The index handed to add is the column for an X profile and the row for a Y profile. When
    // first > second, or for ProfileType::None, add is never called.
    if (type == ProfileType::X) {
        for (int c = first; c <= second; ++c)
            add(c, series.valueAt(c + 1, position + 1));
    } else if (type == ProfileType::Y) {
        for (int r = first; r <= second; ++r)
            add(r, series.valueAt(position + 1, r + 1));
    }
}

std::string profileText(const std::vector<double>& values, char decimalSeparator) {
    std::string text;
    // Every value, the last included, is followed by a space, which readProfileText uses to end
    // each number.
    for (double v : values) {
        text += core::realToText(v, decimalSeparator);
        text += ' ';
    }
    return text;
}

void readProfileText(std::string_view text, const std::function<void(int, double)>& add) {
    std::string number;
    int index = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == 'I' || c == 'N') && core::detail::nonFiniteWordAt(text, i, number)) {
            // "INF", "-INF" and "NAN", which the writer gives values that are not finite, are numbers too.
            number.append(text.substr(i, 3));
            // This skips the word's other two letters. Because i moves before the end-of-text
            // check below, a word that ends the text is still added.
            i += 2;
        } else if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'E') {
            number.push_back(c);
        } else if (c == ',') {
            number.push_back('.');
        }
        // For example, "1,5 2" adds (0, 1.5) at the space and (1, 2) at the final '2'. Text from
        // profileText ends with a space, so its last value is added here and the end-of-text
        // branch does not add it again.
        if (c == ' ') {
            add(index++, core::textToFloat(number, '.'));
            number.clear();
        } else if (i + 1 == text.size()) {
            add(index++, core::textToFloat(number, '.'));
        }
    }
}

} // namespace zendral::analysis
