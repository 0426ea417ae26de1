/*
 * A resizable top-level window shows a chart toolbar above a surface chart that draws the window's
 * own series member.
 */
#include "confocal/ui/ResultChartWindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace zendral::confocal {

// series is declared before chart in the class, so it is built before the chart is given it here.
ResultChartWindow::ResultChartWindow(QWidget* owner)
    : QWidget(owner,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
    , chart(new charts::SurfaceChart(series, this))
    , toolbar(new charts::ChartToolbar(*chart, this)) {
    setWindowTitle(QStringLiteral("Zendral -3D-"));
    resize(kWidth, kHeight);
    chart->setTitle(QStringLiteral("Final Result-3D"));
    chart->setChart3DPercent(50);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolbar->setFixedHeight(kToolbarHeight);
    layout->addWidget(toolbar);
    layout->addWidget(chart, 1);
}

// Closed, the window is not shown again: the next result's chart takes its drawing.
void ResultChartWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    chart->releaseDrawing();
}

} // namespace zendral::confocal
