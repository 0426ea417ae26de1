/*
 * The statistics window lays out three labelled value fields over a "Locate" row of X, Y and Z
 * fields. The value fields are only created and placed here. locate reads the typed X and Y, looks
 * up the opener's surface at the matching cell and shows that value in the Z field using the
 * regional decimal separator.
 */
#include "analysis/ui/StatisticsWindow.h"

#include "shell/ErrorHandler.h"
#include "shell/FieldText.h"
#include "shell/WindowLook.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace zendral::analysis {

StatisticsWindow::StatisticsWindow(shell::AppContext& context, AnalysisSurface& opener, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , maxEdit(new QLineEdit(this))
    , minEdit(new QLineEdit(this))
    , meanEdit(new QLineEdit(this))
    , locateButton(new QPushButton(QStringLiteral("Locate"), this))
    , locateXEdit(new QLineEdit(this))
    , locateYEdit(new QLineEdit(this))
    , locateZEdit(new QLineEdit(this))
    , context_(context)
    , opener_(opener) {
    setWindowTitle(QStringLiteral("Zendral - Statistics"));
    setMinimumSize(345, 194);
    setMaximumSize(347, 198);
    resize(346, 196);
    shell::silverBackground(this);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setHorizontalSpacing(4);
    // Each caption sits in a raised panel in column 0, and its field spans columns 1 to 5.
    const std::pair<const char*, QLineEdit*> values[] = {
        {"MaxZValue=", maxEdit}, {"MinZValue=", minEdit}, {"MedZValue=", meanEdit}};
    int row = 0;
    for (const auto& [caption, edit] : values) {
        auto* panel = new QLabel(QString::fromLatin1(caption), this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        layout->addWidget(panel, row, 0);
        layout->addWidget(edit, row++, 1, 1, 5);
    }
    layout->addWidget(locateButton, row, 0);
    const std::pair<const char*, QLineEdit*> position[] = {
        {"X=", locateXEdit}, {"Y=", locateYEdit}, {"Z=", locateZEdit}};
    // The position takes a few digits; the value found takes the room a 15-digit number needs.
    auto* place = new QHBoxLayout;
    place->setSpacing(4);
    for (const auto& [caption, edit] : position) {
        place->addWidget(new QLabel(QString::fromLatin1(caption), this));
        // Of the three position fields, only the Z field stretches to take the rest of the row.
        place->addWidget(edit, edit == locateZEdit ? 1 : 0);
    }
    for (QLineEdit* edit : {locateXEdit, locateYEdit})
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 10);
    layout->addLayout(place, row + 1, 0, 1, 6);
    shell::onEvent(locateButton, &QPushButton::clicked, this, [this] { locate(); });
}

void StatisticsWindow::locate() {
    // The typed position is one lower than the index valueAt takes: typing X = 0 and Y = 0 reads
    // valueAt(1, 1).
    const int x = shell::integerOf(locateXEdit) + 1;
    const int y = shell::integerOf(locateYEdit) + 1;
    const double value = opener_.surface().valueAt(x, y);
    locateZEdit->setText(shell::realText(value, context_.regional.decimalSeparator));
}

} // namespace zendral::analysis
