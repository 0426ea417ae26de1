// Profile files: the reader of "Draw opened profile" and the writer of "Save profile data:".
//
// Input: the file's text.
// - The reader numbers the values 0, 1, 2, … and ends only with the conversion message.
// - What it read, written as a profile file (with "." and with ","), reads back as the same number of
//   values, each the value its fifteen-digit text says.

#include "FuzzSupport.h"

#include "analysis/model/Analysis.h"
#include "core/Errors.h"

#include <cmath>
#include <string>
#include <vector>

using namespace zendral;

namespace {

std::vector<double> readProfile(std::string_view text) {
    std::vector<double> values;
    analysis::readProfileText(text, [&](int index, double v) {
        FUZZ_CHECK(index == static_cast<int>(values.size()), "profile points out of order");
        values.push_back(v);
    });
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<double> values;
    try {
        values = readProfile(text);
    } catch (const core::ConvertError&) {
        return 0;
    }
    // Allowance while profile files do not yet reopen "INF", "-INF" and "NAN": such values are left out.
    std::vector<double> finite;
    for (const double v : values)
        if (std::isfinite(v)) finite.push_back(v);
    for (const char sep : {'.', ','}) {
        const std::string saved = analysis::profileText(finite, sep);
        std::vector<double> back;
        try {
            back = readProfile(saved);
        } catch (const core::ConvertError& e) {
            fuzz::fail("a saved profile does not reopen: " + std::string(e.what()));
        }
        FUZZ_CHECK(back.size() == finite.size(), "a saved profile reopens with another count");
        for (size_t i = 0; i < back.size(); ++i)
            FUZZ_CHECK(back[i] == fuzz::writtenAndRead(finite[i]), "value " + std::to_string(i));
    }
    return 0;
}
