#include "core/TextConvert.h"

#include "core/Errors.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale.h>
#include <string>

namespace zendral::core {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// strtod in the "C" locale, for the rare text whose value lies beyond the range of a double.
double parseOutOfRange(const char* text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(text, nullptr, cLocale);
}

} // namespace

std::optional<double> tryTextToFloat(std::string_view text, char decimalSeparator) {
    if (text == "INF" || text == "+INF") return std::numeric_limits<double>::infinity();
    if (text == "-INF") return -std::numeric_limits<double>::infinity();
    if (text == "NAN") return std::numeric_limits<double>::quiet_NaN();

    // Validate, and copy into the form from_chars reads: [-]digits[.digits][e[-]digits].
    static thread_local std::string canonical; // reused: no allocation per number
    canonical.clear();
    size_t i = 0;
    const size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (negative) canonical.push_back('-');
    bool anyDigit = false;
    bool separator = false;
    const size_t mantissaStart = canonical.size();
    for (; i < n; ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            canonical.push_back(c);
            anyDigit = true;
        } else if (c == decimalSeparator && !separator) {
            canonical.push_back('.');
            separator = true;
        } else {
            break;
        }
    }
    if (!anyDigit && !separator) return std::nullopt;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        const size_t exponentStart = canonical.size();
        canonical.push_back('e');
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            if (text[i] == '-') canonical.push_back('-');
            ++i;
        }
        size_t digits = 0;
        for (; i < n && isDigit(text[i]); ++i, ++digits)
            canonical.push_back(text[i]);
        if (digits == 0) // "E" without digits is exponent 0
            canonical.resize(exponentStart);
    }
    if (i != n) return std::nullopt;
    if (!anyDigit) // the separator alone reads as zero
        return negative ? -0.0 : 0.0;
    if (canonical[mantissaStart] == '.') canonical.insert(mantissaStart, 1, '0');

    double value = 0;
    const auto r = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    if (r.ec == std::errc::result_out_of_range) return parseOutOfRange(canonical.c_str());
    if (r.ec != std::errc() || r.ptr != canonical.data() + canonical.size()) return std::nullopt;
    return value;
}

double textToFloat(std::string_view text, char decimalSeparator) {
    if (const auto v = tryTextToFloat(text, decimalSeparator)) return *v;
    throw ConvertError(invalidFloatMessage(std::string(text)));
}

std::optional<std::int32_t> tryTextToInt(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i])) return std::nullopt;
        value = value * 10 + (text[i] - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t textToInt(std::string_view text) {
    if (const auto v = tryTextToInt(text)) return *v;
    throw ConvertError(invalidIntegerMessage(std::string(text)));
}

} // namespace zendral::core
