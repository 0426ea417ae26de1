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

// The About window: "Zendral - About", 508 x 225 pixels at the top left of the screen, a close box only,
// the program's picture at its natural size.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    QLabel* picture;
};

} // namespace zendral::app
