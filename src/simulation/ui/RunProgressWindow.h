#pragma once

#include "shell/ProgressWindow.h"

#include <QProgressBar>

namespace zendral::simulation {

// The run's progress window: no border icons, 462 x 67 pixels, centred, one progress bar.
class RunProgressWindow : public shell::ProgressWindow {
    Q_OBJECT
public:
    explicit RunProgressWindow(QWidget* parent = nullptr);

    QProgressBar* bar;
};

} // namespace zendral::simulation
