/*
 * Builds the simulation's main window and routes its menus, buttons and buffer check boxes to
 * handlers that read and write the shared session in the application context. Parameter handlers
 * move values between that session and the latest registered parameters window, converting every
 * text before storing any. A run checks the grid, locks the working folder, records its start and
 * may ask the automatic-run questions. It then hands a WindowRunProgress to performRun, so the
 * model drives the progress window and the log view. Other windows are opened through the links
 * supplied at construction.
 */
#include "simulation/ui/MainWindow.h"

#include "core/Folders.h"
#include "core/TextConvert.h"
#include "shell/Computation.h"
#include "shell/ErrorHandler.h"
#include "shell/NewFolderDialog.h"
#include "shell/PaintNow.h"
#include "shell/WindowLook.h"
#include "simulation/model/ParameterFile.h"
#include "simulation/ui/ParametersWindow.h"
#include "simulation/ui/RunProgressWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

namespace zendral::simulation {

namespace {

// The progress window and the log of a run, as the model reports them.
class WindowRunProgress : public RunProgress {
public:
    // Holds references only: the main window and the registry must outlive this object, which
    // run() ensures by keeping it on its stack.
    WindowRunProgress(MainWindow& main, shell::WindowRegistry& windows)
        : main_(main)
        , windows_(windows) {}

    // open must come first: caption, range and advance reach the window through window_, which is
    // empty until then. The window is parented to the main window and recorded in the registry
    // under its form name.
    void open() override {
        window_ = std::make_unique<RunProgressWindow>(&main_);
        windows_.record(window_.get(), "Form18");
        window_->show();
        window_->bar->setMinimum(0);
    }
    // Repainted straight away through paintNow, since the running computation holds the event
    // loop.
    void caption(const std::string& text) override {
        window_->setWindowTitle(QString::fromStdString(text));
        shell::paintNow(window_.get());
    }
    // Each call replaces the whole memo text with the full log, so "a\r\nb\r\n" becomes "a\nb\n".
    void log(const std::string& text) override {
        // The log keeps CR LF line ends; the memo shows lines.
        main_.logView->setPlainText(
            QString::fromStdString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }
    // Setting the value back to 0 lets a later range call start the bar over.
    void range(int maximum) override {
        window_->bar->setMaximum(maximum);
        window_->bar->setValue(0);
    }
    void advance() override {
        // The bar follows every step and reaches the screen once per frame of the display, its full length
        // always.
        QProgressBar* bar = window_->bar;
        // Clamped at the maximum: with a maximum of 3, a fourth advance leaves the value at 3
        // instead of moving past the range.
        bar->setValue(std::min(bar->value() + 1, bar->maximum()));
        // The second argument is true only on the step that fills the bar.
        shell::paintProgress(window_.get(), bar->value() == bar->maximum());
    }
    // Destroying the window removes it. If close is never called, the unique_ptr still deletes the
    // window when the progress object leaves run()'s scope.
    void close() override { window_.reset(); }

private:
    MainWindow& main_;
    shell::WindowRegistry& windows_;
    std::unique_ptr<RunProgressWindow> window_;
};

// Every buffer box starts checked, and only a later click writes its flag into the parameter set.
QCheckBox* checkedBox(const char* text, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setChecked(true);
    return box;
}

} // namespace

MainWindow::MainWindow(shell::AppContext& context, MainWindowLinks links)
    : context_(context)
    , links_(std::move(links)) {
    setWindowTitle(QStringLiteral("Zendral -Simulation-"));
    setObjectName(QStringLiteral("Form14"));
    setMinimumSize(799, 620);
    shell::silverBackground(this);

    // Menus.
    fileMenu = menuBar()->addMenu(QStringLiteral("File"));
    exitAction = fileMenu->addAction(QStringLiteral("Exit"));
    parametersMenu = menuBar()->addMenu(QStringLiteral("Sim.Parameters"));
    setParametersAction = parametersMenu->addAction(QStringLiteral("Set"));
    loadParametersAction = parametersMenu->addAction(QStringLiteral("Load"));
    saveParametersAction = parametersMenu->addAction(QStringLiteral("Save current"));
    analysisAction = menuBar()->addAction(QStringLiteral("Analysis"));
    actionPotentialMenu = menuBar()->addMenu(QStringLiteral("Action Potential Simulation"));
    openActionPotentialAction = actionPotentialMenu->addAction(QStringLiteral("Open"));
    helpMenu = menuBar()->addMenu(QStringLiteral("?"));
    aboutAction = helpMenu->addAction(QStringLiteral("About"));

    // The left column: "Project", "Parameters", the folder list and "Create New Folder".
    auto* central = new QWidget(this);
    central->setAutoFillBackground(true);
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(6, 6, 6, 6);
    auto* left = new QWidget(central);
    left->setFixedWidth(242);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);

