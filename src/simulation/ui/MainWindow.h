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

#include <functional>

namespace zendral::simulation {

class MainWindow;
class ParametersWindow;

// What the main window opens or continues in the rest of the program; the program's start-up provides
// it.
struct MainWindowLinks {
    // "Analysis", "Action Potential Simulation" > "Open" and "?" > "About".
    std::function<void(MainWindow&)> openAnalysis, openActionPotential, openAbout;
    // An automatic run: before the run, what the scan needs (false: the run does not start); after it,
    // the chain from the analysis window to the laser files.
    std::function<bool(MainWindow&)> beforeAutomaticRun;
    std::function<void(MainWindow&)> afterAutomaticRun;
};

// The main window "Zendral -Simulation-": the controls of a run, the working folder, the run log and the
// menus from which every other window is opened.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(shell::AppContext& context, MainWindowLinks links);

    // Menus.
    QMenu* fileMenu;
    QAction* exitAction; // "Exit"
    QMenu* parametersMenu;
    QAction* setParametersAction;
    QAction* loadParametersAction;
    QAction* saveParametersAction;
    QAction* analysisAction; // "Analysis"
    QMenu* actionPotentialMenu;
    QAction* openActionPotentialAction; // "Open"
    QMenu* helpMenu;
    QAction* aboutAction;
    // Group "Project".
    QPushButton* runButton;
    QCheckBox* autoBox;
    // Group "Parameters": the buffer switches.
    QCheckBox* egtaBox;
    QCheckBox* orbBox;
    QCheckBox* atpBox;
    QCheckBox* parvalbuminBox;
    QCheckBox* troponinBox;
    // The working folder and its popup menu.
    shell::FolderListBox* folderList;
    QMenu* folderMenu;
    QAction* newFolderAction;
    QPushButton* createFolderButton;
    // The run log.
    QPlainTextEdit* logView;
    // The save dialog shared by "Save current", "Load" and an Auto run's output name.
    shell::FileDialogState saveDialog;

    // Handlers.
    void FormCreate();
    void exit();
    void showParameters();
    void loadParameters();
    void saveParameters();
    void openAbout();
    void openAnalysis();
    void openActionPotential();
    void run();
    void createFolder();
    void newFolder();

    // Moves values between the parameter set and the parameters window.
    void showParameterTexts();
    void applyParameterTexts();

    // The working folder: the folder of the folder list.
    QString workingFolder() const { return folderList->folder(); }

protected:
    // Closing the main window ends the program, whatever other windows are open.
    void closeEvent(QCloseEvent* event) override;

private:
    ParametersWindow& parametersWindow() const;
    void bufferSwitch(QCheckBox* box, std::int32_t SimulationParameters::*flag);

    shell::AppContext& context_;
    MainWindowLinks links_;
};

} // namespace zendral::simulation
