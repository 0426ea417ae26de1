#pragma once

#include <QDialog>
#include <QProgressBar>

namespace zendral::simulation {

// The run's progress window: no close box, 462 x 67 pixels, centred, one progress bar.
class RunProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit RunProgressWindow(QWidget* parent = nullptr);

    QProgressBar* bar;
};

} // namespace zendral::simulation
