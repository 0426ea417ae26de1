/*
 * Makes and reads the hidden names beside a file where its new text is written, and carries out
 * the steps that bring such a text into place. A hidden name is a dot and the file's name, then
 * the machine's name, the process's number, a counter that grows with each name made, and an
 * ending. partsOf takes such a name apart, so that ownerOf and isHiddenTextOf can tell which
 * process of this machine made it. createTemporary asks first for an unnamed file and falls back
 * to a hidden name; nameTemporary names an unnamed file later, writeAll fills it, putInPlace moves
 * it onto its target, and takeBack undoes that move.
 */
#include "core/HiddenTexts.h"

#include "core/FileSystemCalls.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendral::core::detail {

namespace {

// The machine's name, which hidden names carry with the process's number.
const std::string& hostName() {
    static const std::string name = [] {
        char host[256] = {};
        // One byte less than the buffer is offered, so the zeroed last byte ends even a cut name;
        // on failure the machine part of every name is empty.
        return ::gethostname(host, sizeof host - 1) == 0 ? std::string(host) : std::string();
    }();
    return name;
}

// The longest hidden name: a folder takes names of up to 255 bytes.
constexpr size_t kLongestHidden = 255;

struct HiddenParts {
    std::string_view file; // NAME, perhaps cut
    pid_t process = 0;
};

// Takes ".NAME.<this machine>-<process>-<counter>" + ending apart.
std::optional<HiddenParts> partsOf(std::string_view name, std::string_view ending) {
    if (name.size() < 2 || name[0] != '.' || !name.ends_with(ending)) return std::nullopt;
    const std::string_view rest = name.substr(0, name.size() - ending.size());
    const size_t counterDash = rest.rfind('-');
    if (counterDash == std::string_view::npos || counterDash == 0 || counterDash + 1 == rest.size() ||
        rest.substr(counterDash + 1).find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // The process number lies between the last dash and the one before it, so a machine name with
    // dashes in it still parses.
    const size_t processDash = rest.rfind('-', counterDash - 1);
    if (processDash == std::string_view::npos || processDash + 1 == counterDash) return std::nullopt;
    const std::string_view process = rest.substr(processDash + 1, counterDash - processDash - 1);
    const std::string machine = "." + hostName();
    const std::string_view before = rest.substr(0, processDash);
    // Nine digits at most always fit pid_t. The part before must end in a dot and this machine's
    // name, so names made on another machine never parse.
    if (process.find_first_not_of("0123456789") != std::string_view::npos || process.size() > 9 ||
        !before.ends_with(machine) || before.size() < machine.size() + 1)
        return std::nullopt;
    // Example: ".frame.raw.box-42-7.tmp" with ending ".tmp" on the machine box gives the file
    // "frame.raw" and the process 42.
    return HiddenParts{before.substr(1, before.size() - machine.size() - 1),
                       static_cast<pid_t>(std::stol(std::string(process)))};
}

} // namespace

std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

std::filesystem::path hiddenName(const std::filesystem::path& target, std::string_view ending) {
    // Shared by all threads, so two names made at once never get the same counter.
    static std::atomic<unsigned long long> counter{0};
    const std::string mark = "." + hostName() + "-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter.fetch_add(1)) + std::string(ending);
    std::string name = target.filename().string();
    // When the whole name would pass 254 bytes, NAME is cut so that the dot, NAME and the mark
    // come to 255 bytes, the length isHiddenTextOf looks for.
    if (name.size() + mark.size() > kLongestHidden - 1)
        name.resize(kLongestHidden - 1 - std::min<size_t>(mark.size(), kLongestHidden - 1));
    return target.parent_path() / ("." + name + mark);
}

std::optional<pid_t> ownerOf(std::string_view name, std::string_view ending) {
    const auto parts = partsOf(name, ending);
    if (!parts) return std::nullopt;
    return parts->process;
}

bool hasEnded(pid_t pid) {
    // Signal 0 only asks whether the process exists; a process that cannot be signalled, or this
    // process itself, counts as running.
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

bool isHiddenTextOf(std::string_view hidden, std::string_view name, pid_t pid) {
    const auto parts = partsOf(hidden, ".tmp");
    return parts && parts->process == pid &&
           (parts->file == name ||
            (hidden.size() == kLongestHidden && !parts->file.empty() && name.starts_with(parts->file)));
}

int createTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
    temporary.clear();
    const int unnamed = fileSystemCalls().openUnnamed(target.c_str());
    // Other failures return at once. For an unnamed file, temporary stays empty, and nameTemporary
    // relies on that.
    if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return unnamed;
    for (int attempt = 0;; ++attempt) {
        temporary = hiddenName(target);
        const int fd =
            fileSystemCalls().open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // A name left by an earlier process of the same number: take the next.
        if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
    }
}

int nameTemporary(int fd, const std::filesystem::path& target, std::filesystem::path& temporary) {
    // Loops only while no name is held, so a name createTemporary already gave is kept.
    for (int attempt = 0; temporary.empty(); ++attempt) {
        const std::filesystem::path name = hiddenName(target);
        if (fileSystemCalls().link(fd, name.c_str()) == 0)
            temporary = name;
        else if (errno != EEXIST || attempt == 100)
            return errno;
    }
    return 0;
}

int writeAll(int fd, std::string_view text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = fileSystemCalls().write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write that takes nothing would loop forever, so it is taken as a full disk.
        if (n == 0) return ENOSPC;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

int putInPlace(const std::filesystem::path& temporary, const std::filesystem::path& target, bool& swapped) {
    struct stat earlier {};
    // The exchange leaves the earlier text at the hidden name, so takeBack can swap the two back.
    swapped = ::stat(target.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode) &&
              fileSystemCalls().rename(temporary.c_str(), target.c_str(), RENAME_EXCHANGE) == 0;
    if (swapped) return 0;
    return fileSystemCalls().rename(temporary.c_str(), target.c_str(), 0) == 0 ? 0 : errno;
}

void takeBack(const std::filesystem::path& temporary, const std::filesystem::path& target, bool swapped) {
    // A plain rename is undone by moving the text back to its hidden name.
    fileSystemCalls().rename(target.c_str(), temporary.c_str(), swapped ? RENAME_EXCHANGE : 0);
}

} // namespace zendral::core::detail
