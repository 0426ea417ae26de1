#include "core/Folders.h"

#include "core/Errors.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zendral::core {

void createFolder(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0777) != 0) throw ioErrorFromErrno(errno);
}

void changeCurrentFolder(const std::filesystem::path& path) {
    if (::chdir(path.c_str()) != 0) throw ioErrorFromErrno(errno);
}

namespace {

// The folders this process holds: one descriptor per folder carries the system's lock, shared by every
// FolderLock of the process on that folder.
struct HeldFolder {
    unsigned long long device, inode;
    int fd;
    FolderLock::Use use;
    int holders;
};

std::mutex& heldMutex() {
    static std::mutex m;
    return m;
}

std::vector<HeldFolder>& heldFolders() {
    static std::vector<HeldFolder> held;
    return held;
}

// A child that the process forks holds nothing of what its parent holds: it is not the run, nor the
// reader, and a lock it asks for is weighed against its parent's like any other process's.
void forgetHeldFoldersInChildren() {
    static std::once_flag once;
    std::call_once(once, [] {
        ::pthread_atfork([] { heldMutex().lock(); }, [] { heldMutex().unlock(); },
                         [] {
                             for (const HeldFolder& h : heldFolders())
                                 ::close(h.fd);
                             heldFolders().clear();
                             heldMutex().unlock();
                         });
    });
}

std::string quoted(const std::filesystem::path& folder) {
    return quotedName(folder.string());
}

[[noreturn]] void refuseWrite(const std::filesystem::path& folder, FolderLock::Use holder) {
    if (holder == FolderLock::Use::Read)
        throw ZendralError("The frames in the folder " + quoted(folder) +
                           " are being read; wait until that ends, or choose another folder");
    throw ZendralError("Another run is writing into the folder " + quoted(folder) +
                       "; wait until it ends, or choose another folder");
}

[[noreturn]] void refuseRead(const std::filesystem::path& folder) {
    throw ZendralError("A run is writing into the folder " + quoted(folder) +
                       "; its frames can be read when it ends");
}

} // namespace

FolderLock::FolderLock(const std::filesystem::path& folder, Use use) {
    forgetHeldFoldersInChildren();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    const std::lock_guard<std::mutex> guard(heldMutex());
    std::vector<HeldFolder>& held = heldFolders();
    for (HeldFolder& h : held) {
        if (h.device != st.st_dev || h.inode != st.st_ino) continue;
        ::close(fd);
        if (use == Use::Write) refuseWrite(folder, h.use);
        ++h.holders; // reading what this process holds
        held_ = true;
        device_ = h.device;
        inode_ = h.inode;
        return;
    }
    if (::flock(fd, (use == Use::Write ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        const int err = errno;
        // Another process holds the folder: when a shared lock is still granted, it only reads.
        const bool readers = err == EWOULDBLOCK && use == Use::Write && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
        ::close(fd);
        if (err != EWOULDBLOCK) return; // a file system without locks
        if (use == Use::Read) refuseRead(folder);
        refuseWrite(folder, readers ? Use::Read : Use::Write);
    }
    held.push_back({st.st_dev, st.st_ino, fd, use, 1});
    held_ = true;
    device_ = st.st_dev;
    inode_ = st.st_ino;
}

FolderLock::~FolderLock() {
    if (!held_) return;
    const std::lock_guard<std::mutex> guard(heldMutex());
    std::vector<HeldFolder>& held = heldFolders();
    for (auto h = held.begin(); h != held.end(); ++h) {
        if (h->device != device_ || h->inode != inode_) continue;
        if (--h->holders == 0) {
            ::close(h->fd); // closing lets the lock go
            held.erase(h);
        }
        return;
    }
}

} // namespace zendral::core
