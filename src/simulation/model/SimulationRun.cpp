/*
 * Checks the grid a run needs, stamps the run's start, and performs a whole run. The run computes
 * the resting state, fills every field, takes Nt time steps, stamps the end and writes the report.
 * beginRun records the start date and time in the session; performRun reads session.params and
 * fills session.state. performRun also increments RunNumber and sets the end times, and the report
 * is written only after those end times are set. The ProgressWindow guard closes the progress
 * window once, whether the run ends normally or by an exception. Each log append is passed on to
 * the progress window, and the whole log text is returned.
 */
#include "simulation/model/SimulationRun.h"

#include "core/Errors.h"
#include "simulation/model/CalciumEquation.h"
#include "simulation/model/GridOperators.h"
#include "simulation/model/RestingEquilibria.h"
#include "simulation/model/RunLog.h"

namespace zendral::simulation {

namespace {

// Closes the progress window on every way out of the run.
class ProgressWindow {
public:
    // Opening here and closing in the destructor ties the window to the run's scope.
    explicit ProgressWindow(RunProgress& progress)
        : progress_(progress) {
        progress_.open();
    }
    ~ProgressWindow() { close(); }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    // open_ makes a second close do nothing, so an explicit close followed by the destructor calls
    // progress_.close() only once.
    void close() {
        if (open_) {
            open_ = false;
            progress_.close();
        }
    }

private:
    RunProgress& progress_;
    bool open_ = true;
};

// With Nshell of zero or less there is no release band to check. Otherwise the band must lie
// within columns 1 to Nx - 2, leaving the first and last columns free. The bounds are held as long
// long.
void checkBand(const SimulationParameters& p, const char* name, int T) {
    if (p.Nshell <= 0) return;
    const long long first = releaseBandFirst(p, T);
    const long long last = releaseBandLast(p, T);
    if (first < 1 || last > p.Nx - 2)
        throw core::ZendralError(
            std::string(name) + " = " + std::to_string(T) + " with Nshell = " + std::to_string(p.Nshell) +
            " puts its release band at columns " + std::to_string(first) + " to " + std::to_string(last) +
            ", outside the columns 1 to " + std::to_string(p.Nx - 2) + " of the grid");
}

} // namespace

// Nr and Nx below 2 are refused first. After that, each of the two release bands T1 and T2 is
// checked against the grid.
void checkRunGrid(const SimulationParameters& p) {
    if (p.Nr < 2)
        throw core::ZendralError("Nr = " + std::to_string(p.Nr) +
                                 " is too small: a run needs Nr of at least 2");
    if (p.Nx < 2)
        throw core::ZendralError("Nx = " + std::to_string(p.Nx) +
                                 " is too small: a run needs Nx of at least 2");
    checkBand(p, "T1", p.T1);
    checkBand(p, "T2", p.T2);
}

void beginRun(SimulationSession& session, const RunEnvironment& env) {
    // The flag is optional and is set only when the environment provides one.
    if (env.autoRunFlag) *env.autoRunFlag = true;
    const auto now = env.now();
    session.times.RunStartDate = env.regional.shortDate(now);
    session.times.RunStartTime = env.regional.longTime(now);
}

std::string performRun(SimulationSession& session, const RunEnvironment& env, RunProgress& progress) {
    const SimulationParameters& p = session.params;
    SimulationState& s = session.state;
    const char separator = env.regional.decimalSeparator;

    ProgressWindow window(progress);
    progress.caption("Loading parameters,please wait");

    RunLog log(separator, [&progress](const std::string& text) { progress.log(text); });
    // The number is taken before anything can fail, so a run that throws still uses up its number.
    ++session.RunNumber;
    log.append(" ________  Run # " + std::to_string(session.RunNumber) + " ________\r\n");
    const RestingValues rest = computeRestingState(p, log);

    // The fields: free calcium at rest, each buffer that is on at its resting bound amount, each buffer
    // that is off at zero (its twin too). Troponin holds calcium only inside its band.
    const int Nr = p.Nr;
    const int Nx = p.Nx;
    progress.caption("C_Eq2...");
    // Ca starts at RestingCa everywhere. Ca_half is only resized, keeping whatever it held.
    s.Ca = Ini_matrix(Nr, Nx, p.RestingCa);
    s.Ca_half.resizeKeep(Nr, Nx);
    progress.caption("Mg_Eq2...");
    // One row per buffer: its caption, its switch, the member pointers to its current and
    // half-step fields, and its resting bound value. Troponin is marked because its field is
    // filled only between Trop_left and Trop_right.
    struct Buffer {
        const char* caption;
        std::int32_t flag;
        TMatrix SimulationState::*current;
        TMatrix SimulationState::*half;
        double rest;
        bool troponin;
    };
    const Buffer buffers[] = {
        {"EGTA...", p.FlagEGTA, &SimulationState::CaEGTA, &SimulationState::CaEGTA_half, rest.CaEGTA0, false},
        {"ORG...", p.FlagORB, &SimulationState::CaOGB, &SimulationState::CaOGB_half, rest.CaOGB0, false},
        {"ATP...", p.FlagATP, &SimulationState::CaATP, &SimulationState::CaATP_half, rest.CaATP0, false},
        {"Parvalbumin...", p.FlagParvalbumin, &SimulationState::CaPar, &SimulationState::CaPar_half,
         rest.CaPar0, false},
        {"Troponin...", p.FlagTroponin, &SimulationState::CaTrop, &SimulationState::CaTrop_half, rest.CaTrop0,
         true},
    };
    for (const Buffer& b : buffers) {
        // Only a flag of exactly 1 means on; 0, 2 or any other value means off.
        const bool on = b.flag == 1;
        progress.caption(on ? std::string(b.caption) : "Not " + std::string(b.caption));
        auto fresh = [&](double value) {
            return b.troponin ? Ini_matrix_Trop(Nr, Nx, value, p.Trop_left, p.Trop_right)
                              : Ini_matrix(Nr, Nx, value);
        };
        // An on buffer starts at its resting bound value and keeps its half-step contents. An off
        // buffer starts at zero in both fields.
        s.*b.current = fresh(on ? b.rest : 0.0);
        (s.*b.half).resizeKeep(Nr, Nx);
        if (!on) s.*b.half = fresh(0.0);
    }

    // The check comes before range, so range never gets a negative maximum.
    if (p.Nt < 1) throw core::ZendralError(kProgressRangeError); // the bar's maximum Nt - 1 below 0
    progress.range(p.Nt - 1);
    progress.caption("Working...");

    // The time-step setup is built once from the parameters, the resting values and the solver,
    // and is shared by every step.
    const TimeStep step(p, rest, env.solver);
    core::Random32& random = *env.random;
    for (int t = 0; t < p.Nt; ++t) {
        performTimeStep(step, s, t, random, p, env.workingFolder, separator);
        progress.advance();
    }
    // The window closes before the end stamp and the report. The guard's destructor then does
    // nothing.
    window.close();

    const auto end = env.now();
    session.times.RunEndDate = env.regional.shortDate(end);
    session.times.RunEndTime = env.regional.longTime(end);
    // The report is written after the end times are set, so it includes them.
    writeRunReport(env.workingFolder, p, session.times, separator);
    return log.text();
}

} // namespace zendral::simulation
