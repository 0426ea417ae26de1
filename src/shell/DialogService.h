#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace zendral::shell {

// What a file dialog keeps from one showing to the next: its title, the file name chosen last and its
// filter (in Qt's form, "Text files (*.txt)"; several are separated by ";;"), and the filter chosen last.
struct FileDialogState {
    QString title;
    QString fileName;
    QString filter;
    QString chosenFilter;
};

inline const char* const kTextFilesFilter = "Text files (*.txt)";

// Every file dialog and message box the program shows goes through one service, so that a test can
// answer them without a person.
class DialogService {
public:
    virtual ~DialogService() = default;

    // Shows an open or a save dialog (no question before overwriting). When the user chooses a name, it
    // goes into state.fileName and the call returns true; a cancelled dialog changes nothing.
    virtual bool execOpen(QWidget* parent, FileDialogState& state) = 0;
    virtual bool execSave(QWidget* parent, FileDialogState& state) = 0;
    // An open dialog in which several files may be chosen; they go into files (empty when cancelled).
    virtual bool execOpenFiles(QWidget* parent, FileDialogState& state, QStringList& files) = 0;
    // A modal message box with an OK button.
    virtual void message(QWidget* parent, const QString& caption, const QString& text) = 0;

    // The service in use: Qt's dialogs unless a test has set its own.
    static DialogService& instance();
    static void setInstance(DialogService* service);
};

// The production service: Qt's file dialogs and message boxes.
class QtDialogService : public DialogService {
public:
    bool execOpen(QWidget* parent, FileDialogState& state) override;
    bool execSave(QWidget* parent, FileDialogState& state) override;
    bool execOpenFiles(QWidget* parent, FileDialogState& state, QStringList& files) override;
    void message(QWidget* parent, const QString& caption, const QString& text) override;
};

} // namespace zendral::shell
