// The surface chart as the chart toolbar and the chart editor see it: its picture, the mouse's mode, and
// the settings the editor shows and applies.

#include "charts/SurfaceChart.h"

#include "shell/WindowPicture.h"

#include <QPainter>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QSurface3DSeries>

#include <utility>

namespace zendral::charts {

QImage SurfaceChart::chartImage() {
    makeDrawing();
    const QPoint selected = drawn_->selectedPoint();
    setCrossesVisible(false);
    graph_->clearSelection();
    const QImage graph = graph_->renderToImage(0, area_->size());
    // Until the event loop lets the drawing show itself (a computation that shows the chart's window and
    // asks for its picture holds the loop), the chart shows this picture in its place, not an empty area.
    if (!graph_->isExposed()) {
        placeholder_ = graph;
        shell::repaintNow(window(),
                          QRect(area_->mapTo(window(), QPoint()) * devicePixelRatioF(),
                                area_->size() * devicePixelRatioF()),
                          false);
    }
    setCrossesVisible(true);
    // Selecting the point again is no click on it.
    const bool pending = std::exchange(pickPending_, false);
    if (selected != QSurface3DSeries::invalidSelectionPosition()) drawn_->setSelectedPoint(selected);
    pickPending_ = pending;

    QImage picture(size(), QImage::Format_RGB32);
    picture.fill(palette().window().color());
    QPainter painter(&picture);
    if (title_->isVisible()) title_->render(&painter, title_->pos());
    painter.fillRect(panel_->geometry(), panel_->palette().window());
    for (QWidget* title : {bottomAxisTitle(), depthAxisTitle(), leftAxisTitle()})
        if (title->isVisible()) title->render(&painter, title->mapTo(this, QPoint()));
    painter.drawImage(area_->mapTo(this, QPoint()), graph);
    return picture;
}

void SurfaceChart::setInteraction(Interaction mode) {
    mode_ = mode;
}

ChartSettings SurfaceChart::settings() const {
    ChartSettings s;
    s.threeD = true;
    s.title = title_->text();
    s.bottomTitle = bottomTitle_;
    s.depthTitle = depthTitle_;
    s.leftTitle = leftTitle_;
    s.paletteIndex = paletteIndex_;
    s.depthPercent = depthPercent_;
    s.wireframe = wireframe_;
    return s;
}

void SurfaceChart::applySettings(const ChartSettings& s) {
    setTitle(s.title);
    setAxisTitles(s.bottomTitle, s.depthTitle, s.leftTitle);
    setPaletteIndex(s.paletteIndex);
    setChart3DPercent(s.depthPercent);
    wireframe_ = s.wireframe;
    if (drawn_)
        drawn_->setDrawMode(wireframe_ ? QSurface3DSeries::DrawSurfaceAndWireframe
                                       : QSurface3DSeries::DrawSurface);
}

} // namespace zendral::charts
