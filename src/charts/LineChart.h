#pragma once

#include "charts/ChartTarget.h"

#include <QWidget>

#include <utility>

class QChart;
class QChartView;
class QLineSeries;
class QCategoryAxis;

namespace zendral::charts {

// A 2-D line chart of one series whose points stay sorted by ascending X: a line without markers, a
// title, axis titles and the line's colour.
class LineChart : public QWidget, public ChartTarget {
    Q_OBJECT
public:
    explicit LineChart(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setAxisTitles(const QString& bottom, const QString& left);
    void setLineColor(const QColor& colour);
    // The decimal separator of the axes' labels ("." until set).
    void setDecimalSeparator(char separator);

    // Adds a point at its place by X.
    void addXY(double x, double y);
    // Replaces every point at once (sorted by X here).
    void setPoints(QList<QPointF> points);
    void clear();
    int count() const;
    QPointF point(int i) const;

    // ChartTarget
    QWidget* chartWidget() override { return this; }
    QImage chartImage() override;
    void setInteraction(Interaction mode) override;
    ChartSettings settings() const override;
    void applySettings(const ChartSettings& settings) override;

private:
    // Fits the axes' ranges to the points, then labels them.
    void fitAxes();
    void labelAxes();

    QChart* chart_;
    QChartView* view_;
    QLineSeries* series_;
    QCategoryAxis* axisX_;
    QCategoryAxis* axisY_;
    char decimalSeparator_ = '.';
    std::pair<double, double> xRange_{0, 1}, yRange_{0, 1};
    // The points' X values are all whole numbers (positions), as are those of no points: the bottom axis
    // is labelled at whole numbers only.
    bool wholeX_ = true;
};

} // namespace zendral::charts
