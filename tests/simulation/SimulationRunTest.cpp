/*
 * Runs whole simulations on a 4×110 grid with 3 time steps, each in a fresh temporary folder. The
 * fixture's `run()` goes through the same sequence every time: `checkRunGrid`, then `beginRun`,
 * then `performRun`. Random seed, clock and date and time texts are fixed, so the report and log
 * do not change between runs. `RecordingProgress` keeps the progress calls in their order. The
 * tests check the frames, report, log and progress written by a run, buffers switched off, and the
 * troponin band. They also check the grid and memory checks that refuse a run before it changes
 * anything, and runs that end with an error.
 */
#include "../support/ErrorOf.h"
#include "TempFolder.h"

#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/MemoryBudget.h"
#include "core/NumberText.h"
#include "core/TextFile.h"
#include "simulation/model/SimulationRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

using namespace zendral;
using namespace zendral::simulation;

namespace {

// Records what a run shows, in order.
class RecordingProgress : public RunProgress {
public:
    // Only open, caption, range and close go into `events`. Log text is kept last-only and
    // advances are counted, so the event list stays short enough to compare whole.
    std::vector<std::string> events;
    std::string lastLog;
    int advances = 0;
    void open() override { events.push_back("open"); }
    void caption(const std::string& text) override { events.push_back("caption " + text); }
    void log(const std::string& text) override { lastLog = text; }
    void range(int maximum) override { events.push_back("range " + std::to_string(maximum)); }
    void advance() override { ++advances; }
    void close() override { events.push_back("close"); }
};

class SimulationRunTest : public ::testing::Test {
protected:
    // A 4×110 grid with 3 steps keeps each run small. The fixed clock and date texts come back in
    // the report.
    SimulationRunTest() {
        session.params.Nr = 4;
        session.params.Nx = 110;
        session.params.Nt = 3;
        env.workingFolder = folder.path();
        env.random = &random;
        env.autoRunFlag = &autoRunFlag;
        env.now = [] { return core::RegionalSettings::TimePoint{}; };
        env.regional.shortDate = [](auto) { return std::string("01.01.1970"); };
        env.regional.longTime = [](auto) { return std::string("00:00:00"); };
    }
    // The grid and memory check comes first, so a refused grid throws before `beginRun` changes
    // the session.
    std::string run() {
        checkRunGrid(session.params, session.state, env.solver);
        beginRun(session, env);
        return performRun(session, env, progress);
    }
    // Sorted, so the comparisons do not depend on the order the directory is read in.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
    // A fixed seed, so every run of the test draws the same numbers.
    core::Random32 random{7};
    bool autoRunFlag = false;
    SimulationSession session;
    RunEnvironment env;
    RecordingProgress progress;
};

// Three steps write frames 0 to 2 and advance three times, while the bar's range is 2. The run
// also sets the auto-run flag and run number 1, and its log has 20 lines.
TEST_F(SimulationRunTest, FramesReportLogAndProgress) {
    const std::string log = run();
    EXPECT_EQ(files(), (std::vector<std::string>{"AutoReport.txt", "Buffer_Ca0.txt", "Buffer_Ca1.txt",
                                                 "Buffer_Ca2.txt"}));
    EXPECT_EQ(log, progress.lastLog);
    EXPECT_EQ(log.rfind(" ________  Run # 1 ________\r\nC2(0)= ", 0), 0u);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 20);
    EXPECT_EQ(progress.events,
              (std::vector<std::string>{"open", "caption Loading parameters,please wait", "caption C_Eq2...",
                                        "caption Mg_Eq2...", "caption EGTA...", "caption ORG...",
                                        "caption ATP...", "caption Parvalbumin...", "caption Troponin...",
                                        "range 2", "caption Working...", "close"}));
    EXPECT_EQ(progress.advances, 3);
    EXPECT_TRUE(autoRunFlag);
    EXPECT_EQ(session.RunNumber, 1);

    // The last frame holds the dye-bound calcium of the last step, mirrored, to fifteen digits.
    const TMatrix frame = core::arrayfillfromfile(folder / "Buffer_Ca2.txt", 4, 219);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 219; ++c)
            ASSERT_EQ(frame[r][c], std::stod(core::realToText(session.state.CaOGB[r][std::abs(c - 109)])));
    const std::string report = core::readWholeFile(folder / "AutoReport.txt");
    EXPECT_NE(report.find("Start date: 01.01.1970\r\nStart time: 00:00:00\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nNx=110\r\nNr=4\r\nNt=3\r\n"), std::string::npos);

    // A second run logs its own number only.
    const std::string second = run();
    EXPECT_EQ(second.rfind(" ________  Run # 2 ________\r\n", 0), 0u);
    EXPECT_EQ(second.find("Run # 1"), std::string::npos);
}

