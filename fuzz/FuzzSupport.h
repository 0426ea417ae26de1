#pragma once

#include "core/Matrix.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What every harness needs: a reader of the input's leading bytes, a scratch folder for the files a
// harness hands to the file readers, and a way to fail loudly when a property does not hold.
namespace zendral::fuzz {

// Takes small numbers for sizes and switches from the front of the input; the rest is text.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : text_(reinterpret_cast<const char*>(data), size) {}

    // The next byte, or 0 once the input is used up.
    std::uint8_t byte();
    // A number in lo … hi, from the next byte.
    int inRange(int lo, int hi);
    bool flag() { return (byte() & 1) != 0; }
    // The next eight bytes as the bits of a double (missing bytes are 0).
    double bitsOfDouble();
    // Everything not taken yet.
    std::string_view rest() const { return text_.substr(used_); }

private:
    std::string_view text_;
    std::size_t used_ = 0;
};

// The text cut at every separator into at most maxParts parts (the last part keeps the rest).
std::vector<std::string_view> split(std::string_view text, char separator, std::size_t maxParts);

// A folder of this process's own, made on first use and removed when the process ends normally.
const std::filesystem::path& scratchFolder();
// Writes the bytes as they are into the scratch folder and returns the file's path.
std::filesystem::path scratchFile(const std::string& name, std::string_view content);

// Reports the broken property with the input's context and aborts, so that the fuzzer keeps the input.
[[noreturn]] void fail(const std::string& what);

// Equal, with every NaN equal to every other NaN.
bool sameValue(double a, double b);

// Same size and the same value in every cell (NaN as above).
bool sameMatrix(const core::TMatrix& a, const core::TMatrix& b);

// The value a reader gets back from the text the program writes for v.
double writtenAndRead(double v);

} // namespace zendral::fuzz

#define FUZZ_CHECK(condition, what)                                                                          \
    do {                                                                                                     \
        if (!(condition)) ::zendral::fuzz::fail(std::string(#condition) + ": " + (what));                    \
    } while (false)
