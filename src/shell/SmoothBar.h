#pragma once

#include <QProgressBar>

namespace zendral::shell {

// The progress windows' bar: a sunken groove filled from the left in one flat colour, as far as its value
// goes; no text. Quick to paint, as a bar painted at every step of a computation must be.
class SmoothBar : public QProgressBar {
    Q_OBJECT
public:
    explicit SmoothBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zendral::shell
