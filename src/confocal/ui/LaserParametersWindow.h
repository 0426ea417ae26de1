#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace zendral::confocal {

// What the laser parameters window needs of the windows around it.
struct LaserHost {
    // Whether the main window's "Auto" is ticked.
    std::function<bool()> autoTicked;
    // Stores LaserRad, LaserStep and LaserPosition for an automatic scan.
    std::function<void(int rad, int step, int position)> store;
    // Runs the scan by hand with this window's values (on the newest 3-D window).
    std::function<void(class TForm11&)> scan;
};

// The laser parameters window "Zendral -Laser-": depth, radius and step of a laser scan.
class TForm11 : public QDialog {
    Q_OBJECT
public:
    TForm11(LaserHost host, QWidget* parent = nullptr);

    QLineEdit* PosEdit;
    QLineEdit* RadEdit;
    QLineEdit* StepEdit;
    QPushButton* DoneButton;

    // "Done": by hand it scans; with "Auto" ticked it stores the three values (all or none) and closes.
    void DoneButtonClick();

private:
    LaserHost host_;
};

} // namespace zendral::confocal
