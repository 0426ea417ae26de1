#pragma once

#include "simulation/model/SimulationParameters.h"

#include <filesystem>
#include <string>

namespace zendral::simulation {

// The parameter file: the 61 parameter texts, one per line in the fixed order, CR LF after each line but
// the last, nothing else.
std::string parameterFileText(const SimulationParameters& p, char decimalSeparator);

// Writes the parameter file (the caller has appended ".txt"); input/output errors end the save.
void saveParameterFile(const std::filesystem::path& name, const SimulationParameters& p,
                       char decimalSeparator);

// Reads a parameter file into the set and recomputes the derived constants. Integers (and the whole-number
// real) take the value rounded half to even. Nothing changes when the file cannot be read, a value does not
// convert, the file holds more than 61 values or more than one on a line, or an integer is outside the
// 32-bit range. Missing lines read as 0.
void loadParameterFile(const std::filesystem::path& name, SimulationParameters& p);

} // namespace zendral::simulation
