#include "shell/DialogService.h"

#include "shell/Computation.h"
#include "shell/WindowLook.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace zendral::shell {

namespace {

DialogService* current = nullptr;

// Every file dialog opens in the process's current directory: the working folder, or the folder a 3-D
// window's own folder list chose last. A name chosen before is offered again there, without its folder.
void startInCurrentFolder(QFileDialog& dialog, const FileDialogState& state) {
    dialog.setDirectory(QDir::currentPath());
    if (!state.fileName.isEmpty()) dialog.selectFile(QFileInfo(state.fileName).fileName());
}

bool execFileDialog(QWidget* parent, FileDialogState& state, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, state.title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!state.filter.isEmpty()) dialog.setNameFilter(state.filter);
    if (!state.chosenFilter.isEmpty()) dialog.selectNameFilter(state.chosenFilter);
    startInCurrentFolder(dialog, state);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    state.fileName = dialog.selectedFiles().constFirst();
    state.chosenFilter = dialog.selectedNameFilter();
    return true;
}

// A message box as wide as the window manager's title bar needs for its whole caption: a short text
// would make it narrower.
class MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* e) override {
        // The box sizes itself to its text when shown and at every new layout; it is widened after.
        const bool handled = QMessageBox::event(e);
        if (e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest) {
            const int before = width();
            fitCaption(this);
            if (e->type() == QEvent::Show) move(x() - (width() - before) / 2, y());
        }
        return handled;
    }
};

} // namespace

DialogService& DialogService::instance() {
    static QtDialogService qtDialogs;
    return current ? *current : qtDialogs;
}

void DialogService::setInstance(DialogService* service) {
    current = service;
}

bool QtDialogService::execOpen(QWidget* parent, FileDialogState& state) {
    const Computation::Question question;
    return execFileDialog(parent, state, QFileDialog::AcceptOpen);
}

bool QtDialogService::execSave(QWidget* parent, FileDialogState& state) {
    const Computation::Question question;
    return execFileDialog(parent, state, QFileDialog::AcceptSave);
}

bool QtDialogService::execOpenFiles(QWidget* parent, FileDialogState& state, QStringList& files) {
    const Computation::Question question;
    QFileDialog dialog(parent, state.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::ReadOnly);
    if (!state.filter.isEmpty()) dialog.setNameFilter(state.filter);
    startInCurrentFolder(dialog, state);
    files.clear();
    if (dialog.exec() != QDialog::Accepted) return false;
    files = dialog.selectedFiles();
    if (!files.isEmpty()) state.fileName = files.constFirst();
    return !files.isEmpty();
}

void QtDialogService::message(QWidget* parent, const QString& caption, const QString& text) {
    const Computation::Question question;
    MessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace zendral::shell
