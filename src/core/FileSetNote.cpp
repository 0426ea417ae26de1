#include "core/FileSetNote.h"

#include "core/FileSystemCalls.h"
#include "core/HiddenTexts.h"

#include <cerrno>
#include <climits>
#include <set>
#include <sys/stat.h>
#include <type_traits>

namespace zendral::core::detail {

namespace {

// The note's text:
//   "file set 2" LF
//   "folder" device inode LF
//   "files" N LF, then for each file:
//     device inode size seconds nanoseconds replaces [device inode size seconds nanoseconds] LF,
//     name, hidden
//   "end" LF
// where the second identity, that of the file replaced, is there when replaces is 1, and a name is its
// length in bytes, ":", its bytes and LF, so that any name reads back as it was.
constexpr std::string_view kFirstLine = "file set 2\n";
constexpr size_t kMostFiles = 1024;

void appendName(std::string& text, const std::string& name) {
    text += std::to_string(name.size());
    text += ':';
    text += name;
    text += '\n';
}

void appendIdentity(std::string& text, const FileIdentity& id) {
    text += std::to_string(id.device) + " " + std::to_string(id.inode) + " " + std::to_string(id.size) + " " +
            std::to_string(id.modifiedSeconds) + " " + std::to_string(id.modifiedNanoseconds);
}

// A name of a file in the note's own folder: no folder in it, nor the folder itself or its parent.
bool isPlainName(std::string_view name) {
    return !name.empty() && name.size() <= NAME_MAX && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

class NoteReader {
public:
    explicit NoteReader(std::string_view text)
        : text_(text) {}

    bool literal(std::string_view word) {
        if (!text_.starts_with(word)) return false;
        text_.remove_prefix(word.size());
        return true;
    }
    // Decimal digits, with a minus sign before them where signed is allowed.
    template <class Int> std::optional<Int> number() {
        bool negative = false;
        if constexpr (std::is_signed_v<Int>) negative = literal("-");
        size_t n = 0;
        std::uint64_t value = 0;
        for (; n < text_.size() && n < 20 && text_[n] >= '0' && text_[n] <= '9'; ++n) {
            if (value > (UINT64_MAX - 9) / 10) return std::nullopt;
            value = value * 10 + static_cast<unsigned>(text_[n] - '0');
        }
        if (n == 0) return std::nullopt;
        text_.remove_prefix(n);
        if constexpr (std::is_signed_v<Int>) {
            if (value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
            return negative ? -static_cast<Int>(value) : static_cast<Int>(value);
        } else {
            return static_cast<Int>(value);
        }
    }
    // Five numbers between blanks; the times may lie before 1970.
    std::optional<FileIdentity> identity() {
        std::optional<std::uint64_t> device, inode, size;
        std::optional<std::int64_t> seconds, nanoseconds;
        if (!(device = number<std::uint64_t>()) || !literal(" ") || !(inode = number<std::uint64_t>()) ||
            !literal(" ") || !(size = number<std::uint64_t>()) || !literal(" ") ||
            !(seconds = number<std::int64_t>()) || !literal(" ") || !(nanoseconds = number<std::int64_t>()))
            return std::nullopt;
        return FileIdentity{*device, *inode, *size, *seconds, *nanoseconds};
    }
    std::optional<std::string> name() {
        const auto length = number<std::uint64_t>();
        if (!length || *length > NAME_MAX || !literal(":") || text_.size() <= *length ||
            text_[*length] != '\n')
            return std::nullopt;
        std::string name(text_.substr(0, *length));
        text_.remove_prefix(*length + 1);
        if (!isPlainName(name)) return std::nullopt;
        return name;
    }
    bool atEnd() const { return text_.empty(); }

private:
    std::string_view text_;
};

// What settling finds of one file of the set.
struct Found {
    bool newInPlace = false, newHidden = false;         // the new text at the file's name, at the hidden one
    bool earlierInPlace = false, earlierHidden = false; // the earlier file (or none, for a new file) likewise
    bool hiddenGone = false;
};

} // namespace

std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::uint64_t>(status.st_size), status.st_mtim.tv_sec,
                        status.st_mtim.tv_nsec};
}

std::string setNoteText(const SetNote& note) {
    std::string text(kFirstLine);
    text += "folder " + std::to_string(note.folderDevice) + " " + std::to_string(note.folderInode) + "\n";
    text += "files " + std::to_string(note.files.size()) + "\n";
    for (const SetNoteFile& f : note.files) {
        appendIdentity(text, f.text);
        text += f.earlier ? " 1 " : " 0";
        if (f.earlier) appendIdentity(text, *f.earlier);
        text += "\n";
        appendName(text, f.name);
        appendName(text, f.hidden);
    }
    text += "end\n";
    return text;
}

std::optional<SetNote> readSetNote(std::string_view text) {
    NoteReader in(text);
    SetNote note;
    if (!in.literal(kFirstLine) || !in.literal("folder ")) return std::nullopt;
    const auto device = in.number<std::uint64_t>();
    const auto inode = device && in.literal(" ") ? in.number<std::uint64_t>() : std::nullopt;
    if (!inode || !in.literal("\nfiles ")) return std::nullopt;
    note.folderDevice = *device;
    note.folderInode = *inode;
    const auto files = in.number<std::uint64_t>();
    if (!files || *files > kMostFiles || !in.literal("\n")) return std::nullopt;
    for (std::uint64_t i = 0; i < *files; ++i) {
        SetNoteFile f;
        const auto newText = in.identity();
        if (!newText) return std::nullopt;
        f.text = *newText;
        if (in.literal(" 1 ")) {
            f.earlier = in.identity();
            if (!f.earlier) return std::nullopt;
        } else if (!in.literal(" 0")) {
            return std::nullopt;
        }
        auto name = in.literal("\n") ? in.name() : std::nullopt;
        auto hidden = name ? in.name() : std::nullopt;
        if (!hidden) return std::nullopt;
        f.name = std::move(*name);
        f.hidden = std::move(*hidden);
        note.files.push_back(std::move(f));
    }
    if (!in.literal("end\n") || !in.atEnd()) return std::nullopt;
    return note;
}

bool settleLeftSet(const std::filesystem::path& folder, const std::string& noteName, pid_t writer,
                   std::string_view text) {
    const std::optional<SetNote> note = readSetNote(text);
    if (!note) return false;
    // Every hidden name is one the writer gave a text of its file, and no name comes twice.
    std::set<std::string_view> names;
    for (const SetNoteFile& f : note->files)
        if (!isHiddenTextOf(f.hidden, f.name, writer) || !names.insert(f.name).second ||
            !names.insert(f.hidden).second)
            return false;
    struct stat here {};
    if (::stat(folder.c_str(), &here) != 0) return false;
    const bool written = static_cast<std::uint64_t>(here.st_dev) == note->folderDevice &&
                         static_cast<std::uint64_t>(here.st_ino) == note->folderInode;
    auto holds = [&](const std::string& name, const FileIdentity& text) {
        const auto now = identityOf(folder / name);
        if (!now) return false;
        if (written) return *now == text;
        return now->size == text.size && now->modifiedSeconds == text.modifiedSeconds &&
               now->modifiedNanoseconds == text.modifiedNanoseconds;
    };
    auto gone = [&](const std::string& name) {
        struct stat status {};
        return ::lstat((folder / name).c_str(), &status) != 0 && errno == ENOENT;
    };

    // A file is either as the set left it before its rename (the new text hidden, the earlier file in
    // place), or after it (the new text in place, the earlier file hidden, or gone when settling finished
    // it), or put back (the earlier file in place, the new text gone).
    std::vector<Found> found;
    bool finish = true, putBack = true;
    for (const SetNoteFile& f : note->files) {
        Found s;
        s.newInPlace = holds(f.name, f.text);
        s.newHidden = holds(f.hidden, f.text);
        s.earlierInPlace = f.earlier ? holds(f.name, *f.earlier) : gone(f.name);
        s.earlierHidden = f.earlier ? holds(f.hidden, *f.earlier) : false;
        s.hiddenGone = gone(f.hidden);
        const bool before = s.newHidden && s.earlierInPlace;
        const bool after = s.newInPlace && (s.earlierHidden || s.hiddenGone);
        const bool undoable = s.newInPlace && (f.earlier ? s.earlierHidden : s.hiddenGone);
        finish = finish && (before || after);
        putBack = putBack && (before || undoable || (s.earlierInPlace && s.hiddenGone));
        found.push_back(s);
    }
    if (!finish && !putBack) return false;

    const FileSystemCalls& fs = fileSystemCalls();
    for (size_t i = 0; i < found.size(); ++i) {
        const SetNoteFile& f = note->files[i];
        const std::filesystem::path name = folder / f.name, hidden = folder / f.hidden;
        if (finish) {
            // The texts not yet in place take their names; an earlier file of the name goes.
            if (found[i].newHidden) fs.rename(hidden.c_str(), name.c_str(), 0);
        } else if (found[i].newInPlace) {
            // A file that took its new text gets the earlier one back (which its hidden name holds since
            // they changed places), or goes again when it is new.
            if (f.earlier)
                fs.rename(hidden.c_str(), name.c_str(), 0);
            else
                fs.unlink(name.c_str());
        }
    }
    // What is left at the hidden names is the texts that lost: the earlier ones, or the new ones.
    for (size_t i = 0; i < found.size(); ++i) {
        const std::filesystem::path hidden = folder / note->files[i].hidden;
        if (finish ? found[i].earlierHidden : found[i].newHidden) fs.unlink(hidden.c_str());
    }
    fs.unlink((folder / noteName).c_str());
    return true;
}

} // namespace zendral::core::detail
