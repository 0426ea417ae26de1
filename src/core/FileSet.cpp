// Sets of files that take their names together (closeTogether in TextFile.h).

#include "core/TextFile.h"

#include "core/FileSetNote.h"
#include "core/HiddenTexts.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <vector>

namespace zendral::core {

namespace {

// Writes a set's note at name, which it takes only once its text is whole. 0, or the errno of the failure;
// a note that took its name stays for the caller to remove.
int writeNote(const std::filesystem::path& name, std::string_view text) {
    std::filesystem::path temporary;
    const int fd = detail::createTemporary(name, temporary);
    if (fd < 0) return errno;
    int err = detail::writeAll(fd, text);
    if (err == 0 && temporary.empty() && fileSystemCalls().link(fd, name.c_str()) != 0) err = errno;
    if (fileSystemCalls().close(fd) != 0 && err == 0) err = errno;
    if (!temporary.empty()) {
        if (err == 0 && fileSystemCalls().rename(temporary.c_str(), name.c_str(), 0) != 0) err = errno;
        if (err != 0) fileSystemCalls().unlink(temporary.c_str());
    }
    return err;
}

} // namespace

void closeTogether(std::initializer_list<LineWriter*> files) {
    const size_t n = files.size();
    LineWriter* const* file = files.begin();
    enum class Placed { No, Renamed, Swapped, Linked };
    std::vector<Placed> placed(n, Placed::No);
    std::vector<std::filesystem::path> notes; // the set's note in each folder it writes into
    auto removeNotes = [&] {
        for (const auto& note : notes)
            fileSystemCalls().unlink(note.c_str());
        notes.clear();
    };
    // Puts back every file placed so far and drops every text.
    auto undo = [&] {
        for (size_t i = n; i-- > 0;) {
            if (placed[i] == Placed::Linked)
                fileSystemCalls().unlink(file[i]->path_.c_str());
            else if (placed[i] != Placed::No)
                detail::takeBack(file[i]->temporary_, file[i]->path_, placed[i] == Placed::Swapped);
        }
        removeNotes();
        for (size_t i = 0; i < n; ++i)
            if (file[i]) file[i]->discard();
    };
    // The hidden name, then the close: a quota found full only when the data leaves fails there.
    auto nameAndClose = [&](LineWriter* f) {
        if (const int err = detail::nameTemporary(f->fd_, f->path_, f->temporary_)) {
            undo();
            f->cannotCreate(err);
        }
        const int fd = f->fd_;
        f->fd_ = -1;
        if (fileSystemCalls().close(fd) != 0) {
            const int err = errno;
            undo();
            f->failedWrite(err);
        }
    };
    // The gathered text of every file goes out first: a write that fails drops the whole set.
    size_t taking = 0;
    for (size_t i = 0; i < n; ++i) {
        LineWriter* f = file[i];
        if (!f || f->fd_ < 0) continue;
        if (const int err = f->flush()) {
            undo();
            f->failedWrite(err);
        }
        ++taking;
    }
    // First every text is named and closed. An unnamed text whose file did not exist when the writer
    // started takes the file's name itself, in the second step, which saves a rename; in a set of more than
    // one file it takes a hidden name too, so that every new text has a name until all are in place.
    const bool noted = taking > 1;
    std::vector<bool> direct(n, false);
    for (size_t i = 0; i < n; ++i) {
        LineWriter* f = file[i];
        if (!f || f->fd_ < 0) continue;
        if (!noted && f->temporary_.empty() && !f->replaces_)
            direct[i] = true;
        else
            nameAndClose(f);
    }
    // A set notes what it is about to rename, so that the renames can be finished or undone should the
    // process end among them (see FileSetNote.h).
    if (noted) {
        detail::SetNote note;
        LineWriter* first = nullptr;
        std::error_code error;
        for (size_t i = 0; i < n; ++i) {
            LineWriter* f = file[i];
            if (!f || f->temporary_.empty()) continue;
            if (!first) first = f;
            const auto text = detail::identityOf(f->temporary_);
            if (!text) {
                const int err = errno;
                undo();
                f->cannotCreate(err);
            }
            struct stat earlier {};
            note.files.push_back({std::filesystem::absolute(f->path_, error),
                                  std::filesystem::absolute(f->temporary_, error), *text,
                                  ::stat(f->path_.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode)});
            const std::filesystem::path folder = note.files.back().target.parent_path();
            if (std::none_of(note.copies.begin(), note.copies.end(),
                             [&](const auto& copy) { return copy.parent_path() == folder; }))
                note.copies.push_back(folder / detail::hiddenName(first->path_, ".set").filename());
        }
        const std::string text = detail::setNoteText(note);
        for (const auto& copy : note.copies) {
            notes.push_back(copy);
            if (const int err = writeNote(copy, text)) {
                undo();
                first->cannotCreate(err);
            }
        }
    }
    // Then every text takes its file's name; a step that fails puts back the ones before it.
    for (size_t i = 0; i < n; ++i) {
        LineWriter* f = file[i];
        if (!f) continue;
        if (direct[i]) {
            const int fd = f->fd_;
            if (fileSystemCalls().link(fd, f->path_.c_str()) == 0) {
                placed[i] = Placed::Linked;
                f->fd_ = -1;
                if (fileSystemCalls().close(fd) != 0) {
                    const int err = errno;
                    undo();
                    f->failedWrite(err);
                }
                continue;
            }
            if (errno != EEXIST) {
                const int err = errno;
                undo();
                f->cannotCreate(err);
            }
            nameAndClose(f); // a file of that name came meanwhile: replaced like any other
        }
        if (f->temporary_.empty()) continue;
        bool swapped = false;
        if (const int err = detail::putInPlace(f->temporary_, f->path_, swapped)) {
            undo();
            f->cannotCreate(err);
        }
        placed[i] = swapped ? Placed::Swapped : Placed::Renamed;
    }
    removeNotes();
    // The earlier texts, now at the hidden names, go.
    for (size_t i = 0; i < n; ++i) {
        if (!file[i]) continue;
        if (placed[i] == Placed::Swapped) fileSystemCalls().unlink(file[i]->temporary_.c_str());
        file[i]->temporary_.clear();
    }
}

} // namespace zendral::core
