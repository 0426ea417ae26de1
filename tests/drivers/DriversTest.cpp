// The benchmark drivers as a user starts them, each in a process of its own: two instances on one folder,
// counts beyond what the memory or the folder holds, and frames that do not fit the size of the first.
#include "../simulation/TempFolder.h"

#include "core/Folders.h"
#include "core/TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zendral;

namespace {

// A driver started with its arguments, under an address-space limit when one is given; its standard and
// error outputs are read from pipes.
class Driver {
public:
    Driver(const char* program, std::vector<std::string> args, rlim_t addressSpace = 0) {
        int err[2], out[2];
        if (::pipe(err) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(err[1], 2);
            ::dup2(out[1], 1);
            ::close(err[0]);
            ::close(out[0]);
            if (addressSpace) {
                const rlimit limit{addressSpace, addressSpace};
                ::setrlimit(RLIMIT_AS, &limit);
            }
            std::vector<char*> argv{const_cast<char*>(program)};
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(program, argv.data());
            ::_exit(127);
        }
        ::close(err[1]);
        ::close(out[1]);
        err_ = err[0];
        out_ = out[0];
    }
    ~Driver() {
        if (pid_ > 0 && !ended_) finish();
    }
    // Waits for the driver's end: its exit status and what it wrote to its error and standard outputs
    // (the drivers write little to either: each is read whole in turn).
    struct Outcome {
        int status = -1;
        std::string said;
        std::string printed;
    };
    Outcome finish() {
        Outcome o;
        const auto readAll = [](int fd, std::string& text) {
            char buffer[512];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                text.append(buffer, static_cast<size_t>(n));
            ::close(fd);
        };
        readAll(err_, o.said);
        readAll(out_, o.printed);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ended_ = true;
        o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return o;
    }

private:
    pid_t pid_ = -1;
    int err_ = -1;
    int out_ = -1;
    bool ended_ = false;
};

Driver::Outcome run(const char* program, std::vector<std::string> args, rlim_t addressSpace = 0) {
    return Driver(program, std::move(args), addressSpace).finish();
}

// A folder with the frames of a run of the driver.
class DriverFrames : public ::testing::Test {
protected:
    void SetUp() override {
        const Driver::Outcome made = run(ZENDRAL_SIM, {"--out", frames.string(), "--seed", "1"});
        ASSERT_EQ(made.status, 0) << made.said;
    }
    std::vector<std::string> scan(const std::filesystem::path& folder, const std::string& count,
                                  const std::string& out) {
        return {"--frames", folder.string(), "--count", count, "--out", out, "--threads", "1"};
    }
    std::string frame(int f) const { return (frames / ("Buffer_Ca" + std::to_string(f) + ".txt")).string(); }
    TempFolder folder;
    std::filesystem::path frames = folder / "run";
};

// Two instances on one folder, both ways: a scan started while a run writes into the folder, and a run
// started while a scan reads it, are refused with a message naming the folder, before they read or write
// anything; the scan that holds the folder ends with its table whole.
TEST_F(DriverFrames, RunAndScanOfOneFolder) {
    const std::string name = "the folder \"" + frames.string() + "\"";
    {
        const core::FolderLock otherRun(frames);
        const Driver::Outcome o = run(ZENDRAL_SCAN, scan(frames, "3", (folder / "early").string()));
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.said, "A run is writing into " + name + "; its frames can be read when it ends\n");
        EXPECT_FALSE(std::filesystem::exists(folder / "early.txt"));
    }

    // Frame 1 comes through a pipe: the scan waits on it, holding the folder, until the test writes it.
    // Before the pipe ends, the frame file takes its place, for the scan's later reads.
    const std::string frame1 = core::readWholeFile(frame(1));
    core::writeWholeFile(folder / "frame1", frame1, core::WriteErrors::InputOutput);
    std::filesystem::remove(frame(1));
    ASSERT_EQ(::mkfifo(frame(1).c_str(), 0600), 0);
    const std::string frame0 = core::readWholeFile(frame(0)), log = core::readWholeFile(frames / "log.txt");
    Driver reader(ZENDRAL_SCAN, scan(frames, "3", (folder / "scan").string()));
    const int pipe = ::open(frame(1).c_str(), O_WRONLY); // returns once the scan opens the frame
    ASSERT_GE(pipe, 0);
    const Driver::Outcome refused = run(ZENDRAL_SIM, {"--out", frames.string(), "--seed", "2"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.said,
              "The frames in " + name + " are being read; wait until that ends, or choose another folder\n");
    EXPECT_EQ(core::readWholeFile(frame(0)), frame0);
    EXPECT_EQ(core::readWholeFile(frames / "log.txt"), log);
    EXPECT_EQ(::write(pipe, frame1.data(), frame1.size()), static_cast<ssize_t>(frame1.size()));
    std::filesystem::rename(folder / "frame1", frame(1));
    ::close(pipe);
    const Driver::Outcome scanned = reader.finish();
    EXPECT_EQ(scanned.status, 0) << scanned.said;
    const std::string table = core::readWholeFile(folder / "scan_OnlyData.txt");
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3);
}