// With the dye and troponin off, every field and frame is zero. The half-step field is made 4×110
// again whatever shape an earlier run left it.
TEST_F(SimulationRunTest, SwitchedOffBuffers) {
    session.params.FlagORB = 0;
    session.params.FlagTroponin = 0;
    session.params.Trop_left = 0;
    session.params.Trop_right = 50;
    session.state.CaOGB_half = TMatrix(2, 2, 5); // left by an earlier run
    run();
    EXPECT_EQ(session.state.CaOGB, TMatrix(4, 110));
    EXPECT_EQ(session.state.CaOGB_half, TMatrix(4, 110));
    EXPECT_EQ(session.state.CaTrop, TMatrix(4, 110));
    EXPECT_EQ(core::arrayfillfromfile(folder / "Buffer_Ca2.txt", 4, 219), TMatrix(4, 219));
    EXPECT_NE(progress.lastLog.find("C_Troponin_free = "), std::string::npos); // still logged
    EXPECT_NE(std::find(progress.events.begin(), progress.events.end(), "caption Not ORG..."),
              progress.events.end());
    EXPECT_NE(std::find(progress.events.begin(), progress.events.end(), "caption Not Troponin..."),
              progress.events.end());
}

// One step, and bounds 10 and 13 give the band columns 11 and 12, strictly between them.
TEST_F(SimulationRunTest, TroponinStartsInsideItsBand) {
    session.params.Nt = 1;
    session.params.Trop_left = 10;
    session.params.Trop_right = 13;
    run();
    // Troponin binds calcium everywhere, but starts at its resting value (about 17 µM) only in columns
    // 11 and 12; elsewhere one step binds a few hundredths of a µM.
    for (int k = 0; k < 110; ++k) {
        const bool band = k == 11 || k == 12;
        EXPECT_EQ(session.state.CaTrop[0][k] > 10, band) << k;
        EXPECT_LT(session.state.CaTrop[0][k], band ? 18 : 0.1) << k;
    }
}

// With every buffer off, the resting flux is set from this expression. The check below shows that
// calcium then stays at 0.1 µM to within 1e−12 after one step. With Nt = 1 only frame 0 is
// written.
TEST_F(SimulationRunTest, OneStepAtRestWithEveryBufferOff) {
    SimulationParameters& p = session.params;
    p.Nt = 1;
    p.FlagEGTA = p.FlagORB = p.FlagATP = p.FlagParvalbumin = p.FlagTroponin = 0;
    p.RestingFlux = 9.74 / (1 + (0.22 / 0.1) * (0.22 / 0.1));
    run();
    EXPECT_EQ(files(), (std::vector<std::string>{"AutoReport.txt", "Buffer_Ca0.txt"}));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 110; ++c)
            ASSERT_NEAR(session.state.Ca[r][c], 0.1, 1e-12);
    // The dye is off, so the frame starts with zeros, tab-separated.
    EXPECT_EQ(core::readWholeFile(folder / "Buffer_Ca0.txt").substr(0, 4), "0\t0\t");
}

// Zero steps pass the grid check, so the run starts and fails only when it sets the bar's range.
// By then the run number, fields and log are set, but no file is written.
TEST_F(SimulationRunTest, NoTimeStepsIsARangeError) {
    session.params.Nt = 0;
    EXPECT_EQ(errorOf([&] { run(); }), "QProgressBar property out of range");
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(session.RunNumber, 1);
    EXPECT_EQ(session.state.Ca.rows(), 4); // the fields were set up
    EXPECT_EQ(std::count(progress.lastLog.begin(), progress.lastLog.end(), '\n'), 20);
    EXPECT_EQ(progress.events.back(), "close"); // the progress window goes on an error too
}

// The band of a release site starts at T − Nshell/2 (integer division) and spans Nshell columns.
// It must lie within columns 1 to Nx − 2. For example, T1 = 1 and Nshell = 4 give −1 to 2, and
// Nshell = 0 gives an empty band that passes. The last case prints an end of 3221225470, beyond
// the int range.
TEST_F(SimulationRunTest, GridsTheEquationsCannotWorkOn) {
    struct Case {
        std::function<void(SimulationParameters&)> change;
        const char* message;
    };
    const Case cases[] = {
        {[](auto& p) { p.Nr = 1; }, "Nr = 1 is too small: a run needs Nr of at least 2"},
        {[](auto& p) { p.Nx = 0; }, "Nx = 0 is too small: a run needs Nx of at least 2"},
        {[](auto& p) { p.T2 = 109; }, "T2 = 109 with Nshell = 1 puts its release band at columns 109 to 109, "
                                      "outside the columns 1 to 108 of the grid"},
        {[](auto& p) { p.T1 = 1, p.Nshell = 2; }, "no error"},
        {[](auto& p) { p.T1 = 1, p.Nshell = 4; }, "T1 = 1 with Nshell = 4 puts its release band at columns "
                                                  "-1 to 2, outside the columns 1 to 108 of the grid"},
        {[](auto& p) { p.T1 = 0, p.Nshell = 0; }, "no error"},
        // Each limit at its bound and one past it.
        {[](auto& p) { p.Nr = 2; }, "no error"},
        {[](auto& p) { p.Nx = 2, p.Nshell = 0; }, "no error"},
        {[](auto& p) { p.Nx = 1, p.Nshell = 0; }, "Nx = 1 is too small: a run needs Nx of at least 2"},
        {[](auto& p) { p.T1 = 1; }, "no error"},
        {[](auto& p) { p.T1 = 0; }, "T1 = 0 with Nshell = 1 puts its release band at columns 0 to 0, outside "
                                    "the columns 1 to 108 of the grid"},
        {[](auto& p) { p.T2 = 108; }, "no error"},
        {[](auto& p) { p.T1 = 2147483647, p.Nshell = 2147483647; },
         "T1 = 2147483647 with Nshell = 2147483647 puts its release band at columns 1073741824 to "
         "3221225470, "
         "outside the columns 1 to 108 of the grid"},
    };
    for (const Case& c : cases) {
        // A copy, so each case changes only the fixture's grid and nothing earlier.
        SimulationParameters p = session.params;
        c.change(p);
        // Only the parameters are given, so no existing fields count towards the memory.
        EXPECT_EQ(errorOf([&] { checkRunGrid(p); }), c.message);
    }
}

