#include "../simulation/TempFolder.h"
#include "../support/ErrorOf.h"
#include "../support/OtherProcess.h"

#include "core/Folders.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace zendral::core;

namespace {

// Two runs into one folder: while one process holds the folder, a lock from another is refused with a
// message naming the folder, and the holder goes on; once it lets go, the next lock is granted.
TEST(FolderLock, OneRunPerFolder) {
    TempFolder folder;
    const std::string refused = "Another run is writing into the folder \"" + folder.path().string() +
                                "\"; wait until it ends, or choose another folder";
    int held[2], release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        const FolderLock lock(folder.path());
        char byte = 1;
        (void)!::write(held[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(held[0], &byte, 1), 1);
    EXPECT_EQ(errorOf([&] { FolderLock lock(folder.path()); }), refused);
    EXPECT_EQ(::write(release[1], &byte, 1), 1);
    int status = 0;
    ::waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const int fd : {held[0], held[1], release[0], release[1]})
        ::close(fd);

    // In one process alike; a folder that cannot be opened is not locked (its writes report it).
    {
        const FolderLock first(folder.path());
        EXPECT_EQ(errorOf([&] { FolderLock second(folder.path()); }), refused);
        EXPECT_EQ(errorOf([&] { FolderLock other(folder / "other"); }), "no error");
    }
    EXPECT_EQ(errorOf([&] { FolderLock again(folder.path()); }), "no error");
}

// Readers of a frame series share the lock of its folder, a run holds it alone. Held by another process:
// a run is refused while the folder is read, a reader while a run writes into it, and readers go
// together. Held by this process: a run never starts into a folder it reads or writes, but it reads the
// folder its own run writes into (the chain of an automatic run) without letting go of the run's hold.
// A process that is killed holds nothing. (Two runs: OneRunPerFolder.)
TEST(FolderLock, RunsHoldAFolderAloneReadersShareIt) {
    using Use = FolderLock::Use;
    TempFolder folder;
    const std::string name = "the folder \"" + folder.path().string() + "\"";
    const std::string beingRead =
        "The frames in " + name + " are being read; wait until that ends, or choose another folder";
    const std::string runWriting = "A run is writing into " + name + "; its frames can be read when it ends";
    const struct {
        Use held, asked;
        std::string byOther, byThis;
    } cases[] = {
        {Use::Read, Use::Write, beingRead, beingRead},
        {Use::Read, Use::Read, "no error", "no error"},
        {Use::Write, Use::Read, runWriting, "no error"},
    };
    for (const auto& c : cases) {
        OtherProcess other([&](OtherProcess& p) {
            const FolderLock lock(folder.path(), c.held);
            p.pause();
        });
        ASSERT_TRUE(other.paused());
        EXPECT_EQ(errorOf([&] { FolderLock lock(folder.path(), c.asked); }), c.byOther);
        EXPECT_EQ(other.finish(), "done");
        const FolderLock lock(folder.path(), c.held);
        EXPECT_EQ(errorOf([&] { FolderLock again(folder.path(), c.asked); }), c.byThis);
    }

    {
        const FolderLock run(folder.path());
        { const FolderLock chain(folder.path(), Use::Read); }
        OtherProcess reader([&](OtherProcess&) { const FolderLock lock(folder.path(), Use::Read); });
        EXPECT_EQ(reader.finish(), runWriting);
    }
    for (const Use held : {Use::Write, Use::Read}) {
        OtherProcess other([&](OtherProcess& p) {
            const FolderLock lock(folder.path(), held);
            p.pause();
        });
        ASSERT_TRUE(other.paused());
        other.kill();
        EXPECT_EQ(errorOf([&] { FolderLock run(folder.path()); }), "no error");
    }
}

} // namespace
