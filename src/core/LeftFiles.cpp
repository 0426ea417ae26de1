#include "core/LeftFiles.h"

#include "core/FileSetNote.h"
#include "core/FileSystemCalls.h"
#include "core/HiddenTexts.h"
#include "core/SetLock.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zendral::core::detail {

namespace {

// A note is small: a longer file is none.
constexpr size_t kLongestNote = 1 << 20;

// Reads the note at path into text: 0, or the errno of the failure (ENOENT when another process settled
// it meanwhile).
int readNote(const std::filesystem::path& path, std::string& text) {
    const FileSystemCalls& fs = fileSystemCalls();
    const int fd = fs.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) return errno;
    int err = 0;
    char buffer[1 << 14];
    for (ssize_t n; err == 0 && (n = fs.read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno != EINTR)
            err = errno;
        else if (n > 0 && text.size() + static_cast<size_t>(n) > kLongestNote)
            err = EFBIG;
        else if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
    }
    fs.close(fd);
    return err;
}

struct Left {
    std::string name;
    pid_t writer;
};

} // namespace

void removeLeftTexts(const std::filesystem::path& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        const std::lock_guard lock(mutex);
        if (!swept.insert(folder.string()).second) return;
    }
    std::error_code error;
    std::vector<Left> notes, texts;
    bool lockFile = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        lockFile = lockFile || name == kSetLockName;
        if (const auto writer = ownerOf(name, ".set"); writer && hasEnded(*writer))
            notes.push_back({std::move(name), *writer});
        else if (const auto owner = ownerOf(name, ".tmp"); owner && hasEnded(*owner))
            texts.push_back({std::move(name), *owner});
    }
    std::set<pid_t> untrusted; // writers of notes left as they are
    // Taken also for a lock file alone, which a writer killed while it renamed left, and which goes with
    // the lock.
    if (!notes.empty() || lockFile) {
        const SetLock lock(folder);
        for (const Left& note : notes) {
            std::string text;
            if (const int err = readNote(folder / note.name, text)) {
                if (err != ENOENT) untrusted.insert(note.writer); // ENOENT: settled by another process
                continue;
            }
            if (!settleLeftSet(folder, note.name, note.writer, text)) untrusted.insert(note.writer);
        }
    }
    for (const Left& text : texts)
        if (!untrusted.contains(text.writer)) fileSystemCalls().unlink((folder / text.name).c_str());
}

} // namespace zendral::core::detail
