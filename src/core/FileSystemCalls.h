#pragma once

#include <sys/types.h>

namespace zendral::core {

// Every file the program reads or writes goes through these calls, so that a test can make one fail
// (a refused creation, a full disk, a rename that does not happen) without touching the real file
// system.
struct FileSystemCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    // A file without a name in the folder of `file`, open for writing, that is to take that name once its
    // text is complete (O_TMPFILE); -1 with errno set, EOPNOTSUPP where the file system has no such files.
    int (*openUnnamed)(const char* file);
    // Gives the unnamed file open as fd the name `name` (linkat through /proc/self/fd).
    int (*link)(int fd, const char* name);
    ssize_t (*read)(int fd, void* buffer, size_t count);
    ssize_t (*write)(int fd, const void* buffer, size_t count);
    int (*close)(int fd);
    // renameat2() in the current directory: flags 0 or RENAME_EXCHANGE.
    int (*rename)(const char* from, const char* to, unsigned int flags);
    int (*unlink)(const char* path);
    // Takes the lock of the file open as fd alone (flock), waiting while another holds it.
    int (*lock)(int fd);
};
FileSystemCalls& fileSystemCalls();

} // namespace zendral::core