    auto* project = new QGroupBox(QStringLiteral("Project"), left);
    auto* projectLayout = new QHBoxLayout(project);
    runButton = new QPushButton(QStringLiteral("Run"), project);
    autoBox = new QCheckBox(QStringLiteral("Auto"), project);
    projectLayout->addWidget(runButton);
    projectLayout->addWidget(autoBox);
    leftLayout->addWidget(project);

    auto* buffers = new QGroupBox(QStringLiteral("Parameters"), left);
    auto* buffersLayout = new QGridLayout(buffers);
    egtaBox = checkedBox("EGTA", buffers);
    orbBox = checkedBox("ORB-5N", buffers);
    atpBox = checkedBox("ATP", buffers);
    parvalbuminBox = checkedBox("Parvalbumin", buffers);
    troponinBox = checkedBox("Troponin", buffers);
    buffersLayout->addWidget(egtaBox, 0, 0);
    buffersLayout->addWidget(orbBox, 1, 0);
    buffersLayout->addWidget(atpBox, 2, 0);
    buffersLayout->addWidget(parvalbuminBox, 0, 1);
    buffersLayout->addWidget(troponinBox, 1, 1);
    leftLayout->addWidget(buffers);

    leftLayout->addWidget(new QLabel(QStringLiteral("Save to folder:"), left));
    folderList = new shell::FolderListBox(left);
    leftLayout->addWidget(folderList, 1);
    createFolderButton = new QPushButton(QStringLiteral("Create New Folder"), left);
    leftLayout->addWidget(createFolderButton);
    folderMenu = new QMenu(folderList);
    newFolderAction = folderMenu->addAction(QStringLiteral("New folder"));
    folderList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The popup opens at the right-click point, mapped from viewport coordinates to the screen.
    connect(folderList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { folderMenu->popup(folderList->viewport()->mapToGlobal(at)); });

    // The log fills the rest.
    logView = new QPlainTextEdit(central);
    logView->setLineWrapMode(QPlainTextEdit::NoWrap);
    logView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    columns->addWidget(left);
    columns->addWidget(logView, 1);
    setCentralWidget(central);

    // One filter serves every use of the shared dialog state.
    saveDialog.filter = QString::fromLatin1(shell::kTextFilesFilter);

    shell::onEvent(exitAction, &QAction::triggered, this, [this] { exit(); });
    shell::onEvent(setParametersAction, &QAction::triggered, this, [this] { showParameters(); });
    shell::onEvent(loadParametersAction, &QAction::triggered, this, [this] { loadParameters(); });
    shell::onEvent(saveParametersAction, &QAction::triggered, this, [this] { saveParameters(); });
    shell::onEvent(aboutAction, &QAction::triggered, this, [this] { openAbout(); });
    shell::onEvent(analysisAction, &QAction::triggered, this, [this] { openAnalysis(); });
    shell::onEvent(openActionPotentialAction, &QAction::triggered, this, [this] { openActionPotential(); });
    shell::onEvent(runButton, &QPushButton::clicked, this, [this] { run(); });
    shell::onEvent(createFolderButton, &QPushButton::clicked, this, [this] { createFolder(); });
    shell::onEvent(newFolderAction, &QAction::triggered, this, [this] { newFolder(); });
    // Each box is tied to its own int32 member of the parameter set through a pointer to member.
    bufferSwitch(egtaBox, &SimulationParameters::FlagEGTA);
    bufferSwitch(orbBox, &SimulationParameters::FlagORB);
    bufferSwitch(atpBox, &SimulationParameters::FlagATP);
    bufferSwitch(parvalbuminBox, &SimulationParameters::FlagParvalbumin);
    bufferSwitch(troponinBox, &SimulationParameters::FlagTroponin);

