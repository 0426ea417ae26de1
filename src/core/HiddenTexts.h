#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// A text waits beside its file under a hidden name until it takes the file's name:
// ".NAME.<machine>-<process>-<counter>.tmp", NAME cut so that the whole fits in a folder; a set's note has
// a name of the same form ending in ".set". The machine and the process tell whose the name is, the
// counter keeps the writers of one process (threads) apart. Shared by single writes, sets of files and the
// clean-up of what ended processes left.
namespace zendral::core::detail {

// The folder a file's name is in ("." for a plain name).
std::filesystem::path folderOf(const std::filesystem::path& path);

// A fresh hidden name beside target, with the given ending.
std::filesystem::path hiddenName(const std::filesystem::path& target, std::string_view ending = ".tmp");

// The process of this machine that gave name (a plain name) with that ending as above; nothing for any
// other name. A process on another machine that shares the folder may have the number of a process that
// has ended here, so names of other machines are never this machine's.
std::optional<pid_t> ownerOf(std::string_view name, std::string_view ending);
// Whether the process pid of this machine has ended (and is not this one).
bool hasEnded(pid_t pid);
// Whether hidden is a name that process pid gives a text of the file called name (both plain names).
bool isHiddenTextOf(std::string_view hidden, std::string_view name, pid_t pid);

// Opens the file that a write fills: one without a name where the file system has them, otherwise a
// hidden one beside target, whose name goes into temporary. Returns its descriptor, or -1 with errno set.
int createTemporary(const std::filesystem::path& target, std::filesystem::path& temporary);
// Gives the text of an unnamed file its hidden name beside target (nothing to do for a hidden file).
// 0, or the errno of the failure.
int nameTemporary(int fd, const std::filesystem::path& target, std::filesystem::path& temporary);
// Writes all of text; 0, or the errno of the failure.
int writeAll(int fd, std::string_view text);

// Puts the text at temporary in place of target. An earlier file is swapped with the new one (its text
// then lies at temporary, to be removed, or swapped back), rather than renamed over: the file system then
// has no reason to write the new file out before the rename returns, as it does for a rename that
// replaces a file (and for a truncated file); it takes no longer than into a fresh folder. Only a plain
// file is swapped, so that a folder of that name stays where it is. 0, or the errno of the failure;
// swapped tells how it went in.
int putInPlace(const std::filesystem::path& temporary, const std::filesystem::path& target, bool& swapped);
// Undoes putInPlace.
void takeBack(const std::filesystem::path& temporary, const std::filesystem::path& target, bool swapped);

} // namespace zendral::core::detail
