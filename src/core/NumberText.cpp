#include "core/NumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// Lays out n significant digits (no trailing zeros) of the value d.dd…·10^exponent: fixed notation for
// -4 <= exponent < 15, otherwise mantissa, "E" and exponent.
char* layOutReference(bool negative, const char* digits, int n, int exponent, char decimalSeparator,
                      char* p) {
    if (negative) *p++ = '-';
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

static_assert(std::numeric_limits<long double>::digits == 64, "extended precision with a 64-bit mantissa");

// 10^0 … 10^27, all exact in extended precision (5^27 < 2^64).
constexpr long double kPowersOfTen[28] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L,
};

long double timesPowerOfTen(long double v, int k) {
    return k >= 0 ? v * kPowersOfTen[k] : v / kPowersOfTen[-k];
}

// Sixteen characters in two words, the first character in the lowest byte of lo: a text that is laid out
// in registers and stored at once.
static_assert(std::endian::native == std::endian::little, "characters are laid out in little-endian words");
struct Chars16 {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
};
Chars16 operator|(Chars16 a, Chars16 b) {
    return {a.lo | b.lo, a.hi | b.hi};
}
// The characters from k on (0 <= k < 16), moved to the front.
Chars16 from(Chars16 c, int k) {
    if (k == 0) return c;
    if (k >= 8) return {c.hi >> (8 * (k - 8)), 0};
    return {c.lo >> (8 * k) | c.hi << (64 - 8 * k), c.hi >> (8 * k)};
}
// The characters moved back by k places (0 <= k < 16), zero bytes before them.
Chars16 at(Chars16 c, int k) {
    if (k == 0) return c;
    if (k >= 8) return {0, c.lo << (8 * (k - 8))};
    return {c.lo << (8 * k), c.hi << (8 * k) | c.lo >> (64 - 8 * k)};
}
// The first k characters (0 < k < 16).
Chars16 first(Chars16 c, int k) {
    if (k >= 8) return {c.lo, k == 8 ? 0 : c.hi & ((std::uint64_t{1} << (8 * (k - 8))) - 1)};
    return {c.lo & ((std::uint64_t{1} << (8 * k)) - 1), 0};
}
void store(Chars16 c, char* p) {
    std::memcpy(p, &c.lo, 8);
    std::memcpy(p + 8, &c.hi, 8);
}

// The eight digits of x < 10^8 as characters, the first in the lowest byte: two lanes of four digits, then
// four of two, then eight of one, each split by a multiplication that divides every lane at once
// (x·5243 >> 19 is x/100 below 10000, x·103 >> 10 is x/10 below 100).
std::uint64_t eightDigitCharacters(std::uint32_t x) {
    std::uint64_t v = x / 10000 | std::uint64_t{x % 10000} << 32;
    const std::uint64_t hundreds = ((v * 5243) >> 19) & 0x0000007F0000007F;
    v = hundreds | (v - hundreds * 100) << 16;
    const std::uint64_t tens = ((v * 103) >> 10) & 0x000F000F000F000F;
    v = tens | (v - tens * 10) << 8;
    return v + 0x3030303030303030;
}

// 10^0 … 10^22, exact as doubles (5^22 < 2^53), each with its halves of 26 and 27 bits.
struct SplitDouble {
    double high, low;
};
SplitDouble split(double a) { // Veltkamp: high has the upper 26 bits of a, low the rest
    const double c = 134217729.0 * a;
    const double high = c - (c - a);
    return {high, a - high};
}
constexpr double kExactPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const auto kSplitPowersOfTen = [] {
    std::array<SplitDouble, 23> split10{};
    for (int k = 0; k < 23; ++k)
        split10[k] = split(kExactPowersOfTen[k]);
    return split10;
}();

// Hands out the fifteen digits d·10^E, where 9.99…9 rounded up to 10.00…0 moves to the next exponent.
void keepDigits(std::uint64_t d, int E, std::uint64_t& digits, int& exponent) {
    if (d == 1000000000000000ULL) {
        d = 100000000000000ULL;
        ++E;
    }
    digits = d;
    exponent = E;
}

// The fifteen digits of |x| for 1E-8 <= |x| < 1E14 and the exponent E that puts y = |x|·10^(14-E) in
// [1E14, 1E15): y is formed exactly, as the double y1 nearest to it and the remainder y2 (Dekker's
// product, every step exact in double). With r the whole number nearest y1, y1 - r is exact and a whole
// number of units of y1, and |y2| is at most half a unit: so y rounds to r unless y1 - r is ±1/2, where
// the sign of y2 decides, and 0 makes a true half, rounded away from zero.
bool fifteenDigitsExactly(double ax, int E, std::uint64_t& digits, int& exponent) {
    if (E < -8 || E > 13) return false; // 10^(14-E) must be exact, also for E + 1
    const SplitDouble a = split(ax);
    double y1 = 0, y2 = 0;
    auto times = [&](int k) {
        const SplitDouble b = kSplitPowersOfTen[k];
        y1 = ax * kExactPowersOfTen[k];
        y2 = ((a.high * b.high - y1) + a.high * b.low + a.low * b.high) + a.low * b.low;
    };
    times(kSignificant - 1 - E);
    if (y1 > 1e15 || (y1 == 1e15 && y2 >= 0)) {
        ++E;
        times(kSignificant - 1 - E);
    }
    const double r = (y1 + 0x1p52) - 0x1p52; // y1 < 2^50: the nearest whole number
    const double half = y1 - r;
    auto d = static_cast<std::uint64_t>(r);
    if (half == 0.5 && y2 >= 0) ++d;
    if (half == -0.5 && y2 < 0) --d;
    keepDigits(d, E, digits, exponent);
    return true;
}