// A count is checked against the memory and the frames of the folder before the list of names is made:
// under an address-space limit, where making the list would run out of memory, it is refused naming the
// count.
TEST_F(DriverFrames, CountsBeyondTheMemoryOrTheFolder) {
    const rlim_t limit = rlim_t{1} << 30;
    for (const std::string count : {"100000000", "2147483647"}) {
        const Driver::Outcome o = run(ZENDRAL_SCAN, scan(frames, count, (folder / "x").string()), limit);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.said.rfind("A series of " + count + " frames needs ", 0), 0u) << o.said;
        EXPECT_NE(o.said.find(" of memory, more than the "), std::string::npos) << o.said;
    }
    const Driver::Outcome o = run(ZENDRAL_SCAN, scan(frames, "401", (folder / "x").string()));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.said, "A series of 401 frames ends with \"" + frame(400) + "\": File not found\n");
}

// A frame file that stops the scan is named; one that holds more than the size the series takes from
// frame 0 is named with frame 0, each for what it is.
TEST_F(DriverFrames, MessagesNameTheFramesAtFault) {
    const std::string frame0 = core::readWholeFile(frame(0));
    const std::string twoRows = frame0.substr(0, frame0.find("\r\n", frame0.find("\r\n") + 2) + 2);
    const struct {
        int f;
        std::string text, said;
    } cases[] = {
        {0, twoRows,
         "Error in \"" + frame(1) + "\": File \"" + frame(1) +
             "\" holds more than 2 rows or more than 283 values in a row, the size the series takes from \"" +
             frame(0) + "\"\n"},
        {0, "",
         "Error in \"" + frame(1) + "\": File \"" + frame(1) +
             "\" holds more than 0 rows or more than 0 values in a row, the size the series takes from \"" +
             frame(0) + "\"\n"},
        {2, "1\t1-2\t\r\n", "Error in \"" + frame(2) + "\": '1-2' is not a valid floating point value\n"},
    };
    for (const auto& c : cases) {
        const std::string kept = core::readWholeFile(frame(c.f));
        core::writeWholeFile(frame(c.f), c.text, core::WriteErrors::InputOutput);
        const Driver::Outcome o = run(ZENDRAL_SCAN, scan(frames, "3", (folder / "x").string()));
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.said, c.said);
        core::writeWholeFile(frame(c.f), kept, core::WriteErrors::InputOutput);
    }
}

