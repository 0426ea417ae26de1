/*
 * Keeps a list widget showing the current folder's path levels, then its subfolders, with each
 * item's full path stored under kPathRole. Activating an item defers setFolder to the event loop.
 * setFolder changes the process's current directory first, so if that throws, folder_ and the list
 * stay as they were. Only after that does it store the folder, rebuild the list and emit
 * folderChanged.
 */
#include "shell/FolderListBox.h"

#include "core/Folders.h"
#include "shell/ErrorHandler.h"

#include <QApplication>
#include <QDir>
#include <QStyle>

namespace zendral::shell {

namespace {
constexpr int kPathRole = Qt::UserRole;
}

FolderListBox::FolderListBox(QWidget* parent)
    : QListWidget(parent)
    , folder_(QDir::cleanPath(QDir::currentPath())) {
    setUniformItemSizes(true);
    refresh();
    // The list is read again once the activation is over, not while the activated item still exists.
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QString path = item->data(kPathRole).toString();
        QMetaObject::invokeMethod(
            this, [this, path] { guard(this, [&] { setFolder(path); }); }, Qt::QueuedConnection);
    });
}

void FolderListBox::setFolder(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    core::changeCurrentFolder(clean.toStdString());
    folder_ = clean;
    refresh();
    emit folderChanged(folder_);
}

void FolderListBox::refresh() {
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    // The levels of the path, from the root down to the folder itself.
    QStringList levels;
    // Walks up with cdUp until it fails at the root, prepending each level so the root comes
    // first: /usr/share gives /, /usr, /usr/share.
    for (QDir dir(folder_);;) {
        levels.prepend(dir.absolutePath());
        if (!dir.cdUp()) break;
    }
    int depth = 0;
    QListWidgetItem* current = nullptr;
    for (const QString& level : levels) {
        // Only the root shows its whole path. Each level is indented two spaces per depth, and the
        // subfolders one step deeper than the folder itself.
        const QString name = depth == 0 ? level : QDir(level).dirName();
        auto* item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(kPathRole, level);
        current = item;
        ++depth;
    }
    const QStringList subfolders =
        QDir(folder_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : subfolders) {
        auto* item = new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(kPathRole, QDir(folder_).filePath(name));
    }
    // The last level added, the current folder, becomes the selected item.
    if (current) setCurrentItem(current);
}

} // namespace zendral::shell
