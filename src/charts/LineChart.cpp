#include "charts/LineChart.h"

#include "charts/model/AxisTicks.h"

#include <QFontMetricsF>
#include <QVBoxLayout>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <algorithm>
#include <cmath>

namespace zendral::charts {

LineChart::LineChart(QWidget* parent)
    : QWidget(parent)
    , chart_(new QChart)
    , view_(new QChartView(chart_, this))
    , series_(new QLineSeries)
    , axisX_(new QCategoryAxis)
    , axisY_(new QCategoryAxis) {
    for (QCategoryAxis* axis : {axisX_, axisY_})
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart_->legend()->hide();
    chart_->addSeries(series_);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    series_->attachAxis(axisX_);
    series_->attachAxis(axisY_);
    series_->setPointsVisible(false);
    setLineColor(Qt::blue);
    view_->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // The number of labels follows the room the chart gives them.
    connect(chart_, &QChart::geometryChanged, this, [this] { labelAxes(); });
    fitAxes();
}

void LineChart::setTitle(const QString& title) {
    chart_->setTitle(title);
}

void LineChart::setAxisTitles(const QString& bottom, const QString& left) {
    axisX_->setTitleText(bottom);
    axisY_->setTitleText(left);
}

void LineChart::setLineColor(const QColor& colour) {
    QPen pen = series_->pen();
    pen.setColor(colour);
    pen.setWidth(2);
    series_->setPen(pen);
}

void LineChart::setDecimalSeparator(char separator) {
    decimalSeparator_ = separator;
    fitAxes();
}

void LineChart::addXY(double x, double y) {
    const QList<QPointF> points = series_->points();
    const auto at = std::upper_bound(points.begin(), points.end(), x,
                                     [](double value, const QPointF& p) { return value < p.x(); });
    series_->insert(static_cast<int>(at - points.begin()), QPointF(x, y));
    fitAxes();
}

void LineChart::setPoints(QList<QPointF> points) {
    std::stable_sort(points.begin(), points.end(),
                     [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    series_->replace(points);
    fitAxes();
}

void LineChart::clear() {
    series_->clear();
    fitAxes();
}

int LineChart::count() const {
    return static_cast<int>(series_->count());
}

QPointF LineChart::point(int i) const {
    return series_->at(i);
}

void LineChart::fitAxes() {
    const QList<QPointF> points = series_->points();
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    bool first = true;
    wholeX_ = std::all_of(points.begin(), points.end(),
                          [](const QPointF& p) { return p.x() == std::trunc(p.x()); });
    for (const QPointF& p : points) {
        if (!std::isfinite(p.y())) continue;
        if (first) {
            x0 = x1 = p.x();
            y0 = y1 = p.y();
            first = false;
        }
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    if (x1 <= x0) x1 = x0 + 1;
    if (y1 <= y0) y1 = y0 + 1;
    const double margin = (y1 - y0) * 0.05;
    xRange_ = {x0, x1};
    yRange_ = {y0 - margin, y1 + margin};
    labelAxes();
}

void LineChart::labelAxes() {
    // The length of each axis as the chart lays it out: the bottom axis spans the chart's width, the
    // left one the height from the top down to the bottom of the area inside the chart's margins.
    const QSizeF size = chart_->size().isEmpty() ? QSizeF(this->size()) : chart_->size();
    const QMargins margins = chart_->margins();
    const double width = size.width() - margins.left() - margins.right();
    const double height = size.height() - margins.bottom();
    // Labels and grid lines at round values inside each axis's range, no more of them than have room for
    // their whole text: the chart shortens a label to "..." when its share of the axis (the axis's
    // length over one more than the number of labels), less a padding of 4 pixels on each side, is
    // narrower (along X) or lower (along Y) than the label.
    auto label = [this](QCategoryAxis* axis, std::pair<double, double> range, int most, double length,
                        bool alongX, bool wholeNumbers) {
        const auto [min, max] = range;
        const QFontMetricsF metrics(axis->labelsFont());
        AxisTicks ticks;
        QStringList texts;
        for (; most >= 2; --most) {
            ticks = niceTicks(min, max, most, wholeNumbers);
            texts.clear();
            double needed = alongX ? 0 : metrics.height() + 4;
            for (const double v : ticks.values) {
                texts.append(QString::fromStdString(tickText(v, decimalSeparator_)));
                if (alongX) needed = std::max(needed, metrics.horizontalAdvance(texts.back()));
            }
            if (length / static_cast<double>(texts.size() + 1) - 2 * 4 >= needed) break;
        }
        if (texts == axis->categoriesLabels() && axis->min() == min && axis->max() == max) return;
        for (const QString& category : axis->categoriesLabels())
            axis->remove(category);
        // A category ends where its label stands; the first one must end after the start.
        axis->setStartValue(min - (max - min) * 1e-9);
        for (size_t k = 0; k < ticks.values.size(); ++k)
            axis->append(texts[static_cast<qsizetype>(k)], ticks.values[k]);
        axis->setRange(min, max);
    };
    label(axisX_, xRange_, 11, width, true, wholeX_);
    label(axisY_, yRange_, 9, height, false, false);
}

QImage LineChart::chartImage() {
    return view_->grab().toImage();
}

void LineChart::setInteraction(Interaction mode) {
    view_->setRubberBand(mode == Interaction::Zoom ? QChartView::RectangleRubberBand
                                                   : QChartView::NoRubberBand);
    view_->setDragMode(mode == Interaction::Move ? QGraphicsView::ScrollHandDrag : QGraphicsView::NoDrag);
}

ChartSettings LineChart::settings() const {
    ChartSettings s;
    s.title = chart_->title();
    s.bottomTitle = axisX_->titleText();
    s.leftTitle = axisY_->titleText();
    s.lineColor = series_->pen().color();
    return s;
}

void LineChart::applySettings(const ChartSettings& s) {
    setTitle(s.title);
    setAxisTitles(s.bottomTitle, s.leftTitle);
    if (s.lineColor.isValid()) setLineColor(s.lineColor);
}

} // namespace zendral::charts