// The drivers' options: "--help" prints the usage and ends well; a whole-number option takes decimal
// digits in its range and nothing else, and a refusal names the option and the text, then the usage. A
// value at each end of a range is taken: the run goes on until the missing file it is given.
TEST(DriverOptions, Table) {
    TempFolder folder;
    const std::string none = (folder / "none").string();
    const std::string simUsage =
        "usage: zendral-sim --out DIR [--params FILE] [--off LIST] [--seed N] [--solver band|dense]\n";
    const std::string scanUsage =
        "usage: zendral-scan --frames DIR --count N --out BASE [--rad R] [--pos P] [--step S] [--no-offset] "
        "[--conv-dir DIR] [--reference] [--threads T]\n";
    const std::string apUsage =
        "usage: zendral-ap --out BASE [--set NAME=TEXT]... [--cable tridiagonal|dense]\n";
    const auto scan = [&](std::vector<std::string> more) {
        std::vector<std::string> args{"--frames", none, "--out", (folder / "x").string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const std::string missingFrame =
        "A series of 1 frames ends with \"" + none + "/Buffer_Ca0.txt\": File not found\n";
    const std::string count = "--count takes a whole number from 0 to 2147483647, not ";
    const std::string rad = "--rad takes a whole number from -2147483648 to 2147483647, not ";
    const std::string seed = "--seed takes a whole number from 0 to 4294967295, not ";
    const struct {
        const char* program;
        std::vector<std::string> args;
        int status;
        std::string said, printed;
    } cases[] = {
        {ZENDRAL_SIM, {"--help"}, 0, "", simUsage},
        {ZENDRAL_SCAN, {"--help"}, 0, "", scanUsage},
        {ZENDRAL_AP, {"--help"}, 0, "", apUsage},
        {ZENDRAL_SCAN, {"--count", "3", "--help"}, 0, "", scanUsage},
        {ZENDRAL_SCAN, scan({"--count", "abc"}), 2, count + "\"abc\"\n" + scanUsage, ""},
        {ZENDRAL_SCAN, scan({"--count", "2147483648"}), 2, count + "\"2147483648\"\n" + scanUsage, ""},
        {ZENDRAL_SCAN, scan({"--count", "-1"}), 2, count + "\"-1\"\n" + scanUsage, ""},
        {ZENDRAL_SCAN, scan({"--count", " 1"}), 2, count + "\" 1\"\n" + scanUsage, ""},
        {ZENDRAL_SCAN, scan({"--count", "1.0"}), 2, count + "\"1.0\"\n" + scanUsage, ""},
        {ZENDRAL_SCAN, scan({"--count", ""}), 2, count + "\"\"\n" + scanUsage, ""},
        {ZENDRAL_SCAN, scan({"--count", "1", "--rad", "1e9"}), 2, rad + "\"1e9\"\n" + scanUsage, ""},
        {ZENDRAL_SCAN, scan({"--count", "1", "--rad", "+7"}), 2, rad + "\"+7\"\n" + scanUsage, ""},
        {ZENDRAL_SCAN, scan({"--count", "1", "--step", "-2147483649"}), 2,
         "--step takes a whole number from -2147483648 to 2147483647, not \"-2147483649\"\n" + scanUsage, ""},
        {ZENDRAL_SCAN, scan({"--count", "1", "--threads", "1025"}), 2,
         "--threads takes a whole number from 0 to 1024, not \"1025\"\n" + scanUsage, ""},
        {ZENDRAL_SCAN, scan({"--count", "1", "--pos", "\x1b[2J"}), 2,
         "--pos takes a whole number from -2147483648 to 2147483647, not \"\\x1B[2J\"\n" + scanUsage, ""},
        {ZENDRAL_SCAN, scan({"--count"}), 2, "missing value after --count\n" + scanUsage, ""},
        {ZENDRAL_SCAN,
         scan({"--count", "1", "--rad", "-2147483648", "--pos", "2147483647", "--threads", "1024"}), 1,
         missingFrame, ""},
        {ZENDRAL_SCAN, scan({"--count", "1", "--threads", "0"}), 1, missingFrame, ""},
        {ZENDRAL_SCAN, scan({"--count", "0"}), 1, "An empty series has nothing to scan\n", ""},
        {ZENDRAL_SIM, {"--out", none, "--seed", "4294967296"}, 2, seed + "\"4294967296\"\n" + simUsage, ""},
        {ZENDRAL_SIM, {"--out", none, "--seed", "-1"}, 2, seed + "\"-1\"\n" + simUsage, ""},
        {ZENDRAL_SIM, {"--out", none, "--seed", "12x"}, 2, seed + "\"12x\"\n" + simUsage, ""},
        {ZENDRAL_SIM, {"--out", none, "--seed", "4294967295", "--params", none}, 1, "File not found\n", ""},
        {ZENDRAL_SIM, {"--out", none, "--seed", "0", "--params", none}, 1, "File not found\n", ""},
        {ZENDRAL_SIM,
         {"--out", none, "--solver", "fast"},
         2,
         "--solver is band or dense, not \"fast\"\n" + simUsage,
         ""},
        {ZENDRAL_SIM,
         {"--out", none, "--off", "EGTA,Dye"},
         2,
         "Unknown buffer \"Dye\" (EGTA, ORB, ATP, Parvalbumin, Troponin)\n" + simUsage,
         ""},
        {ZENDRAL_SIM, {"--seed", "1"}, 2, "--out is required\n" + simUsage, ""},
        {ZENDRAL_SIM, {"--out", none, "--fast"}, 2, "unknown option --fast\n" + simUsage, ""},
        {ZENDRAL_AP, {"--out", none, "--cable", "fast"}, 2, "unknown cable \"fast\"\n" + apUsage, ""},
        {ZENDRAL_AP,
         {"--out", none, "--set", "Radius"},
         2,
         "unknown parameter in --set \"Radius\"\n" + apUsage,
         ""},
        {ZENDRAL_AP, {"--set", "Radius=2"}, 2, "--out is required\n" + apUsage, ""},
    };
    for (const auto& c : cases) {
        const Driver::Outcome o = run(c.program, c.args);
        std::string call = c.program;
        for (const std::string& a : c.args)
            call += " " + a;
        EXPECT_EQ(o.status, c.status) << call;
        EXPECT_EQ(o.said, c.said) << call;
        EXPECT_EQ(o.printed, c.printed) << call;
    }
    EXPECT_FALSE(std::filesystem::exists(none));
}

// File and folder names in messages show their control characters escaped, as \xNN: a folder that
// another run holds, and a frame list that ends short of its count.
TEST(DriverOptions, NamesInMessagesShowControlCharacters) {
    TempFolder folder;
    const std::filesystem::path odd = folder / "line\nfeed\x1b[31m";
    std::filesystem::create_directory(odd);
    const std::string shown = (folder / "line\\x0Afeed\\x1B[31m").string();
    {
        const core::FolderLock otherRun(odd);
        const Driver::Outcome o = run(ZENDRAL_SIM, {"--out", odd.string(), "--seed", "1"});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.said, "Another run is writing into the folder \"" + shown +
                              "\"; wait until it ends, or choose another folder\n");
    }
    const Driver::Outcome o =
        run(ZENDRAL_SCAN, {"--frames", odd.string(), "--count", "2", "--out", (folder / "x").string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.said, "A series of 2 frames ends with \"" + shown + "/Buffer_Ca1.txt\": File not found\n");
}

} // namespace
