/*
 * Holds the cut menu and the cut window. The menu reads two integer limits and a cut type and
 * passes them to the opener surface's drawCut. It also sets the shared cut-mode state in
 * context_.analysis (CutActive, SecondClick, FirstPick): building the menu turns cut mode on, and
 * closing it turns cut mode off. The cut window plots a cut as a surface chart, and "Save data"
 * writes that series to a text file. The saved path is then shown through the opener's
 * newestAnalysis.
 */
#include "analysis/ui/CutWindows.h"

#include "core/TextFile.h"
#include "shell/ErrorHandler.h"
#include "shell/FieldText.h"
#include "shell/WindowLook.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace zendral::analysis {

CutMenu::CutMenu(shell::AppContext& context, AnalysisSurface& opener, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , firstLimitEdit(new QLineEdit(this))
    , secondLimitEdit(new QLineEdit(this))
    , xCutRadio(new QRadioButton(QStringLiteral("X cut (nm)"), this))
    , yCutRadio(new QRadioButton(QStringLiteral("Y cut (msecs)"), this))
    , cutButton(new QPushButton(QStringLiteral("Cut"), this))
    , context_(context)
    , opener_(opener) {
    setWindowTitle(QStringLiteral("Zendral - Cut Menu"));
    setFixedSize(298, 173);
    shell::silverBackground(this);
    firstLimitEdit->setToolTip(QStringLiteral("Integer axis value"));
    secondLimitEdit->setToolTip(QStringLiteral("Integer axis value"));
    xCutRadio->setToolTip(QStringLiteral("Shows data between two X values"));
    yCutRadio->setToolTip(QStringLiteral("Shows data between two Y values"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Values"), this), 0, 0);
    layout->addWidget(firstLimitEdit, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("To:"), this), 2, 0);
    layout->addWidget(secondLimitEdit, 3, 0);
    auto* type = new QGroupBox(QStringLiteral("Cut Type"), this);
    auto* typeLayout = new QVBoxLayout(type);
    typeLayout->addWidget(xCutRadio);
    typeLayout->addWidget(yCutRadio);
    layout->addWidget(type, 0, 1, 3, 1);
    layout->addWidget(cutButton, 3, 1);
    // Creating a cut menu starts cut mode with the first limit next.
    context_.analysis.CutActive = true;
    context_.analysis.SecondClick = false;
    context_.analysis.FirstPick.reset();
    // Limits are limits of one cut type: choosing a cut type forgets a first limit picked before, and the
    // next click on the surface picks the first limit again; a change from one cut type to the other also
    // empties both limits, typed or picked.
    for (QRadioButton* radio : {xCutRadio, yCutRadio})
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            // Each switch between radios sends two toggled signals, one with false from the radio
            // being unchecked. Only the newly checked radio goes on, so the reset runs once per
            // change.
            if (!checked) return;
            // chosen_ is None only before the first choice, so picking a type the first time keeps
            // limits already typed. Going from X with limits 10 and 20 to Y clears both fields.
            if (chosen_ != CutType::None && chosen_ != cutType()) {
                firstLimitEdit->clear();
                secondLimitEdit->clear();
            }
            // Remembering the type here lets the next toggle tell a real change of type from a
            // repeat.
            chosen_ = cutType();
            context_.analysis.FirstPick.reset();
            context_.analysis.SecondClick = false;
        });
    shell::onEvent(cutButton, &QPushButton::clicked, this, [this] { cut(); });
}

CutType CutMenu::cutType() const {
    // Y is tested before X. If neither radio is checked, the result is None, and cut() passes that
    // on to drawCut unchanged.
    return yCutRadio->isChecked() ? CutType::Y : xCutRadio->isChecked() ? CutType::X : CutType::None;
}

void CutMenu::cut() {
    // Both limits are read when Cut is pressed, so typed and picked values count alike. They go to
    // drawCut in field order, without sorting.
    const int first = shell::integerOf(firstLimitEdit);
    const int second = shell::integerOf(secondLimitEdit);
    opener_.drawCut(cutType(), first, second);
}

void CutMenu::closeEvent(QCloseEvent* event) {
    // Ends the cut mode that the constructor started, before the base class handles the close.
    context_.analysis.CutActive = false;
    QWidget::closeEvent(event);
}

CutWindow::CutWindow(shell::AppContext& context, AnalysisSurface& opener, QWidget* owner)
    : QWidget(owner,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)
    , context_(context)
    , opener_(opener) {
    setWindowTitle(QStringLiteral("Zendral - Cut"));
    setMinimumSize(612, 459);
    resize(700, 520);
    // The chart draws from the series member, which is built before the constructor body runs.
    chart = new charts::SurfaceChart(series, this);
    chart->setDecimalSeparator(context_.regional.decimalSeparator);
    chart->setTitle(QStringLiteral("Cut"));
    chart->setAxisTitles(QStringLiteral("nm"), QStringLiteral("msecs"));
    chart->setChart3DPercent(50);
    chart->setPaletteIndex(2);
    toolbar = new charts::ChartToolbar(*chart, this);
    // The button is parented to the toolbar and placed after a separator, next to the chart tools.
    saveDataButton = new QPushButton(QStringLiteral("Save data"), toolbar);
    toolbar->addSeparator();
    toolbar->addWidget(saveDataButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolbar);
    layout->addWidget(chart, 1);
    saveDialog.filter = QStringLiteral("Text file (*.txt)");
    shell::onEvent(saveDataButton, &QPushButton::clicked, this, [this] { saveDataClick(); });
}

void CutWindow::saveCut() {
    // A cancelled save dialog writes nothing and leaves the status line as it is.
    if (!shell::DialogService::instance().execSave(this, saveDialog)) return;
    // ".txt" is always added to the chosen name, so a typed "cut" becomes "cut.txt".
    const QString name = saveDialog.fileName + QStringLiteral(".txt");
    // The text uses the regional decimal separator, the same one the chart displays with. Write
    // failures are reported as InputOutput errors.
    core::writeWholeFile(name.toStdString(), cutFileText(series, context_.regional.decimalSeparator),
                         core::WriteErrors::InputOutput);
    opener_.newestAnalysis().showStatus(QStringLiteral("Saved at ") + name);
}

} // namespace zendral::analysis
