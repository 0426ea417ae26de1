#pragma once

#include "analysis/model/Analysis.h"
#include "confocal/model/ConfocalState.h"
#include "core/Random.h"
#include "core/RegionalSettings.h"
#include "shell/WindowRegistry.h"
#include "simulation/model/SimulationRun.h"

namespace zendral::shell {

// What the program keeps for its whole life, handed to the windows that use it: the state of each
// subsystem, the random generator (seeded once from the clock), the regional settings and the window
// variables.
struct AppContext {
    simulation::SimulationSession simulation;
    analysis::AnalysisState analysis;
    confocal::ConfocalState confocal;
    core::Random32 random{core::Random32::clockSeed()};
    core::RegionalSettings regional;
    WindowRegistry windows;
};

} // namespace zendral::shell