// A grid that needs more memory than the machine can give is refused before anything changes: no
// flag, no start time, no log, no field, no file. What the earlier run's fields hold counts as given.
TEST_F(SimulationRunTest, AGridThatCannotFitIsRefused) {
    // A first run gives the session fields, whose memory the later check may count.
    run();
    const SimulationSession before = session;
    const auto machine = core::availableMemorySource();
    // Replaces the reported free memory with 1 GB, so the 20000×20000 grid cannot fit on any
    // machine the test runs on.
    core::availableMemorySource() = [] { return std::uint64_t(1) << 30; }; // a machine that gives 1 GB
    // Cleared, so that a refused run would show by leaving it false.
    autoRunFlag = false;
    session.params.Nr = 20000;
    session.params.Nx = 20000;
    const std::string refusal = errorOf([&] { run(); });
    // The same grid again needs little more than what its fields hold.
    session.params.Nr = before.params.Nr;
    session.params.Nx = before.params.Nx;
    // 80 KB lies below the 98.6 KB a fresh 4×110 run needs. With the fields already held, the same
    // grid needs little more, and it passes.
    core::availableMemorySource() = [] { return std::uint64_t(80) << 10; };
    const std::string again = errorOf([&] { checkRunGrid(session.params, session.state); });
    const std::string fresh = errorOf([&] { checkRunGrid(session.params); });
    // Restored before the checks, so later tests see the machine's own memory source.
    core::availableMemorySource() = machine;

    EXPECT_EQ(refusal, "A run with Nr = 20000 and Nx = 20000 needs 54.4 GB of memory, more than the 1.0 GB "
                       "this machine can give");
    EXPECT_FALSE(autoRunFlag);
    // The refused run left the run number, the fields and the files as the first run made them.
    EXPECT_EQ(session.RunNumber, 1);
    EXPECT_EQ(session.state.CaOGB, before.state.CaOGB);
    EXPECT_EQ(files(), (std::vector<std::string>{"AutoReport.txt", "Buffer_Ca0.txt", "Buffer_Ca1.txt",
                                                 "Buffer_Ca2.txt"}));
    EXPECT_EQ(again, "no error");
    EXPECT_EQ(fresh, "A run with Nr = 4 and Nx = 110 needs 98.6 KB of memory, more than the 80.0 KB this "
                     "machine can give");
}

TEST_F(SimulationRunTest, FrameThatCannotBeCreatedEndsTheRun) {
    // The real calls are kept to restore afterwards.
    const core::FileSystemCalls saved = core::fileSystemCalls();
    // The replacement captures nothing, so it reaches the real calls through this static copy.
    static core::FileSystemCalls system;
    system = saved;
    // Only the third frame's file fails to open, with EACCES; every other file goes through to the
    // real call.
    core::fileSystemCalls().openUnnamed = [](const char* file) {
        if (std::strstr(file, "Buffer_Ca2.txt")) {
            errno = EACCES;
            return -1;
        }
        return system.openUnnamed(file);
    };
    const std::string message = errorOf([&] { run(); });
    // Restored before the checks, so later tests use the real file system calls.
    core::fileSystemCalls() = saved;
    EXPECT_EQ(message, "Cannot create file \"" + (folder / "Buffer_Ca2.txt").string() + "\". " +
                           std::strerror(EACCES));
    // Frames 0 and 1 stay, and no report is written once a frame cannot be created.
    EXPECT_EQ(files(), (std::vector<std::string>{"Buffer_Ca0.txt", "Buffer_Ca1.txt"}));
    // The progress window is closed on this error too.
    EXPECT_EQ(progress.events.back(), "close");
}

} // namespace
