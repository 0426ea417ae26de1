/*
 * Builds the analysis window and runs its actions: a matrix file or the test function is plotted
 * into the window's own SurfaceSeries, statistics, cut and profile windows are opened on it, and
 * chart clicks pick cut limits. State shared across windows lives in context_.analysis, covering
 * the opened file, the last statistics, cut mode, which limit a click sets, the first pick and the
 * cross count. context_.windows records each new window and finds the newest cut menu. A cut needs
 * this order: openCutMenu turns cut mode on, clicks fill the menu's limit edits, and drawCut
 * builds the cut window and disposes of the menu, ending cut mode.
 */
#include "analysis/ui/AnalysisWindow.h"

#include "analysis/ui/CutWindows.h"
#include "analysis/ui/ProfileWindows.h"
#include "analysis/ui/StatisticsWindow.h"
#include "core/Rounding.h"
#include "shell/ErrorHandler.h"
#include "shell/FieldText.h"
#include "shell/WindowLook.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cmath>

namespace zendral::analysis {

namespace {

// Draws the chart again however the handler ends, so that points added before an error show.
struct RefreshOnExit {
    charts::SurfaceChart* chart;
    // Users hold it in an inner scope, so the refresh runs before the code after that scope,
    // whether the scope ends normally or by a thrown error.
    ~RefreshOnExit() { chart->refresh(); }
};

// The desktop's plain text editors, the first found on PATH is started by "Notepad".
const char* const kTextEditors[] = {"gnome-text-editor", "gedit", "kate", "kwrite",
                                    "mousepad",          "pluma", "xed",  "leafpad",
                                    "featherpad",        "geany"};

} // namespace

AnalysisWindow::AnalysisWindow(shell::AppContext& context, AnalysisLinks links, QWidget* owner)
    : QMainWindow(owner, Qt::Window)
    , context_(context)
    , links_(std::move(links)) {
    setWindowTitle(QStringLiteral("Zendral -Analysis- "));
    setMinimumSize(612, 459);
    shell::silverBackground(this);

    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    openFileAction = file->addAction(QStringLiteral("Open file..."));
    closeFileAction = file->addAction(QStringLiteral("Close file..."));
    QMenu* graphic = menuBar()->addMenu(QStringLiteral("Graphic"));
    cutAction = graphic->addAction(QStringLiteral("Cut"));
    profileAction = graphic->addAction(QStringLiteral("Profile"));
    threeDAction = graphic->addAction(QStringLiteral("3D"));
    notepadAction = menuBar()->addAction(QStringLiteral("Notepad"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    statusLine = new QLineEdit(QString::fromLatin1(kNoOpenedFile), central);
    layout->addWidget(statusLine);
    // The chart is built on the series member; code that changes series calls chart->refresh() to
    // show the change.
    chart = new charts::SurfaceChart(series, central);
    chart->setDecimalSeparator(context_.regional.decimalSeparator);
    chart->setAxisTitles(QStringLiteral("nm"), QStringLiteral("msecs"));
    chart->setChart3DPercent(50);
    chart->setPaletteIndex(3);
    toolbar = new charts::ChartToolbar(*chart, central);
    layout->addWidget(toolbar);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* chartGroup = new QGroupBox(QStringLiteral("Chart"), central);
    auto* chartLayout = new QVBoxLayout(chartGroup);
    fileDrawButton = new QPushButton(QStringLiteral("FileDraw"), chartGroup);
    statisticsButton = new QPushButton(QStringLiteral("Statistics"), chartGroup);
    statisticsButton->setToolTip(QStringLiteral("Chart parameters"));
    clearButton = new QPushButton(QStringLiteral("Clear"), chartGroup);
    clearButton->setToolTip(QStringLiteral("Clear chart"));
    clearPaletteBox = new QCheckBox(QStringLiteral("Clear Palette"), chartGroup);
    clearPaletteBox->setToolTip(QStringLiteral("Resets colour ranges when checked "));
    // All four start disabled: FileDraw waits for openFile, and the other three wait for
    // surfaceDrawn.
    for (QWidget* w :
         std::initializer_list<QWidget*>{fileDrawButton, statisticsButton, clearButton, clearPaletteBox}) {
        chartLayout->addWidget(w);
        w->setEnabled(false);
    }
    left->addWidget(chartGroup);
    auto* misc = new QGroupBox(QStringLiteral("Misc"), central);
    auto* miscLayout = new QVBoxLayout(misc);
    testDrawButton = new QPushButton(QStringLiteral("TestDraw"), misc);
    testDrawButton->setToolTip(QStringLiteral("Draws random function"));
    miscLayout->addWidget(testDrawButton);
    left->addWidget(misc);
    left->addStretch(1);
    left->addWidget(new QLabel(QStringLiteral("3D PERCENT"), central));
    percentEdit = new QLineEdit(central);
    left->addWidget(percentEdit);
    depthSlider = new QSlider(Qt::Horizontal, central);
    // The slider starts at 0; depthChanged raises its minimum to 1 on the first move.
    depthSlider->setRange(0, 10);
    depthSlider->setValue(0);
    depthSlider->setTickPosition(QSlider::TicksBelow);
    left->addWidget(depthSlider);
    auto* leftPanel = new QWidget(central);
    leftPanel->setLayout(left);
    leftPanel->setFixedWidth(150);
    body->addWidget(leftPanel);
    body->addWidget(chart, 1);
    layout->addLayout(body, 1);
    setCentralWidget(central);

    openDialog.filter = QString::fromLatin1(shell::kTextFilesFilter);

    chartMenu = new QMenu(this);
    openNewFileAction = chartMenu->addAction(QStringLiteral("Open new file"));
    editChartAction = chartMenu->addAction(QStringLiteral("Edit chart"));
    statisticsAction = chartMenu->addAction(QStringLiteral("Statistics"));
    chartCutAction = chartMenu->addAction(QStringLiteral("Cut"));
    chartProfileAction = chartMenu->addAction(QStringLiteral("Profile"));
    clearAction = chartMenu->addAction(QStringLiteral("Clear"));
    clearPaletteAction = chartMenu->addAction(QStringLiteral("Clear palette"));
    connect(chart, &charts::SurfaceChart::popupRequested, this,
            [this](const QPoint& at) { chartMenu->popup(at); });

    using shell::onEvent;
    onEvent(openFileAction, &QAction::triggered, this, [this] { openFile(); });
    onEvent(closeFileAction, &QAction::triggered, this, [this] { closeFile(); });
    onEvent(cutAction, &QAction::triggered, this, [this] { openCutMenu(); });
    onEvent(profileAction, &QAction::triggered, this, [this] { openProfileWindow(); });
    onEvent(notepadAction, &QAction::triggered, this, [this] { openNotepad(); });
    onEvent(threeDAction, &QAction::triggered, this, [this] { openThreeD(); });
    onEvent(fileDrawButton, &QPushButton::clicked, this, [this] { fileDraw(); });
    onEvent(statisticsButton, &QPushButton::clicked, this, [this] { showStatistics(); });
    onEvent(clearButton, &QPushButton::clicked, this, [this] { clearChart(); });
    onEvent(testDrawButton, &QPushButton::clicked, this, [this] { testDraw(); });
    onEvent(depthSlider, &QSlider::valueChanged, this, [this] { depthChanged(); });
    // This signal carries three values, so it is connected directly and wrapped in shell::guard
    // rather than going through onEvent.
    connect(chart, &charts::SurfaceChart::seriesClicked, this, [this](double x, double value, double z) {
        shell::guard(this, [&] { chartClicked(x, value, z); });
    });
    // The popup's items act on this window, whose chart was right-clicked.
    onEvent(openNewFileAction, &QAction::triggered, this, [this] { openFile(); });
    onEvent(editChartAction, &QAction::triggered, this, [this] { toolbar->pressEdit(); });
    onEvent(statisticsAction, &QAction::triggered, this, [this] { showStatistics(); });
    onEvent(chartCutAction, &QAction::triggered, this, [this] { openCutMenu(); });
    onEvent(chartProfileAction, &QAction::triggered, this, [this] { openProfileWindow(); });
    onEvent(clearAction, &QAction::triggered, this, [this] { clearChart(); });
    // clearChart reads the box, so the box is ticked for the call and left unticked afterwards,
    // whatever it was before.
    onEvent(clearPaletteAction, &QAction::triggered, this, [this] {
        clearPaletteBox->setChecked(true);
        clearChart();
        clearPaletteBox->setChecked(false);
    });
    shell::centreOnScreen(this);
}

// This returns the newest recorded analysis window, or this one when the registry holds none.
AnalysisWindow* AnalysisWindow::newest() const {
    AnalysisWindow* window = context_.windows.latest<AnalysisWindow>();
    return window ? window : const_cast<AnalysisWindow*>(this);
}

void AnalysisWindow::openFile() {
    // A cancelled dialog changes nothing.
    if (!shell::DialogService::instance().execOpen(this, openDialog)) return;
    context_.analysis.OpenedFile = openDialog.fileName.toStdString();
    statusLine->setText(openDialog.fileName);
    // The placeholder text is never taken as a file, so FileDraw stays off for it and for an empty
    // name, though OpenedFile is still set.
    if (!openDialog.fileName.isEmpty() && openDialog.fileName != QLatin1String(kNoOpenedFile))
        fileDrawButton->setEnabled(true);
}

void AnalysisWindow::closeFile() {
    context_.analysis.OpenedFile = kNoOpenedFile;
    for (QWidget* w :
         std::initializer_list<QWidget*>{clearButton, clearPaletteBox, statisticsButton, fileDrawButton})
        w->setEnabled(false);
    // clearChart writes its own status and obeys a ticked Clear Palette box; the next line then
    // puts the placeholder back in the status line.
    clearChart();
    statusLine->setText(QString::fromLatin1(kNoOpenedFile));
}

void AnalysisWindow::setDepthSliderPosition(int position) {
    depthSlider->setValue(position);
}

void AnalysisWindow::fileDraw() {
    {
        RefreshOnExit refresh{chart};
        // Points are added to whatever series already holds, and Clear empties it. If plotting
        // throws, the chart still refreshes but surfaceDrawn is skipped, so the buttons stay as
        // they were.
        plotMatrixFile(context_.analysis.OpenedFile, series);
    }
    surfaceDrawn(QStringLiteral("Chart plotted"));
}

void AnalysisWindow::testDraw() {
    // The test surface has no statistics yet, so the shared ones are zeroed.
    context_.analysis.MaxZ = context_.analysis.MinZ = context_.analysis.MedZ = 0;
    addTestSurface(series);
    chart->refresh();
    surfaceDrawn(QStringLiteral("Test Function"));
}

void AnalysisWindow::surfaceDrawn(const QString& status) {
    chart->setChart3DPercent(50);
    // Moving the slider to 5 fires depthChanged, which sets 50% again and writes "3D modified".
    // Setting the status last keeps this method's text. If the slider is already at 5, no signal
    // comes.
    setDepthSliderPosition(5);
    for (QWidget* w : std::initializer_list<QWidget*>{clearButton, clearPaletteBox, statisticsButton})
        w->setEnabled(true);
    statusLine->setText(status);
}

void AnalysisWindow::clearChart() {
    series.clear();
    chart->refresh();
    clearButton->setEnabled(false);
    statisticsButton->setEnabled(false);
    // The box is read before it is disabled; disabling does not untick it.
    const bool clearPalette = clearPaletteBox->isChecked();
    if (clearPalette) series.clearPalette();
    clearPaletteBox->setEnabled(false);
    statusLine->setText(clearPalette ? QStringLiteral("Empty data, palette cleared")
                                     : QStringLiteral("Empty data"));
}

void AnalysisWindow::depthChanged() {
    {
        // From the first change on the range is 1 to 10.
        const QSignalBlocker quiet(depthSlider);
        depthSlider->setTickInterval(1);
        depthSlider->setMinimum(1);
    }
    // The value is read after the minimum is raised, so a move to 0 comes out as 1. Position 1
    // gives "10%" and 10 gives "100%".
    const int position = depthSlider->value();
    percentEdit->setText(QString::number(position * 10) + QLatin1Char('%'));
    chart->setChart3DPercent(position * 10);
    statusLine->setText(QStringLiteral("3D modified"));
}

void AnalysisWindow::openNotepad() {
    for (const char* editor : kTextEditors) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(editor));
        if (!path.isEmpty()) {
            // The editor is started with no arguments and is not waited for. The status reports
            // "Notepad opened" even when no editor is found.
            QProcess::startDetached(path, {});
            break;
        }
    }
    statusLine->setText(QStringLiteral("Notepad opened"));
}

MatrixFileSize AnalysisWindow::file_size(const QString& name) {
    const MatrixFileSize size = analysis::file_size(name.toStdString());
    statusLine->clear();
    return size;
}

void AnalysisWindow::showStatistics() {
    // The results are stored in the shared state before the window is made, then written into its
    // edits after show().
    const SurfaceStatistics s = statistics(series);
    AnalysisState& state = context_.analysis;
    state.MaxZ = s.max;
    state.MinZ = s.min;
    state.MedZ = s.mean;
    auto* window = new StatisticsWindow(context_, *this, this);
    context_.windows.record(window, "Form3");
    window->show();
    window->maxEdit->setText(shell::realText(state.MaxZ, context_.regional.decimalSeparator));
    window->minEdit->setText(shell::realText(state.MinZ, context_.regional.decimalSeparator));
    window->meanEdit->setText(shell::realText(state.MedZ, context_.regional.decimalSeparator));
    statusLine->setText(QStringLiteral("Statistics"));
}

void AnalysisWindow::openCutMenu() {
    // With cut mode on, the newest cut menu is brought forward and focused instead of a second one
    // being made.
    if (context_.analysis.CutActive) {
        if (CutMenu* menu = context_.windows.latest<CutMenu>()) {
            menu->raise();
            menu->activateWindow();
            menu->firstLimitEdit->setFocus();
        }
        return;
    }
    auto* menu = new CutMenu(context_, *this, this);
    context_.windows.record(menu, "Form5");
    menu->show();
    menu->firstLimitEdit->setFocus();
    // drawCut turns cut mode off again once a cut is built.
    context_.analysis.CutActive = true;
    statusLine->setText(QStringLiteral("Select cut limits"));
}

void AnalysisWindow::chartClicked(double x, double value, double z) {
    AnalysisState& state = context_.analysis;
    if (!state.CutActive) return;
    // Limits are picked on the surface that the open cut menu cuts, its own analysis window's.
    CutMenu* menu = context_.windows.latest<CutMenu>();
    // A click on another analysis window's chart, or with no cut menu, picks nothing and draws no
    // cross.
    if (!menu || !menu->cuts(*this)) return;
    const CutType type = menu->cutType();
    // Rounding is half to even: x = 3.5 gives 4 and x = 2.5 gives 2.
    const int rounded = static_cast<int>(core::roundHalfEven(x));
    if (!state.SecondClick) {
        // A new first limit drops any pick left from an earlier cut. With no cut type chosen,
        // nothing is stored, yet SecondClick still becomes true.
        state.FirstPick.reset();
        if (type == CutType::X) {
            statusLine->setText(QStringLiteral("X1=%1").arg(rounded));
            menu->firstLimitEdit->setText(QString::number(rounded));
            state.FirstPick = x;
        } else if (type == CutType::Y) {
            // For a Y cut, the click's x picks the data column and its value picks the row,
            // through searchzvalue.
            const int row = searchzvalue(series, rounded, value);
            statusLine->setText(QStringLiteral("Y1=%1").arg(row));
            menu->firstLimitEdit->setText(QString::number(row));
            state.FirstPick = row;
        }
        state.SecondClick = true;
    } else {
        // Limits picked from right to left give the cut that picking them from left to right gives: the
        // smaller limit comes first, and it is the X limit that is rounded, the larger one truncated. Only
        // a first limit picked for this cut, with this cut type, counts.
        if (type == CutType::X) {
            // Without a stored first pick, this click stands for both limits. For example, with a
            // first click at 3.5 and a second at 1.2, low 1.2 rounds to 1 and high 3.5 truncates
            // to 3. The second click lies left of the first, so X1 is rewritten to 1, giving "X1=1
            // ,X2=3", the same as clicking 1.2 and then 3.5.
            const double firstPick = state.FirstPick.value_or(x);
            const double low = std::min(x, firstPick), high = std::max(x, firstPick);
            const int first = static_cast<int>(core::roundHalfEven(low));
            const int second = static_cast<int>(std::trunc(high));
            if (x < firstPick) {
                statusLine->setText(QStringLiteral("X1=%1").arg(first));
                menu->firstLimitEdit->setText(QString::number(first));
            }
            statusLine->setText(statusLine->text() + QStringLiteral(" ,X2=%1").arg(second));
            menu->secondLimitEdit->setText(QString::number(second));
        } else if (type == CutType::Y) {
            const int row = searchzvalue(series, rounded, value);
            // The first row was stored as a double holding a whole number, so the cast gives it
            // back exactly.
            const int firstRow = state.FirstPick ? static_cast<int>(*state.FirstPick) : row;
            const int second = std::max(row, firstRow);
            if (row < firstRow) {
                statusLine->setText(QStringLiteral("Y1=%1").arg(row));
                menu->firstLimitEdit->setText(QString::number(row));
            }
            statusLine->setText(statusLine->text() + QStringLiteral(" ,Y2=%1").arg(second));
            menu->secondLimitEdit->setText(QString::number(second));
        }
        // Both are reset so that the next click starts a new pair.
        state.FirstPick.reset();
        state.SecondClick = false;
    }
    // Every click draws a cross at the point clicked; every third click first wipes the two before it.
    if (state.CrossCount == 2) {
        state.CrossCount = 0;
        chart->redrawFromImage();
    }
    if (state.CrossCount < 2) {
        chart->drawCross(x, value, z);
        ++state.CrossCount;
    }
}

void AnalysisWindow::drawCut(CutType type, int first, int second) {
    // This throws before any window is made, so a refused band leaves cut mode and the menu as
    // they are.
    requireCutBand(type, first, second);
    auto* cut = new CutWindow(context_, *this, this);
    context_.windows.record(cut, "Form4");
    cut->show();
    {
        // If buildCut throws, the cut window keeps the points added so far. The lines after this
        // scope then do not run, so cut mode stays on and the menu stays open.
        RefreshOnExit refresh{cut->chart};
        buildCut(series, type, first, second, cut->series);
    }
    context_.analysis.CutActive = false;
    if (CutMenu* menu = context_.windows.latest<CutMenu>()) {
        context_.windows.forget<CutMenu>();
        menu->hide();
        // deleteLater leaves the deletion to the event loop, so a menu whose own click handler led
        // here is not destroyed under that handler.
        menu->deleteLater();
    }
    statusLine->setText(QStringLiteral("Your Cut,Thanks"));
}

void AnalysisWindow::openThreeD() {
    // What opens is decided by the function that start-up placed in links_.
    links_.openThreeD(*this);
}

void AnalysisWindow::openProfileWindow() {
    auto* window = new ProfileWindow(context_, *this, this);
    context_.windows.record(window, "Form6");
    // exec() runs the profile dialog modally and returns when it closes.
    window->exec();
}

AnalysisWindow* openAnalysisWindow(shell::AppContext& context, AnalysisLinks links, QWidget* owner) {
    auto* window = new AnalysisWindow(context, std::move(links), owner);
    context.windows.record(window, "Form1");
    // At its size and place before it is shown: a window made larger or moved once on the screen shows the
    // windows beneath where it grew or stood until it is painted there, which a computation that opens it
    // (the automatic run) may leave for a while.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The window takes four fifths of the primary screen, rounded; 1920 × 1080 gives 1536 ×
        // 864.
        window->resize(static_cast<int>(std::lround(screen->size().width() * 4 / 5.0)),
                       static_cast<int>(std::lround(screen->size().height() * 4 / 5.0)));
        shell::centreOnScreen(window);
        // Not shown yet, the window is placed by the corner of its frame: it goes back by as much as a
        // shown window's frame stands out, so that the window itself stands where it does once shown.
        if (owner && owner->isVisible())
            window->move(window->pos() - (owner->geometry().topLeft() - owner->frameGeometry().topLeft()));
    }
    window->show();
    return window;
}

} // namespace zendral::analysis
