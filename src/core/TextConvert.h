#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zendral::core {

// Text to real: an optional sign, digits with at most one decimal separator (a digit or the separator
// must come before any exponent), an optional exponent ("E" or "e", an optional sign and digits; no
// digits counts as 0), nothing left over. "INF", "-INF" and "NAN" give the values they name, so every
// text formatReal writes converts back. Numbers beyond the range of a double become infinite or zero.
std::optional<double> tryTextToFloat(std::string_view text, char decimalSeparator);
// The same; a text that does not convert throws ConvertError "'%s' is not a valid floating point value".
double textToFloat(std::string_view text, char decimalSeparator);

// tryTextToFloat by way of a canonical copy of the text: the straightforward path, which the conversions
// take for every text that readPlainReal leaves, and which tests compare them with.
std::optional<double> tryTextToFloatReference(std::string_view text, char decimalSeparator);
// The quick path of the conversions: most texts are [-]digits[.digits][E[-]digits] with a point, and read
// to the value their canonical copy has without it. Returns false for every other text.
bool readPlainReal(std::string_view text, char decimalSeparator, double& value);

// Text to 32-bit integer: an optional sign and decimal digits within the range of a 32-bit integer.
std::optional<std::int32_t> tryTextToInt(std::string_view text);
// The same; failure throws ConvertError "'%s' is not a valid integer value".
std::int32_t textToInt(std::string_view text);

} // namespace zendral::core