// The quick ways to the fifteen digits of |x|, as the whole number 10^14 <= d < 10^15, and the exponent E
// that puts y = |x|·10^(14-E) in [1E14, 1E15): exactly in doubles from 1E-8 to 1E14 (above), otherwise,
// for about 1E-13 <= |x| < 1E41, in extended precision with an exact power of ten, so that y < 2^50
// carries one rounding of at most 2^-14; rounding y to a whole number gives the digits unless y lies so
// near a half that this error could tip it. Returns false then (and outside the range): the exact digits
// decide. Where y sits right at 1E14 or 1E15 the exponent may be one off from the exact value's, yet both
// roundings read 1·10^E.
bool fifteenDigitsQuickly(double ax, std::uint64_t& digits, int& exponent) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &ax, sizeof bits);
    const int binaryExponent = static_cast<int>(bits >> 52) - 1023; // ax is not negative
    int E = (binaryExponent * 78913) >> 18; // floor(binaryExponent·log10 2): E, or one below it
    if (fifteenDigitsExactly(ax, E, digits, exponent)) return true;
    if (E < -13 || E > 40) return false; // 10^(14-E) must stay exact, also for E + 1
    const long double v = ax;
    long double y = timesPowerOfTen(v, kSignificant - 1 - E);
    if (y >= 1e15L) {
        ++E;
        y = timesPowerOfTen(v, kSignificant - 1 - E);
    }
    if (y < 1e14L || y >= 1e15L) return false;
    // Adding 2^63 rounds y to the nearest whole number r and leaves 2^63 + r as the 64-bit mantissa.
    constexpr long double kTwoTo63 = 9223372036854775808.0L;
    const long double shifted = y + kTwoTo63;
    const long double fraction = y - (shifted - kTwoTo63); // exact, within [-1/2, 1/2]
    constexpr long double kUndecided = 0.5L - 0x1p-13L;
    if (fraction >= kUndecided || fraction <= -kUndecided) return false;
    std::uint64_t mantissa = 0;
    std::memcpy(&mantissa, &shifted, sizeof mantissa);
    std::uint64_t d = mantissa - (std::uint64_t{1} << 63);
    keepDigits(d, E, digits, exponent);
    return true;
}

} // namespace

char* formatRealReference(double x, char decimalSeparator, char* out) {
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
    return layOutReference(x < 0, digits, n, exponent, decimalSeparator, out);
}

char* formatReal(double x, char decimalSeparator, char* out) {
    std::uint64_t d = 0;
    int exponent = 0;
    // Zero, NaN and the infinities fall outside the quick range (their exponent bits are all 0 or all 1).
    if (!fifteenDigitsQuickly(std::fabs(x), d, exponent))
        return formatRealReference(x, decimalSeparator, out);
    // The fifteen digits as characters (the sixteenth place empty), and how many remain without the
    // trailing zeros: the zero bytes at the top of their values, less the empty one.
    const Chars16 digits = from({eightDigitCharacters(static_cast<std::uint32_t>(d / 100000000)),
                                 eightDigitCharacters(static_cast<std::uint32_t>(d % 100000000))},
                                1);
    const std::uint64_t topValues = digits.hi - 0x0030303030303030;
    const int zeroBytes = topValues != 0 ? std::countl_zero(topValues) / 8
                                         : 8 + std::countl_zero(digits.lo - 0x3030303030303030) / 8;
    const int n = kSignificant + 1 - zeroBytes;
    const Chars16 separator{static_cast<unsigned char>(decimalSeparator), 0};

    // The text is laid out in whole stores of sixteen characters, its end moved by the count that belongs
    // to it; every store stays within the kMaxRealTextLength bytes at out.
    char* p = out;
    if (x < 0) *p++ = '-';
    if (exponent >= 0 && exponent < kSignificant) { // 1 <= |x| < 1E15: at most 15 digits and the point
        const int whole = exponent + 1;
        if (n <= whole) { // the digits past n are zeros
            store(digits, p);
            return p + whole;
        }
        store(first(digits, whole) | at(separator, whole) | at(from(digits, whole), whole + 1), p);
        return p + n + 1;
    }
    if (exponent < 0 && exponent >= -4) { // 0.0001 <= |x| < 1: "0.", up to three zeros, the digits
        p[0] = '0';
        p[1] = decimalSeparator;
        std::memcpy(p + 2, "000", 3);
        store(digits, p + 1 - exponent);
        return p + 1 - exponent + n;
    }
    store(first(digits, 1) | at(separator, 1) | at(from(digits, 1), 2), p);
    p += n > 1 ? n + 1 : 1;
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
