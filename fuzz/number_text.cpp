// Text to number and number to text.
//
// Input: eight bytes taken as the bits of a double, then a text.
// - The text is converted as a real (with "." and with "," as the separator) and as an integer; what is
//   accepted and the value must agree with a plain reading of the grammar and the C library's
//   correctly rounded conversion, and a refusal must carry the program's message.
// - The double, and every value the text gave, is written with the formatter and converted back: the
//   text must be the one a slow exact rounding (all decimal digits, halves away from zero) gives, and it
//   must read back as the value those 15 digits say.

#include "FuzzSupport.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/TextConvert.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <optional>
#include <string>

using namespace zendral;
using fuzz::fail;

namespace {

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string shown(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out.push_back(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
            out += hex;
        }
    }
    return "\"" + out + "\"";
}

// The grammar read plainly: [+-] digits [sep digits] [(E|e) [+-] digits], a digit or the separator
// before the exponent, an exponent without digits counting as 0; the words INF, +INF, -INF and NAN.
std::optional<double> expectedReal(std::string_view t, char sep) {
    if (t == "INF" || t == "+INF") return std::numeric_limits<double>::infinity();
    if (t == "-INF") return -std::numeric_limits<double>::infinity();
    if (t == "NAN") return std::numeric_limits<double>::quiet_NaN();
    size_t i = 0;
    std::string sign;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) sign = t[i++] == '-' ? "-" : "";
    std::string whole, fraction;
    bool hasSeparator = false;
    while (i < t.size() && isDigit(t[i]))
        whole.push_back(t[i++]);
    if (i < t.size() && t[i] == sep) {
        hasSeparator = true;
        ++i;
        while (i < t.size() && isDigit(t[i]))
            fraction.push_back(t[i++]);
    }
    if (whole.empty() && !hasSeparator) return std::nullopt;
    std::string exponent;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        std::string expSign;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) expSign = t[i++] == '-' ? "-" : "";
        std::string digits;
        while (i < t.size() && isDigit(t[i]))
            digits.push_back(t[i++]);
        if (!digits.empty()) exponent = "e" + expSign + digits;
    }
    if (i != t.size()) return std::nullopt;
    if (whole.empty() && fraction.empty()) return sign == "-" ? -0.0 : 0.0;
    const std::string c = sign + (whole.empty() ? "0" : whole) + "." + fraction + exponent;
    char* end = nullptr;
    const double v = strtod_l(c.c_str(), &end, cLocale());
    if (end != c.c_str() + c.size()) fail("the C library does not read " + shown(c));
    return v;
}

std::optional<std::int32_t> expectedInt(std::string_view t) {
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i == t.size()) return std::nullopt;
    for (size_t k = i; k < t.size(); ++k)
        if (!isDigit(t[k])) return std::nullopt;
    while (i + 1 < t.size() && t[i] == '0')
        ++i;
    const std::string_view digits = t.substr(i);
    if (digits.size() > 10) return std::nullopt;
    const long long v = std::stoll(std::string(digits));
    const long long s = negative ? -v : v;
    if (s < std::numeric_limits<std::int32_t>::min() || s > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(s);
}

bool sameBits(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string bitsText(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

void checkReal(std::string_view text, char sep) {
    const std::optional<double> got = core::tryTextToFloat(text, sep);
    const std::optional<double> expected = expectedReal(text, sep);
    const std::string context = shown(text) + " with separator '" + sep + "'";
    if (got.has_value() != expected.has_value())
        fail(context + (got ? " is accepted" : " is refused") + " against the grammar");
    if (got && !sameBits(*got, *expected))
        fail(context + " reads " + bitsText(*got) + ", not " + bitsText(*expected));
    if (!got) {
        try {
            core::textToFloat(text, sep);
            fail(context + ": textToFloat accepts what tryTextToFloat refuses");
        } catch (const core::ConvertError& e) {
            // (Compared as C strings: the message ends at a NUL of the text.)
            const std::string expected = "'" + std::string(text) + "' is not a valid floating point value";
            FUZZ_CHECK(std::strcmp(e.what(), expected.c_str()) == 0, context);
        }
    }
}

void checkInt(std::string_view text) {
    const std::optional<std::int32_t> got = core::tryTextToInt(text);
    const std::optional<std::int32_t> expected = expectedInt(text);
    if (got != expected)
        fail(shown(text) + " as an integer: " + (got ? std::to_string(*got) : "refused") + ", expected " +
             (expected ? std::to_string(*expected) : "refused"));
    if (!got) {
        try {
            core::textToInt(text);
            fail(shown(text) + ": textToInt accepts what tryTextToInt refuses");
        } catch (const core::ConvertError& e) {
            const std::string expected = "'" + std::string(text) + "' is not a valid integer value";
            FUZZ_CHECK(std::strcmp(e.what(), expected.c_str()) == 0, shown(text));
        }
    } else {
        FUZZ_CHECK(core::textToInt(core::intToText(*got)) == *got, shown(text));
    }
}

// The general text of x the slow way: every decimal digit of the exact binary value, the first fifteen
// kept and rounded half away from zero, trailing zeros dropped, fixed notation for exponents -4 … 14.
std::string expectedText(double x, char sep) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
    if (x == 0) return "0";
    static char exact[1024];
    std::snprintf(exact, sizeof exact, "%.800e", std::fabs(x));
    std::string digits;
    const char* p = exact;
    for (; *p != 'e'; ++p)
        if (isDigit(*p)) digits.push_back(*p);
    int exponent = std::atoi(p + 1);
    const bool up = digits[15] >= '5';
    digits.resize(15);
    if (up) {
        int i = 14;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = x < 0 ? "-" : "";
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            out += "0";
            out += sep;
            out += std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        } else {
            for (int i = 0; i <= exponent; ++i)
                out.push_back(i < static_cast<int>(digits.size()) ? digits[i] : '0');
            if (static_cast<int>(digits.size()) > exponent + 1) {
                out += sep;
                out += digits.substr(static_cast<size_t>(exponent) + 1);
            }
        }
        return out;
    }
    out.push_back(digits[0]);
    if (digits.size() > 1) {
        out += sep;
        out += digits.substr(1);
    }
    return out + "E" + std::to_string(exponent);
}

void checkFormat(double x) {
    for (const char sep : {'.', ','}) {
        char buffer[core::kMaxRealTextLength];
        const std::string text(buffer, core::formatReal(x, sep, buffer));
        const std::string expected = expectedText(x, sep);
        if (text != expected) fail(bitsText(x) + " is written " + shown(text) + ", not " + shown(expected));
        FUZZ_CHECK(core::realToText(x, sep) == text, bitsText(x));
        // Read back, the text gives the value its fifteen digits say.
        const std::optional<double> back = core::tryTextToFloat(text, sep);
        if (!back) fail(shown(text) + " written for " + bitsText(x) + " does not read back");
        const std::optional<double> meant = expectedReal(text, sep);
        FUZZ_CHECK(meant && sameBits(*back, *meant), shown(text));
        // Writing that value again gives the same text, unless the fifteen digits of a value near the
        // largest double lie beyond it and read back as infinite.
        if (std::isfinite(*back) || !std::isfinite(x))
            FUZZ_CHECK(core::realToText(*back, sep) == text, shown(text) + " for " + bitsText(x));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    checkFormat(input.bitsOfDouble());
    const std::string_view text = input.rest();
    if (text.size() > 4096) return 0;
    for (const char sep : {'.', ','}) {
        checkReal(text, sep);
        if (const std::optional<double> v = core::tryTextToFloat(text, sep)) checkFormat(*v);
    }
    checkInt(text);
    return 0;
}
