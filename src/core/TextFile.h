#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zendral::core {

// Every file the program reads or writes goes through these calls, so that a test can make one fail
// (a refused creation, a full disk, a rename that does not happen) without touching the real file
// system.
struct FileSystemCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, size_t count);
    ssize_t (*write)(int fd, const void* buffer, size_t count);
    int (*close)(int fd);
    // renameat2() in the current directory: flags 0 or RENAME_EXCHANGE.
    int (*rename)(const char* from, const char* to, unsigned int flags);
    int (*unlink)(const char* path);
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

// Files are written whole or not at all: the text goes to a hidden file in the same folder (".NAME."
// followed by the process and a counter, so that writers in several threads or processes never meet),
// which takes the file's name only once everything is written and closed. A failure at any step
// removes the hidden file and leaves a file of that name as it was. Messages name the file, not the
// hidden one. A new file gets the permissions 0666 less the process's umask; an existing file that the
// process may not write is refused as before.

// Creates the file (replacing one of that name) and writes content in one piece, as told above.
void writeWholeFile(const std::filesystem::path& path, std::string_view content, WriteErrors errors);

// A text file written piece by piece (a log, each line as soon as it is complete, or a long text in
// parts), reporting its failures in the given style. A write that fails removes what was written and
// keeps the earlier file. close() gives the file its name. A writer that goes without close() (an error
// elsewhere ended its work) removes its text, or, made with KeepPartial, gives the text written so far
// the file's name.
class LineWriter {
public:
    enum class Unfinished { Discard, KeepPartial };
    explicit LineWriter(const std::filesystem::path& path, Unfinished unfinished = Unfinished::Discard,
                        WriteErrors errors = WriteErrors::InputOutput);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Writes text followed by CR LF.
    void line(std::string_view text);
    // Writes text as it is.
    void write(std::string_view text);
    void close();

private:
    [[noreturn]] void cannotCreate(int err) const;
    [[noreturn]] void failedWrite(int err) const;
    void discard() noexcept;

    std::filesystem::path named_;     // the name as the caller gave it, for messages
    std::filesystem::path path_;      // the file that takes the text
    std::filesystem::path temporary_; // where the text goes until close()
    Unfinished unfinished_;
    WriteErrors errors_;
    int fd_ = -1;
};

// The whole content of a file; an IoError ("File not found", ...) when it cannot be opened or read.
std::string readWholeFile(const std::filesystem::path& path);
// The same into storage, which keeps its size from call to call so that reading many files allocates
// only while it grows; returns the content, the first part of storage.
std::string_view readWholeFile(const std::filesystem::path& path, std::string& storage);

} // namespace zendral::core
