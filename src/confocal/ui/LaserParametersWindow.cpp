/*
 * A fixed-size dialog holds three fields (depth, radius, step) beside a tall "Done" button. "Done"
 * either hands the window to the host's scan, or, when the host reports "Auto" ticked, writes the
 * three integers into the host's parameter set and closes.
 */
#include "confocal/ui/LaserParametersWindow.h"

#include "shell/ErrorHandler.h"
#include "shell/FieldText.h"
#include "shell/WindowLook.h"

#include <QGridLayout>
#include <QLabel>

namespace zendral::confocal {

LaserParametersWindow::LaserParametersWindow(LaserHost host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , positionEdit(new QLineEdit(QStringLiteral("0"), this))
    , radiusEdit(new QLineEdit(QStringLiteral("7"), this))
    , stepEdit(new QLineEdit(QStringLiteral("6"), this))
    , doneButton(new QPushButton(QStringLiteral("Done"), this))
    , host_(std::move(host)) {
    setWindowTitle(QStringLiteral("Zendral -Laser-"));
    setFixedSize(231, 122);
    shell::silverBackground(this);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setVerticalSpacing(2);
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"Z position:", positionEdit}, {"Radium:", radiusEdit}, {"Step (x16nm):", stepEdit}};
    int row = 0;
    // Labels and fields alternate down column 0, so after the loop row is 6 and the Done button
    // spans all six rows in column 1.
    for (const auto& [text, edit] : rows) {
        layout->addWidget(new QLabel(QString::fromLatin1(text), this), row++, 0);
        layout->addWidget(edit, row++, 0);
    }
    doneButton->setMinimumHeight(80);
    layout->addWidget(doneButton, 0, 1, row, 1);
    setTabOrder(positionEdit, radiusEdit);
    setTabOrder(radiusEdit, stepEdit);
    setTabOrder(stepEdit, doneButton);
    // With autoDefault off, Return in a line edit does not press Done through the dialog's
    // default-button rule.
    doneButton->setAutoDefault(false);

    shell::centreOnScreen(this);
    shell::onEvent(doneButton, &QPushButton::clicked, this, [this] { done(); });
}

void LaserParametersWindow::done() {
    // By hand nothing is stored here: the scan reads the fields itself, and a host with no scan
    // makes Done do nothing.
    if (!host_.autoTicked()) {
        if (host_.scan) host_.scan(*this);
        return;
    }
    // All three texts convert before any is stored: a bad one leaves the stored values as they were.
    const int rad = shell::integerOf(radiusEdit);
    const int step = shell::integerOf(stepEdit);
    const int position = shell::integerOf(positionEdit);
    host_.params->LaserRad = rad;
    host_.params->LaserStep = step;
    host_.params->LaserPosition = position;
    close();
}

} // namespace zendral::confocal
