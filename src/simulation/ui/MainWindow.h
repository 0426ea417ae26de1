#pragma once

#include "shell/AppContext.h"
#include "shell/DialogService.h"
#include "shell/FolderListBox.h"

#include <QAction>
#include <QCheckBox>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zendral::simulation {

class TForm17;

// The main window "Zendral -Simulation-": the controls of a run, the working folder, the run log and the
// menus from which every other window is opened.
class TForm14 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm14(shell::AppContext& context);

    // Menus.
    QMenu* File1;
    QAction* Close1; // "Exit"
    QMenu* Parameters;
    QAction* Set1;
    QAction* Load1;
    QAction* Savecurrent1;
    QAction* Graphic1; // "Analysis"
    QMenu* ActionPotentialSimulation1;
    QAction* Save1; // "Open"
    QMenu* N1;
    QAction* About1;
    // Group "Project".
    QPushButton* ButtonRun;
    QCheckBox* Auto;
    // Group "Parameters": the buffer switches.
    QCheckBox* CheckBoxEGTA;
    QCheckBox* CheckBoxORB;
    QCheckBox* CheckBoxATP;
    QCheckBox* CheckBoxParvalbumin;
    QCheckBox* CheckBoxTroponin;
    // The working folder and its popup menu.
    shell::FolderListBox* DirectoryListBox1;
    QMenu* DirTreePop;
    QAction* Newfolder1;
    QPushButton* CreateNewFolder;
    // The run log.
    QPlainTextEdit* Memo1;
    // The save dialog shared by "Save current", "Load" and an Auto run's output name.
    shell::FileDialogState SaveDialog1;

    // Handlers.
    void FormCreate();
    void Exit1Click();
    void Set1Click();
    void Load1Click();
    void Savecurrent1Click();
    void AboutClick();
    void Graphic1Click();
    void APClick();
    void ButtonRunClick();
    void CreateNewFolderClick();
    void Newfolder1Click();

    // Moves values between the parameter set and the parameters window.
    void setparameters();
    void changeparameters();

    // The working folder: the folder of the folder list.
    QString workingFolder() const { return DirectoryListBox1->folder(); }

protected:
    // Closing the main window ends the program, whatever other windows are open.
    void closeEvent(QCloseEvent* event) override;

private:
    TForm17& parametersWindow() const;
    void bufferSwitch(QCheckBox* box, std::int32_t SimulationParameters::*flag);

    shell::AppContext& context_;
};

} // namespace zendral::simulation
