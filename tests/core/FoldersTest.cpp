#include "../simulation/TempFolder.h"
#include "../support/ErrorOf.h"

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

} // namespace
