#pragma once

#include "charts/ChartToolbar.h"
#include "charts/SurfaceChart.h"
#include "shell/AppContext.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QWidget>

#include <functional>

namespace zendral::confocal {

// Brings a progress window to the front and paints it at once, while an operation holds the event loop;
// at most every 40 ms unless forced.
void repaintProgress(QWidget* window, bool force = false);

// "Zendral -Checking Data": the data check of "Set 0".
class DataCheckWindow : public QDialog {
    Q_OBJECT
public:
    explicit DataCheckWindow(QWidget* owner);
    QLabel* label;
    QProgressBar* bar;
};

// "Zendral -Loading-": the views' and the laser scan's progress.
class LoadingWindow : public QDialog {
    Q_OBJECT
public:
    explicit LoadingWindow(QWidget* owner);
    QProgressBar* bar;
};

// "Zendral -Progress-": the three passes of a convolution.
class ConvolutionWindow : public QDialog {
    Q_OBJECT
public:
    explicit ConvolutionWindow(QWidget* owner);
    QLabel *xLabel, *yLabel, *zLabel, *label;
    QProgressBar *xBar, *yBar, *zBar;
};

// "Zendral -3D-": the laser scan's result as a surface, "Final Result-3D".
class ResultChartWindow : public QWidget {
    Q_OBJECT
public:
    explicit ResultChartWindow(QWidget* owner);
    charts::SurfaceSeries series;
    charts::SurfaceChart* chart;
    charts::ChartToolbar* toolbar;
};

// An up-down: two arrows moving a position between a minimum and a maximum by an increment. changing
// runs before every move (and may change the range), clicked after it.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(int minimum, int maximum, int increment, QWidget* parent);
    int position() const { return position_; }
    void setPosition(int position) { position_ = position; }
    void setMaximum(int maximum) { maximum_ = maximum; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // An arrow: +1 (up) or -1 (down).
    void click(int direction);
    QToolButton *up, *down;
    std::function<void()> changing;

signals:
    void clicked();

private:
    int position_ = 0, minimum_, maximum_, increment_;
};

} // namespace zendral::confocal
