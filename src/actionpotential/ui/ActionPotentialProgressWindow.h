#pragma once

#include "shell/ProgressWindow.h"

#include <QLabel>
#include <QProgressBar>

namespace zendral::actionpotential {

// The progress window of an action-potential run: "Running ...", the simulated time and a bar.
class ActionPotentialProgressWindow : public shell::ProgressWindow {
    Q_OBJECT
public:
    explicit ActionPotentialProgressWindow(QWidget* owner = nullptr);

    QLabel* timeLabel;
    QProgressBar* bar;
};

} // namespace zendral::actionpotential
