#pragma once

#include <cstdint>
#include <string>

namespace zendral::core {

// Room formatReal needs: the longest text ("-1.23456789012345E-308" and its kin) and a little more.
inline constexpr int kMaxRealTextLength = 24;

// Writes the general text of a real at out and returns the end of what it wrote: up to 15 significant
// digits with no trailing zeros, fixed notation for 1E-4 <= |x| < 1E15 and otherwise mantissa, "E" and
// exponent (2E-6, 1.4E-6, 1E15); "INF", "-INF" and "NAN" for values that are not finite. Halves of the
// last digit round away from zero, judged on the exact binary value. out needs kMaxRealTextLength bytes;
// the bytes past the end of the text may be written too.
char* formatReal(double x, char decimalSeparator, char* out);
// The same text from the value's exact decimal digits, character by character: slower, and the reference
// formatReal is checked against; formatReal falls back on it where its quick ways cannot decide.
char* formatRealReference(double x, char decimalSeparator, char* out);

std::string realToText(double x, char decimalSeparator = '.');
std::string intToText(std::int64_t v);

} // namespace zendral::core
