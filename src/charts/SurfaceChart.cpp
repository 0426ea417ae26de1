#include "charts/SurfaceChart.h"

#include "charts/AxisFormatter.h"
#include "charts/Palettes.h"
#include "charts/SurfaceDrawings.h"
#include "core/NumberText.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QPainter>

#include <QTimer>
#include <QVBoxLayout>
#include <QtDataVisualization/Q3DInputHandler>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QCustom3DItem>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>

#include <cmath>

namespace zendral::charts {

// The mouse on the surface: a click (a press and a release without a drag) picks the point under the
// mouse; a drag rotates, moves, zooms or changes the depth, as the toolbar's mode says (rotating when no
// mode is set), and picks nothing. A right click asks for the popup menu.
class SurfaceInput : public Q3DInputHandler {
public:
    explicit SurfaceInput(SurfaceChart& chart)
        : chart_(chart) {}

    void mousePressEvent(QMouseEvent* event, const QPoint& pos) override {
        if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
        pressedAt_ = dragFrom_ = pos;
        dragging_ = false;
    }
    void mouseMoveEvent(QMouseEvent* event, const QPoint& pos) override {
        if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton))) return;
        const QPoint delta = pos - dragFrom_;
        if (!dragging_ && (pos - pressedAt_).manhattanLength() < kDragDistance) return;
        dragging_ = true;
        dragFrom_ = pos;
        if (!(event->buttons() & Qt::LeftButton)) return;
        Q3DCamera* camera = scene()->activeCamera();
        switch (chart_.mode_) {
        case Interaction::Move: {
            QVector3D target = camera->target();
            target += QVector3D(-delta.x() / 300.0f, delta.y() / 300.0f, 0);
            camera->setTarget(target);
            break;
        }
        case Interaction::Zoom:
            camera->setZoomLevel(
                std::clamp(camera->zoomLevel() * (1.0f - delta.y() / 200.0f), 10.0f, 500.0f));
            break;
        case Interaction::Depth:
            chart_.setChart3DPercent(std::clamp(chart_.chart3DPercent() - delta.y() / 2, 1, 100));
            break;
        default:
            camera->setXRotation(camera->xRotation() + delta.x() / 2.0f);
            camera->setYRotation(std::clamp(camera->yRotation() + delta.y() / 2.0f, 0.0f, 90.0f));
            break;
        }
    }
    void mouseReleaseEvent(QMouseEvent* event, const QPoint& pos) override {
        const bool click = !dragging_ && (pos - pressedAt_).manhattanLength() < kDragDistance;
        dragging_ = false;
        if (!click) return;
        if (event->button() == Qt::LeftButton) chart_.pickAt(pos);
        if (event->button() == Qt::RightButton) emit chart_.popupRequested(chart_.graph_->mapToGlobal(pos));
    }

private:
    // How far the mouse may move between press and release for a click.
    static constexpr int kDragDistance = 4;
    SurfaceChart& chart_;
    QPoint dragFrom_, pressedAt_;
    bool dragging_ = false;
};

SurfaceChart::SurfaceChart(SurfaceSeries& series, QWidget* parent)
    : QWidget(parent)
    , series_(series)
    , title_(new QLabel(this))
    , panel_(new QWidget(this))
    , area_(new QWidget(panel_))
    , crossesBack_(new QTimer(this)) {
    // A click that picks no point shows the crosses again after a while.
    crossesBack_->setSingleShot(true);
    crossesBack_->setInterval(250);
    connect(crossesBack_, &QTimer::timeout, this, [this] { setCrossesVisible(true); });

    title_->setAlignment(Qt::AlignCenter);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(title_);
    area_->setMinimumSize(200, 150);
    area_->installEventFilter(this);
    auto* areaLayout = new QVBoxLayout(area_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    makeAxisTitles(panel_);
    layout->addWidget(panel_, 1);
    refresh();
}

SurfaceChart::~SurfaceChart() = default;

void SurfaceChart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The drawing comes when the event loop runs again: a handler that shows the chart's window and goes on
    // working does not wait for it.
    // (A chart closed meanwhile makes none.)
    if (!graph_)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible()) makeDrawing();
            },
            Qt::QueuedConnection);
}

