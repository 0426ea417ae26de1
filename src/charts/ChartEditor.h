#pragma once

#include "charts/ChartTarget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace zendral::charts {

// The chart editor dialog: title, axis titles, and for a surface its palette, depth and wireframe, for a
// line its colour. The settings are edited as a copy and applied together with "OK".
class ChartEditor : public QDialog {
    Q_OBJECT
public:
    ChartEditor(ChartTarget& chart, QWidget* parent = nullptr);

    QLineEdit* titleEdit;
    QLineEdit* bottomTitleEdit;
    QLineEdit* depthTitleEdit;
    QLineEdit* leftTitleEdit;
    QComboBox* paletteBox;
    QSpinBox* depthBox;
    QCheckBox* wireframeBox;
    QPushButton* colourButton;

    // The settings as the dialog shows them.
    ChartSettings edited() const;
    void accept() override;

private:
    ChartTarget& chart_;
    ChartSettings settings_;
};

} // namespace zendral::charts
