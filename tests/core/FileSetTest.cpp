#include "../simulation/TempFolder.h"
#include "../support/ErrorOf.h"
#include "../support/OtherProcess.h"

#include "core/FileSetNote.h"
#include "core/TextFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zendral::core;
namespace fs = std::filesystem;

namespace {

// The system's calls, taken when the program starts.
const FileSystemCalls kSystemCalls = fileSystemCalls();

class FileSetTest : public ::testing::Test {
protected:
    void TearDown() override { fileSystemCalls() = kSystemCalls; }
    TempFolder root_;
};

// Every name in a folder, hidden ones included, with the file's text ("->" and its target for a link,
// "/" for a folder).
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink())
            contents[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            contents[name] = "/";
        else
            contents[name] = readWholeFile(entry.path());
    }
    return contents;
}

void writeSet(const fs::path& folder, const std::string& version) {
    LineWriter a(folder / "a.txt"), b(folder / "b.txt"), c(folder / "c.txt");
    a.write(version + " a");
    b.write(version + " b");
    c.write(version + " c");
    closeTogether({&a, &b, &c});
}

// The set in folder: "new" or "earlier" when all of a, b and c are of one write (b is new in the set),
// "mixed" otherwise.
std::string setIn(const fs::path& folder) {
    const auto contents = contentsOf(folder);
    auto text = [&](const char* name) {
        const auto it = contents.find(name);
        return it == contents.end() ? std::string("none") : it->second;
    };
    if (text("a.txt") == "new a" && text("b.txt") == "new b" && text("c.txt") == "new c") return "new";
    if (text("a.txt") == "earlier a" && text("b.txt") == "none" && text("c.txt") == "earlier c")
        return "earlier";
    return "mixed";
}

// A folder with an earlier a and c, into which a process writes the new set a, b, c and is killed before
// rename killAt of the set.
void killAmongRenames(const fs::path& folder, int killAt) {
    fs::create_directory(folder);
    std::ofstream(folder / "a.txt") << "earlier a";
    std::ofstream(folder / "c.txt") << "earlier c";
    static int renames, killAtRename;
    killAtRename = killAt;
    renames = 0;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        fileSystemCalls().rename = [](const char* from, const char* to, unsigned int flags) {
            if (++renames == killAtRename) ::raise(SIGKILL);
            return kSystemCalls.rename(from, to, flags);
        };
        writeSet(folder, "new");
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
}

// Removes the hidden new text of the file name that a killed writer left.
void loseNewText(const fs::path& folder, const std::string& name) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string hidden = entry.path().filename().string();
        if (hidden.starts_with("." + name + ".") && hidden.ends_with(".tmp") &&
            readWholeFile(entry.path()).starts_with("new"))
            fs::remove(entry.path());
    }
}

