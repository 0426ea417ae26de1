#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <array>

#include "simulation/model/SimulationParameters.h"

namespace zendral::simulation {

// The parameters window "Zendral -Parameters-": one labelled edit per parameter, in the order of the
// parameter table, and "Done", which applies them. It never changes the set by itself.
class ParametersWindow : public QWidget {
    Q_OBJECT
public:
    explicit ParametersWindow(QWidget* parent = nullptr);

    // Edit k (1 … 61) shows parameter k.
    QLineEdit* edit(int k) const { return edits_[k - 1]; }
    QLabel* label(int k) const { return labels_[k - 1]; }
    QPushButton* doneButton;

signals:
    void doneClicked();

private:
    std::array<QLineEdit*, kParameterCount> edits_{};
    std::array<QLabel*, kParameterCount> labels_{};
};

} // namespace zendral::simulation
