/*
 * Edits a copy of the chart's settings taken at construction. The constructor adds only the rows
 * that fit the chart's kind and fills every widget from the copy. edited() lays the widgets'
 * values over the copy, and accept applies the result to the chart before closing. Cancelling
 * leaves the chart untouched. A colour picked with the colour button goes into the copy only, so
 * it too reaches the chart only through OK.
 */
#include "charts/ChartEditor.h"

#include "charts/Palettes.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>

namespace zendral::charts {

ChartEditor::ChartEditor(ChartTarget& chart, QWidget* parent)
    : QDialog(parent)
    , titleEdit(new QLineEdit(this))
    , bottomTitleEdit(new QLineEdit(this))
    , depthTitleEdit(new QLineEdit(this))
    , leftTitleEdit(new QLineEdit(this))
    , paletteBox(new QComboBox(this))
    , depthBox(new QSpinBox(this))
    , wireframeBox(new QCheckBox(QStringLiteral("Wireframe"), this))
    , colourButton(new QPushButton(QStringLiteral("Line colour..."), this))
    , chart_(chart)
    , settings_(chart.settings()) {
    setWindowTitle(QStringLiteral("Editing chart"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Title:"), titleEdit);
    form->addRow(QStringLiteral("Bottom axis title:"), bottomTitleEdit);
    if (settings_.threeD) form->addRow(QStringLiteral("Depth axis title:"), depthTitleEdit);
    form->addRow(QStringLiteral("Left axis title:"), leftTitleEdit);
    if (settings_.threeD) {
        paletteBox->addItems(paletteNames());
        form->addRow(QStringLiteral("Palette:"), paletteBox);
        depthBox->setRange(1, 100);
        depthBox->setSuffix(QStringLiteral(" %"));
        form->addRow(QStringLiteral("3D depth:"), depthBox);
        form->addRow(QString(), wireframeBox);
    } else {
        form->addRow(QString(), colourButton);
    }
    // The other kind's widgets are still children of the dialog but are not in the form, so they
    // are hidden to keep them from showing outside the layout.
    depthTitleEdit->setVisible(settings_.threeD);
    paletteBox->setVisible(settings_.threeD);
    depthBox->setVisible(settings_.threeD);
    wireframeBox->setVisible(settings_.threeD);
    colourButton->setVisible(!settings_.threeD);

    titleEdit->setText(settings_.title);
    bottomTitleEdit->setText(settings_.bottomTitle);
    depthTitleEdit->setText(settings_.depthTitle);
    leftTitleEdit->setText(settings_.leftTitle);
    paletteBox->setCurrentIndex(settings_.paletteIndex);
    depthBox->setValue(settings_.depthPercent);
    wireframeBox->setChecked(settings_.wireframe);
    connect(colourButton, &QPushButton::clicked, this, [this] {
        // A cancelled colour dialog returns an invalid colour, which leaves lineColor as it was.
        const QColor colour = QColorDialog::getColor(settings_.lineColor, this);
        if (colour.isValid()) settings_.lineColor = colour;
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ChartSettings ChartEditor::edited() const {
    // Starting from the copy carries lineColor and threeD over. The depth-title edit, hidden for a
    // line chart, was filled from the same copy and so returns the title it was given.
    ChartSettings s = settings_;
    s.title = titleEdit->text();
    s.bottomTitle = bottomTitleEdit->text();
    s.depthTitle = depthTitleEdit->text();
    s.leftTitle = leftTitleEdit->text();
    s.paletteIndex = paletteBox->currentIndex();
    s.depthPercent = depthBox->value();
    s.wireframe = wireframeBox->isChecked();
    return s;
}

void ChartEditor::accept() {
    // The settings are applied before the dialog closes, so the chart already shows them when exec
    // returns.
    chart_.applySettings(edited());
    QDialog::accept();
}

} // namespace zendral::charts
