#include "core/TextConvert.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zendral::core;

namespace {

TEST(TextConvert, Reals) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"0", 0},
        {"0.016", 0.016},
        {"-4.4235", -4.4235},
        {"+7.5", 7.5},
        {"2E-6", 2E-6},
        {"2e-6", 2E-6},
        {"1E+5", 1E5},
        {"1.", 1},
        {".5", 0.5},
        {".", 0},
        {"1E", 1},
        {"1E-", 1},
        {"007", 7},
        {"1E400", std::numeric_limits<double>::infinity()},
        {"-1E400", -std::numeric_limits<double>::infinity()},
        {"1E-400", 0},
        {"INF", std::numeric_limits<double>::infinity()},
        {"-INF", -std::numeric_limits<double>::infinity()},
        {"0.1234567890123456789", 0.1234567890123456789},
    };
    for (const Case& c : cases) {
        const auto v = tryTextToFloat(c.text, '.');
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(*v, c.value) << c.text;
    }
    EXPECT_TRUE(std::isnan(*tryTextToFloat("NAN", '.')));
}

TEST(TextConvert, RealsThatDoNotConvert) {
    for (const char* text : {"", "-", "E5", "1.2.3", "1-2", " 1", "1 ", "1,5", "abc", "inf", "1E5.5", "--1"})
        EXPECT_FALSE(tryTextToFloat(text, '.').has_value()) << "'" << text << "'";
}

TEST(TextConvert, RegionalSeparatorIsTheOnlyMark) {
    EXPECT_EQ(*tryTextToFloat("1,5", ','), 1.5);
    EXPECT_FALSE(tryTextToFloat("1.5", ',').has_value());
}

TEST(TextConvert, FloatMessage) {
    try {
        textToFloat("1.2.3", '.');
        FAIL();
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'1.2.3' is not a valid floating point value");
    }
}

TEST(TextConvert, Integers) {
    EXPECT_EQ(textToInt("32"), 32);
    EXPECT_EQ(textToInt("-7"), -7);
    EXPECT_EQ(textToInt("+3"), 3);
    EXPECT_EQ(textToInt("2147483647"), 2147483647);
    EXPECT_EQ(textToInt("-2147483648"), -2147483647 - 1);
    for (const char* text :
         {"", "-", "32.0", "1E3", "2147483648", "-2147483649", "99999999999999999999", " 1", "0x10"})
        EXPECT_FALSE(tryTextToInt(text).has_value()) << "'" << text << "'";
    try {
        textToInt("1.4E-6");
        FAIL();
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'1.4E-6' is not a valid integer value");
    }
}

} // namespace
