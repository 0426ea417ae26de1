// The simulation's parameter file.
//
// Input: the file's text. It is loaded over the built-in defaults.
// - A refused file changes nothing: every parameter and derived constant keeps its value.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SimulationParameters p;
    const std::string before = everything(p);
    try {
        simulation::loadParameterFile(fuzz::scratchFile("parameters.txt", text), p);
    } catch (const core::ZendralError&) {
        FUZZ_CHECK(everything(p) == before, "a refused file changed the set");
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
