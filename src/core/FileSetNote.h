#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The note a set of files keeps while its texts take their names (see closeTogether in TextFile.h). The
// texts of a set take their names one rename after the other; a process that ends between two of them
// would leave some files new and some old. So before the first rename the set writes a small hidden note
// into every folder it writes into, naming each file, the hidden name its new text has until then and
// what that text is (device, inode, size, time of the last change), and removes the note after the last
// rename. The first write of a later process into the folder settles a note that an ended process left:
// when every new text is still there, at its hidden name or already in place, the set is finished;
// otherwise every file that took its new text gets its earlier one back. Either way one whole set stays.
namespace zendral::core::detail {

// Tells one file from every other while it exists: a text keeps these through a rename.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the file at path itself (a link is not followed); nothing when there is none.
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);

struct SetNoteFile {
    std::filesystem::path target; // the file's name, absolute
    std::filesystem::path hidden; // where its new text waits, beside it, until it takes target's name
    FileIdentity text;            // the new text
    bool replaces = false;        // a file of that name was there to be replaced
};
struct SetNote {
    std::vector<std::filesystem::path> copies; // the note in each folder of the set, absolute
    std::vector<SetNoteFile> files;
};

std::string setNoteText(const SetNote& note);
// The note a text holds; nothing for a text that is not a whole note (cut short, or names that are not
// a set's: a path that is not absolute, a hidden name that is not beside its file).
std::optional<SetNote> readSetNote(std::string_view text);

// The calls through which settling renames and removes files (the writer's, so that tests can watch them).
struct SetMoves {
    int (*rename)(const char* from, const char* to, unsigned int flags);
    int (*unlink)(const char* path);
};

// Settles the set whose note, holding text, lies at path, as told above, then removes the hidden texts of
// the set and every copy of the note. A note that cannot be read is removed alone: a set's renames begin
// only once its note is whole, and the hidden texts go as any others that ended processes left.
void settleLeftSet(const std::filesystem::path& note, std::string_view text, const SetMoves& moves);

} // namespace zendral::core::detail
