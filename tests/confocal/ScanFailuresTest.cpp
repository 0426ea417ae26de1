// How "Set 0" and the laser scan end when something fails: frames too large for the memory, frame files
// that cannot be read, a full disk or a name that cannot be taken while the result files are written.
#include "LaserScanFiles.h"

#include "../support/ErrorOf.h"
#include "../support/OtherProcess.h"

#include "confocal/model/Set0.h"
#include "core/Errors.h"
#include "core/Folders.h"
#include "core/TextFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zendral;
using namespace zendral::confocal;
using namespace zendral::confocal::testing;

namespace {

// The system's calls, taken when the program starts, before any test replaces one.
const core::FileSystemCalls kSystemCalls = core::fileSystemCalls();
const core::FileSystemCalls& systemCalls() {
    return kSystemCalls;
}

// The window of an automatic "Set 0" on a series, its frames sized by the matrix-size routine; status
// texts go into *statuses, and the progress of the scan to step.
Set0Window automaticWindow(const Series& series, std::vector<std::string>* statuses = nullptr,
                           std::function<void(int)> step = {}) {
    Set0Window w;
    w.series = series;
    w.automatic = true;
    w.frameField = "1";
    w.sizeOf = [](const std::filesystem::path& p) { return core::measureMatrixText(core::readWholeFile(p)); };
    if (statuses) w.status = [statuses](const std::string& t) { statuses->push_back(t); };
    if (step) w.progressStep = [step](int position, const std::string&) { step(position); };
    return w;
}

// A file whose name holds `part` that cannot be made, as on a full disk.
template <const char* Part> int refuseUnnamed(const char* file) {
    if (std::strstr(file, Part)) {
        errno = ENOSPC;
        return -1;
    }
    return systemCalls().openUnnamed(file);
}
constexpr char kDataFile[] = "_OnlyData.txt";
constexpr char kBitmap[] = ".bmp";
constexpr char kSlice[] = "Conv";

// A scan over the files of an earlier one replaces the three only when it ends, together: while it works,
// and whenever it stops, the earlier files stay whole, and the stopped scan's log is kept beside them
// under a name that its message gives.
TEST_F(LaserScanFiles, EarlierSetStaysWhenAScanStops) {
    ConvolutionExtremes e;
    LaserScanInput in = input("keep", false);
    in.picture = [](const LaserScanResult&) { return std::string("earlier picture"); };
    laserScan(in, e);
    const std::string log = core::readWholeFile(folder / "keep.txt");
    const std::string data = core::readWholeFile(folder / "keep_OnlyData.txt");

    struct Watch : ScanProgress {
        std::filesystem::path file;
        std::string expected;
        void frameStart(int, int, int) override { EXPECT_EQ(core::readWholeFile(file), expected); }
    } watch;
    watch.file = folder / "keep.txt";
    watch.expected = log;
    const std::string bitmap = (folder / "keep.bmp").string();
    struct Case {
        const char* what;
        void (*provoke)(LaserScanInput&);
        std::string error;
        bool tableLogged; // the kept log holds the table
    } cases[] = {
        {"a slice file on a full disk",
         [](LaserScanInput&) { core::fileSystemCalls().openUnnamed = refuseUnnamed<kSlice>; },
         stopped("Disk full", "keep"), false},
        {"a missing frame", [](LaserScanInput& in) { in.series.push_back("/nothing/there.txt"); },
         stopped("File not found", "keep"), false},
        {"the data file on a full disk",
         [](LaserScanInput&) { core::fileSystemCalls().openUnnamed = refuseUnnamed<kDataFile>; },
         stopped("Disk full", "keep"), false},
        {"the bitmap on a full disk",
         [](LaserScanInput&) { core::fileSystemCalls().openUnnamed = refuseUnnamed<kBitmap>; },
         stopped("Cannot create file \"" + bitmap + "\". " + std::strerror(ENOSPC), "keep"), true},
        {"a bitmap that cannot be made",
         [](LaserScanInput& in) {
             in.picture = [](const LaserScanResult&) -> std::string {
                 throw core::ZendralError("no picture");
             };
         },
         stopped("no picture", "keep"), true},
        // The last of the three cannot take its name: the two before it are put back.
        {"the bitmap's name",
         [](LaserScanInput&) {
             core::fileSystemCalls().rename = [](const char* from, const char* to, unsigned int flags) {
                 if (std::strstr(to, ".bmp")) {
                     errno = EXDEV;
                     return -1;
                 }
                 return systemCalls().rename(from, to, flags);
             };
         },
         "Cannot create file \"" + bitmap + "\". " + std::strerror(EXDEV), false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(folder / "keep_partial.txt");
        in = input("keep", false);
        in.picture = [](const LaserScanResult&) { return std::string("new picture"); };
        c.provoke(in);
        EXPECT_EQ(errorOf([&] { laserScan(in, e, &watch); }), c.error) << c.what;
        core::fileSystemCalls() = systemCalls();
        EXPECT_EQ(core::readWholeFile(folder / "keep.txt"), log) << c.what;
        EXPECT_EQ(core::readWholeFile(folder / "keep_OnlyData.txt"), data) << c.what;
        EXPECT_EQ(core::readWholeFile(folder / "keep.bmp"), "earlier picture") << c.what;
        if (c.error.find("_partial.txt") != std::string::npos) {
            const std::string partial = core::readWholeFile(folder / "keep_partial.txt");
            const size_t header = log.find(" files");
            EXPECT_EQ(partial.substr(0, header - 1), log.substr(0, header - 1)) << c.what;
            EXPECT_EQ(partial.find("#######Array#######") != std::string::npos, c.tableLogged) << c.what;
        } else {
            EXPECT_FALSE(std::filesystem::exists(folder / "keep_partial.txt")) << c.what;
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << c.what << ": " << entry.path();
    }
}

// The table comes after every frame: the scan says so before it makes the data file, so that the result
// chart's window stands also when that file cannot be made.
TEST_F(LaserScanFiles, TableStartsAfterTheFramesBeforeTheDataFile) {
    struct Events : ScanProgress {
        std::vector<std::string> seen;
        void frameEnd(int f) override { seen.push_back("frame " + std::to_string(f)); }
        void tableStart() override { seen.push_back("table"); }
    } events;
    core::fileSystemCalls().openUnnamed = refuseUnnamed<kDataFile>;
    ConvolutionExtremes e;
    const std::string error = errorOf([&] { laserScan(input("order", false), e, &events); });
    core::fileSystemCalls() = systemCalls();
    EXPECT_EQ(error, stopped("Disk full", "order"));
    EXPECT_EQ(events.seen, (std::vector<std::string>{"frame 0", "frame 1", "frame 2", "table"}));
}

// A scan that cannot fit is refused before any file, naming what makes it large: the frames' size, or
// the positions that its radius and step give.
TEST_F(LaserScanFiles, RefusedWhenMemoryIsShort) {
    const SmallMachine machine(4 << 10);
    ConvolutionExtremes e;
    for (const bool reference : {false, true}) {
        LaserScanInput in = input("short", reference);
        in.parameters = {0, 0, 100}; // one position, no sphere
        EXPECT_TRUE(startsAndEnds(errorOf([&] { laserScan(in, e); }),
                                  "A laser scan of frames the size of \"" + series[0].string() +
                                      "\" (4 rows, up to 31 values in a row) needs ",
                                  " of memory, more than the 4.0 KB this machine can give"))
            << reference;
        in.parameters = {-1000000000, 0, 1};
        EXPECT_TRUE(startsAndEnds(errorOf([&] { laserScan(in, e); }),
                                  "A laser scan with Radium = -1000000000 and Step = 1, at 2000000032 "
                                  "positions over 3 frames, needs ",
                                  " GB of memory, more than the 4.0 KB this machine can give"))
            << reference;
        EXPECT_FALSE(std::filesystem::exists(folder / "short.txt"));
    }
}

// A frame file that cannot be read during "Set 0" is named in the status line; the message box keeps the
// error's own text.
TEST_F(LaserScanFiles, Set0NamesTheFrameThatCannotBeRead) {
    core::writeWholeFile(folder / "bad.txt", "1\t1-2\t\r\n", core::WriteErrors::InputOutput);
    for (const bool reference : {false, true}) {
        for (const size_t bad : {size_t{0}, size_t{2}}) {
            Series s = series;
            s[bad] = folder / "bad.txt";
            SeriesState state;
            Baseline base;
            Set0Window w;
            w.series = s;
            w.automatic = true;
            w.frameField = bad == 0 ? "2" : "1";
            w.sizeOf = [](const std::filesystem::path& p) {
                return core::measureMatrixText(core::readWholeFile(p));
            };
            std::vector<std::string> statuses;
            w.status = [&](const std::string& t) { statuses.push_back(t); };
            EXPECT_EQ(errorOf([&] { set0(state, base, w, reference); }),
                      "'1-2' is not a valid floating point value");
            ASSERT_FALSE(statuses.empty());
            EXPECT_EQ(statuses.back(), "Error in \"" + (folder / "bad.txt").string() +
                                           "\": '1-2' is not a valid floating point value")
                << bad << reference;
            EXPECT_FALSE(state.ZeroSet);
        }
    }
}

// A small file of one long row and many short ones sizes as 30001 rows of 30000 values: 7 GB a frame.
// Under an address-space limit "Set 0" refuses it with a message naming the file and its size, before
// anything is read or changes, rather than running out of memory.
TEST_F(LaserScanFiles, RaggedFrameRefusedUnderAnAddressSpaceLimit) {
    std::string ragged;
    for (int i = 0; i < 30000; ++i)
        ragged += "1\t";
    ragged += "\r\n";
    for (int i = 0; i < 30000; ++i)
        ragged += "0\r\n";
    core::writeWholeFile(folder / "ragged.txt", ragged, core::WriteErrors::InputOutput);
    const std::string file = (folder / "ragged.txt").string();
    // As the baseline file, and as the file whose size the scan takes.
    for (const size_t entry : {size_t{0}, size_t{1}}) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            long pages = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
                std::fclose(statm);
            }
            const rlimit limit{static_cast<rlim_t>(pages) * 4096 + (rlim_t{1} << 30),
                               static_cast<rlim_t>(pages) * 4096 + (rlim_t{1} << 30)};
            std::string said = setrlimit(RLIMIT_AS, &limit) == 0 ? "" : "no limit";
            SeriesState state;
            Baseline base = baseline;
            Set0Window w;
            w.series = {series[0], series[0]};
            w.series[entry] = file;
            w.automatic = true;
            w.frameField = "2";
            w.sizeOf = [](const std::filesystem::path& p) {
                return core::measureMatrixText(core::readWholeFile(p));
            };
            try {
                set0(state, base, w);
                said += "no error";
            } catch (const std::exception& e) {
                said += core::describeException(e);
            }
            said += entry == 0 && base.ZeroFrame == baseline.ZeroFrame ? "|kept" : "|";
            (void)!::write(out[1], said.data(), said.size());
            ::_exit(0);
        }
        ::close(out[1]);
        std::string said;
        char buffer[512];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<size_t>(n));
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(
            startsAndEnds(said,
                          "\"Set 0\" on frames the size of \"" + file +
                              "\" (30001 rows, up to 30000 values in a row) needs 785.9 TB of memory, "
                              "more than the ",
                          " this machine can give" + std::string(entry == 0 ? "|kept" : "|")))
            << said;
    }
}

