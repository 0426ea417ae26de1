/*
 * Builds the run report text line by line and writes it whole into a folder. runReportText walks
 * kParameters in table order. Whenever the group changes, it adds a blank line and the group name
 * as a heading. It then lists every derived constant, with the run's start and end stamps from
 * RunTimes around it all. writeRunReport only joins the folder with the fixed file name and hands
 * the text to writeWholeFile.
 */
#include "simulation/model/RunReport.h"

#include "core/NumberText.h"
#include "core/TextFile.h"

#include <string_view>

namespace zendral::simulation {

std::string runReportText(const SimulationParameters& p, const RunTimes& times, char decimalSeparator) {
    std::string text;
    // Every line, blank ones included, gets kLineEnd, so the text also ends with a line end.
    auto line = [&text](std::string_view s) {
        text += s;
        text += core::kLineEnd;
    };
    auto parameter = [&](const ParameterDef& def) {
        line(std::string(def.name) + "=" + def.text(p, decimalSeparator));
    };

    line("##########Auto report##########");
    line("Start date: " + times.RunStartDate);
    line("Start time: " + times.RunStartTime);
    line("--Simulation parameters--");
    // These are the zero-based positions of Nr and Nx, which the loop swaps in place. A missing
    // name would give -1 here, which no k matches.
    const int nr = parameterNumber("Nr") - 1;
    const int nx = parameterNumber("Nx") - 1;
    // The group starts empty, so the ungrouped main parameters get no heading. The first heading
    // printed is OGB-5N.
    std::string_view group;
    for (int k = 0; k < kParameterCount; ++k) {
        const ParameterDef& def = kParameters[k];
        if (def.group != group) {
            line("");
            line(def.group);
            group = def.group;
        }
        // The report lists Nx before Nr.
        parameter(k == nr ? kParameters[nx] : k == nx ? kParameters[nr] : def);
    }
    line("");
    // Each value is read through the member pointer of its table entry, in the order of
    // kDerivedConstants.
    for (const DerivedConstantDef& c : kDerivedConstants)
        line(std::string(c.name) + "=" + core::realToText(p.*c.field, decimalSeparator));
    line("");
    line("End date: " + times.RunEndDate);
    line("End time: " + times.RunEndTime);
    return text;
}

void writeRunReport(const std::filesystem::path& folder, const SimulationParameters& p, const RunTimes& times,
                    char decimalSeparator) {
    core::writeWholeFile(folder / kRunReportName, runReportText(p, times, decimalSeparator),
                         core::WriteErrors::InputOutput);
}

} // namespace zendral::simulation
