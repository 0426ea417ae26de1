#include "charts/model/SurfaceSeries.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

using zendral::charts::SurfaceSeries;

namespace {

std::string lookupError(const SurfaceSeries& s, int x, int z) {
    try {
        s.valueAt(x, z);
    } catch (const zendral::core::ZendralError& e) {
        return e.what();
    }
    return "no error";
}

TEST(SurfaceSeries, IrregularGridLookUps) {
    SurfaceSeries s;
    // Two rows of different lengths, added out of order.
    s.addXYZ(1, 20, 0);
    s.addXYZ(0, 10, 0);
    s.addXYZ(2, 30, 0);
    s.addXYZ(0, 40, 1);
    s.addXYZ(1, 50, 1);
    EXPECT_EQ(s.NumXValues(), 3);
    EXPECT_EQ(s.NumZValues(), 2);
    struct Case {
        int x, z;
        double value;
    };
    for (const Case c : {Case{1, 1, 10}, Case{2, 1, 20}, Case{3, 1, 30}, Case{1, 2, 40}, Case{2, 2, 50}})
        EXPECT_EQ(s.valueAt(c.x, c.z), c.value) << c.x << "," << c.z;
    EXPECT_EQ(lookupError(s, 3, 2), "No value found at XZ: 3 2");
    EXPECT_EQ(lookupError(s, 0, 1), "No value found at XZ: 0 1");
    EXPECT_EQ(lookupError(s, 4, 1), "No value found at XZ: 4 1");
    EXPECT_EQ(lookupError(s, 1, 3), "No value found at XZ: 1 3");
    // The points stay in the order they were added.
    EXPECT_EQ(s.yValues(), (std::vector<double>{20, 10, 30, 40, 50}));
}

TEST(SurfaceSeries, RegularGridStartsAtTheSmallestValues) {
    SurfaceSeries s(SurfaceSeries::Grid::Regular);
    for (int z = 2; z <= 3; ++z)
        for (int x = 3; x <= 5; ++x)
            s.addXYZ(x, 10 * x + z, z);
    EXPECT_EQ(s.NumXValues(), 3);
    EXPECT_EQ(s.NumZValues(), 2);
    EXPECT_EQ(s.valueAt(1, 1), 32);
    EXPECT_EQ(s.valueAt(3, 2), 53);
    EXPECT_EQ(s.gridX(1), 3);
    EXPECT_EQ(s.gridZ(2), 3);
}

// A regular grid whose span is not whole: its cells lie at whole steps from the smallest value up to the
// last one inside the span (0.5 … 2.5 of 0.5 … 3.25 along X, -1 … 0 of -1 … 0.5 along Z); a point between
// them has no cell.
TEST(SurfaceSeries, RegularGridOfASpanThatIsNotWhole) {
    SurfaceSeries s(SurfaceSeries::Grid::Regular);
    s.addXYZ(0.5, 1, -1);
    s.addXYZ(1.5, 2, -1);
    s.addXYZ(3.25, 3, -1);
    s.addXYZ(2.5, 4, 0.5);
    s.addXYZ(2.5, 5, 0);
    EXPECT_EQ(s.NumXValues(), 3);
    EXPECT_EQ(s.NumZValues(), 2);
    EXPECT_EQ(s.gridX(3), 2.5);
    EXPECT_EQ(s.gridZ(2), 0);
    EXPECT_EQ(s.valueAt(1, 1), 1);
    EXPECT_EQ(s.valueAt(2, 1), 2);
    EXPECT_EQ(s.valueAt(3, 2), 5);
    EXPECT_FALSE(s.tryValueAt(3, 1).has_value());
    EXPECT_FALSE(s.tryValueAt(4, 1).has_value());
    EXPECT_FALSE(s.tryValueAt(1, 3).has_value());
}

// A regular axis holds at most 2147483647 steps: a point beyond them has no cell, and answers for no
// other cell (here the first of row 2, whose place in the sparse grid's order it would share).
TEST(SurfaceSeries, RegularGridPointPastTheLastStep) {
    SurfaceSeries s(SurfaceSeries::Grid::Regular);
    s.addXYZ(0, 1, 0);
    s.addXYZ(2147483647, 2, 0);
    s.addXYZ(1, 3, 1);
    EXPECT_EQ(s.NumXValues(), 2147483647);
    EXPECT_EQ(s.NumZValues(), 2);
    EXPECT_EQ(s.valueAt(1, 1), 1);
    EXPECT_EQ(s.valueAt(2, 2), 3);
    EXPECT_FALSE(s.tryValueAt(1, 2).has_value());
    EXPECT_FALSE(s.tryValueAt(2147483647, 1).has_value());
}

// A ragged matrix: one row of 25,000 values, then 25,000 rows of one value.
SurfaceSeries raggedSeries() {
    SurfaceSeries s;
    for (int x = 0; x < 25000; ++x)
        s.addXYZ(x, x, 0);
    for (int z = 1; z <= 25000; ++z)
        s.addXYZ(0, -z, z);
    return s;
}

// Builds the ragged series' grid with half a gigabyte more address space than the process holds.
void raggedWithinLimit() {
    std::uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t(512) << 20);
    const rlimit space{limit, limit};
    ::setrlimit(RLIMIT_AS, &space);
    const SurfaceSeries s = raggedSeries();
    std::exit(s.valueAt(25000, 1) == 24999 && !s.tryValueAt(2, 2) ? 0 : 1);
}

