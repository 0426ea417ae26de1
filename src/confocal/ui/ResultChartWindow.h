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
    charts::SurfaceSeries series;
    charts::SurfaceChart* chart;
    charts::ChartToolbar* toolbar;

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace zendral::confocal
