#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace zendral::shell {

// The new-folder dialog "Zendral -Folder-": a name typed under the parent folder; "Create" makes the
// folder and moves the folder list of the window that opened the dialog into it.
class NewFolderDialog : public QDialog {
    Q_OBJECT
public:
    // caller: "form14" for the main window, "form8" for a 3-D window; moveList moves the caller's list.
    NewFolderDialog(const QString& caller, const QString& parentFolder,
                    std::function<void(const QString&)> moveList, QWidget* parent);

    QLabel* parentLabel;
    QLineEdit* nameEdit;
    QPushButton* createButton;
    QString caller;

    void create();

private:
    std::function<void(const QString&)> moveList_;
};

} // namespace zendral::shell
