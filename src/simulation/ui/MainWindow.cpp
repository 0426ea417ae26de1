#include "simulation/ui/TForm14.h"

#include "actionpotential/ui/TForm20.h"
#include "analysis/ui/AnalysisWindows.h"
#include "app/SplashForm.h"
#include "confocal/ui/TForm11.h"
#include "confocal/ui/TForm8.h"
#include "core/TextConvert.h"
#include "shell/ErrorHandler.h"
#include "shell/WindowLook.h"
#include "simulation/model/ParameterFile.h"
#include "simulation/ui/TForm17.h"
#include "simulation/ui/TForm18.h"
#include "simulation/ui/TForm19.h"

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
    WindowRunProgress(TForm14& main, shell::WindowRegistry& windows)
        : main_(main)
        , windows_(windows) {}

    void open() override {
        window_ = std::make_unique<TForm18>(&main_);
        windows_.record(window_.get(), "Form18");
        window_->show();
        window_->ProgressBar1->setMinimum(0);
    }
    void caption(const std::string& text) override {
        window_->setWindowTitle(QString::fromStdString(text));
        window_->repaintNow();
    }
    void log(const std::string& text) override {
        // The log keeps CR LF line ends; the memo shows lines.
        main_.Memo1->setPlainText(
            QString::fromStdString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }
    void range(int maximum) override {
        window_->ProgressBar1->setMaximum(maximum);
        window_->ProgressBar1->setValue(0);
    }
    void advance() override {
        QProgressBar* bar = window_->ProgressBar1;
        bar->setValue(std::min(bar->value() + 1, bar->maximum()));
        window_->repaintNow();
    }
    void close() override { window_.reset(); }

private:
    TForm14& main_;
    shell::WindowRegistry& windows_;
    std::unique_ptr<TForm18> window_;
};

QCheckBox* checkedBox(const char* text, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setChecked(true);
    return box;
}

} // namespace

TForm14::TForm14(shell::AppContext& context)
    : context_(context) {
    setWindowTitle(QStringLiteral("Zendral -Simulation-"));
    setObjectName(QStringLiteral("Form14"));
    setMinimumSize(799, 620);
    shell::silverBackground(this);

    // Menus.
    File1 = menuBar()->addMenu(QStringLiteral("File"));
    Close1 = File1->addAction(QStringLiteral("Exit"));
    Parameters = menuBar()->addMenu(QStringLiteral("Sim.Parameters"));
    Set1 = Parameters->addAction(QStringLiteral("Set"));
    Load1 = Parameters->addAction(QStringLiteral("Load"));
    Savecurrent1 = Parameters->addAction(QStringLiteral("Save current"));
    Graphic1 = menuBar()->addAction(QStringLiteral("Analysis"));
    ActionPotentialSimulation1 = menuBar()->addMenu(QStringLiteral("Action Potential Simulation"));
    Save1 = ActionPotentialSimulation1->addAction(QStringLiteral("Open"));
    N1 = menuBar()->addMenu(QStringLiteral("?"));
    About1 = N1->addAction(QStringLiteral("About"));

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
    ButtonRun = new QPushButton(QStringLiteral("Run"), project);
    Auto = new QCheckBox(QStringLiteral("Auto"), project);
    projectLayout->addWidget(ButtonRun);
    projectLayout->addWidget(Auto);
    leftLayout->addWidget(project);

    auto* buffers = new QGroupBox(QStringLiteral("Parameters"), left);
    auto* buffersLayout = new QGridLayout(buffers);
    CheckBoxEGTA = checkedBox("EGTA", buffers);
    CheckBoxORB = checkedBox("ORB-5N", buffers);
    CheckBoxATP = checkedBox("ATP", buffers);
    CheckBoxParvalbumin = checkedBox("Parvalbumin", buffers);
    CheckBoxTroponin = checkedBox("Troponin", buffers);
    buffersLayout->addWidget(CheckBoxEGTA, 0, 0);
    buffersLayout->addWidget(CheckBoxORB, 1, 0);
    buffersLayout->addWidget(CheckBoxATP, 2, 0);
    buffersLayout->addWidget(CheckBoxParvalbumin, 0, 1);
    buffersLayout->addWidget(CheckBoxTroponin, 1, 1);
    leftLayout->addWidget(buffers);

    leftLayout->addWidget(new QLabel(QStringLiteral("Save to folder:"), left));
    DirectoryListBox1 = new shell::FolderListBox(left);
    leftLayout->addWidget(DirectoryListBox1, 1);
    CreateNewFolder = new QPushButton(QStringLiteral("Create New Folder"), left);
    leftLayout->addWidget(CreateNewFolder);
    DirTreePop = new QMenu(DirectoryListBox1);
    Newfolder1 = DirTreePop->addAction(QStringLiteral("New folder"));
    DirectoryListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DirectoryListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { DirTreePop->popup(DirectoryListBox1->viewport()->mapToGlobal(at)); });

    // The log fills the rest.
    Memo1 = new QPlainTextEdit(central);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    columns->addWidget(left);
    columns->addWidget(Memo1, 1);
    setCentralWidget(central);

    SaveDialog1.filter = QString::fromLatin1(shell::kTextFilesFilter);

    shell::onEvent(Close1, &QAction::triggered, this, [this] { Exit1Click(); });
    shell::onEvent(Set1, &QAction::triggered, this, [this] { Set1Click(); });
    shell::onEvent(Load1, &QAction::triggered, this, [this] { Load1Click(); });
    shell::onEvent(Savecurrent1, &QAction::triggered, this, [this] { Savecurrent1Click(); });
    shell::onEvent(About1, &QAction::triggered, this, [this] { AboutClick(); });
    shell::onEvent(Graphic1, &QAction::triggered, this, [this] { Graphic1Click(); });
    shell::onEvent(Save1, &QAction::triggered, this, [this] { APClick(); });
    shell::onEvent(ButtonRun, &QPushButton::clicked, this, [this] { ButtonRunClick(); });
    shell::onEvent(CreateNewFolder, &QPushButton::clicked, this, [this] { CreateNewFolderClick(); });
    shell::onEvent(Newfolder1, &QAction::triggered, this, [this] { Newfolder1Click(); });
    bufferSwitch(CheckBoxEGTA, &SimulationParameters::FlagEGTA);
    bufferSwitch(CheckBoxORB, &SimulationParameters::FlagORB);
    bufferSwitch(CheckBoxATP, &SimulationParameters::FlagATP);
    bufferSwitch(CheckBoxParvalbumin, &SimulationParameters::FlagParvalbumin);
    bufferSwitch(CheckBoxTroponin, &SimulationParameters::FlagTroponin);

    FormCreate();
}

