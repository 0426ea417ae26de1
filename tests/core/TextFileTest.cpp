#include "core/TextFile.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zendral::core;

namespace {

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("zendral-textfile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        saved_ = fileSystemCalls();
    }
    void TearDown() override {
        fileSystemCalls() = saved_;
        std::filesystem::remove_all(folder_);
    }
    // The names in the folder, hidden ones included.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            result.push_back(entry.path().filename().string());
        std::sort(result.begin(), result.end());
        return result;
    }
    std::filesystem::path folder_;
    FileSystemCalls saved_;
};

// The system's calls, taken when the program starts.
const FileSystemCalls kSystemCalls = fileSystemCalls();
const FileSystemCalls& saved() {
    return kSystemCalls;
}

std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ZendralError& e) {
        return e.what();
    }
    return "no error";
}

TEST_F(TextFileTest, WritesAndReadsBytesAsGiven) {
    const std::string content("a\tb\r\n\xBA\r\n", 8);
    writeWholeFile(folder_ / "x.txt", content, WriteErrors::Stream);
    EXPECT_EQ(readWholeFile(folder_ / "x.txt"), content);
    writeWholeFile(folder_ / "x.txt", "1", WriteErrors::Stream); // replaces
    EXPECT_EQ(readWholeFile(folder_ / "x.txt"), "1");
    EXPECT_EQ(names(), std::vector<std::string>{"x.txt"});

    // A new file gets 0666 less the umask.
    const mode_t saved = ::umask(027);
    writeWholeFile(folder_ / "y.txt", "1", WriteErrors::Stream);
    ::umask(saved);
    EXPECT_EQ(std::filesystem::status(folder_ / "y.txt").permissions(), std::filesystem::perms(0640));

    // A folder of that name stays a folder.
    std::filesystem::create_directory(folder_ / "sub");
    EXPECT_EQ(messageOf([&] { writeWholeFile(folder_ / "sub", "1", WriteErrors::InputOutput); }),
              "File access denied");
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "sub"));
    std::filesystem::remove(folder_ / "sub");

    // A link stays a link; the file it names takes the text, also when that file does not exist yet. A
    // link into a missing folder, or round in a circle, cannot take a text.
    std::filesystem::create_symlink("x.txt", folder_ / "link.txt");
    writeWholeFile(folder_ / "link.txt", "2", WriteErrors::InputOutput);
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "link.txt"));
    EXPECT_EQ(readWholeFile(folder_ / "x.txt"), "2");
    std::filesystem::create_symlink("made.txt", folder_ / "dangling.txt");
    writeWholeFile(folder_ / "dangling.txt", "3", WriteErrors::Stream);
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "dangling.txt"));
    EXPECT_EQ(readWholeFile(folder_ / "made.txt"), "3");
    std::filesystem::create_symlink("none/x.txt", folder_ / "nowhere.txt");
    std::filesystem::create_symlink("loop2.txt", folder_ / "loop1.txt");
    std::filesystem::create_symlink("loop1.txt", folder_ / "loop2.txt");
    for (const auto& [name, err] : {std::pair{"nowhere.txt", ENOENT}, std::pair{"loop1.txt", ELOOP}}) {
        const auto link = folder_ / name;
        EXPECT_EQ(messageOf([&] { writeWholeFile(link, "4", WriteErrors::Stream); }),
                  "Cannot create file \"" + link.string() + "\". " + std::strerror(err));
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"dangling.txt", "link.txt", "loop1.txt", "loop2.txt",
                                                 "made.txt", "nowhere.txt", "x.txt", "y.txt"}));
}

