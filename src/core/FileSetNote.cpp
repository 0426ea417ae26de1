#include "core/FileSetNote.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <type_traits>

namespace zendral::core::detail {

namespace {

// The note's text:
//   "file set 1" LF
//   "copies" M LF, then M paths
//   "files" N LF, then for each file: device inode size seconds nanoseconds replaces LF, target, hidden
//   "end" LF
// where a path is its length in bytes, ":", its bytes and LF, so that any name reads back as it was.
constexpr std::string_view kFirstLine = "file set 1\n";
constexpr size_t kMostFiles = 1024;

void appendPath(std::string& text, const std::filesystem::path& path) {
    text += std::to_string(path.native().size());
    text += ':';
    text += path.native();
    text += '\n';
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
    std::optional<std::filesystem::path> path() {
        const auto length = number<std::uint64_t>();
        if (!length || *length == 0 || *length >= PATH_MAX || !literal(":") || text_.size() <= *length ||
            text_[*length] != '\n')
            return std::nullopt;
        std::filesystem::path path(std::string(text_.substr(0, *length)));
        text_.remove_prefix(*length + 1);
        if (!path.is_absolute()) return std::nullopt;
        return path;
    }
    bool atEnd() const { return text_.empty(); }

private:
    std::string_view text_;
};

// A hidden text of the file target: beside it, with a hidden name that a text takes before its file's.
bool isHiddenTextOf(const std::filesystem::path& hidden, const std::filesystem::path& target) {
    const std::string name = hidden.filename().string();
    return hidden.parent_path() == target.parent_path() && name.size() > 5 && name[0] == '.' &&
           name.ends_with(".tmp") && !target.filename().empty();
}

bool isNote(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    return name.size() > 5 && name[0] == '.' && name.ends_with(".set");
}

bool isText(const std::filesystem::path& path, const FileIdentity& text) {
    return identityOf(path) == text;
}

} // namespace

std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::uint64_t>(status.st_size), status.st_mtim.tv_sec,
                        status.st_mtim.tv_nsec};
}

std::string setNoteText(const SetNote& note) {
    std::string text(kFirstLine);
    text += "copies " + std::to_string(note.copies.size()) + "\n";
    for (const auto& copy : note.copies)
        appendPath(text, copy);
    text += "files " + std::to_string(note.files.size()) + "\n";
    for (const SetNoteFile& f : note.files) {
        text += std::to_string(f.text.device) + " " + std::to_string(f.text.inode) + " " +
                std::to_string(f.text.size) + " " + std::to_string(f.text.modifiedSeconds) + " " +
                std::to_string(f.text.modifiedNanoseconds) + " " + (f.replaces ? "1" : "0") + "\n";
        appendPath(text, f.target);
        appendPath(text, f.hidden);
    }
    text += "end\n";
    return text;
}

std::optional<SetNote> readSetNote(std::string_view text) {
    NoteReader in(text);
    SetNote note;
    if (!in.literal(kFirstLine) || !in.literal("copies ")) return std::nullopt;
    const auto copies = in.number<std::uint64_t>();
    if (!copies || *copies > kMostFiles || !in.literal("\n")) return std::nullopt;
    for (std::uint64_t i = 0; i < *copies; ++i) {
        auto copy = in.path();
        if (!copy || !isNote(*copy)) return std::nullopt;
        note.copies.push_back(std::move(*copy));
    }
    if (!in.literal("files ")) return std::nullopt;
    const auto files = in.number<std::uint64_t>();
    if (!files || *files > kMostFiles || !in.literal("\n")) return std::nullopt;
    for (std::uint64_t i = 0; i < *files; ++i) {
        SetNoteFile f;
        std::uint64_t numbers[6] = {};
        for (int k = 0; k < 6; ++k) {
            // The times may lie before 1970.
            std::optional<std::uint64_t> number;
            if (k == 3 || k == 4) {
                if (const auto v = in.number<std::int64_t>()) number = static_cast<std::uint64_t>(*v);
            } else {
                number = in.number<std::uint64_t>();
            }
            if (!number || !in.literal(k < 5 ? " " : "\n")) return std::nullopt;
            numbers[k] = *number;
        }
        if (numbers[5] > 1) return std::nullopt;
        f.text = FileIdentity{numbers[0], numbers[1], numbers[2], static_cast<std::int64_t>(numbers[3]),
                              static_cast<std::int64_t>(numbers[4])};
        f.replaces = numbers[5] == 1;
        auto target = in.path();
        auto hidden = target ? in.path() : std::nullopt;
        if (!hidden || !isHiddenTextOf(*hidden, *target)) return std::nullopt;
        f.target = std::move(*target);
        f.hidden = std::move(*hidden);
        note.files.push_back(std::move(f));
    }
    if (!in.literal("end\n") || !in.atEnd()) return std::nullopt;
    return note;
}

void settleLeftSet(const std::filesystem::path& notePath, std::string_view text, const SetMoves& fs) {
    const std::optional<SetNote> note = readSetNote(text);
    if (!note) {
        fs.unlink(notePath.c_str());
        return;
    }
    // Whole when every new text is still there: in place, or at its hidden name.
    bool whole = true;
    for (const SetNoteFile& f : note->files)
        whole = whole && (isText(f.target, f.text) || isText(f.hidden, f.text));
    for (const SetNoteFile& f : note->files) {
        if (whole) {
            // The texts not yet in place take their names; an earlier file of the name goes.
            if (isText(f.hidden, f.text)) fs.rename(f.hidden.c_str(), f.target.c_str(), 0);
        } else if (isText(f.target, f.text)) {
            // A file that took its new text gets the earlier one back (which its hidden name holds since
            // they changed places), or goes again when it is new.
            if (!f.replaces)
                fs.unlink(f.target.c_str());
            else if (identityOf(f.hidden))
                fs.rename(f.hidden.c_str(), f.target.c_str(), 0);
        }
    }
    // What is left at the hidden names is the texts that lost: the earlier ones, or the new ones.
    for (const SetNoteFile& f : note->files)
        fs.unlink(f.hidden.c_str());
    for (const auto& copy : note->copies)
        if (copy != notePath) fs.unlink(copy.c_str());
    fs.unlink(notePath.c_str());
}

} // namespace zendral::core::detail
