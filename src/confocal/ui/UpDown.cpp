/*
 * Builds the up-down control from two stacked arrow buttons and moves its position by one
 * increment on each click, clamped to the range, then emits clicked.
 */
#include "confocal/ui/UpDown.h"

#include "shell/ErrorHandler.h"

#include <QVBoxLayout>

#include <algorithm>

namespace zendral::confocal {

UpDown::UpDown(int minimum, int maximum, int increment, QWidget* parent)
    : QWidget(parent)
    , up(new QToolButton(this))
    , down(new QToolButton(this))
    , minimum_(minimum)
    , maximum_(maximum)
    , increment_(increment) {
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* b : {up, down}) {
        b->setFixedSize(16, 11);
        layout->addWidget(b);
    }
    shell::onEvent(up, &QToolButton::clicked, this, [this] { click(+1); });
    shell::onEvent(down, &QToolButton::clicked, this, [this] { click(-1); });
}

void UpDown::click(int direction) {
    // Runs first so that a range it changes already bounds this move.
    if (changing) changing();
    // The upper bound never drops below minimum_, as std::clamp requires; e.g. position 9,
    // increment 2, range 0…10 gives 10 going up.
    position_ = std::clamp(position_ + direction * increment_, minimum_, std::max(minimum_, maximum_));
    emit clicked();
}

} // namespace zendral::confocal
