#include "core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace zendral::core {

namespace {

constexpr int kSignificant = 15;
// Digits asked of the exact conversion before rounding by hand: the ten beyond the fifteenth tell the
// direction of every rounding except a remainder that shows as exactly one half.
constexpr int kGuardDigits = 25;

char* copyText(const char* text, char* out) {
    const size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return out + n;
}

// Reads "d.ddd…e±XX" as written by to_chars: the digits go to digits (no point), the exponent is returned.
int splitScientific(const char* first, const char* last, char* digits, int& count) {
    count = 0;
    const char* p = first;
    for (; p != last && *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    ++p; // 'e'
    const bool negative = *p == '-';
    ++p;
    int exponent = 0;
    for (; p != last; ++p)
        exponent = exponent * 10 + (*p - '0');
    return negative ? -exponent : exponent;
}

// Whether the sixteenth significant digit of |x|, cut off rather than rounded, is 5 or more. Asked only
// when the guard digits show a remainder of exactly one half, so it may print every digit of x.
bool exactSixteenthAtLeastFive(double ax) {
    static thread_local char buffer[800];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, ax, std::chars_format::scientific, 780);
    // buffer: d.ddddd…; the sixteenth digit sits after the point at index 16.
    (void)r;
    return buffer[16] >= '5';
}

// The first fifteen digits of |x| and the exponent, from an exact conversion with guard digits; returns
// whether the fifteen digits round up.
bool exactFifteen(double ax, char* digits, int& exponent) {
    char text[64];
    const auto r =
        std::to_chars(text, text + sizeof text, ax, std::chars_format::scientific, kGuardDigits - 1);
    int count = 0;
    exponent = splitScientific(text, r.ptr, digits, count);
    if (digits[kSignificant] != '5') return digits[kSignificant] > '5';
    for (int i = kSignificant + 1; i < count; ++i)
        if (digits[i] != '0') return true;
    return exactSixteenthAtLeastFive(ax);
}

// The shortest digits S that read back as x lie within half an ulp of x. When S has more than fifteen
// digits, its sixteenth and seventeenth digits round S the same way as they round x unless they lie
// within that half ulp of one half; then the exact digits decide. Returns whether S rounds up, or
// nothing when that is not certain.
int roundsUpFromShortest(double ax, const char* digits, int count) {
    const double rest = (digits[kSignificant] - '0') / 10.0 + (count > 16 ? (digits[16] - '0') / 100.0 : 0.0);
    // With x = f·2^e (f in [0.5, 1), a normal double) and x = D·10^E (D in [1, 10)), half an ulp is
    // 2^(e-54) and a unit of the fifteenth digit 10^(E-14): their ratio is (D/f)·2^-54·1E14, at most
    // about 0.11. D is taken from the first two digits and rounded up, so the bound errs on the safe side.
    int binaryExponent = 0;
    const double f = std::frexp(ax, &binaryExponent);
    const double D = (digits[0] - '0') + (digits[1] - '0') / 10.0 + 0.1;
    const double halfUlp = D / f * 0x1p-54 * 1e14;
    if (std::fabs(rest - 0.5) <= halfUlp * 1.01 + 1e-12) return -1;
    return rest > 0.5 ? 1 : 0;
}

} // namespace

char* formatReal(double x, char decimalSeparator, char* out) {
    if (std::isnan(x)) return copyText("NAN", out);
    if (std::isinf(x)) return copyText(x < 0 ? "-INF" : "INF", out);
    if (x == 0) return copyText("0", out);

    const double ax = std::fabs(x);
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, ax, std::chars_format::scientific);
    char digits[kGuardDigits + 1];
    int count = 0;
    int exponent = splitScientific(text, r.ptr, digits, count);

    bool up = false;
    if (ax < std::numeric_limits<double>::min()) {
        // Subnormal values carry fewer than fifteen digits: even a short S is not their rounding.
        up = exactFifteen(ax, digits, exponent);
        count = kSignificant;
    } else if (count > kSignificant) {
        const int fromShortest = roundsUpFromShortest(ax, digits, count);
        up = fromShortest < 0 ? exactFifteen(ax, digits, exponent) : fromShortest == 1;
        count = kSignificant;
    }
    if (up) {
        int i = kSignificant - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1'; // 9.99…9 rounded up to 10.00…0
            ++exponent;
        }
    }
    int n = count;
    while (n > 1 && digits[n - 1] == '0')
        --n;

    char* p = out;
    if (x < 0) *p++ = '-';
    if (exponent >= -4 && exponent < kSignificant) {
        if (exponent >= 0) {
            for (int i = 0; i <= exponent; ++i)
                *p++ = i < n ? digits[i] : '0';
            if (n > exponent + 1) {
                *p++ = decimalSeparator;
                for (int i = exponent + 1; i < n; ++i)
                    *p++ = digits[i];
            }
        } else {
            *p++ = '0';
            *p++ = decimalSeparator;
            for (int i = 0; i < -exponent - 1; ++i)
                *p++ = '0';
            for (int i = 0; i < n; ++i)
                *p++ = digits[i];
        }
        return p;
    }
    *p++ = digits[0];
    if (n > 1) {
        *p++ = decimalSeparator;
        for (int i = 1; i < n; ++i)
            *p++ = digits[i];
    }
    *p++ = 'E';
    if (exponent < 0) {
        *p++ = '-';
        exponent = -exponent;
    }
    return std::to_chars(p, p + 4, exponent).ptr;
}

std::string realToText(double x, char decimalSeparator) {
    char buffer[kMaxRealTextLength];
    return std::string(buffer, formatReal(x, decimalSeparator, buffer));
}

std::string intToText(std::int64_t v) {
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

} // namespace zendral::core
