#include "../simulation/TempFolder.h"
#include "../support/ErrorOf.h"

#include "actionpotential/model/ApRun.h"
#include "analysis/model/Analysis.h"
#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/TextFile.h"
#include "simulation/model/FrameFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zendral;
using namespace zendral::analysis;

namespace {

SurfaceSeries testSurface() {
    SurfaceSeries s;
    addTestSurface(s);
    return s;
}

TEST(PlotScanner, PointsOfAMatrixText) {
    SurfaceSeries s;
    plotMatrixText("1E+5\t1+2\t-3\t\r\n4 5 \r\n6\t\r\n", s);
    EXPECT_EQ(s.xValues(), (std::vector<double>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(s.yValues(), (std::vector<double>{1E5, 12, -3, 4, 5, 6}));
    // A blank before the line end continues the row: 4, 5 and 6 stand in row 1.
    EXPECT_EQ(s.zValues(), (std::vector<double>{0, 0, 0, 1, 1, 1}));

    SurfaceSeries bad;
    EXPECT_EQ(errorOf([&] { plotMatrixText("1\t2\t\r\n3\t1.2.3\t\r\n", bad); }),
              "'1.2.3' is not a valid floating point value");
    EXPECT_EQ(bad.count(), 3u); // the points before it stay
    EXPECT_EQ(errorOf([&] { plotMatrixText("x\r\n1\r\n", bad); }), "'' is not a valid floating point value");
    SurfaceSeries nonFinite;
    plotMatrixText("INF\tNAN\t1\t\r\n", nonFinite);
    EXPECT_EQ(nonFinite.count(), 3u);
    // Either decimal mark, whatever the regional one.
    SurfaceSeries fractions;
    plotMatrixText("1,5\t-2.25\t\r\n", fractions);
    EXPECT_EQ(fractions.yValues(), (std::vector<double>{1.5, -2.25}));
}

TEST(PlotScanner, FrameFileOfTheDefaultGrid) {
    std::string frame;
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 283; ++c)
            frame += std::to_string(r * 1000 + c) + "\t";
        frame += "\r\n";
    }
    SurfaceSeries s;
    plotMatrixText(frame, s);
    EXPECT_EQ(s.count(), 9056u);
    EXPECT_EQ(s.NumXValues(), 283);
    EXPECT_EQ(s.NumZValues(), 32);
    EXPECT_EQ(s.valueAt(1, 1), 0);
    EXPECT_EQ(s.valueAt(283, 32), 31282);
    const core::MatrixTextSize size = core::measureMatrixText(frame);
    EXPECT_EQ(size.rows, 32);
    EXPECT_EQ(size.cols, 283);
}

// The matrix-size routine on the files the program writes: a frame file, a cut file and an AP series
// file size as their lines and values.
TEST(MatrixSize, FilesTheProgramWrites) {
    TempFolder folder;
    core::TMatrix field(3, 4);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            field[r][c] = (r - 1) * 1.2E-5 * c;
    simulation::SaveMatrix2_LABEL(folder.path(), 3, 4, 0, field, "Ca", '.');
    const MatrixFileSize frame = analysis::file_size(simulation::frameFileName(folder.path(), 0, "Ca"));
    EXPECT_EQ(frame.rows, 3);
    EXPECT_EQ(frame.cols, 7);

    SurfaceSeries cut(SurfaceSeries::Grid::Regular);
    buildCut(testSurface(), CutType::X, 3, 5, cut);
    core::writeWholeFile(folder / "cut.txt", cutFileText(cut, '.'), core::WriteErrors::InputOutput);
    const MatrixFileSize cutSize = analysis::file_size(folder / "cut.txt");
    EXPECT_EQ(cutSize.rows, 11);
    EXPECT_EQ(cutSize.cols, 3);

    actionpotential::SaveMatrix_columns(3, 3, folder / "AP_ts.txt", field, '.');
    const MatrixFileSize series = analysis::file_size(folder / "AP_ts.txt");
    EXPECT_EQ(series.rows, 3 + 1);
    EXPECT_EQ(series.cols, 3);
}

TEST(Statistics, TestSurfaceAndEmpty) {
    SurfaceSeries s = testSurface();
    const SurfaceStatistics st = statistics(s);
    EXPECT_EQ(st.max, 1000);
    EXPECT_EQ(st.min, 0);
    EXPECT_EQ(st.mean, 250);
    addTestSurface(s); // twice: count doubles, statistics stay
    EXPECT_EQ(s.count(), 242u);
    EXPECT_EQ(statistics(s).mean, 250);
    const SurfaceStatistics empty = statistics(SurfaceSeries());
    EXPECT_EQ(empty.max, 0);
    EXPECT_EQ(empty.min, 0);
    EXPECT_TRUE(std::isnan(empty.mean));
}

// Surfaces that lie wholly above or below zero: the extremes are the surface's own, not zero.
TEST(Statistics, AwayFromZero) {
    struct Case {
        double offset, max, min, mean;
    };
    for (const Case& c : {Case{7.5, 1007.5, 7.5, 257.5}, Case{-2000, -1000, -2000, -1750}}) {
        SurfaceSeries s;
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 10; ++j)
                s.addXYZ(i, 10.0 * i * j + c.offset, j);
        const SurfaceStatistics st = statistics(s);
        EXPECT_EQ(st.max, c.max) << c.offset;
        EXPECT_EQ(st.min, c.min) << c.offset;
        EXPECT_EQ(st.mean, c.mean) << c.offset;
    }
}

