#include "core/SetLock.h"

#include "core/FileSystemCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendral::core::detail {

SetLock::SetLock(const std::filesystem::path& folder)
    : path_(folder / kSetLockName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return;
        if (fileSystemCalls().lock(fd) != 0) {
            ::close(fd);
            return;
        }
        // The holder before removes the file as it lets go: the lock is the one of the file now there.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            fd_ = fd;
            return;
        }
        ::close(fd);
    }
}

SetLock::~SetLock() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
}

} // namespace zendral::core::detail