// The ragged matrix spans a grid of 25,000 × 25,001 cells, of which its points fill one in 12,500. The
// look-ups stay exact, and the series needs memory for its points only.
TEST(SurfaceSeries, SparseGridNeedsMemoryForItsPointsOnly) {
    const SurfaceSeries s = raggedSeries();
    EXPECT_EQ(s.NumXValues(), 25000);
    EXPECT_EQ(s.NumZValues(), 25001);
    EXPECT_EQ(s.valueAt(25000, 1), 24999);
    EXPECT_EQ(s.valueAt(1, 25001), -25000);
    EXPECT_EQ(lookupError(s, 2, 2), "No value found at XZ: 2 2");
    EXPECT_EQ(lookupError(s, 25000, 25001), "No value found at XZ: 25000 25001");
    EXPECT_EQ(s.gridX(25000), 24999);

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a limit on the address space does not mix with a sanitizer's shadow memory";
#endif
    EXPECT_EXIT(raggedWithinLimit(), ::testing::ExitedWithCode(0), "");
}

TEST(SurfaceSeries, AggregatesAndDuplicates) {
    SurfaceSeries s;
    EXPECT_EQ(s.maxY(), 0);
    EXPECT_EQ(s.minY(), 0);
    EXPECT_EQ(s.sumY(), 0);
    EXPECT_EQ(s.count(), 0u);
    EXPECT_EQ(s.NumXValues(), 0);
    EXPECT_EQ(lookupError(s, 1, 1), "No value found at XZ: 1 1");
    for (int pass = 0; pass < 2; ++pass) {
        s.addXYZ(0, -2, 0);
        s.addXYZ(1, 6, 0);
    }
    EXPECT_EQ(s.count(), 4u);
    EXPECT_EQ(s.NumXValues(), 2);
    EXPECT_EQ(s.maxY(), 6);
    EXPECT_EQ(s.minY(), -2);
    EXPECT_EQ(s.sumY(), 8);
    s.deleteRange(1, 2);
    EXPECT_EQ(s.yValues(), (std::vector<double>{-2, 6}));
    s.clear();
    EXPECT_EQ(s.count(), 0u);
    EXPECT_EQ(s.maxY(), 0);
}

// NaN among the values: the largest and smallest are found by comparing each value with the extreme so
// far, from the first value on; a NaN later fails every comparison and is passed over, a NaN first stays.
// The sum has every value, so one NaN makes it NaN.
TEST(SurfaceSeries, AggregatesOverNaN) {
    const double nan = std::nan("");
    const struct {
        std::vector<double> values;
        double max, min;
    } cases[] = {
        {{nan, 1, -3, 2}, nan, nan},
        {{1, -3, nan, 2}, 2, -3},
        {{1, -3, 2, nan}, 2, -3},
        {{nan}, nan, nan},
    };
    for (const auto& c : cases) {
        SurfaceSeries s;
        for (size_t i = 0; i < c.values.size(); ++i)
            s.addXYZ(static_cast<double>(i), c.values[i], 0);
        const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        EXPECT_TRUE(same(s.maxY(), c.max)) << s.maxY() << " for " << ::testing::PrintToString(c.values);
        EXPECT_TRUE(same(s.minY(), c.min)) << s.minY() << " for " << ::testing::PrintToString(c.values);
        EXPECT_TRUE(std::isnan(s.sumY()));
    }
}

// The default palette: 16 steps of equal width from min to max, their colours the hues from blue (240°)
// down to red (0°) at full saturation and value, in steps of 16° (each channel a multiple of 0x11).
TEST(SurfaceSeries, RainbowPaletteColours) {
    const std::uint32_t colours[16] = {0x0000FF, 0x0044FF, 0x0088FF, 0x00CCFF, 0x00FFEE, 0x00FFAA,
                                       0x00FF66, 0x00FF22, 0x22FF00, 0x66FF00, 0xAAFF00, 0xEEFF00,
                                       0xFFCC00, 0xFF8800, 0xFF4400, 0xFF0000};
    const std::vector<zendral::charts::PaletteStep> steps = zendral::charts::rainbowPalette(-8, 24);
    ASSERT_EQ(steps.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(steps[i].rgb, colours[i]) << i;
        EXPECT_EQ(steps[i].upTo, -6 + 2 * i) << i;
    }
}

// A cell that several points fall in answers with the one added last: on a grid the points fill, on a
// sparse one (a diagonal) and on a regular grid.
TEST(SurfaceSeries, LastPointOfACellAnswers) {
    SurfaceSeries dense, sparse, regular(SurfaceSeries::Grid::Regular);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 2; ++k) {
            dense.addXYZ(i, 10 * i + k, k);
            regular.addXYZ(i, 10 * i + k, k);
        }
    for (int i = 0; i < 100; ++i)
        sparse.addXYZ(i, i, i);
    for (SurfaceSeries* s : {&dense, &sparse, &regular}) {
        s->addXYZ(1, -7, 1);
        s->addXYZ(1, -8, 1);
        EXPECT_EQ(s->valueAt(2, 2), -8);
    }
    EXPECT_EQ(dense.valueAt(3, 1), 20);
    EXPECT_EQ(sparse.valueAt(51, 51), 50);
    EXPECT_EQ(regular.valueAt(3, 2), 21);
}

TEST(SurfaceSeries, PaletteIsKeptUntilCleared) {
    SurfaceSeries s;
    s.addXYZ(0, 0, 0);
    s.addXYZ(1, 10, 0);
    s.ensurePalette();
    ASSERT_EQ(s.palette().size(), 16u);
    EXPECT_EQ(s.palette().back().upTo, 10);
    EXPECT_EQ(s.palette().front().rgb, 0x0000FFu);
    EXPECT_EQ(s.palette().back().rgb, 0xFF0000u);
    s.addXYZ(2, 100, 0);
    s.ensurePalette();
    EXPECT_EQ(s.palette().back().upTo, 10); // colour ranges stay
    s.clearPalette();
    s.ensurePalette();
    EXPECT_EQ(s.palette().back().upTo, 100);
}

} // namespace
