#pragma once

#include <QLabel>
#include <QWidget>

namespace zendral::app {

// The splash window: no border, 335 x 150 pixels, centred, the program's picture scaled to fit.
class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);

    QLabel* Image1;
};

// The About window: "Zendral - About", 508 x 225 pixels at the top left of the screen, a close box only,
// the program's picture at its natural size.
class TForm23 : public QWidget {
    Q_OBJECT
public:
    explicit TForm23(QWidget* parent = nullptr);

    QLabel* AboutZendral;
};

} // namespace zendral::app