void SurfaceChart::prepareDrawing(QSize size) {
    if (drawings::alive() > 0) return;
    // A small surface with its palette and labels, in a titled chart of the size asked for: the renderer's
    // shaders, and its buffers for a drawing of that size, are made with it.
    SurfaceSeries series(SurfaceSeries::Grid::Regular);
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 4; ++x) series.addXYZ(x, x * z, z);
    SurfaceChart chart(series);
    chart.setTitle(QStringLiteral(" "));
    chart.resize(size);
    // Laid out now, as it is not shown: the outer layout first, then the panel's within it.
    chart.layout()->activate();
    chart.panel_->layout()->activate();
    chart.chartImage();
    chart.releaseDrawing();
}

bool SurfaceChart::drawingPrepared() {
    return drawings::spare();
}

void SurfaceChart::releaseDrawing() {
    if (!graph_) return;
    container_->hide();
    graph_->scene()->activeCamera()->disconnect(this);
    drawings::giveBack(graph_);
    delete container_;
    container_ = nullptr;
    graph_ = nullptr;
    drawn_ = nullptr;
    input_ = nullptr;
    crossItems_.clear();
    drawnRevision_ = ~std::uint64_t{0};
}

void SurfaceChart::makeDrawing() {
    if (graph_) return;
    graph_ = drawings::take();
    graph_->resize(area_->size());
    drawn_ = new QSurface3DSeries;
    input_ = new SurfaceInput(*this);
    graph_->setActiveInputHandler(input_);
    graph_->addSeries(drawn_);
    graph_->setSelectionMode(QAbstract3DGraph::SelectionItem);
    graph_->scene()->activeCamera()->setCameraPreset(Q3DCamera::CameraPresetIsometricRight);
    graph_->activeTheme()->setType(Q3DTheme::ThemeQt);
    graph_->activeTheme()->setBackgroundEnabled(false);
    // No shadows: with no floor or walls to fall on they hardly show, and drawing them costs the software
    // renderer a third of every picture and more of the first.
    graph_->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    drawn_->setDrawMode(wireframe_ ? QSurface3DSeries::DrawSurfaceAndWireframe
                                   : QSurface3DSeries::DrawSurface);
    drawn_->setFlatShadingEnabled(false);
    drawn_->setColorStyle(Q3DTheme::ColorStyleRangeGradient);
    // The camera looks a little below the middle of the box, a little from afar, so that every axis label
    // stands inside the chart, also at a depth of 100 %.
    graph_->scene()->activeCamera()->setZoomLevel(80);
    graph_->scene()->activeCamera()->setTarget(QVector3D(0, -0.5f, 0));
    // Labels turn to face the camera, as text on the screen reads. The titles are the chart's own, beside
    // the drawing, and follow the camera from one side to the other.
    for (QValue3DAxis* axis : {graph_->axisX(), graph_->axisY(), graph_->axisZ()}) {
        axis->setTitleVisible(false);
        axis->setLabelAutoRotation(90);
    }
    connect(graph_->scene()->activeCamera(), &Q3DCamera::xRotationChanged, this,
            [this] { placeFloorTitles(); });
    placeFloorTitles();
    applyAxes();
    // The chart draws in floats; the label of the selected point and the point a click reports carry the
    // series' doubles.
    connect(drawn_, &QSurface3DSeries::selectedPointChanged, this, [this](const QPoint& position) {
        const std::optional<CellPoint> p = pointAt(position);
        if (!p) return;
        drawn_->setItemLabelFormat(QString::fromStdString(core::realToText(p->x, decimalSeparator_) + ", " +
                                                          core::realToText(p->z, decimalSeparator_) + ": " +
                                                          core::realToText(p->value, decimalSeparator_)));
        if (!pickPending_) return;
        pickPending_ = false;
        crossesBack_->stop();
        setCrossesVisible(true);
        emit seriesClicked(p->x, p->value, p->z);
    });
    rebuildData();
    drawnRevision_ = series_.revision();
    applyPalette();
    for (qsizetype k = 0; k < crossPositions_.size(); ++k)
        showCross(static_cast<std::size_t>(k));

    container_ = QWidget::createWindowContainer(graph_, area_);
    container_->setFocusPolicy(Qt::StrongFocus);
    area_->layout()->addWidget(container_);
    container_->setGeometry(area_->rect());
}

