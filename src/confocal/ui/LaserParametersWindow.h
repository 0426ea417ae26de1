#pragma once

#include "simulation/model/SimulationParameters.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace zendral::confocal {

// What the laser parameters window needs of the windows around it.
struct LaserHost {
    // Whether the main window's "Auto" is ticked.
    std::function<bool()> autoTicked;
    // The parameter set whose LaserRad, LaserStep and LaserPosition an automatic scan reads.
    simulation::SimulationParameters* params = nullptr;
    // Runs the scan by hand with this window's values on the 3-D window that opened it.
    std::function<void(class LaserParametersWindow&)> scan;
};

// The laser parameters window "Zendral -Laser-": depth, radius and step of a laser scan.
class LaserParametersWindow : public QDialog {
    Q_OBJECT
public:
    LaserParametersWindow(LaserHost host, QWidget* parent = nullptr);

    QLineEdit* positionEdit;
    QLineEdit* radiusEdit;
    QLineEdit* stepEdit;
    QPushButton* doneButton;

    // "Done": by hand it scans; with "Auto" ticked it stores the three values (all or none) and closes.
    void done();

private:
    LaserHost host_;
};

} // namespace zendral::confocal
