#pragma once

#include "charts/ChartToolbar.h"
#include "charts/SurfaceChart.h"

#include <QWidget>

namespace zendral::confocal {

// "Zendral -3D-": the laser scan's result as a surface, "Final Result-3D".
class ResultChartWindow : public QWidget {
    Q_OBJECT
public:
    explicit ResultChartWindow(QWidget* owner);
    // The chart's size in the window at the size it opens with.
    static QSize chartSize() { return {kWidth, kHeight - kToolbarHeight}; }
    charts::SurfaceSeries series;
    charts::SurfaceChart* chart;
    charts::ChartToolbar* toolbar;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr int kWidth = 792, kHeight = 566, kToolbarHeight = 33;
};

} // namespace zendral::confocal
