#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zendral::core {

// Every file the program reads or writes goes through these calls, so that a test can make one fail
// (a refused creation, a full disk) without touching the real file system.
struct FileSystemCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, size_t count);
    ssize_t (*write)(int fd, const void* buffer, size_t count);
    int (*close)(int fd);
};
FileSystemCalls& fileSystemCalls();

// Line end of every text file the program writes.
inline constexpr std::string_view kLineEnd = "\r\n";

// How a failed write is reported.
enum class WriteErrors {
    // "Cannot create file "%s". %s" when the file cannot be created, "Stream write error" after.
    Stream,
    // The input/output message of the failure ("File access denied", "Disk full", ...).
    InputOutput,
};

// Creates the file (replacing one of that name) and writes content in one piece. The file is opened
// only here, after the caller has built the whole text.
void writeWholeFile(const std::filesystem::path& path, std::string_view content, WriteErrors errors);

// A text file written line by line, each line as soon as it is complete (a log that an error may cut
// short). Input/output errors end the write; the file is closed on every way out.
class LineWriter {
public:
    explicit LineWriter(const std::filesystem::path& path);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Writes text followed by CR LF.
    void line(std::string_view text);
    // Writes text as it is.
    void write(std::string_view text);
    void close();

private:
    int fd_ = -1;
};

// The whole content of a file; an IoError ("File not found", ...) when it cannot be opened or read.
std::string readWholeFile(const std::filesystem::path& path);
// The same into storage, which keeps its size from call to call so that reading many files allocates
// only while it grows; returns the content, the first part of storage.
std::string_view readWholeFile(const std::filesystem::path& path, std::string& storage);

} // namespace zendral::core