TEST(Cuts, XCutOfTheTestSurface) {
    const SurfaceSeries s = testSurface();
    SurfaceSeries cut(SurfaceSeries::Grid::Regular);
    buildCut(s, CutType::X, 3, 5, cut);
    EXPECT_EQ(cut.NumXValues(), 3);
    EXPECT_EQ(cut.NumZValues(), 11);
    EXPECT_EQ(cut.gridX(1), 3);
    std::string expected;
    for (int k = 0; k <= 10; ++k) {
        if (k > 0) expected += "\r\n";
        expected += std::to_string(30 * k) + "  " + std::to_string(40 * k) + "  " + std::to_string(50 * k);
    }
    EXPECT_EQ(cutFileText(cut, '.'), expected);
    // Read back with the sizer's sizes, one line per row.
    const core::MatrixTextSize size = core::measureMatrixText(expected);
    EXPECT_EQ(size.rows, 11);
    EXPECT_EQ(size.cols, 3);
    const core::TMatrix back = core::readMatrixText(expected, size.rows, size.cols, "cut");
    EXPECT_EQ(back[10][2], 500);
}

TEST(Cuts, YCutsAndSingleColumns) {
    const SurfaceSeries s = testSurface();
    SurfaceSeries row(SurfaceSeries::Grid::Regular);
    buildCut(s, CutType::Y, 2, 2, row);
    EXPECT_EQ(row.NumZValues(), 1);
    EXPECT_EQ(row.NumXValues(), 11);
    EXPECT_EQ(cutFileText(row, '.'), "0  20  40  60  80  100  120  140  160  180  200");
    SurfaceSeries column(SurfaceSeries::Grid::Regular);
    buildCut(s, CutType::X, 4, 4, column);
    EXPECT_EQ(cutFileText(column, '.').substr(0, 10), "0\r\n40\r\n80\r");
    SurfaceSeries none(SurfaceSeries::Grid::Regular);
    buildCut(s, CutType::None, 1, 5, none);
    buildCut(s, CutType::X, 5, 4, none);
    EXPECT_EQ(none.count(), 0u);
    EXPECT_EQ(cutFileText(none, '.'), "");
    // A limit outside the surface: the points before it stay.
    SurfaceSeries partial(SurfaceSeries::Grid::Regular);
    EXPECT_EQ(errorOf([&] { buildCut(s, CutType::X, 9, 11, partial); }), "No value found at XZ: 12 1");
    EXPECT_EQ(partial.count(), 2u);
}

