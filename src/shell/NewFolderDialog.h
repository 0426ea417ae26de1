#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace zendral::simulation {

// The new-folder dialog "Zendral -Folder-": a name typed under the parent folder; "Create" makes the
// folder and moves the folder list of the window that opened the dialog into it.
class TForm19 : public QDialog {
    Q_OBJECT
public:
    // caller: "form14" for the main window, "form8" for a 3-D window; moveList moves the caller's list.
    TForm19(const QString& caller, const QString& parentFolder, std::function<void(const QString&)> moveList,
            QWidget* parent);

    QLabel* CurrentLabel;
    QLineEdit* Edit1;
    QPushButton* CreateButton;
    QString Caller;

    void CreateButtonClick();

private:
    std::function<void(const QString&)> moveList_;
};

} // namespace zendral::simulation
