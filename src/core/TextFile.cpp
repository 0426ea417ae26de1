#include "core/TextFile.h"

#include "core/Errors.h"
#include "core/FileSetNote.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <mutex>
#include <set>
#include <vector>

namespace zendral::core {

namespace {

int systemOpen(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

// Closes the descriptor on every way out of a read.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) fileSystemCalls().close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The file a write replaces: for a symbolic link the file it names, so that the link stays a link, also
// when that file does not exist yet (the text then makes it, in the link's target folder). refusal is the
// errno with which creating the file would fail: a name longer than a folder takes, a folder of that
// name, links that lead round in a circle, an existing file the process may not write (a read-only file
// is not replaced behind its owner's back) and, when the folder is looked at too, a missing folder or one
// the process may not write (making the text in it reports those anyway); 0 when the name can take a text.
struct Target {
    std::filesystem::path path;
    int refusal = 0;
    bool exists = false;
};
std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Follows the links at path to the name that is not a link; ELOOP in refusal after as many as the system
// follows.
std::filesystem::path throughLinks(const std::filesystem::path& path, int& refusal) {
    std::filesystem::path name = path;
    struct stat status {};
    for (int links = 0; ::lstat(name.c_str(), &status) == 0 && S_ISLNK(status.st_mode); ++links) {
        char to[PATH_MAX];
        const ssize_t n = links < 40 ? ::readlink(name.c_str(), to, sizeof to) : -1;
        if (n < 0 || static_cast<size_t>(n) == sizeof to) {
            refusal = links == 40 ? ELOOP : n < 0 ? errno : ENAMETOOLONG;
            break;
        }
        const std::filesystem::path next(std::string(to, static_cast<size_t>(n)));
        name = next.is_absolute() ? next : name.parent_path() / next;
    }
    return name;
}

Target targetOf(const std::filesystem::path& path, bool folderToo) {
    Target target{path, 0};
    if (path.filename().native().size() > NAME_MAX || path.native().size() >= PATH_MAX) {
        target.refusal = ENAMETOOLONG;
        return target;
    }
    target.path = throughLinks(path, target.refusal);
    if (target.refusal) return target;
    struct stat status {};
    if (::lstat(target.path.c_str(), &status) == 0) {
        target.exists = true;
        if (S_ISDIR(status.st_mode)) {
            target.refusal = EISDIR;
            return target;
        }
        if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
            target.refusal = errno;
            return target;
        }
    } else if (errno != ENOENT) {
        target.refusal = errno;
        return target;
    }
    if (!folderToo) return target;
    const std::filesystem::path folder = folderOf(target.path);
    if (::stat(folder.c_str(), &status) != 0)
        target.refusal = errno;
    else if (!S_ISDIR(status.st_mode))
        target.refusal = ENOTDIR;
    else if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        target.refusal = errno;
    return target;
}

// The machine's name, which hidden names carry with the process's number: a process on another machine
// that shares the folder may have the number of a process that has ended here.
const std::string& hostName() {
    static const std::string name = [] {
        char host[256] = {};
        return ::gethostname(host, sizeof host - 1) == 0 ? std::string(host) : std::string();
    }();
    return name;
}

// The hidden name beside target that a text takes before it takes target's:
// ".NAME.<machine>-<process>-<counter>.tmp", NAME cut so that the whole fits in a folder. A set's note
// has a name of the same form ending in ".set".
std::filesystem::path hiddenName(const std::filesystem::path& target, std::string_view ending = ".tmp") {
    static std::atomic<unsigned long long> counter{0};
    const std::string mark = "." + hostName() + "-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter.fetch_add(1)) + std::string(ending);
    std::string name = target.filename().string();
    if (name.size() + mark.size() > 254) name.resize(254 - std::min<size_t>(mark.size(), 254));
    return target.parent_path() / ("." + name + mark);
}

// Whether name is a hidden name with that ending of a process of this machine that has ended.
bool leftByEndedProcess(const std::string& name, std::string_view ending) {
    if (name.size() < 2 || name[0] != '.' || !name.ends_with(ending)) return false;
    // ".NAME" + machine + "<process>-<counter>" + ending
    const std::string machine = "." + hostName() + "-";
    const std::string_view rest(name.data(), name.size() - ending.size());
    const size_t counterDash = rest.rfind('-');
    if (counterDash == std::string_view::npos || counterDash == 0) return false;
    const size_t processDash = rest.rfind('-', counterDash - 1);
    if (processDash == std::string_view::npos || processDash + 1 == counterDash) return false;
    const std::string_view process = rest.substr(processDash + 1, counterDash - processDash - 1);
    if (process.find_first_not_of("0123456789") != std::string_view::npos ||
        !rest.substr(0, processDash + 1).ends_with(machine) || process.size() > 9)
        return false;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(process)));
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// A process that ends between giving a text its hidden name and putting it in place (microseconds, but a
// run writes hundreds of files) leaves the hidden file behind; one that ends between the renames of a set
// leaves the set's note too. The first write of a process into a folder settles the sets that processes
// of this machine that have ended left there (see FileSetNote.h), then removes their hidden texts.
void removeLeftTexts(const std::filesystem::path& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        const std::lock_guard lock(mutex);
        if (!swept.insert(folder.string()).second) return;
    }
    std::error_code error;
    std::vector<std::filesystem::path> notes, texts;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (leftByEndedProcess(name, ".set"))
            notes.push_back(entry.path());
        else if (leftByEndedProcess(name, ".tmp"))
            texts.push_back(entry.path());
    }
    for (const auto& note : notes) {
        std::string text;
        try {
            text = readWholeFile(note);
        } catch (const ZendralError&) {
            continue; // settled meanwhile by another process
        }
        detail::settleLeftSet(std::filesystem::absolute(note, error), text,
                              {fileSystemCalls().rename, fileSystemCalls().unlink});
    }
    for (const auto& text : texts)
        fileSystemCalls().unlink(text.c_str());
}