// A failure at any step of a write leaves the earlier file whole and no hidden file behind, with the
// message of the step, naming the file the caller asked for.
TEST_F(TextFileTest, AFailedWriteKeepsTheEarlierFile) {
    const auto name = folder_ / "keep.txt";
    const std::string cannotCreate = "Cannot create file \"" + name.string() + "\". ";
    struct Case {
        const char* step;
        void (*provoke)(FileSystemCalls&);
        std::string stream, inputOutput;
    };
    const Case cases[] = {
        {"create",
         [](FileSystemCalls& c) {
             c.openUnnamed = [](const char*) {
                 errno = EACCES;
                 return -1;
             };
         },
         cannotCreate + std::strerror(EACCES), "File access denied"},
        {"write",
         [](FileSystemCalls& c) {
             c.write = [](int fd, const void* p, size_t n) -> ssize_t {
                 if (n > 3) { // a part goes out, then the disk is full
                     ::write(fd, p, 3);
                     errno = ENOSPC;
                     return -1;
                 }
                 return ::write(fd, p, n);
             };
         },
         "Stream write error", "Disk full"},
        {"close",
         [](FileSystemCalls& c) {
             c.close = [](int fd) {
                 ::close(fd); // a quota found full only when the data leaves
                 errno = EDQUOT;
                 return -1;
             };
         },
         "Stream write error", "Disk full"},
        {"rename",
         [](FileSystemCalls& c) {
             c.rename = [](const char*, const char*, unsigned int) {
                 errno = EXDEV;
                 return -1;
             };
         },
         cannotCreate + std::strerror(EXDEV), "I/O error " + std::to_string(EXDEV)},
    };
    for (const Case& c : cases) {
        for (const WriteErrors style : {WriteErrors::Stream, WriteErrors::InputOutput}) {
            fileSystemCalls() = saved_;
            writeWholeFile(name, "good earlier text", WriteErrors::Stream);
            c.provoke(fileSystemCalls());
            EXPECT_EQ(messageOf([&] { writeWholeFile(name, "the new text", style); }),
                      style == WriteErrors::Stream ? c.stream : c.inputOutput)
                << c.step;
            fileSystemCalls() = saved_;
            EXPECT_EQ(readWholeFile(name), "good earlier text") << c.step;
            EXPECT_EQ(names(), std::vector<std::string>{"keep.txt"}) << c.step;
        }
    }

    const auto missing = folder_ / "no-folder" / "x.txt";
    EXPECT_EQ(messageOf([&] { writeWholeFile(missing, "1", WriteErrors::InputOutput); }), "File not found");
    EXPECT_EQ(messageOf([&] { writeWholeFile(missing, "1", WriteErrors::Stream); }),
              "Cannot create file \"" + missing.string() + "\". " + std::strerror(ENOENT));
    EXPECT_EQ(messageOf([&] { readWholeFile(missing); }), "File not found");
}

// A text without a name takes a new file's name itself; one that replaces a file takes a hidden name beside
// it first, which then changes places with the file.
TEST_F(TextFileTest, TheTextIsWrittenBesideUnderAHiddenName) {
    static std::vector<std::string> linked, renamed;
    fileSystemCalls().link = [](int fd, const char* name) {
        linked.push_back(name);
        return saved().link(fd, name);
    };
    fileSystemCalls().rename = [](const char* from, const char* to, unsigned int flags) {
        renamed.push_back(from);
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
    };
    const auto file = folder_ / "Buffer_Ca0.txt";
    writeWholeFile(file, "1", WriteErrors::Stream);
    EXPECT_EQ(linked, std::vector<std::string>{file.string()});
    EXPECT_TRUE(renamed.empty());
    writeWholeFile(file, "2", WriteErrors::Stream);
    ASSERT_EQ(linked.size(), 2u);
    EXPECT_EQ(renamed, std::vector<std::string>{linked[1]});
    const std::filesystem::path hidden(linked[1]);
    EXPECT_EQ(hidden.parent_path(), folder_);
    EXPECT_EQ(hidden.filename().string().substr(0, 16), ".Buffer_Ca0.txt.");
    EXPECT_EQ(hidden.extension(), ".tmp");
    EXPECT_EQ(readWholeFile(file), "2");
    EXPECT_EQ(names(), std::vector<std::string>{"Buffer_Ca0.txt"});
}

