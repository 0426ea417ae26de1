/*
 * Labels a Qt Data Visualization value axis. recalculate asks niceTicks for round values inside
 * the axis range, turns them into fractions of the axis and fills the grid and label lists. Every
 * label text comes from tickText with the stored separator. Each setter marks the formatter dirty
 * only when its value changes, which makes the axis recalculate. Qt draws from copies made through
 * createNewInstance and populateCopy, so every field has to be copied there or the copy would use
 * its defaults.
 */
#include "charts/AxisFormatter.h"

#include "charts/model/AxisTicks.h"

#include <QtDataVisualization/QValue3DAxis>

namespace zendral::charts {

AxisFormatter::AxisFormatter(char decimalSeparator, QObject* parent)
    : QValue3DAxisFormatter(parent)
    , decimalSeparator_(decimalSeparator) {}

void AxisFormatter::setMostLabels(int most) {
    if (most == mostLabels_) return;
    mostLabels_ = most;
    markDirty(true);
}

void AxisFormatter::setWholeNumbers(bool whole) {
    if (whole == wholeNumbers_) return;
    wholeNumbers_ = whole;
    markDirty(true);
}

void AxisFormatter::setInnerLabelsOnly(bool inner) {
    if (inner == innerOnly_) return;
    innerOnly_ = inner;
    markDirty(true);
}

QValue3DAxisFormatter* AxisFormatter::createNewInstance() const {
    return new AxisFormatter(decimalSeparator_);
}

void AxisFormatter::populateCopy(QValue3DAxisFormatter& copy) const {
    QValue3DAxisFormatter::populateCopy(copy);
    // The cast holds because the copy comes from createNewInstance, which always makes an
    // AxisFormatter.
    static_cast<AxisFormatter&>(copy).decimalSeparator_ = decimalSeparator_;
    static_cast<AxisFormatter&>(copy).mostLabels_ = mostLabels_;
    static_cast<AxisFormatter&>(copy).wholeNumbers_ = wholeNumbers_;
    static_cast<AxisFormatter&>(copy).innerOnly_ = innerOnly_;
}

void AxisFormatter::recalculate() {
    const double min = axis()->min(), max = axis()->max();
    const AxisTicks ticks = niceTicks(min, max, mostLabels_, wholeNumbers_);
    gridPositions().clear();
    labelPositions().clear();
    labelStrings().clear();
    subGridPositions().clear();
    // A zero-width axis uses a span of 1 so the division stays finite; for example, min = max = 2
    // gives a position of v − 2.
    const double span = max > min ? max - min : 1;
    for (const double v : ticks.values) {
        const float position = static_cast<float>((v - min) / span);
        gridPositions().append(position);
        // The grid line stays but the end label is skipped. For a range of 0..1 with ticks 0, 0.5
        // and 1, only 0.5 is labelled.
        if (innerOnly_ && (position <= 0 || position >= 1)) continue;
        labelPositions().append(position);
        labelStrings().append(QString::fromStdString(tickText(v, decimalSeparator_)));
    }
}

QString AxisFormatter::stringForValue(qreal value, const QString&) const {
    return QString::fromStdString(tickText(value, decimalSeparator_));
}

} // namespace zendral::charts