// Opens the file that a write fills: one without a name where the file system has them, otherwise a
// hidden one beside target, whose name goes into temporary. Returns its descriptor, or -1 with errno set.
int createTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
    temporary.clear();
    const int unnamed = fileSystemCalls().openUnnamed(target.c_str());
    if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return unnamed;
    for (int attempt = 0;; ++attempt) {
        temporary = hiddenName(target);
        const int fd =
            fileSystemCalls().open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // A name left by an earlier process of the same number: take the next.
        if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
    }
}

// Gives the text of an unnamed file its hidden name beside target (nothing to do for a hidden file).
// 0, or the errno of the failure.
int nameTemporary(int fd, const std::filesystem::path& target, std::filesystem::path& temporary) {
    for (int attempt = 0; temporary.empty(); ++attempt) {
        const std::filesystem::path name = hiddenName(target);
        if (fileSystemCalls().link(fd, name.c_str()) == 0)
            temporary = name;
        else if (errno != EEXIST || attempt == 100)
            return errno;
    }
    return 0;
}

// Writes all of text; 0, or the errno of the failure.
int writeAll(int fd, std::string_view text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = fileSystemCalls().write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

// Puts the text at temporary in place of target. An earlier file is swapped with the new one (its text
// then lies at temporary, to be removed, or swapped back), rather than renamed over: the file system then
// has no reason to write the new file out before the rename returns, as it does for a rename that
// replaces a file (and for a truncated file); it takes no longer than into a fresh folder. Only a plain
// file is swapped, so that a folder of that name stays where it is. 0, or the errno of the failure;
// swapped tells how it went in.
int putInPlace(const std::filesystem::path& temporary, const std::filesystem::path& target, bool& swapped) {
    struct stat earlier {};
    swapped = ::stat(target.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode) &&
              fileSystemCalls().rename(temporary.c_str(), target.c_str(), RENAME_EXCHANGE) == 0;
    if (swapped) return 0;
    return fileSystemCalls().rename(temporary.c_str(), target.c_str(), 0) == 0 ? 0 : errno;
}

// Undoes putInPlace.
void takeBack(const std::filesystem::path& temporary, const std::filesystem::path& target, bool swapped) {
    fileSystemCalls().rename(target.c_str(), temporary.c_str(), swapped ? RENAME_EXCHANGE : 0);
}

// Writes a set's note at name, which it takes only once its text is whole. 0, or the errno of the failure;
// a note that took its name stays for the caller to remove.
int writeNote(const std::filesystem::path& name, std::string_view text) {
    std::filesystem::path temporary;
    const int fd = createTemporary(name, temporary);
    if (fd < 0) return errno;
    int err = writeAll(fd, text);
    if (err == 0 && temporary.empty() && fileSystemCalls().link(fd, name.c_str()) != 0) err = errno;
    if (fileSystemCalls().close(fd) != 0 && err == 0) err = errno;
    if (!temporary.empty()) {
        if (err == 0 && fileSystemCalls().rename(temporary.c_str(), name.c_str(), 0) != 0) err = errno;
        if (err != 0) fileSystemCalls().unlink(temporary.c_str());
    }
    return err;
}

int systemOpenUnnamed(const char* file) {
    // The name an unnamed file takes goes through /proc; without it there are none to be had.
    static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
    if (!procMounted) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::open(folderOf(file).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

int systemLink(int fd, const char* name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW);
}

int systemRename(const char* from, const char* to, unsigned int flags) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

} // namespace

FileSystemCalls& fileSystemCalls() {
    static FileSystemCalls calls{systemOpen, systemOpenUnnamed, systemLink,   ::read,
                                 ::write,    ::close,           systemRename, ::unlink};
    return calls;
}

void checkFileName(const std::filesystem::path& path, WriteErrors errors) {
    if (const int refusal = targetOf(path, true).refusal) {
        if (errors == WriteErrors::Stream)
            throw ZendralError(cannotCreateFileMessage(path.string(), std::strerror(refusal)));
        throw ioErrorFromErrno(refusal);
    }
}

void writeWholeFile(const std::filesystem::path& path, std::string_view content, WriteErrors errors) {
    LineWriter file(path, errors);
    file.write(content);
    file.close();
}

LineWriter::LineWriter(const std::filesystem::path& path, WriteErrors errors)
    : named_(path)
    , errors_(errors) {
    Target target = targetOf(path, false);
    path_ = std::move(target.path);
    replaces_ = target.exists;
    if (target.refusal) cannotCreate(target.refusal);
    removeLeftTexts(folderOf(path_));
    fd_ = createTemporary(path_, temporary_);
    if (fd_ < 0) cannotCreate(errno);
}

LineWriter::~LineWriter() {
    discard();
}

void LineWriter::cannotCreate(int err) const {
    if (errors_ == WriteErrors::Stream)
        throw ZendralError(cannotCreateFileMessage(named_.string(), std::strerror(err)));
    throw ioErrorFromErrno(err);
}

void LineWriter::failedWrite(int err) const {
    if (errors_ == WriteErrors::Stream) throw ZendralError(kStreamWriteError);
    throw ioErrorFromErrno(err);
}

void LineWriter::discard() noexcept {
    if (fd_ >= 0) fileSystemCalls().close(fd_);
    fd_ = -1;
    pending_.clear();
    if (!temporary_.empty()) {
        const int saved = errno;
        fileSystemCalls().unlink(temporary_.c_str());
        errno = saved;
        temporary_.clear();
    }
}

int LineWriter::flush() noexcept {
    const int err = writeAll(fd_, pending_);
    pending_.clear();
    return err;
}

void LineWriter::write(std::string_view text) {
    // Text gathered up to a block; a piece as large as a block goes out as it is.
    constexpr size_t kBlock = 1 << 16;
    if (fd_ < 0) failedWrite(EBADF);
    int err = 0;
    if (pending_.size() + text.size() > kBlock) err = flush();
    if (err == 0 && text.size() >= kBlock)
        err = writeAll(fd_, text);
    else if (err == 0)
        pending_.append(text);
    if (err != 0) {
        discard();
        failedWrite(err);
    }
}

void LineWriter::line(std::string_view text) {
    write(text);
    write(kLineEnd);
}

void LineWriter::close() {
    closeTogether({this});
}

bool LineWriter::keepAs(const std::filesystem::path& other) noexcept {
    if (fd_ < 0) return false;
    try {
        Target target = targetOf(other, false);
        if (target.refusal) {
            discard();
            return false;
        }
        named_ = other;
        path_ = std::move(target.path);
        replaces_ = target.exists;
        close();
        return true;
    } catch (...) {
        return false;
    }
}

void closeTogether(std::initializer_list<LineWriter*> files) {
    const size_t n = files.size();
    LineWriter* const* file = files.begin();
    enum class Placed { No, Renamed, Swapped, Linked };
    std::vector<Placed> placed(n, Placed::No);
    std::vector<std::filesystem::path> notes; // the set's note in each folder it writes into
    auto removeNotes = [&] {
        for (const auto& note : notes)
            fileSystemCalls().unlink(note.c_str());
        notes.clear();
    };
    // Puts back every file placed so far and drops every text.
    auto undo = [&] {
        for (size_t i = n; i-- > 0;) {
            if (placed[i] == Placed::Linked)
                fileSystemCalls().unlink(file[i]->path_.c_str());
            else if (placed[i] != Placed::No)
                takeBack(file[i]->temporary_, file[i]->path_, placed[i] == Placed::Swapped);
        }
        removeNotes();
        for (size_t i = 0; i < n; ++i)
            if (file[i]) file[i]->discard();
    };
    // The hidden name, then the close: a quota found full only when the data leaves fails there.
    auto nameAndClose = [&](LineWriter* f) {
        if (const int err = nameTemporary(f->fd_, f->path_, f->temporary_)) {
            undo();
            f->cannotCreate(err);
        }
        const int fd = f->fd_;
        f->fd_ = -1;
        if (fileSystemCalls().close(fd) != 0) {
            const int err = errno;
            undo();
            f->failedWrite(err);
        }
    };
    // The gathered text of every file goes out first: a write that fails drops the whole set.
    size_t taking = 0;
    for (size_t i = 0; i < n; ++i) {
        LineWriter* f = file[i];
        if (!f || f->fd_ < 0) continue;
        if (const int err = f->flush()) {
            undo();
            f->failedWrite(err);
        }
        ++taking;
    }
    // First every text is named and closed. An unnamed text whose file did not exist when the writer
    // started takes the file's name itself, in the second step, which saves a rename; in a set of more than
    // one file it takes a hidden name too, so that every new text has a name until all are in place.
    const bool noted = taking > 1;
    std::vector<bool> direct(n, false);
    for (size_t i = 0; i < n; ++i) {
        LineWriter* f = file[i];
        if (!f || f->fd_ < 0) continue;
        if (!noted && f->temporary_.empty() && !f->replaces_)
            direct[i] = true;
        else
            nameAndClose(f);
    }
    // A set notes what it is about to rename, so that the renames can be finished or undone should the
    // process end among them (see FileSetNote.h).
    if (noted) {
        detail::SetNote note;
        LineWriter* first = nullptr;
        std::error_code error;
        for (size_t i = 0; i < n; ++i) {
            LineWriter* f = file[i];
            if (!f || f->temporary_.empty()) continue;
            if (!first) first = f;
            const auto text = detail::identityOf(f->temporary_);
            if (!text) {
                const int err = errno;
                undo();
                f->cannotCreate(err);
            }
            struct stat earlier {};
            note.files.push_back({std::filesystem::absolute(f->path_, error),
                                  std::filesystem::absolute(f->temporary_, error), *text,
                                  ::stat(f->path_.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode)});
            const std::filesystem::path folder = note.files.back().target.parent_path();
            if (std::none_of(note.copies.begin(), note.copies.end(),
                             [&](const auto& copy) { return copy.parent_path() == folder; }))
                note.copies.push_back(folder / hiddenName(first->path_, ".set").filename());
        }
        const std::string text = detail::setNoteText(note);
        for (const auto& copy : note.copies) {
            notes.push_back(copy);
            if (const int err = writeNote(copy, text)) {
                undo();
                first->cannotCreate(err);
            }
        }
    }
    // Then every text takes its file's name; a step that fails puts back the ones before it.
    for (size_t i = 0; i < n; ++i) {
        LineWriter* f = file[i];
        if (!f) continue;
        if (direct[i]) {
            const int fd = f->fd_;
            if (fileSystemCalls().link(fd, f->path_.c_str()) == 0) {
                placed[i] = Placed::Linked;
                f->fd_ = -1;
                if (fileSystemCalls().close(fd) != 0) {
                    const int err = errno;
                    undo();
                    f->failedWrite(err);
                }
                continue;
            }
            if (errno != EEXIST) {
                const int err = errno;
                undo();
                f->cannotCreate(err);
            }
            nameAndClose(f); // a file of that name came meanwhile: replaced like any other
        }
        if (f->temporary_.empty()) continue;
        bool swapped = false;
        if (const int err = putInPlace(f->temporary_, f->path_, swapped)) {
            undo();
            f->cannotCreate(err);
        }
        placed[i] = swapped ? Placed::Swapped : Placed::Renamed;
    }
    removeNotes();
    // The earlier texts, now at the hidden names, go.
    for (size_t i = 0; i < n; ++i) {
        if (!file[i]) continue;
        if (placed[i] == Placed::Swapped) fileSystemCalls().unlink(file[i]->temporary_.c_str());
        file[i]->temporary_.clear();
    }
}

std::string readWholeFile(const std::filesystem::path& path) {
    std::string content;
    content.resize(readWholeFile(path, content).size());
    return content;
}

namespace {

// A file is read in chunks of at least this size; the storage grows whenever less is free past the text.
constexpr size_t kReadChunk = 1 << 16;

size_t grownRoom(size_t room, size_t length) {
    return std::max(2 * room, length + kReadChunk);
}

} // namespace

std::string_view readWholeFile(const std::filesystem::path& path, std::string& storage) {
    Descriptor file(fileSystemCalls().open(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (file.get() < 0) throw ioErrorFromErrno(errno);
    size_t length = 0;
    for (;;) {
        if (storage.size() - length < kReadChunk) storage.resize(grownRoom(storage.size(), length));
        const ssize_t n =
            fileSystemCalls().read(file.get(), storage.data() + length, storage.size() - length);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ioErrorFromErrno(errno);
        }
        if (n == 0) break;
        length += static_cast<size_t>(n);
    }
    return std::string_view(storage.data(), length);
}

ReadRoom readRoom(std::uint64_t size) {
    // The reads fill the room they are given until the text ends; a string's room grows to what it is
    // asked for (at least twice its room), beside the old room until the text moves over. A string's
    // block holds its room and a terminating zero.
    ReadRoom result;
    std::uint64_t room = 0, length = 0;
    for (;;) {
        if (room - length < kReadChunk) {
            const std::uint64_t grown = grownRoom(room, length);
            result.most = std::max(result.most, (room > 0 ? room + 1 : 0) + grown + 1);
            room = grown;
        }
        if (length == size) {
            result.kept = room + 1;
            return result;
        }
        length = std::min(size, room);
    }
}

} // namespace zendral::core
