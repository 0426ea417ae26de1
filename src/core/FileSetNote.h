#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The note a set of files keeps while its texts take their names (see closeTogether in TextFile.h). The
// texts of a set take their names one rename after the other; a process that ends between two of them
// would leave some files new and some old. So before the first rename the set writes a small hidden note
// into every folder it writes into, naming by their plain names that folder's files of the set, the hidden
// names their new texts have until then, what each new text is and what the file it replaces is (device,
// inode, size, time of the last change), and removes the note after the last rename. The first write of
// a later process into the folder settles a note that an ended process left (see LeftFiles.h): when
// every new text is still there, at its hidden name or already in place, the set is finished; otherwise
// every file that took its new text gets its earlier one back. Either way one whole set stays.
//
// A note reaches nothing outside its own folder, and settling touches only files that are what the note
// recorded: so a folder that was moved settles as it would have where it was, and a copy settles its own
// set and never another folder's. In the folder the set was written into (the same device and inode,
// also after a move) a text is known by all of its identity; in a copy, whose files are new ones, by its
// size and the time of its last change, which a copy that keeps the times (cp -a) keeps. A note that
// cannot be trusted (cut short, a name that is not a plain name of its folder or a hidden name not of its
// writer's form, or files that are neither as the set left them nor as settling leaves them) is left as
// it is, with every file it names.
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
// The identity of the plain file at path itself (a link is not followed); nothing when there is none.
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);

struct SetNoteFile {
    std::string name;                    // the file's plain name in the note's folder
    std::string hidden;                  // where its new text waits, beside it, until it takes the name
    FileIdentity text;                   // the new text
    std::optional<FileIdentity> earlier; // the file it replaces, when there was one
};
struct SetNote {
    std::uint64_t folderDevice = 0, folderInode = 0; // the folder the set was written into
    std::vector<SetNoteFile> files;
};

std::string setNoteText(const SetNote& note);
// The note a text holds; nothing for a text that is not a whole note, or that names anything but plain
// names of its folder.
std::optional<SetNote> readSetNote(std::string_view text);

// Settles the set whose note, holding text, lies in folder under noteName, written by the ended process
// writer of this machine: finishes it or puts it back, as told above, removes the texts that lost and then
// the note. False, with nothing touched, when the note cannot be trusted.
bool settleLeftSet(const std::filesystem::path& folder, const std::string& noteName, pid_t writer,
                   std::string_view text);

} // namespace zendral::core::detail