TEST(Cuts, RowSearch) {
    // One column whose rows hold 0, 10, 20, 30, 40.
    SurfaceSeries s;
    for (int r = 0; r < 5; ++r)
        s.addXYZ(0, 10.0 * r, r);
    struct Case {
        double level;
        int row;
    };
    for (const Case c : {Case{15, 2},  // rows 2 (above) and 1 (below): 1.5 rounds to 2
                         Case{25, 2},  // rows 3 and 2: 2.5 rounds to 2
                         Case{35, 4},  // rows 4 and 3: 3.5 rounds to 4
                         Case{20, 2},  // exact: row 2 above, row 1 below
                         Case{-5, 0},  // nothing below: the row above
                         Case{45, 4}}) // nothing above: the row below
        EXPECT_EQ(searchzvalue(s, 0, c.level), c.row) << c.level;
    EXPECT_EQ(errorOf([&] { searchzvalue(s, 3, 1); }), "No value found at XZ: 4 1");

    // Two columns of six rows: column 1 goes up and down, with a value twice; column 0 holds values a
    // million and more away from 0, which the search never takes.
    const double column0[6] = {-2000000, 1000000, 999999, -1000000, 5000000, -5000000};
    const double column1[6] = {50, 10, 30, 30, 0, 20};
    SurfaceSeries t;
    for (int r = 0; r < 6; ++r) {
        t.addXYZ(0, column0[r], r);
        t.addXYZ(1, column1[r], r);
    }
    struct ColumnCase {
        int column;
        double level;
        int row;
    };
    for (const ColumnCase c : {ColumnCase{1, 30, 4},  // rows 2 (the first of two at 30) and 5 (20): 3.5
                               ColumnCase{1, 10, 2},  // rows 1 (at 10) and 4 (0): 2.5
                               ColumnCase{1, 25, 4},  // rows 2 (30) and 5 (20)
                               ColumnCase{1, 0, 4},   // row 4 at the smallest value, nothing below
                               ColumnCase{1, 50, 1},  // rows 0 (at 50) and 2 (30)
                               ColumnCase{1, 60, 0},  // nothing above: row 0 below
                               ColumnCase{0, 0, 2},   // 999999 above; 1000000 above and below is too far
                               ColumnCase{0, -1, 3}}) // -999999 below; 1000000 above is too far
        EXPECT_EQ(searchzvalue(t, c.column, c.level), c.row) << c.column << " " << c.level;
}

// A surface that differs along both axes, with fractions: the value at column c and row r is 10·r + c/4.
SurfaceSeries slopedSurface() {
    SurfaceSeries s;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            s.addXYZ(c, 10 * r + c / 4.0, r);
    return s;
}

// Cuts keep the positions of the band in the analysis surface (X the columns, Z the rows), and their files
// write the regional decimal mark and read back with either.
TEST(Cuts, KeepPositionsAndDecimalMarks) {
    const SurfaceSeries s = slopedSurface();
    struct Case {
        CutType type;
        int first, second;
        std::vector<double> x, z;
        const char* text;
    };
    const Case cases[] = {
        {CutType::X,
         1,
         3,
         {1, 2, 3},
         {0, 1, 2, 3, 4},
         "0,25  0,5  0,75\r\n10,25  10,5  10,75\r\n20,25  20,5  20,75\r\n30,25  30,5  30,75\r\n"
         "40,25  40,5  40,75"},
        {CutType::Y,
         2,
         3,
         {0, 1, 2, 3, 4},
         {2, 3},
         "20  20,25  20,5  20,75  21\r\n30  30,25  30,5  30,75  31"},
    };
    for (const Case& c : cases) {
        SurfaceSeries cut(SurfaceSeries::Grid::Regular);
        buildCut(s, c.type, c.first, c.second, cut);
        ASSERT_EQ(cut.count(), c.x.size() * c.z.size());
        for (size_t i = 0; i < cut.count(); ++i) {
            const double x = cut.xValues()[i], z = cut.zValues()[i];
            EXPECT_NE(std::find(c.x.begin(), c.x.end(), x), c.x.end()) << x;
            EXPECT_NE(std::find(c.z.begin(), c.z.end(), z), c.z.end()) << z;
            EXPECT_EQ(cut.yValues()[i], 10 * z + x / 4) << x << " " << z;
        }
        EXPECT_EQ(cut.gridX(1), c.x.front());
        EXPECT_EQ(cut.gridZ(1), c.z.front());
        EXPECT_EQ(cut.NumXValues(), static_cast<int>(c.x.size()));
        EXPECT_EQ(cut.NumZValues(), static_cast<int>(c.z.size()));
        const std::string text = cutFileText(cut, ',');
        EXPECT_EQ(text, c.text);
        const core::MatrixTextSize size = core::measureMatrixText(text);
        ASSERT_EQ(size.rows, static_cast<int>(c.z.size()));
        ASSERT_EQ(size.cols, static_cast<int>(c.x.size()));
        const core::TMatrix back = core::readMatrixText(text, size.rows, size.cols, "cut");
        for (int k = 0; k < size.rows; ++k)
            for (int i = 0; i < size.cols; ++i)
                EXPECT_EQ(back[k][i], 10 * c.z[k] + c.x[i] / 4) << k << " " << i;
    }
}

