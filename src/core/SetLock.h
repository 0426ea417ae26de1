#pragma once

#include <filesystem>

namespace zendral::core::detail {

// The writers of sets of files in one folder, and the clean-up that settles what one left there, rename
// one at a time, so that two writers of one set never mix it: each holds the folder's set lock while it
// renames, a hidden file ".zendral-sets.lock" in the folder locked alone (a killed holder holds nothing),
// which goes when its holder lets go. A folder where that file cannot be made, or whose file system keeps
// no locks, is not locked.
inline constexpr const char* kSetLockName = ".zendral-sets.lock";
class SetLock {
public:
    explicit SetLock(const std::filesystem::path& folder);
    ~SetLock();
    SetLock(const SetLock&) = delete;
    SetLock& operator=(const SetLock&) = delete;

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

} // namespace zendral::core::detail