    // Runs last, so the derived constants of the starting parameter set are computed once the
    // window is built.
    FormCreate();
}

// The lambda captures the member pointer, so one helper serves all five switches. A checked box
// writes 1 and an unchecked one writes 0, straight into the session's set.
void MainWindow::bufferSwitch(QCheckBox* box, std::int32_t SimulationParameters::*flag) {
    shell::onEvent(box, &QCheckBox::clicked, this,
                   [this, box, flag] { context_.simulation.params.*flag = box->isChecked() ? 1 : 0; });
}

void MainWindow::FormCreate() {
    context_.simulation.params.computeconstants();
}

void MainWindow::exit() {
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    QCoreApplication::quit();
}

// Returns the most recently recorded ParametersWindow in the registry. One must exist before any
// parameter handler runs; only a debug build asserts it.
ParametersWindow& MainWindow::parametersWindow() const {
    ParametersWindow* window = context_.windows.latest<ParametersWindow>();
    Q_ASSERT(window);
    return *window;
}

void MainWindow::showParameterTexts() {
    const SimulationParameters& p = context_.simulation.params;
    ParametersWindow& window = parametersWindow();
    // Parameter k shows entry k - 1 of the table, formatted with the regional decimal separator.
    for (int k = 1; k <= kParameterCount; ++k)
        window.edit(k)->setText(
            QString::fromStdString(kParameters[k - 1].text(p, context_.regional.decimalSeparator)));
}

void MainWindow::applyParameterTexts() {
    ParametersWindow& window = parametersWindow();
    // Every text is converted before any is stored: a bad one leaves the whole set as it was.
    SimulationParameters p = context_.simulation.params;
    // Each table entry picks its converter. Integers go through textToInt; whole-number reals go
    // through textToInt and are stored as reals; other reals go through textToFloat with the
    // regional separator.
    for (int k = 1; k <= kParameterCount; ++k) {
        const ParameterDef& def = kParameters[k - 1];
        const std::string text = window.edit(k)->text().toStdString();
        if (def.kind == ParameterDef::Kind::Integer)
            def.setInteger(p, core::textToInt(text));
        else if (def.wholeNumber)
            def.setReal(p, core::textToInt(text));
        else
            def.setReal(p, core::textToFloat(text, context_.regional.decimalSeparator));
    }
    // Derived constants are recomputed on the copy, so the session never holds new inputs
    // alongside stale constants.
    p.computeconstants();
    context_.simulation.params = p;
    // The window is hidden only after every text has converted and the set has been stored.
    window.hide();
}

void MainWindow::showParameters() {
    ParametersWindow& window = parametersWindow();
    window.showMaximized();
    window.raise();
    window.activateWindow();
    // Unlike Load, Set also activates the window. Its edits are refilled from the set, so anything
    // typed but not applied is discarded.
    showParameterTexts();
}

void MainWindow::saveParameters() {
    // The edits are refreshed from the set first, so the window shows exactly what gets written.
    showParameterTexts();
    saveDialog.title = QStringLiteral("Save parameters");
    if (!shell::DialogService::instance().execSave(this, saveDialog)) return;
    // The chosen name always gets ".txt".
    saveParameterFile((saveDialog.fileName + QStringLiteral(".txt")).toStdString(),
                      context_.simulation.params, context_.regional.decimalSeparator);
}

void MainWindow::loadParameters() {
    saveDialog.title = QStringLiteral("Load parameters");
    if (!shell::DialogService::instance().execSave(this, saveDialog)) return;
    // The file is read into the session's set, and the edits then mirror it.
    loadParameterFile(saveDialog.fileName.toStdString(), context_.simulation.params);
    showParameterTexts();
    ParametersWindow& window = parametersWindow();
    window.showMaximized();
    window.raise();
}

void MainWindow::openAbout() {
    links_.openAbout(*this);
}

void MainWindow::openAnalysis() {
    links_.openAnalysis(*this);
}

void MainWindow::openActionPotential() {
    links_.openActionPotential(*this);
}

void MainWindow::createFolder() {
    auto* dialog = new shell::NewFolderDialog(
        QStringLiteral("form14"), workingFolder(),
        [this](const QString& path) { folderList->setFolder(path); }, this);
    context_.windows.record(dialog, "Form19");
    dialog->show();
}

void MainWindow::newFolder() {
    // The popup's "New folder" goes through the button, so both paths share createFolder.
    createFolderButton->click();
}

void MainWindow::run() {
    SimulationSession& session = context_.simulation;
    RunEnvironment env;
    env.workingFolder = workingFolder().toStdString();
    env.regional = context_.regional;
    env.random = &context_.random;
    // beginRun writes through this pointer, and the automatic-run checks below read the same flag
    // after it.
    env.autoRunFlag = &context_.confocal.AutoRunFlag;
    // A grid the equations cannot work on, or one that cannot fit in memory, is refused before anything
    // else happens.
    checkRunGrid(session.params, session.state, env.solver);
    // Two runs into one folder would mix their frames: the folder stays locked until this run, and the
    // chain of an automatic run after it, ends; a run into a folder that another run holds is refused.
    const core::FolderLock lock(env.workingFolder);
    // The start date and time are recorded even when the automatic-run questions later cancel the
    // run.
    beginRun(session, env);

    // The computation holds the event loop from here on; the questions of an automatic run are asked in it,
    // so that what their windows uncover when they close is painted before the run goes on.
    const shell::Computation computation;
    // Both the Auto box and the flag must hold. A false from beforeAutomaticRun ends run() here,
    // and the lock and the computation are released as their scopes close.
    if (autoBox->isChecked() && context_.confocal.AutoRunFlag && !links_.beforeAutomaticRun(*this)) return;

    WindowRunProgress progress(*this, context_.windows);
    // performRun drives the window through open, caption, log, range, advance and close. Its
    // returned log text is not kept here, because the memo already shows it through log.
    performRun(session, env, progress);

    // The chain after the run still runs inside the computation and under the folder lock.
    if (autoBox->isChecked() && context_.confocal.AutoRunFlag) links_.afterAutomaticRun(*this);
}

} // namespace zendral::simulation
