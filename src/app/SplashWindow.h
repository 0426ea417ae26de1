#pragma once

#include <QLabel>
#include <QWidget>

namespace zendral::app {

// The splash window: no border, 335 x 150 pixels, centred, the program's picture scaled to fit.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget* parent = nullptr);

    QLabel* picture;
};

} // namespace zendral::app
