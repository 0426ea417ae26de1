#pragma once

#include <filesystem>

namespace zendral::core {

// Creates one folder, whose parent must exist; an IoError when it cannot ("I/O error 183" for a name
// that exists already, "File access denied", "File not found" for a missing parent).
void createFolder(const std::filesystem::path& path);

// Makes the folder the process's current directory; an IoError when it cannot.
void changeCurrentFolder(const std::filesystem::path& path);

// A lock on a folder, held for as long as the object lives, so that two runs (of this process or of two)
// never write into one folder at once: a lock on a folder that another lock holds is refused with a message
// naming the folder. Where the folder cannot be opened or its file system keeps no locks, nothing is
// locked (writing into it then reports what is wrong).
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace zendral::core