void copyFolder(const fs::path& from, const fs::path& to, const char* how) {
    const std::string command = std::string("cp ") + how + " '" + from.string() + "' '" + to.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A set of files takes its names together: when the last cannot take its name, the ones before it are
// put back, an earlier file with its text and a new one gone again; when its note cannot be written, or
// fails once it has its name, nothing is renamed and the note goes.
TEST_F(FileSetTest, ASetTakesItsNamesTogether) {
    static int noteFd = -1;
    const struct {
        void (*provoke)(FileSystemCalls&);
        std::string message;
    } cases[] = {
        {[](FileSystemCalls& c) {
             c.rename = [](const char* from, const char* to, unsigned int flags) {
                 if (std::string_view(to).ends_with("/c.txt")) {
                     errno = EXDEV;
                     return -1;
                 }
                 return kSystemCalls.rename(from, to, flags);
             };
         },
         "I/O error " + std::to_string(EXDEV)},
        {[](FileSystemCalls& c) {
             c.link = [](int fd, const char* name) {
                 if (std::string_view(name).ends_with(".set")) {
                     errno = ENOSPC;
                     return -1;
                 }
                 return kSystemCalls.link(fd, name);
             };
         },
         "Disk full"},
        {[](FileSystemCalls& c) {
             c.link = [](int fd, const char* name) {
                 if (std::string_view(name).ends_with(".set")) noteFd = fd;
                 return kSystemCalls.link(fd, name);
             };
             c.close = [](int fd) {
                 const int result = kSystemCalls.close(fd);
                 if (fd != noteFd) return result;
                 noteFd = -1;
                 errno = EDQUOT;
                 return -1;
             };
         },
         "Disk full"},
    };
    const fs::path folder = root_.path();
    for (const auto& c : cases) {
        fs::remove_all(folder / "b.txt");
        std::ofstream(folder / "a.txt") << "earlier a";
        std::ofstream(folder / "c.txt") << "earlier c";
        c.provoke(fileSystemCalls());
        EXPECT_EQ(errorOf([&] { writeSet(folder, "new"); }), c.message);
        fileSystemCalls() = kSystemCalls;
        EXPECT_EQ(contentsOf(folder),
                  (std::map<std::string, std::string>{{"a.txt", "earlier a"}, {"c.txt", "earlier c"}}))
            << c.message;
    }

    writeSet(folder, "new");
    EXPECT_EQ(setIn(folder), "new");
    EXPECT_EQ(contentsOf(folder).size(), 3u);
}

// A writer killed between two renames of a set leaves a note of the set; the next process's first write
// into the folder finishes the set when every new text is still there, and otherwise puts the earlier
// files back: one whole set stays, all new or all old, and nothing hidden. The note names the files of
// its own folder, so a folder moved after the kill settles as it would have where it was, and a copy
// (with its times, as cp -a makes it) settles its own set and leaves the original as it found it.
TEST_F(FileSetTest, ASetKilledBetweenItsRenamesStaysWhole) {
    const struct {
        int killAt;       // the rename of the set that the writer does not live to make
        std::string lost; // the file whose hidden new text goes before the next write, if any
        std::string set;  // the set that stays
    } cases[] = {
        {1, "", "new"}, {2, "", "new"}, {3, "", "new"}, {2, "b", "earlier"}, {3, "c", "earlier"},
    };
    int count = 0;
    for (const auto& c : cases) {
        for (const std::string where : {"in place", "moved", "copied"}) {
            const std::string what =
                "killed at rename " + std::to_string(c.killAt) + ", " + c.lost + " lost, then " + where;
            const fs::path folder = root_ / ("set" + std::to_string(count++));
            killAmongRenames(folder, c.killAt);
            if (!c.lost.empty()) loseNewText(folder, c.lost);
            fs::path settled = folder;
            std::map<std::string, std::string> original;
            if (where == "moved") {
                settled = folder.string() + "-moved";
                fs::rename(folder, settled);
            } else if (where == "copied") {
                settled = folder.string() + "-copy";
                copyFolder(folder, settled, "-a");
                original = contentsOf(folder);
            }
            ASSERT_NE(setIn(settled), "new") << what;

            writeWholeFile(settled / "next.txt", "next", WriteErrors::Stream);
            EXPECT_EQ(setIn(settled), c.set) << what;
            EXPECT_EQ(contentsOf(settled).size(), c.set == "new" ? 4u : 3u) << what; // nothing hidden
            if (where == "copied") {
                EXPECT_EQ(contentsOf(folder), original) << what;
                writeWholeFile(folder / "next.txt", "next", WriteErrors::Stream);
                EXPECT_EQ(setIn(folder), c.set) << what;
            }
        }
    }
}

// A note that the clean-up cannot trust is left as it is, with every file it names, and the write goes
// on: a note cut short, one whose hidden text is no longer the one it recorded, and one in a copy that
// did not keep the times, where no text can be told from another.
TEST_F(FileSetTest, ANoteThatCannotBeTrustedIsLeftAlone) {
    const struct {
        std::string how;
        void (*spoil)(const fs::path& folder);
    } cases[] = {
        {"cut short",
         [](const fs::path& folder) {
             for (const auto& entry : fs::directory_iterator(folder))
                 if (entry.path().extension() == ".set")
                     fs::resize_file(entry.path(), fs::file_size(entry) / 2);
         }},
        {"a hidden text changed",
         [](const fs::path& folder) {
             for (const auto& entry : fs::directory_iterator(folder)) {
                 const std::string name = entry.path().filename().string();
                 if (name.starts_with(".c.txt.") && name.ends_with(".tmp")) {
                     fs::remove(entry.path());
                     std::ofstream(entry.path()) << "new c";
                 }
             }
         }},
    };
    for (const auto& c : cases) {
        const fs::path folder = root_ / c.how;
        killAmongRenames(folder, 2);
        c.spoil(folder);
        auto before = contentsOf(folder);
        writeWholeFile(folder / "next.txt", "next", WriteErrors::Stream);
        before["next.txt"] = "next";
        before.erase(".zendral-sets.lock"); // the killed writer's lock, taken and let go by the clean-up
        EXPECT_EQ(contentsOf(folder), before) << c.how;
    }

    const fs::path folder = root_ / "original";
    killAmongRenames(folder, 2);
    copyFolder(folder, root_ / "copy", "-r");
    auto before = contentsOf(root_ / "copy");
    writeWholeFile(root_ / "copy" / "next.txt", "next", WriteErrors::Stream);
    before["next.txt"] = "next";
    before.erase(".zendral-sets.lock");
    EXPECT_EQ(contentsOf(root_ / "copy"), before);
    writeWholeFile(folder / "next.txt", "next", WriteErrors::Stream);
    EXPECT_EQ(setIn(folder), "new");
}

// A note names files of its own folder only. Hand-made notes, as a folder received from someone else
// may carry, that name files of another folder (or reach it through a link) neither remove nor replace
// any file there, nor a hidden file that is no text of the note's writer in their own folder; they are
// left as they are and the write goes on. The notes record the true identities of the files they name,
// as the strongest such note would.
TEST_F(FileSetTest, ANoteReachesNothingOutsideItsFolder) {
    using detail::identityOf;
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::string mark = "." + std::string(host) + "-" + std::to_string(ended) + "-";
    auto hidden = [&](const std::string& name, int n) {
        return "." + name + mark + std::to_string(n) + ".tmp";
    };

    const fs::path victim = root_ / "victim";
    const struct {
        std::string how;
        // Makes the files the note names in folder and returns the note's text.
        std::string (*craft)(const fs::path& folder, const fs::path& victim,
                             const std::function<std::string(const std::string&, int)>& hidden);
    } cases[] = {
        {"a hidden text renamed over a file there",
         [](const fs::path& folder, const fs::path&, const auto& hidden) {
             // "../victim/important.txt" is the file; its hidden text lies in a folder "..." made here.
             const std::string name = "../victim/important.txt";
             fs::create_directories(folder / "..." / "victim");
             std::ofstream(folder / hidden(name, 0)) << "replaced";
             detail::SetNote note;
             note.files.push_back(
                 {name, hidden(name, 0), *identityOf(folder / hidden(name, 0)), identityOf(folder / name)});
             return detail::setNoteText(note);
         }},
        {"files there removed",
         [](const fs::path& folder, const fs::path&, const auto&) {
             // A set to be put back: a new file that "took its text" goes again, a hidden new text goes.
             const fs::path there = folder / "../victim";
             auto lost = *identityOf(there / "important.txt");
             ++lost.size;
             detail::SetNote note;
             note.files.push_back({"../victim/important.txt", "../victim/.gone.tmp",
                                   *identityOf(there / "important.txt"), std::nullopt});
             note.files.push_back({"../victim/absent.txt", "../victim/.keep.tmp",
                                   *identityOf(there / ".keep.tmp"), std::nullopt});
             note.files.push_back({"../victim/lost.txt", "../victim/.lost.tmp", lost, std::nullopt});
             return detail::setNoteText(note);
         }},
        {"an earlier note with whole paths",
         [](const fs::path&, const fs::path& victim, const auto&) {
             auto path = [](const fs::path& p) {
                 return std::to_string(p.string().size()) + ":" + p.string() + "\n";
             };
             const auto id = *identityOf(victim / "important.txt");
             return "file set 1\ncopies 0\nfiles 1\n" + std::to_string(id.device) + " " +
                    std::to_string(id.inode) + " " + std::to_string(id.size) + " " +
                    std::to_string(id.modifiedSeconds) + " " + std::to_string(id.modifiedNanoseconds) +
                    " 0\n" + path(victim / "important.txt") + path(victim / ".keep.tmp") + "end\n";
         }},
        {"through a link to a file there",
         [](const fs::path& folder, const fs::path& victim, const auto& hidden) {
             fs::create_symlink(victim / "important.txt", folder / "link.txt");
             std::ofstream(folder / hidden("link.txt", 0)) << "replaced";
             detail::SetNote note;
             note.files.push_back({"link.txt", hidden("link.txt", 0),
                                   *identityOf(folder / hidden("link.txt", 0)),
                                   *identityOf(victim / "important.txt")});
             return detail::setNoteText(note);
         }},
        {"a hidden file of its folder that is no text of its writer",
         [](const fs::path& folder, const fs::path&, const auto&) {
             std::ofstream(folder / ".keep.tmp") << "kept";
             detail::SetNote note;
             note.files.push_back({"x.txt", ".keep.tmp", *identityOf(folder / ".keep.tmp"), std::nullopt});
             return detail::setNoteText(note);
         }},
    };
    int count = 0;
    for (const auto& c : cases) {
        fs::remove_all(victim);
        fs::create_directory(victim);
        std::ofstream(victim / "important.txt") << "important";
        std::ofstream(victim / ".keep.tmp") << "keep";
        const auto victimBefore = contentsOf(victim);
        const fs::path folder = root_ / ("received" + std::to_string(count++));
        fs::create_directory(folder);
        const std::string text = c.craft(folder, victim, hidden);
        struct stat status {};
        ASSERT_EQ(::stat(folder.c_str(), &status), 0);
        std::string note = text;
        if (text.starts_with("file set 2")) { // the folder it was made for
            const size_t files = note.find("files ");
            note = "file set 2\nfolder " + std::to_string(status.st_dev) + " " +
                   std::to_string(status.st_ino) + "\n" + note.substr(files);
        }
        std::ofstream(folder / (".a.txt" + mark + "9.set")) << note;
        auto before = contentsOf(folder);

        EXPECT_EQ(errorOf([&] { writeWholeFile(folder / "next.txt", "next", WriteErrors::Stream); }),
                  "no error")
            << c.how;
        before["next.txt"] = "next";
        EXPECT_EQ(contentsOf(victim), victimBefore) << c.how;
        EXPECT_EQ(contentsOf(folder), before) << c.how;
    }
}

// Two writers of one set name exclude each other while they rename: one slowed between two of its renames
// keeps the other from renaming until it is done, so the set that stays is the later one, whole.
TEST_F(FileSetTest, TwoWritersOfOneSetDoNotMixIt) {
    const fs::path folder = root_.path();
    writeSet(folder, "earlier");
    static OtherProcess* self = nullptr;
    OtherProcess slow([&](OtherProcess& p) {
        self = &p;
        static int renames = 0;
        fileSystemCalls().rename = [](const char* from, const char* to, unsigned int flags) {
            if (++renames == 2) self->pause(); // a is in place, b and c not yet
            return kSystemCalls.rename(from, to, flags);
        };
        writeSet(folder, "slow");
    });
    ASSERT_TRUE(slow.paused());
    OtherProcess other([&](OtherProcess& p) {
        self = &p;
        fileSystemCalls().lock = [](int fd) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
            self->pause(); // held by the slow writer: the test lets it go on, then this one waits for it
            return kSystemCalls.lock(fd);
        };
        writeSet(folder, "new");
    });
    EXPECT_TRUE(other.paused());
    EXPECT_EQ(slow.finish(), "done");
    EXPECT_EQ(other.finish(), "done");
    EXPECT_EQ(contentsOf(folder), (std::map<std::string, std::string>{
                                      {"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}}));
}

} // namespace
