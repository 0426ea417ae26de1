#include "core/TextFile.h"

#include "core/Errors.h"
#include "core/HiddenTexts.h"
#include "core/LeftFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendral::core {

namespace {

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
    const std::filesystem::path folder = detail::folderOf(target.path);
    if (::stat(folder.c_str(), &status) != 0)
        target.refusal = errno;
    else if (!S_ISDIR(status.st_mode))
        target.refusal = ENOTDIR;
    else if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        target.refusal = errno;
    return target;
}

} // namespace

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
    detail::removeLeftTexts(detail::folderOf(path_));
    fd_ = detail::createTemporary(path_, temporary_);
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
    const int err = detail::writeAll(fd_, pending_);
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
        err = detail::writeAll(fd_, text);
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
    if (fd_ < 0) return;
    if (const int err = flush()) {
        discard();
        failedWrite(err);
    }
    const int fd = fd_;
    if (temporary_.empty() && !replaces_) {
        // A new file: the unnamed text takes its name itself, which saves a rename.
        if (fileSystemCalls().link(fd, path_.c_str()) == 0) {
            fd_ = -1;
            if (fileSystemCalls().close(fd) != 0) {
                const int err = errno;
                fileSystemCalls().unlink(path_.c_str());
                failedWrite(err);
            }
            return;
        }
        if (errno != EEXIST) {
            const int err = errno;
            discard();
            cannotCreate(err);
        }
        // A file of that name came meanwhile: replaced like any other.
    }
    // The hidden name, then the close: a quota found full only when the data leaves fails there.
    if (const int err = detail::nameTemporary(fd, path_, temporary_)) {
        discard();
        cannotCreate(err);
    }
    fd_ = -1;
    if (fileSystemCalls().close(fd) != 0) {
        const int err = errno;
        discard();
        failedWrite(err);
    }
    bool swapped = false;
    if (const int err = detail::putInPlace(temporary_, path_, swapped)) {
        discard();
        cannotCreate(err);
    }
    // The earlier text, now at the hidden name, goes.
    if (swapped) fileSystemCalls().unlink(temporary_.c_str());
    temporary_.clear();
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
