#pragma once

#include "shell/ProgressWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace zendral::confocal {

// "Zendral -Checking Data": the data check of "Set 0".
class DataCheckWindow : public shell::ProgressWindow {
    Q_OBJECT
public:
    explicit DataCheckWindow(QWidget* owner);
    QLabel* label;
    QProgressBar* bar;
};

// "Zendral -Loading-": the views' and the laser scan's progress.
class LoadingWindow : public shell::ProgressWindow {
    Q_OBJECT
public:
    explicit LoadingWindow(QWidget* owner);
    QProgressBar* bar;
};

// "Zendral -Progress-": the three passes of a convolution.
class ConvolutionWindow : public shell::ProgressWindow {
    Q_OBJECT
public:
    explicit ConvolutionWindow(QWidget* owner);
    QLabel *xLabel, *yLabel, *zLabel, *label;
    QProgressBar *xBar, *yBar, *zBar;
};

} // namespace zendral::confocal
