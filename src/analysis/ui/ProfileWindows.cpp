/*
 * The profile dialog reads two limits, a position and an X or Y choice, and turns the surface of
 * the analysis window that opened it into a line chart or a text file; it can also draw a text
 * file chosen earlier. Every draw goes through newChartWindow, which opens a new
 * ProfileChartWindow beside the dialog and counts the windows it has made so that each stands a
 * step further along. The points come from forEachProfilePoint and are written with profileText or
 * read back with readProfileText. The path of the opened profile lives in the shared context,
 * where openProfile stores it and drawOpenedProfile reads it.
 */
#include "analysis/ui/ProfileWindows.h"

#include "core/Errors.h"
#include "core/TextFile.h"
#include "shell/ErrorHandler.h"
#include "shell/FieldText.h"
#include "shell/WindowLook.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace zendral::analysis {

ProfileWindow::ProfileWindow(shell::AppContext& context, AnalysisSurface& opener, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , firstLimitEdit(new QLineEdit(this))
    , secondLimitEdit(new QLineEdit(this))
    , positionEdit(new QLineEdit(this))
    , xProfileRadio(new QRadioButton(QStringLiteral("X profile (nm)"), this))
    , yProfileRadio(new QRadioButton(QStringLiteral("Y profile (msecs)"), this))
    , drawButton(new QPushButton(QStringLiteral("Draw current profile"), this))
    , saveButton(new QPushButton(QStringLiteral("Save profile data:"), this))
    , openButton(new QPushButton(QStringLiteral("Open profile:"), this))
    , openedEdit(new QLineEdit(QStringLiteral("No opened profile"), this))
    , drawOpenedButton(new QPushButton(QStringLiteral("Draw opened profile"), this))
    , context_(context)
    , opener_(opener) {
    setWindowTitle(QStringLiteral("Zendral -Profile"));
    // The minimum and maximum sizes pin the dialog to about 298 x 321, with a pixel or two of
    // slack either way.
    setMinimumSize(297, 320);
    setMaximumSize(299, 323);
    resize(298, 321);
    shell::silverBackground(this);
    // Tight margins: every control keeps its natural height within the window's small size.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);
    auto* data = new QGroupBox(QStringLiteral("Profile data"), this);
    auto* dataLayout = new QGridLayout(data);
    dataLayout->setContentsMargins(6, 2, 6, 4);
    dataLayout->setVerticalSpacing(1);
    dataLayout->addWidget(new QLabel(QStringLiteral("Limit 1 value::"), data), 0, 0);
    dataLayout->addWidget(firstLimitEdit, 1, 0);
    dataLayout->addWidget(new QLabel(QStringLiteral("Limit value 2:"), data), 0, 1);
    dataLayout->addWidget(secondLimitEdit, 1, 1);
    dataLayout->addWidget(new QLabel(QStringLiteral("Position:"), data), 2, 0);
    dataLayout->addWidget(positionEdit, 3, 0);
    layout->addWidget(data);
    auto* type = new QGroupBox(QStringLiteral("Profile type"), this);
    auto* typeLayout = new QHBoxLayout(type);
    typeLayout->setContentsMargins(6, 2, 6, 2);
    typeLayout->addWidget(xProfileRadio);
    typeLayout->addWidget(yProfileRadio);
    layout->addWidget(type);
    layout->addWidget(drawButton);
    layout->addWidget(saveButton);
    layout->addWidget(openButton);
    layout->addWidget(openedEdit);
    layout->addWidget(drawOpenedButton);
    // In a QDialog, push buttons are auto-default, so Enter in a line edit would press one;
    // switching that off keeps Enter from drawing or saving.
    for (QPushButton* b : {drawButton, saveButton, openButton, drawOpenedButton})
        b->setAutoDefault(false);
    // Both file dialogs offer text files; saveProfile adds the ".txt" extension itself.
    openDialog.filter = saveDialog.filter = QString::fromLatin1(shell::kTextFilesFilter);
    shell::onEvent(drawButton, &QPushButton::clicked, this, [this] { drawProfile(); });
    shell::onEvent(saveButton, &QPushButton::clicked, this, [this] { saveProfile(); });
    shell::onEvent(openButton, &QPushButton::clicked, this, [this] { openProfile(); });
    shell::onEvent(drawOpenedButton, &QPushButton::clicked, this, [this] { drawOpenedProfile(); });
}

ProfileType ProfileWindow::profileType() const {
    // When neither button is checked the type is None, and it is passed on to forEachProfilePoint
    // as it is.
    return xProfileRadio->isChecked()   ? ProfileType::X
           : yProfileRadio->isChecked() ? ProfileType::Y
                                        : ProfileType::None;
}

ProfileChartWindow* ProfileWindow::newChartWindow() {
    auto* window = new ProfileChartWindow(this);
    window->chart->setDecimalSeparator(context_.regional.decimalSeparator);
    context_.windows.record(window, "Form7");
    // Beside the profile window, which stays in sight: to its right, else to its left; where neither side
    // has room, the profile window moves left as far as the two need. Each further chart stands a step
    // down and to the right of the one before. (A window's place is its frame's.)
    window->resize(window->minimumSize());
    const QMargins frame = shell::frameMargins(this);
    QRect profile = geometry().marginsAdded(frame);
    const QRect screen = this->screen()->availableGeometry();
    // The step cycles through 0, 24, …, 168 pixels, so the ninth chart is back at the first
    // chart's place. The width is the chart's frame width plus that step.
    const int gap = 4, step = 24 * (chartWindows_++ % 8);
    const int width = window->width() + frame.left() + frame.right() + step;
    int x = profile.right() + 1 + gap + step;
    // The left side of this test is the right edge of the stepped chart's frame. For example, with
    // a screen of 0…1919, a dialog frame ending at 1809, step 0 and a chart 630 wide: x = 1814,
    // and 1814 + 630 = 2444 > 1920, so the chart goes to the left of the dialog at 1500 − 4 − 630
    // = 866.
    if (x + width - step > screen.right() + 1) {
        if (profile.left() - gap - width >= screen.left()) {
            x = profile.left() - gap - width;
        } else {
            // The dialog moves left just far enough for itself, the gap and the chart to fit
            // before the screen's right edge, but never past the screen's left edge.
            profile.moveLeft(std::max(screen.left(), screen.right() + 1 - (profile.width() + gap + width)));
            // For a top-level widget, move() places the frame, which is why the profile rectangle
            // was widened by the frame margins.
            move(profile.topLeft());
            x = profile.right() + 1 + gap + step;
        }
    }
    window->move(x, profile.top() + step);
    window->show();
    window->chart->clear();
    return window;
}

void ProfileWindow::drawProfile() {
    const int first = shell::integerOf(firstLimitEdit);
    const int second = shell::integerOf(secondLimitEdit);
    const int position = shell::integerOf(positionEdit);
    // The chart window opens before any point is read. If forEachProfilePoint throws partway, the
    // window stays open with the points it already received.
    ProfileChartWindow* window = newChartWindow();
    forEachProfilePoint(opener_.surface(), profileType(), first, second, position,
                        [window](int x, double v) { window->chart->addXY(x, v); });
}

void ProfileWindow::saveProfile() {
    if (!shell::DialogService::instance().execSave(this, saveDialog)) return;
    // The extension is always appended: "data" becomes "data.txt", and a typed "data.txt" becomes
    // "data.txt.txt".
    const std::string name = (saveDialog.fileName + QStringLiteral(".txt")).toStdString();
    // The limits are read before the file is written, so that a bad limit leaves an earlier file of the
    // name as it was.
    const int first = shell::integerOf(firstLimitEdit);
    const int second = shell::integerOf(secondLimitEdit);
    const int position = shell::integerOf(positionEdit);
    std::vector<double> values;
    // The lambda holds values by reference, so it writes whatever has been collected at the moment
    // it is called.
    auto write = [&] {
        core::writeWholeFile(name, profileText(values, context_.regional.decimalSeparator),
                             core::WriteErrors::InputOutput);
    };
    // Only a ZendralError is caught, so that the partial file is written and the error is then
    // rethrown to the caller. Any other exception leaves the file untouched.
    try {
        forEachProfilePoint(opener_.surface(), profileType(), first, second, position,
                            [&values](int, double v) { values.push_back(v); });
    } catch (const core::ZendralError&) {
        write(); // the values read before a missing cell are written too
        throw;
    }
    write();
}

void ProfileWindow::openProfile() {
    // A cancelled dialog leaves the stored path and the text shown unchanged.
    if (!shell::DialogService::instance().execOpen(this, openDialog)) return;
    context_.analysis.OpenedProfilePath = openDialog.fileName.toStdString();
    openedEdit->setText(openDialog.fileName);
}

void ProfileWindow::drawOpenedProfile() {
    // The file is read before the chart window is made, so a read that throws leaves no empty
    // window behind.
    const std::string content = core::readWholeFile(context_.analysis.OpenedProfilePath);
    ProfileChartWindow* window = newChartWindow();
    // Here the chart's x values are the indices that readProfileText gives, not surface
    // coordinates.
    readProfileText(content, [window](int i, double v) { window->chart->addXY(i, v); });
}

// Qt::Window makes the chart a separate top-level window that the profile dialog owns.
ProfileChartWindow::ProfileChartWindow(QWidget* owner)
    : QWidget(owner, Qt::Window)
    , chart(new charts::LineChart(this))
    , toolbar(new charts::ChartToolbar(*chart, this)) {
    setWindowTitle(QStringLiteral("Zendral -DrawProfile"));
    setMinimumSize(612, 459);
    chart->setTitle(QStringLiteral("Profile"));
    chart->setLineColor(Qt::blue);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolbar);
    // A stretch factor of 1 gives the chart all the spare height, while the toolbar keeps its
    // natural height.
    layout->addWidget(chart, 1);
}

} // namespace zendral::analysis
