// The simulation's parameter file.
//
// Input: the file's text. It is loaded over the built-in defaults.
// - A refused file changes nothing: every parameter and derived constant keeps its value, and its message
//   is valid UTF-8 whatever bytes the file holds.
// - A loaded set, saved (with "." and with "," as the separator) and loaded again, gives every integer
//   back and every real as the value its fifteen-digit text says: what the program writes it reads back.

#include "FuzzSupport.h"

#include "core/Errors.h"
#include "simulation/model/ParameterFile.h"

#include <cstdio>
#include <string>

using namespace zendral;
using simulation::SimulationParameters;

namespace {

std::string exact(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// Every parameter and every derived constant, each value to the last bit.
std::string everything(const SimulationParameters& p) {
    std::string text;
    for (const auto& def : simulation::kParameters)
        text += std::string(def.name) + "=" + exact(def.value(p)) + "\n";
    for (const auto& def : simulation::kDerivedConstants)
        text += std::string(def.name) + "=" + exact(p.*def.field) + "\n";
    return text;
}

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing beyond U+10FFFF).
bool validUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int length = b < 0x80                 ? 1
                           : b >= 0xC2 && b <= 0xDF ? 2
                           : b >= 0xE0 && b <= 0xEF ? 3
                           : b >= 0xF0 && b <= 0xF4 ? 4
                                                    : 0;
        if (length == 0 || i + length > text.size()) return false;
        std::uint32_t code = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            code = code << 6 | (c & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SimulationParameters p;
    const std::string before = everything(p);
    try {
        simulation::loadParameterFile(fuzz::scratchFile("parameters.txt", text), p);
    } catch (const core::ZendralError& e) {
        FUZZ_CHECK(everything(p) == before, "a refused file changed the set");
        FUZZ_CHECK(validUtf8(e.what()), std::string("the message is not text: ") + e.what());
        return 0;
    }
    for (const char sep : {'.', ','}) {
        SimulationParameters again;
        try {
            simulation::loadParameterFile(
                fuzz::scratchFile("again.txt", simulation::parameterFileText(p, sep)), again);
        } catch (const core::ZendralError& e) {
            fuzz::fail(std::string("a saved file does not load: ") + e.what());
        }
        for (const auto& def : simulation::kParameters) {
            const double expected = def.kind == simulation::ParameterDef::Kind::Integer
                                        ? def.value(p)
                                        : fuzz::writtenAndRead(def.value(p));
            FUZZ_CHECK(fuzz::sameValue(def.value(again), expected),
                       std::string("saved with '") + sep + "' and loaded, " + def.name + " is " +
                           exact(def.value(again)) + ", not " + exact(expected));
        }
    }
    return 0;
}
