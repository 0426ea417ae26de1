#pragma once
// What the benchmark drivers share on their command lines: "--help", the refusal of a wrong option, and
// whole numbers read whole and in range.

#include "core/Errors.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace zendral::drivers {

// A command line the driver cannot take: the message, then the usage, on the error output; exit status 2.
class OptionError : public core::ZendralError {
public:
    using core::ZendralError::ZendralError;
};

// "--help" anywhere on the command line prints the usage on the standard output and ends with status 0.
inline void answerHelp(int argc, char** argv, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help") {
            std::printf("%s\n", usage);
            std::exit(0);
        }
    }
}

// The option's value: the argument after it.
inline std::string optionValue(int argc, char** argv, int& i) {
    if (i + 1 >= argc) throw OptionError("missing value after " + core::shownText(argv[i]));
    return argv[++i];
}

// The text of a whole-number option as its value: decimal digits with an optional minus sign and nothing
// else (no blanks, no exponent, no fraction), from lowest to highest.
inline long long wholeNumber(std::string_view option, const std::string& text, long long lowest,
                             long long highest) {
    long long value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < lowest || value > highest)
        throw OptionError(std::string(option) + " takes a whole number from " + std::to_string(lowest) +
                          " to " + std::to_string(highest) + ", not \"" + core::shownText(text) + "\"");
    return value;
}

// Runs the driver's body: an OptionError is reported with the usage (status 2), any other error with its
// message (status 1).
template <class Body> int runDriver(const char* usage, Body body) {
    try {
        body();
    } catch (const OptionError& e) {
        std::fprintf(stderr, "%s\n%s\n", e.what(), usage);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", core::describeException(e).c_str());
        return 1;
    }
    return 0;
}

} // namespace zendral::drivers
