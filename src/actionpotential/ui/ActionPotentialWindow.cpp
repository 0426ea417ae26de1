#include "actionpotential/ui/TForm20.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "shell/ErrorHandler.h"
#include "shell/WindowLook.h"

#include <QElapsedTimer>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QVBoxLayout>

#include <map>

namespace zendral::actionpotential {

TForm21::TForm21(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Label1(new QLabel(this))
    , ProgressBar1(new QProgressBar(this)) {
    setWindowTitle(QStringLiteral("Running ..."));
    setFixedSize(294, 76);
    shell::silverBackground(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    ProgressBar1->setTextVisible(false);
    setEnabled(false); // it takes no input
    shell::centreOnScreen(this);
}

TForm20::TForm20(shell::AppContext& context, QWidget* owner)
    : QMainWindow(owner, Qt::Window)
    , context_(context) {
    setWindowTitle(QStringLiteral("Zendral - Action Potential"));
    resize(970, 614 + menuBar()->sizeHint().height());
    shell::silverBackground(this);

    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    Exit1 = file->addAction(QStringLiteral("Exit"));
    RUN1 = menuBar()->addAction(QStringLiteral("Run"));
    Save1 = menuBar()->addAction(QStringLiteral("Save"));

    // The parameters in their group boxes, in each box in its own order.
    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    auto* boxes = new QGridLayout;
    std::map<std::string, std::vector<int>> byGroup;
    for (int k = 0; k < kApParameterCount; ++k)
        byGroup[kApParameters[k].group].push_back(k);
    const auto texts = defaultApTexts(context_.regional.decimalSeparator);
    int place = 0;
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
        boxes->addWidget(box, place % 3, place / 3);
        ++place;
    }
    boxes->setRowStretch(3, 1);
    columns->addLayout(boxes);

    auto* charts = new QVBoxLayout;
    Chart2 = new charts::LineChart(central);
    Chart2->setTitle(QStringLiteral("FIBER ACTION POTENTIAL"));
    Chart2->setAxisTitles(QStringLiteral("Time (ms)"), QStringLiteral("Voltage (mV)"));
    Chart2->setMinimumSize(400, 250);
    Chart1 = new charts::SurfaceChart(Series1, central);
    Chart1->setTitle(QStringLiteral("Tubule Action potential"));
    Chart1->setAxisTitles(QStringLiteral("Time (ms)"), QStringLiteral("Distance"),
                          QStringLiteral("Voltage (mV)"));
    Chart1->setChart3DPercent(50);
    Chart1->setMinimumSize(400, 266);
    charts->addWidget(Chart2, 2);
    charts->addWidget(Chart1, 3);
    columns->addLayout(charts, 1);
    setCentralWidget(central);

    SaveDialog2.filter = QString::fromLatin1(shell::kTextFilesFilter);
    shell::onEvent(Exit1, &QAction::triggered, this, [this] { CloseClick(); });
    shell::onEvent(RUN1, &QAction::triggered, this, [this] { Button1Click(); });
    shell::onEvent(Save1, &QAction::triggered, this, [this] { ButtonSaveClick(); });
}

QLineEdit* TForm20::editByName(const char* name) const {
    for (int k = 0; k < kApParameterCount; ++k)
        if (std::string_view(kApParameters[k].name) == name) return edits_[k];
    return nullptr;
}

std::array<std::string, kApParameterCount> TForm20::texts() const {
    std::array<std::string, kApParameterCount> t;
    for (int k = 0; k < kApParameterCount; ++k)
        t[k] = edits_[k]->text().toLatin1().toStdString(); // the files are 8-bit text
    return t;
}

void TForm20::Button1Click() {
    const ApParameters p = convertApParameters(texts(), context_.regional.decimalSeparator);
    int NT = 0, N = 0;
    checkApRun(p, NT, N);

    auto* progress = new TForm21(this);
    context_.windows.record(progress, "Form21");
    progress->ProgressBar1->setMaximum(NT);
    progress->ProgressBar1->setMinimum(1);
    progress->ProgressBar1->setValue(1);
    progress->show();
    // The bar and the time follow every step; the window is painted again at most every 40 ms.
    QElapsedTimer sincePaint;
    sincePaint.start();
    auto report = [&](int i) {
        progress->ProgressBar1->setValue(i);
        progress->Label1->setText(QString::fromStdString(
            core::realToText(static_cast<double>(static_cast<long double>(i) * p.Delta_T),
                             context_.regional.decimalSeparator)));
        if (i == NT || sincePaint.elapsed() >= 40) {
            progress->repaint();
            sincePaint.restart();
        }
    };
    try {
        runActionPotential(p, results_, report);
    } catch (const core::ZendralError&) {
        // A cable step that did not settle: the steps done so far stay and are shown.
        progress->hide();
        fillCharts();
        throw;
    }
    progress->hide();
    fillCharts();
}

void TForm20::fillCharts() {
    Series1.clear();
    const int NT = results_.StepCount;
    const int N = results_.NodeCount;
    QList<QPointF> line;
    line.reserve(NT + 1);
    for (int i = 0; i <= NT; ++i) {
        line.append(QPointF(results_.Time[i], results_.SurfaceVoltage[0][i]));
        for (int j = 0; j < N; ++j)
            Series1.addXYZ(i, results_.TubuleVoltage[j][i], j);
    }
    Chart2->setPoints(line);
    Chart1->refresh();
}

void TForm20::ButtonSaveClick() {
    if (results_.NodeCount == 0) throw core::ZendralError("No results to save");
    SaveDialog2.fileName = QStringLiteral("AP");
    SaveDialog2.title = QStringLiteral("Save Simulation");
    if (!shell::DialogService::instance().execSave(this, SaveDialog2)) return;
    saveApFiles(SaveDialog2.fileName.toStdString(), results_, texts(), context_.regional.decimalSeparator);
}

} // namespace zendral::actionpotential
