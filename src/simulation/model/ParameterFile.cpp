#include "simulation/model/ParameterFile.h"

#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/TextFile.h"

namespace zendral::simulation {

std::string parameterFileText(const SimulationParameters& p, char decimalSeparator) {
    std::string text;
    for (int k = 0; k < kParameterCount; ++k) {
        if (k > 0) text += core::kLineEnd;
        text += kParameters[k].text(p, decimalSeparator);
    }
    return text;
}

void saveParameterFile(const std::filesystem::path& name, const SimulationParameters& p,
                       char decimalSeparator) {
    core::writeWholeFile(name, parameterFileText(p, decimalSeparator), core::WriteErrors::InputOutput);
}

void loadParameterFile(const std::filesystem::path& name, SimulationParameters& p) {
    const core::TMatrix values = core::arrayfillfromfile(name, kParameterCount, 1);
    SimulationParameters loaded = p;
    for (int k = 0; k < kParameterCount; ++k) {
        const ParameterDef& def = kParameters[k];
        const double v = values[k][0];
        if (def.kind == ParameterDef::Kind::Real) {
            def.setReal(loaded, def.wholeNumber ? static_cast<double>(core::roundHalfEven(v)) : v);
            continue;
        }
        const auto whole = core::roundToInt32(v);
        if (!whole)
            throw core::ZendralError("Line " + std::to_string(k + 1) + " of \"" + name.string() +
                                     "\" gives " + def.name + " the value " + core::realToText(v) +
                                     ", outside the range of a 32-bit integer");
        def.setInteger(loaded, *whole);
    }
    loaded.computeconstants();
    p = loaded;
}

} // namespace zendral::simulation
