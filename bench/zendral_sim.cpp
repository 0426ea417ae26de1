// zendral-sim: runs the calcium simulation from the command line, as the main window's "Run" does
// without "Auto", for benchmarks and cross-checks.
//
//   zendral-sim --out DIR [--params FILE] [--off LIST] [--seed N] [--solver band|dense]

#include "DriverOptions.h"
#include "core/Errors.h"
#include "core/Folders.h"
#include "core/Random.h"
#include "core/TextFile.h"
#include "simulation/model/ParameterFile.h"
#include "simulation/model/SimulationRun.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace zendral;

namespace {

constexpr const char* kUsage =
    "usage: zendral-sim --out DIR [--params FILE] [--off LIST] [--seed N] [--solver band|dense]";

// Splits list at commas and sets the flag of each named buffer to zero. Example: for "EGTA,ATP",
// the first pass takes "EGTA" and leaves "ATP"; the second pass finds no comma, takes "ATP" and
// leaves the list empty. An empty list switches nothing off. A trailing comma yields an empty
// name, which throws.
void switchOff(simulation::SimulationParameters& p, std::string_view list) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        bool found = false;
        for (const auto& buffer : simulation::kBufferSwitches) {
            if (name == buffer.name) {
                // Goes through a member pointer, so one table serves every buffer.
                p.*buffer.flag = 0;
                found = true;
            }
        }
        if (!found)
            throw drivers::OptionError("Unknown buffer \"" + core::shownText(name) +
                                       "\" (EGTA, ORB, ATP, Parvalbumin, Troponin)");
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
}

} // namespace

int main(int argc, char** argv) {
    drivers::answerHelp(argc, argv, kUsage);
    return drivers::runDriver(kUsage, [&] {
        std::string out, params, off, solver = "band";
        std::uint32_t seed = 0;
        // Tells "--seed 0" apart from no seed at all; without a seed, the clock picks one.
        bool seeded = false;
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            // A repeated option keeps its last value.
            if (arg == "--out") {
                out = drivers::optionValue(argc, argv, i);
            } else if (arg == "--params") {
                params = drivers::optionValue(argc, argv, i);
            } else if (arg == "--off") {
                off = drivers::optionValue(argc, argv, i);
            } else if (arg == "--seed") {
                // The range 0 to 4294967295 fits uint32 exactly, so the cast loses nothing.
                seed = static_cast<std::uint32_t>(
                    drivers::wholeNumber(arg, drivers::optionValue(argc, argv, i), 0, 4294967295));
                seeded = true;
            } else if (arg == "--solver") {
                solver = drivers::optionValue(argc, argv, i);
                if (solver != "band" && solver != "dense")
                    throw drivers::OptionError("--solver is band or dense, not \"" + core::shownText(solver) +
                                               "\"");
            } else {
                throw drivers::OptionError("unknown option " + core::shownText(arg));
            }
        }
        if (out.empty()) throw drivers::OptionError("--out is required");

        simulation::SimulationSession session;
        // The file is loaded before switchOff, so --off overrides buffer flags the file sets.
        if (!params.empty()) simulation::loadParameterFile(params, session.params);
        switchOff(session.params, off);

        core::Random32 random(seeded ? seed : core::Random32::clockSeed());
        simulation::RunEnvironment env;
        env.workingFolder = out;
        env.random = &random;
        env.solver = solver == "dense" ? simulation::SolverKind::Dense : simulation::SolverKind::Band;
        // The folder is created first, so it exists before the grid check and the lock.
        std::filesystem::create_directories(env.workingFolder);

        // A grid the solver rejects stops the tool before the run begins.
        simulation::checkRunGrid(session.params, session.state, env.solver);
        // Held until the lambda returns, covering the run and the writing of log.txt.
        const core::FolderLock lock(env.workingFolder);
        simulation::beginRun(session, env);
        simulation::RunProgress progress;
        const std::string log = simulation::performRun(session, env, progress);
        // The text performRun returns is written as log.txt in the output folder.
        core::writeWholeFile(env.workingFolder / "log.txt", log, core::WriteErrors::InputOutput);
    });
}
