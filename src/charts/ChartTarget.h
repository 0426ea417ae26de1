#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

namespace zendral::charts {

// What the user does with the mouse on a chart, as the toolbar sets it.
enum class Interaction { None, Rotate, Move, Zoom, Depth };

// The settings the chart editor dialog edits. Fields a chart does not have are left as they are.
struct ChartSettings {
    QString title;
    QString bottomTitle, depthTitle, leftTitle;
    int paletteIndex = 0;
    int depthPercent = 50;
    bool wireframe = false;
    QColor lineColor;
    bool threeD = false; // a 3-D surface chart (palette, depth, wireframe) or a 2-D line chart (line colour)
};

// A chart as its toolbar and editor see it.
class ChartTarget {
public:
    virtual ~ChartTarget() = default;
    virtual QWidget* chartWidget() = 0;
    // The chart as a picture, for printing, copying and saving.
    virtual QImage chartImage() = 0;
    virtual void setInteraction(Interaction mode) = 0;
    virtual ChartSettings settings() const = 0;
    virtual void applySettings(const ChartSettings& settings) = 0;
};

} // namespace zendral::charts
