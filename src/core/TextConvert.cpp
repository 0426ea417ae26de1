#include "core/TextConvert.h"

#include "core/Errors.h"

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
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

// Eight characters as one little-endian word, whether they are all digits, and their value (combined
// pairwise, then in fours).
static_assert(std::endian::native == std::endian::little,
              "eight characters are read as a little-endian word");
std::uint64_t eightCharacters(const char* p) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, p, sizeof bytes);
    return bytes;
}
bool allDigits(std::uint64_t bytes) {
    return (((bytes + 0x4646464646464646) | (bytes - 0x3030303030303030)) & 0x8080808080808080) == 0;
}
std::uint32_t valueOfEightDigits(std::uint64_t bytes) {
    bytes -= 0x3030303030303030;
    bytes = bytes * 10 + (bytes >> 8);
    const std::uint64_t pairs = 0x000000FF000000FF;
    return static_cast<std::uint32_t>(
        ((bytes & pairs) * (100 + (1000000ULL << 32)) + ((bytes >> 16) & pairs) * (1 + (10000ULL << 32))) >>
        32);
}

// 10^0 … 10^22, all exact as doubles (5^22 < 2^53).
constexpr double kExactPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// [-]digits[.digits][E|e[+|-]digits] whose digits make a whole number m <= 2^53 and whose value is
// m·10^e with |e| <= 22: both factors are exact doubles, so one multiplication or division rounds
// m·10^e correctly, as every correct conversion does. Returns false for any other text.
bool readShortDecimal(const char* const text, const char* const end, double& value) {
    constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    std::uint64_t m = 0;
    auto digits = [&] { // m grows by the digits at p; false once m can no longer be exact
        for (; end - p >= 8 && allDigits(eightCharacters(p)); p += 8) {
            if (m > kExactLimit / 100000000) return false;
            m = m * 100000000 + valueOfEightDigits(eightCharacters(p));
        }
        // Fewer than eight characters left, all digits (the end of most numbers): the eight characters
        // that end the text, those before p taken as zeros.
        const int left = static_cast<int>(end - p);
        if (left > 0 && left < 8 && end - text >= 8) {
            const std::uint64_t before = (std::uint64_t{1} << (8 * (8 - left))) - 1;
            const std::uint64_t bytes = (eightCharacters(end - 8) & ~before) | (0x3030303030303030 & before);
            if (allDigits(bytes)) {
                const auto scale = static_cast<std::uint64_t>(kExactPowersOfTen[left]);
                if (m > kExactLimit / scale) return false;
                m = m * scale + valueOfEightDigits(bytes);
                p = end;
                return true;
            }
        }
        for (; p != end && isDigit(*p); ++p) {
            if (m > kExactLimit) return false;
            m = m * 10 + static_cast<unsigned>(*p - '0');
        }
        return true;
    };
    const char* const whole = p;
    if (!digits()) return false;
    bool anyDigit = p != whole;
    int e = 0;
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        if (!digits()) return false;
        e = -static_cast<int>(p - fraction);
        anyDigit = anyDigit || p != fraction;
    }
    if (!anyDigit || m > kExactLimit) return false;
    if (p != end) {
        if (*p != 'E' && *p != 'e') return false;
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '-' || *p == '+')) negativeExponent = *p++ == '-';
        if (p == end || end - p > 3) return false; // no digits, or more than a double's range needs
        int exponent = 0;
        for (; p != end; ++p) {
            if (!isDigit(*p)) return false;
            exponent = exponent * 10 + (*p - '0');
        }
        e += negativeExponent ? -exponent : exponent;
    }
    double v = static_cast<double>(m);
    if (m != 0) {
        if (e < -22 || e > 22) return false;
        v = e < 0 ? v / kExactPowersOfTen[-e] : v * kExactPowersOfTen[e];
    }
    value = negative ? -v : v;
    return true;
}

} // namespace

std::optional<double> tryTextToFloatReference(std::string_view text, char decimalSeparator) {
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

bool readPlainReal(std::string_view text, char decimalSeparator, double& value) {
    if (decimalSeparator != '.' || text.empty()) return false;
    const char first = text[0] == '-' && text.size() > 1 ? text[1] : text[0];
    if (!isDigit(first) && first != '.') return false; // keeps out from_chars' own words (inf, nan)
    const char* const end = text.data() + text.size();
    if (readShortDecimal(text.data(), end, value)) return true;
    const auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end;
}

std::optional<double> tryTextToFloat(std::string_view text, char decimalSeparator) {
    double value = 0;
    if (readPlainReal(text, decimalSeparator, value)) return value;
    return tryTextToFloatReference(text, decimalSeparator);
}

double textToFloat(std::string_view text, char decimalSeparator) {
    double value = 0;
    if (readPlainReal(text, decimalSeparator, value)) return value;
    if (const auto v = tryTextToFloatReference(text, decimalSeparator)) return *v;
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
