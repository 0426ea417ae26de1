#pragma once

#include "simulation/model/SimulationParameters.h"

#include <filesystem>
#include <string>

namespace zendral::simulation {

// The dates and times a run records, in the user's regional formats.
struct RunTimes {
    std::string RunStartDate, RunStartTime, RunEndDate, RunEndTime;
};

inline constexpr const char* kRunReportName = "AutoReport.txt";

// The run report: the start, every parameter (Nx before Nr) and derived constant as "name=value", the end;
// 94 lines, each ended by CR LF.
std::string runReportText(const SimulationParameters& p, const RunTimes& times, char decimalSeparator);

// Writes "AutoReport.txt" into folder; input/output errors end the write.
void writeRunReport(const std::filesystem::path& folder, const SimulationParameters& p, const RunTimes& times,
                    char decimalSeparator);

} // namespace zendral::simulation
