#include "core/TextFile.h"

#include "core/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zendral::core {

namespace {

int systemOpen(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

// Closes the descriptor on every way out of a read or write.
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
    // Closes now and reports the errno of a failed close (0 when it succeeded).
    int close() {
        const int result = fileSystemCalls().close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

} // namespace

FileSystemCalls& fileSystemCalls() {
    static FileSystemCalls calls{systemOpen, ::read, ::write, ::close};
    return calls;
}

void writeWholeFile(const std::filesystem::path& path, std::string_view content, WriteErrors errors) {
    Descriptor file(fileSystemCalls().open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0) {
        const int err = errno;
        if (errors == WriteErrors::Stream)
            throw ZendralError(cannotCreateFileMessage(path.string(), std::strerror(err)));
        throw ioErrorFromErrno(err);
    }
    auto fail = [&](int err) {
        if (errors == WriteErrors::Stream) throw ZendralError(kStreamWriteError);
        throw ioErrorFromErrno(err);
    };
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t n = fileSystemCalls().write(file.get(), p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        if (n == 0) fail(ENOSPC);
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (const int err = file.close()) fail(err);
}

LineWriter::LineWriter(const std::filesystem::path& path)
    : fd_(fileSystemCalls().open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
    if (fd_ < 0) throw ioErrorFromErrno(errno);
}

LineWriter::~LineWriter() {
    if (fd_ >= 0) fileSystemCalls().close(fd_);
}

void LineWriter::write(std::string_view text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = fileSystemCalls().write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ioErrorFromErrno(errno);
        }
        if (n == 0) throw ioErrorFromErrno(ENOSPC);
        p += n;
        left -= static_cast<size_t>(n);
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
    if (fileSystemCalls().close(fd) != 0) throw ioErrorFromErrno(errno);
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
