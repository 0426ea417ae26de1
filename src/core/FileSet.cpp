// Sets of files that take their names together (closeTogether in TextFile.h).

#include "core/TextFile.h"

#include "core/FileSetNote.h"
#include "core/HiddenTexts.h"
#include "core/SetLock.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <tuple>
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

// A folder the set writes into, with the part of the set's note that names its files.
struct SetFolder {
    std::filesystem::path path;
    detail::SetNote note;
    std::filesystem::path noteName; // once it is to be written
};

} // namespace

void closeTogether(std::initializer_list<LineWriter*> files) {
    std::vector<LineWriter*> file;
    for (LineWriter* f : files)
        if (f && f->fd_ >= 0) file.push_back(f);
    if (file.size() < 2) {
        if (!file.empty()) file.front()->close();
        return;
    }
    const size_t n = file.size();
    std::vector<bool> placed(n, false), swapped(n, false);
    std::vector<SetFolder> folders;
    std::vector<std::unique_ptr<detail::SetLock>> locks;
    // Puts back every file placed so far and drops every text.
    auto undo = [&] {
        for (size_t i = n; i-- > 0;)
            if (placed[i]) detail::takeBack(file[i]->temporary_, file[i]->path_, swapped[i]);
        for (const SetFolder& folder : folders)
            if (!folder.noteName.empty()) fileSystemCalls().unlink(folder.noteName.c_str());
        locks.clear();
        for (LineWriter* f : file)
            f->discard();
    };
    // The gathered text of every file goes out first: a write that fails drops the whole set.
    for (LineWriter* f : file)
        if (const int err = f->flush()) {
            undo();
            f->failedWrite(err);
        }
    // Every text takes a hidden name, so that each has a name until all are in place, and is closed: a
    // quota found full only when the data leaves fails there.
    for (LineWriter* f : file) {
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
    }
    // The folders of the set, each known by its device and inode, locked in that order so that no two
    // writers wait for each other in a circle.
    std::vector<std::pair<dev_t, ino_t>> where(n);
    for (size_t i = 0; i < n; ++i) {
        const std::filesystem::path folder = detail::folderOf(file[i]->path_);
        struct stat status {};
        if (::stat(folder.c_str(), &status) != 0) {
            const int err = errno;
            undo();
            file[i]->cannotCreate(err);
        }
        where[i] = {status.st_dev, status.st_ino};
        if (std::none_of(where.begin(), where.begin() + i, [&](auto& w) { return w == where[i]; })) {
            folders.push_back({folder, {}, {}});
            folders.back().note.folderDevice = status.st_dev;
            folders.back().note.folderInode = status.st_ino;
        }
    }
    std::sort(folders.begin(), folders.end(), [](const SetFolder& a, const SetFolder& b) {
        return std::tie(a.note.folderDevice, a.note.folderInode) <
               std::tie(b.note.folderDevice, b.note.folderInode);
    });
    for (const SetFolder& folder : folders)
        locks.push_back(std::make_unique<detail::SetLock>(folder.path));
    // Each folder notes what of the set it is about to rename, so that the renames can be finished or
    // undone should the process end among them (see FileSetNote.h). What a file replaces is taken under
    // the lock: no other set renames meanwhile.
    std::vector<LineWriter*> firsts(folders.size(), nullptr);
    for (size_t i = 0; i < n; ++i) {
        LineWriter* f = file[i];
        size_t k = 0;
        while (folders[k].note.folderDevice != where[i].first ||
               folders[k].note.folderInode != where[i].second)
            ++k;
        const auto text = detail::identityOf(f->temporary_);
        if (!text) {
            const int err = errno;
            undo();
            f->cannotCreate(err);
        }
        if (!firsts[k]) firsts[k] = f;
        folders[k].note.files.push_back({f->path_.filename().string(), f->temporary_.filename().string(),
                                         *text, detail::identityOf(f->path_)});
    }
    for (size_t k = 0; k < folders.size(); ++k) {
        folders[k].noteName = detail::hiddenName(firsts[k]->path_, ".set");
        if (const int err = writeNote(folders[k].noteName, detail::setNoteText(folders[k].note))) {
            undo();
            firsts[k]->cannotCreate(err);
        }
    }
    // Then every text takes its file's name; a step that fails puts back the ones before it.
    for (size_t i = 0; i < n; ++i) {
        bool inPlace = false;
        if (const int err = detail::putInPlace(file[i]->temporary_, file[i]->path_, inPlace)) {
            undo();
            file[i]->cannotCreate(err);
        }
        placed[i] = true;
        swapped[i] = inPlace;
    }
    for (SetFolder& folder : folders) {
        fileSystemCalls().unlink(folder.noteName.c_str());
        folder.noteName.clear();
    }
    // The earlier texts, now at the hidden names, go.
    for (size_t i = 0; i < n; ++i) {
        if (swapped[i]) fileSystemCalls().unlink(file[i]->temporary_.c_str());
        file[i]->temporary_.clear();
    }
}

} // namespace zendral::core