void SurfaceChart::setTitle(const QString& title) {
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
}

void SurfaceChart::setChart3DPercent(int percent) {
    depthPercent_ = std::clamp(percent, 1, 100);
    if (graph_) applyAxes();
}

void SurfaceChart::setDecimalSeparator(char separator) {
    decimalSeparator_ = separator;
    if (graph_) applyAxes();
}

// The axes' labels and proportions as the chart keeps them.
void SurfaceChart::applyAxes() {
    for (QValue3DAxis* axis : {graph_->axisX(), graph_->axisY(), graph_->axisZ()})
        axis->setFormatter(new AxisFormatter(decimalSeparator_));
    // The depth axis is depthPercent_ percent as long as the bottom axis.
    graph_->setHorizontalAspectRatio(100.0 / depthPercent_);
    fitLabels();
}

bool SurfaceChart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize) fitLabels();
    if (watched == area_ && event->type() == QEvent::Paint && !placeholder_.isNull()) {
        if (graph_ && graph_->isExposed()) {
            placeholder_ = QImage(); // the drawing is on the screen
        } else {
            QPainter(area_).drawImage(QPoint(), placeholder_);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SurfaceChart::fitLabels() {
    if (!graph_) return;
    // The chart draws everything in proportion to its height. Its labels' digits are about
    // kDigitsPerHeight × (0.05 + points / 500) of it: they are made a little taller than the capitals of
    // the window's own text, whatever the size of the chart.
    constexpr double kDigitsPerHeight = 0.12;
    const double digits = 1.2 * QFontMetricsF(font()).capHeight();
    const double height = std::max(area_->height(), 100);
    const double points = std::clamp(500 * (digits / (kDigitsPerHeight * height) - 0.05), 36.0, 160.0);
    QFont labels(QStringLiteral("DejaVu Sans"));
    labels.setPointSize(static_cast<int>(std::lround(points)));
    if (graph_->activeTheme()->font() != labels) graph_->activeTheme()->setFont(labels);
    // The axes' lengths follow the height and the labels do not: a low chart has room for fewer labels.
    // The bottom axis takes 7 from a height of 600 pixels on, the value axis, half as long, 5 from 700,
    // and the depth axis as many fewer than the bottom one as it is shorter.
    auto most = [height](int most, double from) {
        return std::clamp(static_cast<int>(std::lround(most * height / from)), 2, most);
    };
    const int bottom = most(7, 600);
    const auto formatter = [](QValue3DAxis* axis) { return static_cast<AxisFormatter*>(axis->formatter()); };
    formatter(graph_->axisX())->setMostLabels(bottom);
    formatter(graph_->axisX())->setWholeNumbers(wholeX_);
    formatter(graph_->axisZ())->setWholeNumbers(wholeZ_);
    // The position axes of an empty chart span -1 … 1 and meet at the front corner, where their end
    // labels would cover each other and those of the value axis: they are labelled inside their ends.
    const bool empty = series_.count() == 0;
    formatter(graph_->axisX())->setInnerLabelsOnly(empty);
    formatter(graph_->axisZ())->setInnerLabelsOnly(empty);
    formatter(graph_->axisY())->setMostLabels(most(5, 700));
    formatter(graph_->axisZ())
        ->setMostLabels(std::max(2, static_cast<int>(std::lround(bottom * depthPercent_ / 100.0))));
}

void SurfaceChart::setPaletteIndex(int index) {
    if (index == paletteIndex_) return;
    paletteIndex_ = index;
    series_.clearPalette();
    applyPalette();
}

void SurfaceChart::rebuildData() {
    const int nx = series_.NumXValues();
    const int nz = series_.NumZValues();
    // Thin a large surface for drawing: every strideX-th column and strideZ-th row, the last included.
    strideX_ = strideZ_ = 1;
    while (static_cast<long long>((nx + strideX_ - 1) / strideX_) * ((nz + strideZ_ - 1) / strideZ_) >
           kMaxDrawnCells) {
        if ((nx + strideX_ - 1) / strideX_ >= (nz + strideZ_ - 1) / strideZ_)
            ++strideX_;
        else
            ++strideZ_;
    }
    auto pick = [](int n, int stride) {
        std::vector<int> indices;
        for (int i = 1; i <= n; i += stride)
            indices.push_back(i);
        if (!indices.empty() && indices.back() != n) indices.push_back(n);
        return indices;
    };
    drawnColumns_ = pick(nx, strideX_);
    drawnRows_ = pick(nz, strideZ_);
    auto whole = [](int n, auto valueOf) {
        for (int i = 1; i <= n; ++i)
            if (const double v = valueOf(i); v != std::trunc(v)) return false;
        return true;
    };
    wholeX_ = whole(nx, [this](int i) { return series_.gridX(i); });
    wholeZ_ = whole(nz, [this](int k) { return series_.gridZ(k); });
    fitLabels();
    const std::vector<int>& columns = drawnColumns_;
    const std::vector<int>& rows = drawnRows_;
    auto* data = new QSurfaceDataArray;
    data->reserve(static_cast<qsizetype>(rows.size()));
    const double fill = series_.minY();
    for (const int k : rows) {
        auto* row = new QSurfaceDataRow(static_cast<qsizetype>(columns.size()));
        const float z = static_cast<float>(series_.gridZ(k));
        double last = fill;
        for (size_t c = 0; c < columns.size(); ++c) {
            // A cell without a value is drawn at the height of its left neighbour.
            const auto v = series_.tryValueAt(columns[c], k);
            if (v && std::isfinite(*v)) last = *v;
            (*row)[static_cast<qsizetype>(c)].setPosition(
                QVector3D(static_cast<float>(series_.gridX(columns[c])), static_cast<float>(last), z));
        }
        data->append(row);
    }
    drawn_->dataProxy()->resetArray(data);
}

std::optional<SurfaceChart::CellPoint> SurfaceChart::pointAt(const QPoint& selected) const {
    // A selected position is (row, column) of the drawn grid.
    const int r = selected.x(), c = selected.y();
    if (r < 0 || c < 0 || r >= static_cast<int>(drawnRows_.size()) ||
        c >= static_cast<int>(drawnColumns_.size()))
        return std::nullopt;
    const int k = drawnRows_[static_cast<size_t>(r)];
    CellPoint p{series_.gridX(drawnColumns_[static_cast<size_t>(c)]), 0, series_.gridZ(k)};
    if (const auto v = series_.tryValueAt(drawnColumns_[static_cast<size_t>(c)], k)) {
        p.value = *v;
        return p;
    }
    // As drawn: the value of the nearest cell to the left that holds a finite one.
    p.value = series_.minY();
    for (int i = 0; i <= c; ++i)
        if (const auto v = series_.tryValueAt(drawnColumns_[static_cast<size_t>(i)], k);
            v && std::isfinite(*v))
            p.value = *v;
    return p;
}

void SurfaceChart::applyPalette() {
    if (series_.count() == 0) return;
    if (series_.palette().empty())
        series_.setPalette(makePalette(paletteIndex_, series_.minY(), series_.maxY()));
    if (!graph_) return;
    const auto& steps = series_.palette();
    // The value axis spans exactly the values, so that the gradient's ends are the smallest and the
    // largest value.
    double low = series_.minY();
    double high = series_.maxY();
    if (!std::isfinite(low) || !std::isfinite(high)) {
        low = 0;
        high = 1;
    }
    if (high <= low) high = low + 1;
    graph_->axisY()->setRange(static_cast<float>(low), static_cast<float>(high));
    QLinearGradient gradient;
    double previous = low;
    for (const PaletteStep& step : steps) {
        const QColor colour(QRgb(step.rgb));
        const double span = high > low ? high - low : 1;
        gradient.setColorAt(std::clamp((previous - low) / span, 0.0, 1.0), colour);
        gradient.setColorAt(std::clamp((step.upTo - low) / span, 0.0, 1.0), colour);
        previous = step.upTo;
    }
    drawn_->setBaseGradient(gradient);
}

void SurfaceChart::refresh() {
    placeholder_ = QImage(); // a picture of other points
    if (series_.revision() != seenRevision_) {
        // The crosses belong to the picture they were drawn on.
        redrawFromImage();
        seenRevision_ = series_.revision();
    }
    if (graph_ && series_.revision() != drawnRevision_) {
        rebuildData();
        drawnRevision_ = series_.revision();
    }
    applyPalette();
}

void SurfaceChart::pickAt(const QPoint& position) {
    makeDrawing();
    // The crosses stand on the points they mark: they are hidden while the chart finds the point under
    // the mouse, so that a click on a marked point picks the point. The selection is cleared first, so
    // that picking the point picked last reports it again.
    setCrossesVisible(false);
    crossesBack_->start();
    graph_->clearSelection();
    pickPending_ = true;
    graph_->scene()->setSelectionQueryPosition(position);
}

void SurfaceChart::setCrossesVisible(bool visible) {
    for (qsizetype k = 0; k < crossPositions_.size() && k < static_cast<qsizetype>(crossItems_.size()); ++k)
        crossItems_[static_cast<size_t>(k)]->setVisible(visible);
}

// The crosses' items are made once and kept with the drawing: a cross wiped is hidden, and drawing one
// again moves a hidden item. An item deleted and another made at once can take the deleted one's
// address, and the drawing, which knows its items by address, then shows the new one with the old one's
// place and visibility.
void SurfaceChart::showCross(std::size_t k) {
    const QVector3D& position = crossPositions_[static_cast<qsizetype>(k)];
    if (k < crossItems_.size()) {
        crossItems_[k]->setPosition(position);
        crossItems_[k]->setVisible(true);
        return;
    }
    // Three black bars crossed at the point, a cross from whichever side the chart is seen.
    QImage black(1, 1, QImage::Format_RGB32);
    black.fill(Qt::black);
    auto* cross = new QCustom3DItem(QStringLiteral(":/zendral/cross.obj"), position,
                                    QVector3D(0.1f, 0.1f, 0.1f), QQuaternion(), black);
    cross->setShadowCasting(false);
    graph_->addCustomItem(cross);
    crossItems_.push_back(cross);
}

void SurfaceChart::drawCross(double x, double value, double z) {
    crossPositions_.append(QVector3D{float(x), float(value), float(z)});
    if (graph_) showCross(static_cast<std::size_t>(crossPositions_.size() - 1));
}

void SurfaceChart::redrawFromImage() {
    for (QCustom3DItem* item : crossItems_)
        item->setVisible(false);
    crossPositions_.clear();
}

QWindow* SurfaceChart::surfaceWindow() {
    makeDrawing();
    return graph_;
}

QString SurfaceChart::selectionLabel() const {
    return !drawn_ || drawn_->selectedPoint() == QSurface3DSeries::invalidSelectionPosition()
               ? QString()
               : drawn_->itemLabel();
}

} // namespace zendral::charts