// Two instances of the program on one folder. While a run of another process writes into it, "Set 0" and
// the laser scan are refused with a message naming it, before they read or write anything; while either
// reads the folder in another process, a run into it is refused, and the reading goes on to its end. The
// process whose own run holds the folder reads it (the chain of an automatic run).
TEST_F(LaserScanFiles, RunsAndReadersOfOneFolderInTwoProcesses) {
    ConvolutionExtremes e;
    SeriesState state;
    Baseline base;
    {
        OtherProcess run([&](OtherProcess& p) {
            const core::FolderLock lock(folder.path());
            p.pause();
        });
        ASSERT_TRUE(run.paused());
        const std::string refused = "A run is writing into the folder \"" + folder.path().string() +
                                    "\"; its frames can be read when it ends";
        std::vector<std::string> statuses;
        Set0Window w = automaticWindow(series, &statuses);
        int sized = 0;
        w.sizeOf = [&sized](const std::filesystem::path&) -> core::MatrixTextSize {
            ++sized;
            return {4, 31};
        };
        EXPECT_EQ(errorOf([&] { set0(state, base, w); }), refused);
        EXPECT_EQ(sized, 0);
        EXPECT_TRUE(statuses.empty());
        EXPECT_EQ(errorOf([&] { laserScan(input("held", false), e); }), refused);
        EXPECT_FALSE(std::filesystem::exists(folder / "held.txt"));
        EXPECT_EQ(run.finish(), "done");
    }

    const std::string beingRead = "The frames in the folder \"" + folder.path().string() +
                                  "\" are being read; wait until that ends, or choose another folder";
    const std::function<void(OtherProcess&)> readers[] = {
        [&](OtherProcess& p) {
            Set0Window w = automaticWindow(series, nullptr, [&p](int position) {
                if (position == 2) p.pause();
            });
            set0(state, base, w);
        },
        [&](OtherProcess& p) {
            struct Pause : ScanProgress {
                OtherProcess* p;
                void frameStart(int f, int, int) override {
                    if (f == 1) p->pause();
                }
            } pause;
            pause.p = &p;
            laserScan(input("read", false), e, &pause);
            if (core::readWholeFile(folder / "read_OnlyData.txt").empty())
                throw core::ZendralError("no table");
        },
    };
    for (const auto& reader : readers) {
        OtherProcess other(reader);
        ASSERT_TRUE(other.paused());
        EXPECT_EQ(errorOf([&] { core::FolderLock run(folder.path()); }), beingRead);
        EXPECT_EQ(other.finish(), "done");
    }

    const core::FolderLock run(folder.path());
    Set0Window w = automaticWindow(series);
    set0(state, base, w);
    EXPECT_TRUE(state.ZeroSet);
    laserScan(input("chain", false), e);
    EXPECT_TRUE(std::filesystem::exists(folder / "chain_OnlyData.txt"));
}