// An X profile runs along its row, a Y profile down its column, on a surface where the two differ; the
// profile file writes the regional decimal mark and reads back with it.
TEST(Profiles, AlongTheirRowOrColumn) {
    const SurfaceSeries s = slopedSurface();
    using Points = std::vector<std::pair<int, double>>;
    struct Case {
        ProfileType type;
        Points points;
        const char* text;
    };
    const Case cases[] = {
        {ProfileType::X, {{1, 30.25}, {2, 30.5}, {3, 30.75}}, "30,25 30,5 30,75 "},
        {ProfileType::Y, {{1, 10.75}, {2, 20.75}, {3, 30.75}}, "10,75 20,75 30,75 "},
    };
    for (const Case& c : cases) {
        Points points;
        std::vector<double> values;
        forEachProfilePoint(s, c.type, 1, 3, 3, [&](int x, double v) {
            points.emplace_back(x, v);
            values.push_back(v);
        });
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(profileText(values, ','), c.text);
        Points back;
        readProfileText(c.text, [&](int x, double v) { back.emplace_back(x + 1, v); });
        EXPECT_EQ(back, c.points); // numbered from 0 in the file
    }
}

TEST(Profiles, DrawSaveAndRead) {
    const SurfaceSeries s = testSurface();
    std::vector<std::pair<int, double>> points;
    auto add = [&](int x, double v) { points.emplace_back(x, v); };
    forEachProfilePoint(s, ProfileType::X, 0, 10, 3, add);
    ASSERT_EQ(points.size(), 11u);
    EXPECT_EQ(points[4], (std::pair<int, double>{4, 120}));
    points.clear();
    forEachProfilePoint(s, ProfileType::Y, 5, 7, 3, add);
    EXPECT_EQ(points, (std::vector<std::pair<int, double>>{{5, 150}, {6, 180}, {7, 210}}));
    points.clear();
    forEachProfilePoint(s, ProfileType::None, 0, 10, 3, add);
    EXPECT_TRUE(points.empty());

    EXPECT_EQ(profileText({1.5, 2, 0.25}, '.'), "1.5 2 0.25 ");
    EXPECT_EQ(profileText({1.5, 2, 0.25}, '.').size(), 11u);
    EXPECT_EQ(profileText({}, '.'), "");

    readProfileText(profileText({150, 180, -2.5E-7}, '.'), add);
    EXPECT_EQ(points, (std::vector<std::pair<int, double>>{{0, 150}, {1, 180}, {2, -2.5E-7}}));
    points.clear();
    readProfileText("1\t2 3,5", add); // TAB is skipped, the last number counts without a space
    EXPECT_EQ(points, (std::vector<std::pair<int, double>>{{0, 12}, {1, 3.5}}));
    points.clear();
    // Values that are not finite read back as written.
    readProfileText(profileText({INFINITY, -INFINITY, NAN, 1}, '.'), add);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].second, INFINITY);
    EXPECT_EQ(points[1].second, -INFINITY);
    EXPECT_TRUE(std::isnan(points[2].second));
    EXPECT_EQ(points[3], (std::pair<int, double>{3, 1}));
    points.clear();
    EXPECT_EQ(errorOf([&] { readProfileText("1  2 ", add); }), "'' is not a valid floating point value");
    EXPECT_EQ(points.size(), 1u);
    points.clear();
    EXPECT_EQ(errorOf([&] { readProfileText("1 2 \r\n", add); }), "'' is not a valid floating point value");
    EXPECT_EQ(points.size(), 2u);
}

} // namespace
