#pragma once

#include "core/Random.h"
#include "core/RegionalSettings.h"
#include "simulation/model/AdiStep.h"
#include "simulation/model/RunReport.h"
#include "simulation/model/SimulationParameters.h"

#include <filesystem>
#include <functional>
#include <string>

namespace zendral::simulation {

// What the calcium simulation keeps from start-up to the end of the program: the parameter set, the run
// bookkeeping and the fields of the latest run.
struct SimulationSession {
    SimulationParameters params;
    int RunNumber = 0;
    RunTimes times;
    SimulationState state;
};

// What a run shows while it works: its progress window and the log. The window side implements it; the
// defaults show nothing.
class RunProgress {
public:
    virtual ~RunProgress() = default;
    // The progress window appears (bar minimum 0).
    virtual void open() {}
    // The window's caption changes; the window is brought to the front and repainted.
    virtual void caption(const std::string& /*text*/) {}
    // The log's whole text after an append.
    virtual void log(const std::string& /*text*/) {}
    // The bar's range becomes 0 … maximum and its position 0.
    virtual void range(int /*maximum*/) {}
    // One step is done: the bar advances by one and the window is repainted.
    virtual void advance() {}
    // The progress window goes, at the end of the time loop or when an error ends the run.
    virtual void close() {}
};

// Where and how a run works.
struct RunEnvironment {
    std::filesystem::path workingFolder;
    core::RegionalSettings regional;
    core::Random32* random = nullptr; // the program's generator; required
    // The automatic-run flag the 3-D window keeps: every run sets it.
    bool* autoRunFlag = nullptr;
    std::function<core::RegionalSettings::TimePoint()> now = [] { return std::chrono::system_clock::now(); };
    SolverKind solver = SolverKind::Band;
};

// The message of a run whose Nt leaves the progress bar without a range.
inline constexpr const char* kProgressRangeError = "QProgressBar property out of range";

// The bytes a run on the grid of p needs beyond what the fields of the earlier run hold already: the
// twelve fields (each made before the earlier one of its name goes), the operators and solvers of the
// sweeps, the text of a frame and, for the dense solver, an augmented system. Computed in 64 bits;
// saturates.
std::uint64_t runMemory(const SimulationParameters& p, SolverKind solver, const SimulationState& earlier);

// Refuses a grid the equations cannot work on (Nr < 2, Nx < 2, a release band outside columns
// 1 … Nx-2) with a message naming the parameter, its value and the limit, and a grid that needs more
// memory than the machine can give ("A run with Nr = … and Nx = … needs … of memory, more than the …
// this machine can give"). Checked before anything of a run happens; earlier is the state the run will
// replace.
void checkRunGrid(const SimulationParameters& p, const SimulationState& earlier = {},
                  SolverKind solver = SolverKind::Band);

// The start of every run: the automatic-run flag (when given) is set and the start date and time recorded.
void beginRun(SimulationSession& session, const RunEnvironment& env);

// The run proper, after the automatic-run questions: progress window, log, resting state, fields, the Nt
// time steps with their frame files, the end date and time, the run report. Returns the log's text.
std::string performRun(SimulationSession& session, const RunEnvironment& env, RunProgress& progress);

} // namespace zendral::simulation