// "Set 0" holds the series' folder while it reads files and only then: a run into the folder is refused
// while the baseline is sized and read and while the frames are scanned, and goes ahead while a message
// box waits for the user (here, a run of this process: one never starts into a folder its process reads).
TEST_F(LaserScanFiles, Set0HoldsTheFolderOnlyWhileItReads) {
    SeriesState state;
    Baseline base;
    std::vector<std::string> runs;
    auto tryRun = [&](const std::string& when) {
        runs.push_back(when + ": " + errorOf([&] { const core::FolderLock run(folder.path()); }));
    };
    Set0Window w = automaticWindow(series);
    w.automatic = false;
    w.selected = 0;
    w.sizeOf = [&](const std::filesystem::path& p) {
        tryRun("size");
        return core::measureMatrixText(core::readWholeFile(p));
    };
    w.message = [&](const std::string& text) { tryRun(text.substr(0, text.find(" found"))); };
    w.progressStep = [&](int position, const std::string&) { tryRun("step " + std::to_string(position)); };
    set0(state, base, w);
    ASSERT_TRUE(state.ZeroSet);
    const std::string refused = "The frames in the folder \"" + folder.path().string() +
                                "\" are being read; wait until that ends, or choose another folder";
    EXPECT_EQ(runs, (std::vector<std::string>{"size: " + refused, "3 files: no error", "size: " + refused,
                                              "step 2: " + refused, "step 3: " + refused, "step 3: no error",
                                              "Max value: no error"}));
}

