/*
 * Fills the process's one table of file calls with thin wrappers over the Linux system calls. Each
 * wrapper passes its arguments on and returns what the call returns, with errno left as the call
 * set it. The table is built on the first call of fileSystemCalls and handed out by reference, so
 * a change to one of its entries holds for every later user.
 */
#include "core/FileSystemCalls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace zendral::core {

namespace {

int systemOpen(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

int systemOpenUnnamed(const char* file) {
    // The name an unnamed file takes goes through /proc; without it there are none to be had.
    static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
    if (!procMounted) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const std::string name(file);
    const size_t slash = name.rfind('/');
    // The folder is everything before the last slash: "frame.raw" gives ".", "/frame.raw" gives
    // "/", and "run/frame.raw" gives "run".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

int systemLink(int fd, const char* name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW);
}

int systemRename(const char* from, const char* to, unsigned int flags) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

int systemLock(int fd) {
    int result;
    // A wait cut short by a signal is asked again, so the caller sees only a granted lock or a
    // real failure.
    while ((result = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return result;
}

} // namespace

FileSystemCalls& fileSystemCalls() {
    static FileSystemCalls calls{systemOpen, systemOpenUnnamed, systemLink, ::read,    ::write,
                                 ::close,    systemRename,      ::unlink,   systemLock};
    return calls;
}

} // namespace zendral::core
