// zendral-sim: runs the calcium simulation from the command line, as the main window's "Run" does
// without "Auto", for benchmarks and cross-checks.
//
//   zendral-sim --out DIR [--params FILE] [--off LIST] [--seed N] [--solver band|dense]

#include "core/Errors.h"
#include "core/Folders.h"
#include "core/Random.h"
#include "core/TextFile.h"
#include "simulation/model/ParameterFile.h"
#include "simulation/model/SimulationRun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

using namespace zendral;

namespace {

[[noreturn]] void usage(const char* message) {
    std::fprintf(stderr,
                 "%s\nusage: zendral-sim --out DIR [--params FILE] [--off LIST] [--seed N] "
                 "[--solver band|dense]\n",
                 message);
    std::exit(2);
}

void switchOff(simulation::SimulationParameters& p, std::string_view list) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        bool found = false;
        for (const auto& buffer : simulation::kBufferSwitches) {
            if (name == buffer.name) {
                p.*buffer.flag = 0;
                found = true;
            }
        }
        if (!found)
            throw core::ZendralError("Unknown buffer \"" + std::string(name) +
                                     "\" (EGTA, ORB, ATP, Parvalbumin, Troponin)");
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string out, params, off, seed, solver = "band";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) usage("missing value");
        const char* value = argv[++i];
        if (arg == "--out")
            out = value;
        else if (arg == "--params")
            params = value;
        else if (arg == "--off")
            off = value;
        else if (arg == "--seed")
            seed = value;
        else if (arg == "--solver")
            solver = value;
        else
            usage("unknown option");
    }
    if (out.empty()) usage("--out is required");
    if (solver != "band" && solver != "dense") usage("--solver is band or dense");

    try {
        simulation::SimulationSession session;
        if (!params.empty()) simulation::loadParameterFile(params, session.params);
        switchOff(session.params, off);

        core::Random32 random(seed.empty() ? core::Random32::clockSeed()
                                           : static_cast<std::uint32_t>(std::stoul(seed)));
        simulation::RunEnvironment env;
        env.workingFolder = out;
        env.random = &random;
        env.solver = solver == "dense" ? simulation::SolverKind::Dense : simulation::SolverKind::Band;
        std::filesystem::create_directories(env.workingFolder);

        simulation::checkRunGrid(session.params, session.state, env.solver);
        const core::FolderLock lock(env.workingFolder);
        simulation::beginRun(session, env);
        simulation::RunProgress progress;
        const std::string log = simulation::performRun(session, env, progress);
        core::writeWholeFile(env.workingFolder / "log.txt", log, core::WriteErrors::InputOutput);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", core::describeException(e).c_str());
        return 1;
    }
    return 0;
}
