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

// Reads a parameter file into the set and recomputes the derived constants. The file holds the 61
// numbers one a line and nothing else: lines end with CR LF, CR or LF, a number may have blanks or TABs
// around it and a decimal comma, "INF", "-INF" and "NAN" are numbers, and blank lines may follow the
// last; a UTF-8 byte-order mark may come first. Integers (and the whole-number real) take the value
// rounded half to even. Any other file is refused with a message naming the line that is wrong (bytes
// that are not text shown as \xNN), and so are a number beyond the range of a double (only "INF" is
// infinite) and an integer outside the 32-bit range; nothing changes then.
void loadParameterFile(const std::filesystem::path& name, SimulationParameters& p);

} // namespace zendral::simulation
