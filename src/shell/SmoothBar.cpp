/*
 * Paints a progress bar as a sunken panel filled from the left in the highlight brush, in
 * proportion to its value.
 */
#include "shell/SmoothBar.h"

#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>

namespace zendral::shell {

SmoothBar::SmoothBar(QWidget* parent)
    : QProgressBar(parent) {
    setTextVisible(false);
}

void SmoothBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect groove = rect();
    qDrawShadePanel(&painter, groove, palette(), true, 1, &palette().brush(QPalette::Base));
    const double span = double(maximum()) - minimum();
    // With an empty or inverted range, only the groove is drawn.
    if (span <= 0) return;
    const double done = std::clamp((double(value()) - minimum()) / span, 0.0, 1.0);
    const QRect inside = groove.adjusted(2, 2, -2, -2);
    // The fill is the clamped fraction of the inner width, rounded: a value of 30 in 0..100 across
    // 200 inner pixels fills 60.
    const int width = static_cast<int>(inside.width() * done + 0.5);
    if (width > 0)
        painter.fillRect(QRect(inside.left(), inside.top(), width, inside.height()),
                         palette().brush(QPalette::Highlight));
}

} // namespace zendral::shell
