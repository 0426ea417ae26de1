/*
 * Tests the text-to-number conversions. tryTextToFloat reads a real with a chosen decimal
 * separator, and tryTextToFloatReference must give the same bits for random and edge texts.
 * textToFloat throws ConvertError with a fixed message, and textToInt and tryTextToInt are checked
 * at the limits of int. Texts that still read include a lone ".", a trailing "E" or "E-", leading
 * zeros, and exponents beyond range, which give infinity or zero. Texts that fail include blanks
 * around the number, doubled signs, lowercase "inf" and the separator not asked for.
 */
#include "core/TextConvert.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace zendral::core;

namespace {

TEST(TextConvert, Reals) {
    struct Case {
        const char* text;
        double value;
    };
    // A mark with no digits after it still reads: "." gives 0 and "1E-" gives 1. Overflow keeps
    // its sign as infinity, and underflow gives zero.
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
    // NaN never compares equal to itself, so it is checked with isnan rather than in the table.
    EXPECT_TRUE(std::isnan(*tryTextToFloat("NAN", '.')));
}

TEST(TextConvert, RealsThatDoNotConvert) {
    // "1,5" fails here because '.' was asked for as the only decimal mark.
    for (const char* text : {"", "-", "E5", "1.2.3", "1-2", " 1", "1 ", "1,5", "abc", "inf", "1E5.5", "--1"})
        EXPECT_FALSE(tryTextToFloat(text, '.').has_value()) << "'" << text << "'";
}

// The quick reading of the common texts gives what the canonical copy gives, for any text made of the
// characters numbers are written with, and for long mantissas and exponents beyond the range.
TEST(TextConvert, QuickRealsMatchTheReference) {
    std::mt19937 engine(99);
    // The repeated 9 and 0 make runs of nines and zeros more common, where rounding carries and
    // leading zeros show up.
    const std::string alphabet = "0123456789999000-.,eE+";
    std::vector<std::string> texts = {"1234567890123456789012345678901234567890",
                                      "0.000000000000000000001e-300",
                                      "4.9406564584124654E-324",
                                      "2.4703282292062328E-324",
                                      "1.7976931348623159E308",
                                      "-.5",
                                      "-.",
                                      "-",
                                      "1.e5",
                                      "1E05",
                                      "00.00E-00",
                                      "1e+5",
                                      "inf",
                                      "-nan"};
    for (int i = 0; i < 200000; ++i) {
        // The lengths run from 0 to 13, so the empty text is tried too.
        std::string text(engine() % 14, ' ');
        for (char& c : text)
            c = alphabet[engine() % alphabet.size()];
        texts.push_back(text);
    }
    // Well-formed numbers around the limits of exact short decimals: up to twenty digits (2^53 has
    // sixteen), leading zeros, and exponents that put the value near 10^±22.
    for (int i = 0; i < 200000; ++i) {
        std::string text = engine() % 2 ? "-" : "";
        text += std::string(engine() % 3, '0');
        const int digits = 1 + static_cast<int>(engine() % 20);
        // When point is digits or digits + 1, no '.' is written, because the loop places it only
        // before a digit; with three digits, point 3 or 4 gives "123".
        const int point = static_cast<int>(engine() % (digits + 2));
        for (int d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += static_cast<char>('0' + (d == 0 && engine() % 4 == 0 ? 9 : engine() % 10));
        }
        if (engine() % 3 != 0) {
            text += engine() % 2 ? "E" : "e";
            // This can give a doubled sign such as "E-+5", which both readers must handle alike.
            text += std::string(engine() % 2 ? "-" : "") + (engine() % 5 == 0 ? "+" : "");
            text += std::to_string(engine() % 45);
        }
        texts.push_back(text);
    }
    std::vector<std::string> mismatches;
    for (const std::string& text : texts) {
        for (const char separator : {'.', ','}) {
            const auto quick = tryTextToFloat(text, separator);
            const auto reference = tryTextToFloatReference(text, separator);
            // memcmp compares bits, so 0 against -0, or NaNs with different payloads, count as
            // mismatches where == would not.
            const bool same = quick.has_value() == reference.has_value() &&
                              (!quick || std::memcmp(&*quick, &*reference, sizeof(double)) == 0);
            // Only the first ten mismatches are kept, so a failure stays readable.
            if (!same && mismatches.size() < 10) mismatches.push_back(text + " with " + separator);
        }
    }
    EXPECT_EQ(mismatches, std::vector<std::string>{});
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
    // The value is written as -2147483647 - 1 because the literal 2147483648 does not fit an int
    // before it is negated.
    EXPECT_EQ(textToInt("-2147483648"), -2147483647 - 1);
    // Rejected texts include values one past the int range, decimals, exponents, a leading blank
    // and a hex prefix.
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