void TForm14::bufferSwitch(QCheckBox* box, std::int32_t SimulationParameters::*flag) {
    shell::onEvent(box, &QCheckBox::clicked, this,
                   [this, box, flag] { context_.simulation.params.*flag = box->isChecked() ? 1 : 0; });
}

void TForm14::FormCreate() {
    context_.simulation.params.computeconstants();
}

void TForm14::Exit1Click() {
    close();
}

void TForm14::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    QCoreApplication::quit();
}

TForm17& TForm14::parametersWindow() const {
    TForm17* window = context_.windows.latest<TForm17>();
    Q_ASSERT(window);
    return *window;
}

void TForm14::setparameters() {
    const SimulationParameters& p = context_.simulation.params;
    TForm17& window = parametersWindow();
    for (int k = 1; k <= kParameterCount; ++k)
        window.edit(k)->setText(
            QString::fromStdString(kParameters[k - 1].text(p, context_.regional.decimalSeparator)));
}

void TForm14::changeparameters() {
    TForm17& window = parametersWindow();
    // Every text is converted before any is stored: a bad one leaves the whole set as it was.
    SimulationParameters p = context_.simulation.params;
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
    p.computeconstants();
    context_.simulation.params = p;
    window.hide();
}

void TForm14::Set1Click() {
    TForm17& window = parametersWindow();
    window.showMaximized();
    window.raise();
    window.activateWindow();
    setparameters();
}

void TForm14::Savecurrent1Click() {
    setparameters();
    SaveDialog1.title = QStringLiteral("Save parameters");
    if (!shell::DialogService::instance().execSave(this, SaveDialog1)) return;
    // The chosen name always gets ".txt".
    saveParameterFile((SaveDialog1.fileName + QStringLiteral(".txt")).toStdString(),
                      context_.simulation.params, context_.regional.decimalSeparator);
}

void TForm14::Load1Click() {
    SaveDialog1.title = QStringLiteral("Load parameters");
    if (!shell::DialogService::instance().execSave(this, SaveDialog1)) return;
    loadParameterFile(SaveDialog1.fileName.toStdString(), context_.simulation.params);
    setparameters();
    TForm17& window = parametersWindow();
    window.showMaximized();
    window.raise();
}

void TForm14::AboutClick() {
    auto* about = new app::TForm23(this);
    about->setAttribute(Qt::WA_DeleteOnClose, false);
    context_.windows.record(about, "Form23");
    about->show();
}

void TForm14::Graphic1Click() {
    analysis::openAnalysisWindow(context_, this);
}

void TForm14::APClick() {
    auto* window = new actionpotential::TForm20(context_, this);
    context_.windows.record(window, "Form20");
    window->show();
}

void TForm14::CreateNewFolderClick() {
    auto* dialog = new TForm19(
        QStringLiteral("form14"), workingFolder(),
        [this](const QString& path) { DirectoryListBox1->setFolder(path); }, this);
    context_.windows.record(dialog, "Form19");
    dialog->show();
}

void TForm14::Newfolder1Click() {
    CreateNewFolder->click();
}

void TForm14::ButtonRunClick() {
    SimulationSession& session = context_.simulation;
    // A grid the equations cannot work on is refused before anything else happens.
    checkRunGrid(session.params);

    RunEnvironment env;
    env.workingFolder = workingFolder().toStdString();
    env.regional = context_.regional;
    env.random = &context_.random;
    env.autoRunFlag = &context_.confocal.AutoRunFlag;
    beginRun(session, env);

    if (Auto->isChecked() && context_.confocal.AutoRunFlag) {
        {
            confocal::LaserHost host;
            host.autoTicked = [this] { return Auto->isChecked(); };
            host.store = [&session](int rad, int step, int position) {
                session.params.LaserRad = rad;
                session.params.LaserStep = step;
                session.params.LaserPosition = position;
            };
            confocal::TForm11 laser(std::move(host), this);
            context_.windows.record(&laser, "Form11");
            laser.exec();
        }
        SaveDialog1.fileName.clear();
        SaveDialog1.title = QStringLiteral("Save final array and image");
        shell::DialogService::instance().execSave(this, SaveDialog1);
        if (SaveDialog1.fileName.isEmpty()) return;
    }

    WindowRunProgress progress(*this, context_.windows);
    performRun(session, env, progress);

    // An automatic run goes on: an analysis window, its 3-D window on the run's frames, the baseline, and
    // the laser scan.
    if (Auto->isChecked() && context_.confocal.AutoRunFlag) {
        Graphic1Click();
        analysis::TForm1* analysisWindow = context_.windows.latest<analysis::TForm1>();
        analysisWindow->N3D1Click();
        confocal::TForm8* window = context_.windows.latest<confocal::TForm8>();
        window->set0Click();
        window->laser_function(nullptr);
    }
}

} // namespace zendral::simulation
