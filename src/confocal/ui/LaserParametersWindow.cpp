#include "confocal/ui/TForm11.h"

#include "core/TextConvert.h"
#include "shell/ErrorHandler.h"
#include "shell/WindowLook.h"

#include <QGridLayout>
#include <QLabel>

namespace zendral::confocal {

TForm11::TForm11(LaserHost host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , PosEdit(new QLineEdit(QStringLiteral("0"), this))
    , RadEdit(new QLineEdit(QStringLiteral("7"), this))
    , StepEdit(new QLineEdit(QStringLiteral("6"), this))
    , DoneButton(new QPushButton(QStringLiteral("Done"), this))
    , host_(std::move(host)) {
    setWindowTitle(QStringLiteral("Zendral -Laser-"));
    setFixedSize(231, 122);
    shell::silverBackground(this);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setVerticalSpacing(2);
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"Z position:", PosEdit}, {"Radium:", RadEdit}, {"Step (x16nm):", StepEdit}};
    int row = 0;
    for (const auto& [text, edit] : rows) {
        layout->addWidget(new QLabel(QString::fromLatin1(text), this), row++, 0);
        layout->addWidget(edit, row++, 0);
    }
    DoneButton->setMinimumHeight(80);
    layout->addWidget(DoneButton, 0, 1, row, 1);
    setTabOrder(PosEdit, RadEdit);
    setTabOrder(RadEdit, StepEdit);
    setTabOrder(StepEdit, DoneButton);
    DoneButton->setAutoDefault(false);

    shell::centreOnScreen(this);
    shell::onEvent(DoneButton, &QPushButton::clicked, this, [this] { DoneButtonClick(); });
}

void TForm11::DoneButtonClick() {
    if (!host_.autoTicked()) {
        if (host_.scan) host_.scan(*this);
        return;
    }
    // All three texts convert before any is stored: a bad one leaves the stored values as they were.
    const int rad = core::textToInt(RadEdit->text().toStdString());
    const int step = core::textToInt(StepEdit->text().toStdString());
    const int position = core::textToInt(PosEdit->text().toStdString());
    host_.store(rad, step, position);
    close();
}

} // namespace zendral::confocal
