#pragma once

#include <QLabel>
#include <QWidget>

namespace zendral::app {

// The About window: "Zendral - About", 508 x 225 pixels at the top left of the screen, a close box only,
// the program's picture at its natural size.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    QLabel* picture;
};

} // namespace zendral::app
