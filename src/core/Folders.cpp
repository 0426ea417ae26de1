#include "core/Folders.h"

#include "core/Errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendral::core {

void createFolder(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0777) != 0) throw ioErrorFromErrno(errno);
}

void changeCurrentFolder(const std::filesystem::path& path) {
    if (::chdir(path.c_str()) != 0) throw ioErrorFromErrno(errno);
}

FolderLock::FolderLock(const std::filesystem::path& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    if (err == EWOULDBLOCK)
        throw ZendralError("Another run is writing into the folder \"" + folder.string() +
                           "\"; wait until it ends, or choose another folder");
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_); // closing lets the lock go
}

} // namespace zendral::core
