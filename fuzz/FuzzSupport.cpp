/*
 * Gives the fuzz harnesses a cursor over the input's leading bytes, a bounded text splitter, a
 * per-process scratch folder and loud failure. The folder is a function-local static, so it is
 * made on first use and removed by its destructor at normal exit. Value comparisons treat NaN as
 * equal to NaN.
 */
#include "FuzzSupport.h"

#include "core/NumberText.h"
#include "core/TextConvert.h"
#include "core/TextFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace zendral::fuzz {

std::uint8_t FuzzInput::byte() {
    // used_ stops advancing at the end, so rest() is then empty and every later call returns 0.
    if (used_ >= text_.size()) return 0;
    return static_cast<std::uint8_t>(text_[used_++]);
}

int FuzzInput::inRange(int lo, int hi) {
    // Example: inRange(-1, 1) with byte 7 gives -1 + 7 % 3 = 0. Only 256 byte values exist, so a
    // span wider than 256 cannot reach its top.
    return lo + byte() % (hi - lo + 1);
}

double FuzzInput::bitsOfDouble() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= std::uint64_t{byte()} << (8 * i);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::vector<std::string_view> split(std::string_view text, char separator, std::size_t maxParts) {
    std::vector<std::string_view> parts;
    // Stops one part short so the final push keeps the remainder: "a,b,c" with maxParts 2 gives
    // "a" and "b,c".
    while (parts.size() + 1 < maxParts) {
        const std::size_t at = text.find(separator);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    parts.push_back(text);
    return parts;
}

namespace {

struct Scratch {
    std::filesystem::path path;
    Scratch() {
        // mkdtemp rewrites the XXXXXX in place, hence the mutable copy.
        std::string pattern = (std::filesystem::temp_directory_path() / "zendral-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("zendral fuzz: cannot make a scratch folder");
            std::abort();
        }
        path = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

const std::filesystem::path& scratchFolder() {
    static const Scratch scratch;
    return scratch.path;
}

std::filesystem::path scratchFile(const std::string& name, std::string_view content) {
    const std::filesystem::path path = scratchFolder() / name;
    core::writeWholeFile(path, content, core::WriteErrors::InputOutput);
    return path;
}

void fail(const std::string& what) {
    std::fprintf(stderr, "\n*** zendral fuzz: property broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

bool sameValue(double a, double b) {
    // == is false for NaN against itself, so NaN is checked first.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

bool sameMatrix(const core::TMatrix& a, const core::TMatrix& b) {
    if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
    for (int r = 0; r < a.rows(); ++r)
        for (int c = 0; c < a.cols(); ++c)
            if (!sameValue(a[r][c], b[r][c])) return false;
    return true;
}

double writtenAndRead(double v) {
    return core::textToFloat(core::realToText(v), '.');
}

} // namespace zendral::fuzz
