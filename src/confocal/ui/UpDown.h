#pragma once

#include <QToolButton>
#include <QWidget>

#include <functional>

namespace zendral::confocal {

// An up-down: two arrows moving a position between a minimum and a maximum by an increment. changing
// runs before every move (and may change the range), clicked after it.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(int minimum, int maximum, int increment, QWidget* parent);
    int position() const { return position_; }
    void setPosition(int position) { position_ = position; }
    void setMaximum(int maximum) { maximum_ = maximum; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // An arrow: +1 (up) or -1 (down).
    void click(int direction);
    QToolButton *up, *down;
    std::function<void()> changing;

signals:
    void clicked();

private:
    int position_ = 0, minimum_, maximum_, increment_;
};

} // namespace zendral::confocal
