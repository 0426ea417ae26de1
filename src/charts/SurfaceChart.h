#pragma once

#include "charts/ChartTarget.h"
#include "charts/model/SurfaceSeries.h"

#include <QLabel>
#include <QList>
#include <QVector3D>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class Q3DSurface;
class QCustom3DItem;
class QHBoxLayout;
class QSurface3DSeries;
class QTimer;

namespace zendral::charts {

class SurfaceInput;
class UprightTitle;

// A 3-D palette surface chart of a SurfaceSeries: the value as height and colour, axis titles, the depth
// percentage, crosses over the surface, and the picture of the chart. A click on a point of the surface
// reports its position in the axes' values.
//
// The axis titles are flat text beside the drawing, not part of it: the value axis's upright at its left,
// the two position axes' under it, each on the side where the drawing shows that axis's labels. Titles
// drawn in the drawing stand where the drawing puts them, over the labels of long axis values.
//
// The chart keeps what it shows and makes its OpenGL drawing only when that is needed: once the chart has
// been shown and the event loop runs, or at once when its picture, a pick or its surface window is asked
// for. A chart of a window that never comes on the screen costs no OpenGL context and no renderer.
class SurfaceChart : public QWidget, public ChartTarget {
    Q_OBJECT
public:
    explicit SurfaceChart(SurfaceSeries& series, QWidget* parent = nullptr);
    ~SurfaceChart() override;

    SurfaceSeries& series() { return series_; }

    void setTitle(const QString& title);
    void setAxisTitles(const QString& bottom, const QString& depth, const QString& left = QString());
    // The titles as shown (objects "bottomAxisTitle", "depthAxisTitle", "leftAxisTitle"): the value axis's
    // is hidden without text, the position axes' while neither has text.
    QWidget* bottomAxisTitle() const;
    QWidget* depthAxisTitle() const;
    QWidget* leftAxisTitle() const;
    // Chart3DPercent: the depth of the chart, 1 to 100 percent of its width.
    int chart3DPercent() const { return depthPercent_; }
    void setChart3DPercent(int percent);
    int paletteIndex() const { return paletteIndex_; }
    void setPaletteIndex(int index);
    // The decimal separator of the axes' labels ("." until set).
    void setDecimalSeparator(char separator);

    // Draws the series again after its points changed (only what changed is rebuilt).
    void refresh();
    // Picks the point of the surface at a position of the chart, as a click there does: seriesClicked
    // follows once the chart has found it (when it is drawn next), also for the point picked last.
    void pickAt(const QPoint& position);
    // A cross on the surface at a data point; redrawFromImage() and a change of the points remove every
    // cross.
    void drawCross(double x, double value, double z);
    void redrawFromImage();
    int crossCount() const { return static_cast<int>(crossPositions_.size()); }
    const QList<QVector3D>& crossPositions() const { return crossPositions_; }
    // The window the surface is drawn in, which takes the mouse (made now if it was not yet).
    QWindow* surfaceWindow();
    // Whether the OpenGL drawing has been made.
    bool drawingMade() const { return graph_ != nullptr; }
    // The label shown at the selected point ("x, z: value"), empty when none is selected.
    QString selectionLabel() const;

    // The greatest number of grid cells drawn; larger surfaces are thinned for drawing only.
    static constexpr int kMaxDrawnCells = 120000;

    // ChartTarget. The picture is the chart as the window shows it, its title included, without the
    // marks of picking (the crosses and the selected point).
    QWidget* chartWidget() override { return this; }
    QImage chartImage() override;
    void setInteraction(Interaction mode) override;
    ChartSettings settings() const override;
    void applySettings(const ChartSettings& settings) override;

signals:
    // A click on the surface's point at (x, value, z) in the axes' values.
    void seriesClicked(double x, double value, double z);
    // A right click without a drag, at a position on the screen.
    void popupRequested(const QPoint& globalPosition);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // Gives the drawing up, for the next chart whose drawing is made to take (the chart's window closed for
    // good): a drawing made anew costs the software renderer half a second, one taken over a tenth.
    void releaseDrawing();
    // Makes a drawing for the next chart to take, and draws a small surface in it once in a titled chart
    // of `size`, when no drawing exists yet: the software renderer's libraries, the OpenGL context and the
    // shaders are then made before a chart is asked for, which would otherwise cost the first chart half a
    // second.
    static void prepareDrawing(QSize size);
    // Whether a drawing is spare for the next chart.
    static bool drawingPrepared();

private:
    friend class SurfaceInput;
    // Makes the OpenGL drawing from what the chart keeps, once.
    void makeDrawing();
    void rebuildData();
    void applyPalette();
    void applyAxes();
    // The axis titles' widgets around the drawing's area, and their texts.
    void makeAxisTitles(QWidget* panel);
    void showAxisTitles();
    // The position axes' titles in the order the camera shows their labels from left to right.
    void placeFloorTitles();
    // The labels' font, for labels as large as the window's text at the chart's height, and as many
    // labels on each axis as have room there.
    void fitLabels();
    // Shows cross k of crossPositions_ in the drawing.
    void showCross(std::size_t k);
    void setCrossesVisible(bool visible);
    // The point drawn at a selected position of the drawn grid, with the series' own values: its grid
    // position and the value of its cell (or, for a cell without one, the value drawn there).
    struct CellPoint {
        double x, value, z;
    };
    std::optional<CellPoint> pointAt(const QPoint& selected) const;

    SurfaceSeries& series_;
    // The drawing, null until made.
    Q3DSurface* graph_ = nullptr;
    QSurface3DSeries* drawn_ = nullptr;
    SurfaceInput* input_ = nullptr;
    QWidget* container_ = nullptr;
    QLabel* title_;
    QWidget* panel_; // the drawing's area with the axis titles around it
    QWidget* area_;  // where the drawing goes
    QLabel* bottomAxisTitle_ = nullptr;
    QLabel* depthAxisTitle_ = nullptr;
    UprightTitle* leftAxisTitle_ = nullptr;
    QWidget* floorRow_ = nullptr; // the position axes' titles
    QHBoxLayout* floorTitles_ = nullptr;
    QTimer* crossesBack_;
    // What the chart shows, kept whether the drawing is made or not.
    QString bottomTitle_, depthTitle_, leftTitle_;
    char decimalSeparator_ = '.';
    bool wireframe_ = false;
    Interaction mode_ = Interaction::None;
    std::uint64_t seenRevision_ = ~std::uint64_t{0};  // the series' points the crosses belong to
    std::uint64_t drawnRevision_ = ~std::uint64_t{0}; // the series' points in the drawing
    int depthPercent_ = 50;
    int paletteIndex_ = 0;
    QList<QVector3D> crossPositions_;
    // The crosses' items in the drawing: the first crossPositions_.size() show the crosses, the others are
    // hidden.
    std::vector<QCustom3DItem*> crossItems_;
    // Grid columns and rows drawn (every stride-th of the series' grid, the last included), 1-based.
    int strideX_ = 1, strideZ_ = 1;
    // The grid's X and Z values are all whole numbers (positions), as are those of an empty grid: their
    // axes are labelled at whole numbers only.
    bool wholeX_ = true, wholeZ_ = true;
    std::vector<int> drawnColumns_, drawnRows_;
    // A click asked for the point under the mouse and the chart has not yet found it.
    bool pickPending_ = false;
    // The drawing's last picture, shown in its place until the drawing is on the screen.
    QImage placeholder_;
};

} // namespace zendral::charts