// A frame that does not fit the size that the frames take from another file is refused with a message that
// names both files, each for what it is: "Set 0" names the file at fault in the status line, the laser
// scan to its progress, as for a number that does not convert; the message box keeps the error's text.
TEST_F(LaserScanFiles, MessagesNameTheFramesAtFault) {
    std::string longRow = "1";
    for (int c = 1; c < 40; ++c)
        longRow += "\t1";
    core::writeWholeFile(folder / "ragged.txt", "1\t2\r\n" + longRow + "\r\n1\r\n1\r\n",
                         core::WriteErrors::InputOutput);
    const std::string frame0 = core::readWholeFile(series[0]);
    core::writeWholeFile(folder / "half.txt",
                         frame0.substr(0, frame0.find("\r\n", frame0.find("\r\n") + 2) + 2),
                         core::WriteErrors::InputOutput);
    core::writeWholeFile(folder / "bad.txt", "1\t1-2\t\r\n", core::WriteErrors::InputOutput);
    const std::string ragged = (folder / "ragged.txt").string(), half = (folder / "half.txt").string();
    const std::string bad = (folder / "bad.txt").string();
    const std::string B0 = series[0].string(), B1 = series[1].string();
    auto quoted = [](const std::string& file) { return "\"" + file + "\""; };

    // "Set 0" takes the scan's size from the entry before the frame selector's.
    const struct {
        Series series;
        std::string atFault, error;
    } set0Cases[] = {
        {{series[0], series[1], ragged},
         ragged,
         "A frame of 4 x 40 values, the size the scan takes from " + quoted(ragged) +
             ", does not fit the baseline frame of 4 x 31, the size of " + quoted(B0)},
        {{series[0], series[1], half},
         B0,
         "File " + quoted(B0) +
             " holds more than 2 rows or more than 31 values in a row, the size the series "
             "takes from " +
             quoted(half)},
    };
    for (const auto& c : set0Cases) {
        SeriesState state;
        Baseline base;
        std::vector<std::string> statuses;
        Set0Window w = automaticWindow(c.series, &statuses);
        w.frameField = "3";
        EXPECT_EQ(errorOf([&] { set0(state, base, w); }), c.error);
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back(), "Error in " + quoted(c.atFault) + ": " + c.error);
    }

    // The laser scan reads every frame at the size of the first.
    const std::filesystem::path halfPath = half;
    const Baseline small = makeBaseline(&halfPath, 2, 31);
    const struct {
        Series series;
        int R, C;
        const Baseline* baseline;
        std::string atFault, error;
        bool logKept;
    } laserCases[] = {
        {{half, series[1]},
         2,
         31,
         &small,
         B1,
         "File " + quoted(B1) +
             " holds more than 2 rows or more than 31 values in a row, the size the series "
             "takes from " +
             quoted(half),
         true},
        {{series[0], bad}, 4, 31, &baseline, bad, "'1-2' is not a valid floating point value", true},
        {{ragged, series[1]},
         4,
         40,
         &baseline,
         ragged,
         "A frame of 4 x 40 values, the size the scan takes from " + quoted(ragged) +
             ", does not fit the baseline frame of 4 x 31",
         false},
    };
    for (const auto& c : laserCases) {
        struct Told : ScanProgress {
            std::string said;
            void frameFailed(const std::string& file, const std::string& error) override {
                said = "Error in \"" + file + "\": " + error;
            }
        } told;
        LaserScanInput in = input("fault", false);
        in.series = c.series;
        in.R = c.R;
        in.C = c.C;
        in.baseline = c.baseline;
        ConvolutionExtremes e;
        std::filesystem::remove(folder / "fault_partial.txt");
        EXPECT_EQ(errorOf([&] { laserScan(in, e, &told); }), c.logKept ? stopped(c.error, "fault") : c.error);
        EXPECT_EQ(told.said, "Error in " + quoted(c.atFault) + ": " + c.error);
        EXPECT_EQ(std::filesystem::exists(folder / "fault_partial.txt"), c.logKept);
    }
    // However they ended, they let go of the folder.
    EXPECT_EQ(errorOf([&] { core::FolderLock run(folder.path()); }), "no error");
}

} // namespace
