#include "core/TextFile.h"

#include "core/Errors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The file a write replaces: for a symbolic link the file it names, so that the link stays a link.
// refusal is the errno with which opening an existing file for writing would fail (a read-only file is
// not replaced behind its owner's back), 0 when it may be written or does not exist yet.
struct Target {
    std::filesystem::path path;
    int refusal = 0;
};
Target targetOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return {path, 0}; // a new file, or a folder creating it reports
    Target target{path, 0};
    if (S_ISLNK(status.st_mode)) {
        std::error_code error;
        std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
        if (!error) target.path = std::move(resolved);
    }
    if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        target.refusal = errno;
    return target;
}

// Creates the hidden file beside target that a write fills: ".NAME.<process>-<counter>.tmp". Returns its
// descriptor, or -1 with errno set.
int createTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
    static std::atomic<unsigned long long> counter{0};
    std::string name = target.filename().string();
    if (name.size() > 200) name.resize(200); // leaves room within the longest name a folder takes
    for (int attempt = 0;; ++attempt) {
        temporary = target.parent_path() / ("." + name + "." + std::to_string(::getpid()) + "-" +
                                            std::to_string(counter.fetch_add(1)) + ".tmp");
        const int fd =
            fileSystemCalls().open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // A name left by an earlier process of the same number: take the next.
        if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
    }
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

// Removes the hidden file of a write that did not complete, keeping the errno of the failure.
void removeTemporary(const std::filesystem::path& temporary) {
    const int saved = errno;
    fileSystemCalls().unlink(temporary.c_str());
    errno = saved;
}

// The last two steps of a write: close, then give the text the file's name. 0, or the errno of the
// failed step (renamed tells which); the hidden file is gone either way.
int finish(int fd, const std::filesystem::path& temporary, const std::filesystem::path& target,
           bool& renamed) {
    renamed = false;
    if (fileSystemCalls().close(fd) != 0) {
        const int err = errno;
        removeTemporary(temporary);
        return err;
    }
    renamed = true;
    // An earlier file is swapped with the new one and then removed, rather than renamed over: the file
    // system then has no reason to write the new file out before the rename returns, as it does for a
    // rename that replaces a file (and for a truncated file); it takes no longer than into a fresh folder.
    // Only a plain file is swapped, so that a folder of that name stays where it is.
    struct stat earlier {};
    if (::stat(target.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode) &&
        fileSystemCalls().rename(temporary.c_str(), target.c_str(), RENAME_EXCHANGE) == 0) {
        fileSystemCalls().unlink(temporary.c_str()); // now the earlier text
        return 0;
    }
    if (fileSystemCalls().rename(temporary.c_str(), target.c_str(), 0) != 0) {
        const int err = errno;
        removeTemporary(temporary);
        return err;
    }
    return 0;
}

int systemRename(const char* from, const char* to, unsigned int flags) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

} // namespace

FileSystemCalls& fileSystemCalls() {
    static FileSystemCalls calls{systemOpen, ::read, ::write, ::close, systemRename, ::unlink};
    return calls;
}

void writeWholeFile(const std::filesystem::path& path, std::string_view content, WriteErrors errors) {
    LineWriter file(path, LineWriter::Unfinished::Discard, errors);
    file.write(content);
    file.close();
}

LineWriter::LineWriter(const std::filesystem::path& path, Unfinished unfinished, WriteErrors errors)
    : named_(path)
    , unfinished_(unfinished)
    , errors_(errors) {
    Target target = targetOf(path);
    path_ = std::move(target.path);
    if (target.refusal) cannotCreate(target.refusal);
    fd_ = createTemporary(path_, temporary_);
    if (fd_ < 0) cannotCreate(errno);
}

LineWriter::~LineWriter() {
    if (fd_ < 0) return;
    if (unfinished_ == Unfinished::Discard) {
        discard();
        return;
    }
    bool renamed = false;
    finish(fd_, temporary_, path_, renamed); // nothing to report on the way out of an error
    fd_ = -1;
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
    fileSystemCalls().close(fd_);
    fd_ = -1;
    removeTemporary(temporary_);
}

void LineWriter::write(std::string_view text) {
    if (fd_ < 0) failedWrite(EBADF);
    if (const int err = writeAll(fd_, text)) {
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
    const int fd = fd_;
    fd_ = -1;
    bool renamed = false;
    if (const int err = finish(fd, temporary_, path_, renamed)) {
        if (renamed) cannotCreate(err);
        failedWrite(err);
    }
}

std::string readWholeFile(const std::filesystem::path& path) {
    std::string content;
    content.resize(readWholeFile(path, content).size());
    return content;
}

std::string_view readWholeFile(const std::filesystem::path& path, std::string& storage) {
    Descriptor file(fileSystemCalls().open(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (file.get() < 0) throw ioErrorFromErrno(errno);
    constexpr size_t kChunk = 1 << 16;
    size_t length = 0;
    for (;;) {
        if (storage.size() - length < kChunk) storage.resize(std::max(2 * storage.size(), length + kChunk));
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

} // namespace zendral::core