// Where the file system has no unnamed files, the text goes to the hidden file.
TEST_F(TextFileTest, WithoutUnnamedFilesAHiddenOneServes) {
    fileSystemCalls().openUnnamed = [](const char*) {
        errno = EOPNOTSUPP;
        return -1;
    };
    static int hidden = 0;
    fileSystemCalls().open = [](const char* path, int flags, mode_t mode) {
        if (flags & O_CREAT) hidden += std::string_view(path).ends_with(".tmp");
        return ::open(path, flags, mode);
    };
    writeWholeFile(folder_ / "x.txt", "earlier", WriteErrors::Stream);
    writeWholeFile(folder_ / "x.txt", "new", WriteErrors::Stream);
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(readWholeFile(folder_ / "x.txt"), "new");
    EXPECT_EQ(names(), std::vector<std::string>{"x.txt"});
}

TEST_F(TextFileTest, LogTakesItsNameWhenClosed) {
    const auto name = folder_ / "log.txt";
    writeWholeFile(name, "good earlier log", WriteErrors::Stream);
    {
        LineWriter log(name);
        log.line("first");
        EXPECT_EQ(readWholeFile(name), "good earlier log"); // not yet replaced
        log.line("second");
        log.close();
    }
    EXPECT_EQ(readWholeFile(name), "first\r\nsecond\r\n");

    // A writer that goes without close(): its text is dropped, or kept beside under another name.
    { LineWriter(name).line("dropped"); }
    EXPECT_EQ(readWholeFile(name), "first\r\nsecond\r\n");
    {
        LineWriter log(name);
        log.line("partial");
        EXPECT_TRUE(log.keepAs(folder_ / "log_partial.txt"));
    }
    EXPECT_EQ(readWholeFile(name), "first\r\nsecond\r\n");
    EXPECT_EQ(readWholeFile(folder_ / "log_partial.txt"), "partial\r\n");

    // A write that fails drops the text: there is nothing to keep. Short lines go out in blocks, so the
    // failure shows when a block goes out, at the latest at close(); a text kept beside goes out then too.
    fileSystemCalls().write = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    bool kept = true;
    EXPECT_EQ(messageOf([&] {
                  LineWriter log(name);
                  try {
                      log.line("lost");
                      log.close();
                  } catch (...) {
                      kept = log.keepAs(folder_ / "lost_partial.txt");
                      throw;
                  }
              }),
              "Disk full");
    {
        LineWriter log(name);
        log.line("not kept either");
        EXPECT_FALSE(log.keepAs(folder_ / "lost_partial.txt"));
    }
    EXPECT_EQ(messageOf([&] {
                  LineWriter log(name);
                  for (int i = 0; i < 20000; ++i)
                      log.line("a line among many");
              }),
              "Disk full");
    fileSystemCalls() = saved_;
    EXPECT_FALSE(kept);
    EXPECT_EQ(readWholeFile(name), "first\r\nsecond\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"log.txt", "log_partial.txt"}));
}

// A log of many short lines goes to its file in a few large writes, with every byte in its place.
TEST_F(TextFileTest, ShortLinesGoOutInBlocks) {
    static int writes = 0;
    writes = 0;
    fileSystemCalls().write = [](int fd, const void* buffer, size_t count) -> ssize_t {
        ++writes;
        return ::write(fd, buffer, count);
    };
    const auto name = folder_ / "log.txt";
    std::string expected;
    LineWriter log(name);
    for (int i = 0; i < 20000; ++i) {
        const std::string line = "Added " + std::to_string(i) + " to sum";
        log.line(line);
        expected += line + "\r\n";
    }
    const std::string large(100000, 'x');
    log.write(large);
    expected += large;
    log.close();
    fileSystemCalls() = saved_;
    EXPECT_EQ(readWholeFile(name), expected);
    EXPECT_LE(writes, 10); // 480 KB of lines in blocks of 64 KB, and the large piece in one
}

// A name that cannot take a text is refused before anything is written, with the message its creation
// would give.
TEST_F(TextFileTest, NamesAreCheckedBeforeWriting) {
    std::filesystem::create_directory(folder_ / "sub");
    const std::filesystem::path tooLong = folder_ / std::string(256, 'n');
    struct Case {
        std::filesystem::path name;
        int err;
    } cases[] = {{tooLong, ENAMETOOLONG},
                 {folder_ / "sub", EISDIR},
                 {folder_ / "none" / "x.txt", ENOENT},
                 {folder_ / "sub" / "x.txt" / "y.txt", ENOENT}};
    for (const Case& c : cases) {
        EXPECT_EQ(messageOf([&] { checkFileName(c.name, WriteErrors::InputOutput); }),
                  ioMessage(ioCodeFromErrno(c.err)))
            << c.name;
        EXPECT_EQ(messageOf([&] { checkFileName(c.name, WriteErrors::Stream); }),
                  "Cannot create file \"" + c.name.string() + "\". " + std::strerror(c.err))
            << c.name;
        EXPECT_EQ(messageOf([&] { LineWriter writer(c.name); }), ioMessage(ioCodeFromErrno(c.err))) << c.name;
    }
    EXPECT_EQ(messageOf([&] { checkFileName(tooLong, WriteErrors::InputOutput); }), "I/O error 36");
    EXPECT_EQ(messageOf([&] { checkFileName(folder_ / std::string(255, 'n'), WriteErrors::Stream); }),
              "no error");
    EXPECT_EQ(names(), std::vector<std::string>{"sub"});
}

// A writer killed in the middle of its text leaves nothing behind: the earlier file as it was, and no
// hidden file.
TEST_F(TextFileTest, AKilledWriterLeavesNothing) {
    writeWholeFile(folder_ / "big.txt", "earlier", WriteErrors::Stream);
    int written[2], never[2];
    ASSERT_EQ(::pipe(written), 0);
    ASSERT_EQ(::pipe(never), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LineWriter writer(folder_ / "big.txt");
        writer.write(std::string(1 << 20, 'x'));
        char byte = 1;
        (void)!::write(written[1], &byte, 1);
        (void)!::read(never[0], &byte, 1); // waits for the end
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(written[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    for (const int fd : {written[0], written[1], never[0], never[1]})
        ::close(fd);
    EXPECT_EQ(names(), std::vector<std::string>{"big.txt"});
    EXPECT_EQ(readWholeFile(folder_ / "big.txt"), "earlier");
}

// What a process of this machine that has ended left between naming a text and putting it in place goes
// at the first write into that folder, with the set lock's file of a writer killed while it renamed; the
// hidden texts of live processes, of other machines and files of other names stay.
TEST_F(TextFileTest, TextsLeftByEndedProcessesGo) {
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    auto hidden = [&](const std::string& machine, pid_t pid) {
        return ".Buffer_Ca7.txt." + machine + "-" + std::to_string(pid) + "-3.tmp";
    };
    const std::vector<std::string> left = {hidden(host, ended), hidden(host, ::getpid()),
                                           hidden(host, ::getppid()), hidden("elsewhere", ended),
                                           ".notes.tmp"};
    for (const std::string& name : left)
        std::ofstream(folder_ / name) << "text";
    std::ofstream(folder_ / ".zendral-sets.lock") << "";
    std::vector<std::string> expected(left.begin() + 1, left.end());
    expected.push_back("new.txt");
    std::sort(expected.begin(), expected.end());

    // This process's first write into the folder.
    writeWholeFile(folder_ / "new.txt", "new", WriteErrors::Stream);
    EXPECT_EQ(names(), expected);
}

// Writers in several threads, into one folder and even onto one file, never share a hidden file: each
// file ends up holding one writer's whole text.
TEST_F(TextFileTest, WritersInSeveralThreadsDoNotMeet) {
    constexpr int kThreads = 6;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            const std::string text(50000, static_cast<char>('a' + t));
            for (int i = 0; i < 20; ++i) {
                writeWholeFile(folder_ / "same.txt", text, WriteErrors::Stream);
                writeWholeFile(folder_ / ("own" + std::to_string(t) + ".txt"), text, WriteErrors::Stream);
            }
        });
    for (auto& thread : threads)
        thread.join();
    const std::string same = readWholeFile(folder_ / "same.txt");
    ASSERT_EQ(same.size(), 50000u);
    EXPECT_EQ(same, std::string(50000, same[0]));
    EXPECT_EQ(names().size(), kThreads + 1u);
}

} // namespace
