#pragma once

#include <filesystem>

namespace zendral::core {

// Creates one folder, whose parent must exist; an IoError when it cannot ("I/O error 183" for a name
// that exists already, "File access denied", "File not found" for a missing parent).
void createFolder(const std::filesystem::path& path);

// Makes the folder the process's current directory; an IoError when it cannot.
void changeCurrentFolder(const std::filesystem::path& path);

// A lock on a folder, held for as long as the object lives. A run writes into its folder under a lock of
// its own (Use::Write); readers of a frame series ("Set 0", the laser scan) share the lock of the folders
// they read (Use::Read). So a run never writes into a folder that another run writes or that a series is
// read from, and a series is never read from a folder a run writes into: either is refused with a message
// naming the folder. A process may read what it holds itself (the chain of an automatic run reads the
// frames of its own run), but never starts a second run into a folder it holds. The lock of a process that
// ends, however it ends, goes with it. Where the folder cannot be opened or its file system keeps no
// locks, nothing is locked (writing into it then reports what is wrong).
class FolderLock {
public:
    enum class Use { Write, Read };
    explicit FolderLock(const std::filesystem::path& folder, Use use = Use::Write);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    bool held_ = false;
    unsigned long long device_ = 0, inode_ = 0; // the folder, as the process's table of held folders knows it
};

} // namespace zendral::core
