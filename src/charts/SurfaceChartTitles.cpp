// The surface chart's axis titles: flat text around the drawing, in the drawing's colours, the value axis's
// title upright at the left and the position axes' titles under the drawing, on the sides where the camera
// shows their labels.

#include "charts/SurfaceChart.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>

#include <cmath>

namespace zendral::charts {

// A title read from bottom to top, as a value axis's title stands beside its axis.
class UprightTitle : public QWidget {
public:
    explicit UprightTitle(QWidget* parent)
        : QWidget(parent) {
        // As tall as the drawing whatever its length: a long title is cut, the chart keeps its size.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    }
    void setText(const QString& text) {
        text_ = text;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.height() + 4, metrics.horizontalAdvance(text_) + 4};
    }
    QSize minimumSizeHint() const override { return {sizeHint().width(), 0}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().windowText().color());
        painter.translate(0, height());
        painter.rotate(-90);
        painter.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

namespace {

QLabel* floorTitle(const char* name, QWidget* parent) {
    auto* title = new QLabel(parent);
    title->setObjectName(QString::fromLatin1(name));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    // Each takes half the row whatever its length: a long title is cut, the chart keeps its size.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return title;
}

} // namespace

void SurfaceChart::makeAxisTitles(QWidget* panel) {
    // The titles stand on the drawing's background, in the colour of its labels: the drawing and its titles
    // read as one chart.
    const Q3DTheme theme(Q3DTheme::ThemeQt);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, theme.windowColor());
    colours.setColor(QPalette::WindowText, theme.labelTextColor());
    panel->setPalette(colours);
    panel->setAutoFillBackground(true);
    QFont bold = panel->font();
    bold.setBold(true);

    // The position axes' titles share a row, hidden as a whole: a layout of hidden titles in the panel's
    // grid would hold the drawing's column to its own width.
    floorRow_ = new QWidget(panel);
    floorRow_->hide();
    bottomAxisTitle_ = floorTitle("bottomAxisTitle", floorRow_);
    depthAxisTitle_ = floorTitle("depthAxisTitle", floorRow_);
    leftAxisTitle_ = new UprightTitle(panel);
    leftAxisTitle_->setObjectName(QStringLiteral("leftAxisTitle"));
    leftAxisTitle_->hide();
    for (QWidget* title : {static_cast<QWidget*>(bottomAxisTitle_), static_cast<QWidget*>(depthAxisTitle_),
                           static_cast<QWidget*>(leftAxisTitle_)})
        title->setFont(bold);

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(2, 0, 0, 2);
    grid->setSpacing(0);
    floorTitles_ = new QHBoxLayout(floorRow_);
    floorTitles_->setContentsMargins(0, 0, 0, 0);
    floorTitles_->setSpacing(0);
    floorTitles_->addWidget(bottomAxisTitle_, 1);
    floorTitles_->addWidget(depthAxisTitle_, 1);
    grid->addWidget(leftAxisTitle_, 0, 0);
    grid->addWidget(area_, 0, 1);
    grid->addWidget(floorRow_, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
}

void SurfaceChart::setAxisTitles(const QString& bottom, const QString& depth, const QString& left) {
    bottomTitle_ = bottom;
    depthTitle_ = depth;
    leftTitle_ = left;
    showAxisTitles();
}

void SurfaceChart::showAxisTitles() {
    bottomAxisTitle_->setText(bottomTitle_);
    depthAxisTitle_->setText(depthTitle_);
    leftAxisTitle_->setText(leftTitle_);
    // The row is kept while either position axis has a title, so that the drawing keeps its height when
    // one of them is cleared.
    floorRow_->setVisible(!bottomTitle_.isEmpty() || !depthTitle_.isEmpty());
    leftAxisTitle_->setVisible(!leftTitle_.isEmpty());
}

QWidget* SurfaceChart::bottomAxisTitle() const {
    return bottomAxisTitle_;
}

QWidget* SurfaceChart::depthAxisTitle() const {
    return depthAxisTitle_;
}

QWidget* SurfaceChart::leftAxisTitle() const {
    return leftAxisTitle_;
}

void SurfaceChart::placeFloorTitles() {
    if (!graph_) return;
    // The camera's turn about the value axis, -180 to 180 degrees: from -90 to 0 (the default view is at
    // -45) the bottom axis's labels stand at the drawing's left and the depth axis's at its right; each
    // quarter turn further swaps the sides.
    const float turn = graph_->scene()->activeCamera()->xRotation();
    const int quarter = static_cast<int>(std::floor(turn / 90.0f));
    const bool bottomOnLeft = quarter % 2 != 0;
    QWidget* left = bottomOnLeft ? static_cast<QWidget*>(bottomAxisTitle_) : depthAxisTitle_;
    if (floorTitles_->itemAt(0)->widget() == left) return;
    QWidget* right = bottomOnLeft ? static_cast<QWidget*>(depthAxisTitle_) : bottomAxisTitle_;
    floorTitles_->removeWidget(left);
    floorTitles_->removeWidget(right);
    floorTitles_->addWidget(left, 1);
    floorTitles_->addWidget(right, 1);
    // Placed at once, so that a picture taken next shows them where the drawing's labels are.
    floorTitles_->activate();
}

} // namespace zendral::charts
