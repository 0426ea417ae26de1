#pragma once

#include <QListWidget>
#include <QString>

namespace zendral::shell {

// A folder list: the levels of its current folder's path, then that folder's subfolders. Opening an
// entry (double click or Enter) makes it the current folder. Setting the folder, by the user or by the
// program, also makes it the process's current directory and reads the list again.
class FolderListBox : public QListWidget {
    Q_OBJECT
public:
    // Starts at the process's current directory.
    explicit FolderListBox(QWidget* parent = nullptr);

    // The current folder: a full path without a trailing separator (but the root's).
    QString folder() const { return folder_; }
    // Moves the list into path; an IoError, and no change, when the folder cannot be entered.
    void setFolder(const QString& path);
    // Reads the folder's subfolders again.
    void refresh();

signals:
    void folderChanged(const QString& folder);

private:
    QString folder_;
};

} // namespace zendral::shell
