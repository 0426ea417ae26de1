#pragma once

#include "core/FileSystemCalls.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zendral::core {

// Line end of every text file the program writes.
inline constexpr std::string_view kLineEnd = "\r\n";

// How a failed write is reported.
enum class WriteErrors {
    // "Cannot create file "%s". %s" when the file cannot be created, "Stream write error" after.
    Stream,
    // The input/output message of the failure ("File access denied", "Disk full", ...).
    InputOutput,
};

// Files are written whole or not at all: the text goes to a file without a name in the same folder,
// which takes the file's name only once everything is written: a new file's name directly, or, to
// replace a file, a hidden name ".NAME." followed by the machine, the process and a counter (so that
// writers in several threads or processes never meet), which then changes places with the file. Where
// the file system has no files without a name, the text goes to the hidden file from the start. A process
// that ends in the middle of a write leaves nothing behind, and what one leaves between naming its text
// and putting it in place goes at the next process's first write into that folder; a failure at any step
// leaves a file of that name as it was. Messages name the file, not the hidden one. A new file gets the
// permissions 0666 less the process's umask; an existing file that the process may not write is refused
// as before. A name that is a symbolic link stays one: the file it names takes the text, and is made when
// it does not exist yet, so a link into a folder that does not exist cannot take one.

// Refuses, as creating the file would, a name that cannot take a text: a name longer than a folder takes,
// a folder of that name, a missing folder, a file or folder the process may not write. Writers
// check their names when they start; a set of files checks them all before the first is written.
void checkFileName(const std::filesystem::path& path, WriteErrors errors);

// Creates the file (replacing one of that name) and writes content in one piece, as told above.
void writeWholeFile(const std::filesystem::path& path, std::string_view content, WriteErrors errors);

// A text file written piece by piece (a log, each line as soon as it is complete, or a long text in
// parts), reporting its failures in the given style. Short pieces are gathered and go to the file in blocks
// of 64 KB, so that a log of many lines costs few system calls; nothing of the text can be seen before the
// file takes its name, so only the moment a failure is found changes (when a block goes out, at the
// latest when the file is closed). A write that fails drops what was written and keeps the earlier file.
// close() gives the file its name; a writer that goes without close() (an error elsewhere ended its work)
// drops its text.
class LineWriter {
public:
    explicit LineWriter(const std::filesystem::path& path, WriteErrors errors = WriteErrors::InputOutput);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Writes text followed by CR LF.
    void line(std::string_view text);
    // Writes text as it is.
    void write(std::string_view text);
    void close();
    // Gives the text written so far the name `other` instead of the file's (the partial log of a task that
    // stopped), leaving the file itself as it was. False when there is no text to keep (a write of its own
    // failed) or it cannot be named.
    bool keepAs(const std::filesystem::path& other) noexcept;

private:
    friend void closeTogether(std::initializer_list<LineWriter*> files);
    [[noreturn]] void cannotCreate(int err) const;
    [[noreturn]] void failedWrite(int err) const;
    void discard() noexcept;
    // Writes the gathered text; 0, or the errno of the failure.
    int flush() noexcept;

    std::filesystem::path named_;     // the name as the caller gave it, for messages
    std::filesystem::path path_;      // the file that takes the text
    std::filesystem::path temporary_; // the hidden name of the text, once it has one
    bool replaces_ = false;           // a file of that name existed when the writer started
    WriteErrors errors_;
    int fd_ = -1;
    std::string pending_; // text gathered for the next block
};

// Gives every file of a set its name at once, when all their texts are complete: either every file takes
// its new text, or, when any step fails, every file of those names stays as it was and the failure is
// reported as that file's writer reports it. A writer whose text is gone (a failed write), or a null one,
// is skipped. Writers of sets in one folder exclude each other while they rename (see SetLock.h), so two
// writers of one set leave one of their sets whole. A process that ends among the renames of a set leaves
// a note by which the next process's first write into the folder finishes the set or puts the earlier
// files back (see FileSetNote.h and LeftFiles.h). The set's renames are in FileSet.cpp.
void closeTogether(std::initializer_list<LineWriter*> files);

// The whole content of a file; an IoError ("File not found", ...) when it cannot be opened or read.
std::string readWholeFile(const std::filesystem::path& path);
// The same into storage, which keeps its size from call to call so that reading many files allocates
// only while it grows; returns the content, the first part of storage.
std::string_view readWholeFile(const std::filesystem::path& path, std::string& storage);
// The room that reading a file of `size` bytes into an empty storage leaves it with, and the most it holds
// at once (while the storage grows, its old and its new room).
struct ReadRoom {
    std::uint64_t kept = 0, most = 0;
};
ReadRoom readRoom(std::uint64_t size);

} // namespace zendral::core
