#include "charts/model/AxisTicks.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zendral::charts;

namespace {

TEST(AxisTicks, RoundValuesInsideTheSpan) {
    const struct {
        double min, max;
        int most;
        std::vector<std::string> texts;
    } cases[] = {
        {0, 100, 11, {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
        {-2.2, 211.5, 8, {"0", "50", "100", "150", "200"}},
        {0.378401,
         0.378449,
         10,
         {"0.378405", "0.37841", "0.378415", "0.37842", "0.378425", "0.37843", "0.378435", "0.37844",
          "0.378445"}},
        {-0.05, 1.05, 6, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
        {1.5E-6, 9.5E-6, 5, {"2E-6", "4E-6", "6E-6", "8E-6"}},
        {-10, -3, 4, {"-10", "-8", "-6", "-4"}},
        {5, 5, 8, {"5"}},
        // Eleven whole numbers have room for eleven labels, not for ten.
        {0, 10, 11, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {0, 10, 10, {"0", "2", "4", "6", "8", "10"}},
        {-1, 1, 3, {"-1", "0", "1"}},
    };
    for (const auto& c : cases) {
        const AxisTicks ticks = niceTicks(c.min, c.max, c.most);
        std::vector<std::string> texts;
        for (const double v : ticks.values) {
            EXPECT_GE(v, c.min);
            EXPECT_LE(v, c.max);
            EXPECT_FALSE(v == 0 && std::signbit(v)) << "-0 between " << c.min << " and " << c.max;
            texts.push_back(tickText(v, '.'));
        }
        EXPECT_EQ(texts, c.texts) << c.min << " … " << c.max;
        EXPECT_LE(static_cast<int>(ticks.values.size()), c.most);
    }
    // Whole numbers only, for an axis of positions: never a step below 1.
    const struct {
        double min, max;
        int most;
        std::vector<double> values;
    } positions[] = {
        {3, 5, 7, {3, 4, 5}},
        {-1, 1, 7, {-1, 0, 1}},
        {0, 10, 7, {0, 2, 4, 6, 8, 10}},
        {0, 282, 7, {0, 50, 100, 150, 200, 250}},
        {7, 7, 7, {7}},
    };
    for (const auto& c : positions)
        EXPECT_EQ(niceTicks(c.min, c.max, c.most, true).values, c.values) << c.min << " … " << c.max;
    EXPECT_EQ(tickText(0.1 * 3, ','), "0,3");
    EXPECT_TRUE(niceTicks(NAN, 1, 5).values.empty());
    // Room for a single round value: the span holds one multiple of the step and no more.
    EXPECT_EQ(niceTicks(0.2, 0.9, 2).values, std::vector<double>{0.5});
    EXPECT_EQ(niceTicks(0.2, 1.7, 7, true).values, std::vector<double>{1});
    // Room for fewer than two labels is no labelling: two is the least an axis is given.
    EXPECT_TRUE(niceTicks(0, 100, 1).values.empty());
    EXPECT_TRUE(niceTicks(0, 100, 0).values.empty());
}

} // namespace
