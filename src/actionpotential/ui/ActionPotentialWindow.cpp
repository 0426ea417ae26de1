#include "actionpotential/ui/ActionPotentialWindow.h"

#include "actionpotential/ui/ActionPotentialProgressWindow.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "shell/Computation.h"
#include "shell/ErrorHandler.h"
#include "shell/PaintNow.h"
#include "shell/WindowLook.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace zendral::actionpotential {

ActionPotentialWindow::ActionPotentialWindow(shell::AppContext& context, QWidget* owner)
    : QMainWindow(owner, Qt::Window)
    , context_(context) {
    setWindowTitle(QStringLiteral("Zendral - Action Potential"));
    shell::silverBackground(this);

    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    exitAction = file->addAction(QStringLiteral("Exit"));
    runAction = menuBar()->addAction(QStringLiteral("Run"));
    saveAction = menuBar()->addAction(QStringLiteral("Save"));

    // The parameters in their group boxes, in each box in its own order. The boxes go down two columns in
    // their order, the first column taking boxes until it holds half of the parameters, so that both
    // columns fit the window's height.
    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    QVBoxLayout* boxColumns[] = {new QVBoxLayout, new QVBoxLayout};
    int inFirstColumn = 0;
    std::map<std::string, std::vector<int>> byGroup;
    for (int k = 0; k < kApParameterCount; ++k)
        byGroup[kApParameters[k].group].push_back(k);
    const auto texts = defaultApTexts(context_.regional.decimalSeparator);
    for (const char* group : kApGroups) {
        std::vector<int>& members = byGroup[group];
        std::sort(members.begin(), members.end(),
                  [](int a, int b) { return kApParameters[a].groupOrder < kApParameters[b].groupOrder; });
        auto* box = new QGroupBox(QString::fromLatin1(group), central);
        auto* form = new QFormLayout(box);
        form->setVerticalSpacing(3);
        for (const int k : members) {
            auto* edit = new QLineEdit(QString::fromStdString(texts[k]), box);
            edit->setObjectName(QStringLiteral("Edit%1").arg(kApParameters[k].edit));
            edit->setMaximumWidth(110);
            form->addRow(QString::fromLatin1(kApParameters[k].label), edit);
            edits_[k] = edit;
        }
        const bool first = inFirstColumn < kApParameterCount / 2;
        if (first) inFirstColumn += static_cast<int>(members.size());
        boxColumns[first ? 0 : 1]->addWidget(box);
    }
    for (QVBoxLayout* column : boxColumns) {
        column->addStretch(1);
        columns->addLayout(column);
    }

    auto* charts = new QVBoxLayout;
    membraneChart = new charts::LineChart(central);
    membraneChart->setTitle(QStringLiteral("FIBER ACTION POTENTIAL"));
    membraneChart->setAxisTitles(QStringLiteral("Time (ms)"), QStringLiteral("Voltage (mV)"));
    membraneChart->setMinimumSize(400, 250);
    tubuleChart = new charts::SurfaceChart(tubuleSeries, central);
    tubuleChart->setDecimalSeparator(context_.regional.decimalSeparator);
    membraneChart->setDecimalSeparator(context_.regional.decimalSeparator);
    tubuleChart->setTitle(QStringLiteral("Tubule Action potential"));
    tubuleChart->setAxisTitles(QStringLiteral("Time (ms)"), QStringLiteral("Distance"),
                               QStringLiteral("Voltage (mV)"));
    tubuleChart->setChart3DPercent(50);
    tubuleChart->setMinimumSize(400, 266);
    charts->addWidget(membraneChart, 2);
    charts->addWidget(tubuleChart, 3);
    columns->addLayout(charts, 1);
    setCentralWidget(central);
    // 970 x 614 below the menu bar, once the menu bar holds its items.
    resize(970, 614 + menuBar()->sizeHint().height());

    saveDialog.filter = QString::fromLatin1(shell::kTextFilesFilter);
    shell::onEvent(exitAction, &QAction::triggered, this, [this] { exit(); });
    shell::onEvent(runAction, &QAction::triggered, this, [this] { run(); });
    shell::onEvent(saveAction, &QAction::triggered, this, [this] { save(); });
}

QLineEdit* ActionPotentialWindow::editByName(const char* name) const {
    for (int k = 0; k < kApParameterCount; ++k)
        if (std::string_view(kApParameters[k].name) == name) return edits_[k];
    return nullptr;
}

std::array<std::string, kApParameterCount> ActionPotentialWindow::texts() const {
    std::array<std::string, kApParameterCount> t;
    for (int k = 0; k < kApParameterCount; ++k)
        t[k] = edits_[k]->text().toLatin1().toStdString(); // the files are 8-bit text
    return t;
}

void ActionPotentialWindow::run() {
    const ApParameters p = convertApParameters(texts(), context_.regional.decimalSeparator);
    int NT = 0, N = 0;
    // The charts hold every value of the run once more: the tubule surface a point of about 48 bytes
    // for each value, the membrane line one for each step.
    constexpr std::uint64_t kChartBytesPerValue = 48;
    checkApRun(p, NT, N, kChartBytesPerValue);

    const shell::Computation computation;
    // A new progress window for every run, released when the run ends, also when an error ends it.
    auto progress = std::make_unique<ActionPotentialProgressWindow>(this);
    context_.windows.record(progress.get(), "Form21");
    progress->bar->setMaximum(NT);
    progress->bar->setMinimum(1);
    progress->bar->setValue(1);
    progress->show();
    shell::paintNow(progress.get());
    // The bar and the time follow every step and reach the screen once per frame of the display.
    auto report = [&](int i) {
        progress->bar->setValue(i);
        progress->timeLabel->setText(QString::fromStdString(
            core::realToText(static_cast<double>(static_cast<long double>(i) * p.Delta_T),
                             context_.regional.decimalSeparator)));
        shell::paintProgress(progress.get(), i == NT);
    };
    try {
        runActionPotential(p, results_, report);
    } catch (const core::ZendralError&) {
        // A cable step that did not settle: the steps done so far stay and are shown.
        progress.reset();
        fillCharts();
        throw;
    }
    progress.reset();
    fillCharts();
}

void ActionPotentialWindow::fillCharts() {
    // The surface's colours span the values of the run shown, not those of an earlier run.
    tubuleSeries.clear();
    tubuleSeries.clearPalette();
    const int NT = results_.StepCount;
    const int N = results_.NodeCount;
    tubuleSeries.reserve(static_cast<std::size_t>(N) * (static_cast<std::size_t>(NT) + 1));
    QList<QPointF> line;
    line.reserve(NT + 1);
    for (int i = 0; i <= NT; ++i) {
        line.append(QPointF(results_.Time[i], results_.SurfaceVoltage[0][i]));
        for (int j = 0; j < N; ++j)
            tubuleSeries.addXYZ(i, results_.TubuleVoltage[j][i], j);
    }
    membraneChart->setPoints(line);
    tubuleChart->refresh();
}

void ActionPotentialWindow::save() {
    if (results_.NodeCount == 0) throw core::ZendralError("No results to save");
    saveDialog.fileName = QStringLiteral("AP");
    saveDialog.title = QStringLiteral("Save Simulation");
    if (!shell::DialogService::instance().execSave(this, saveDialog)) return;
    saveApFiles(saveDialog.fileName.toStdString(), results_, texts(), context_.regional.decimalSeparator);
}

} // namespace zendral::actionpotential
