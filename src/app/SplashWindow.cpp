/*
 * A frameless, fixed-size splash window that shows the program picture scaled to fit on a dark
 * background, centred on the screen.
 */
#include "app/SplashWindow.h"

#include "app/Picture.h"
#include "shell/WindowLook.h"

#include <QVBoxLayout>

namespace zendral::app {

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , picture(new QLabel(this)) {
    setFixedSize(335, 150);
    // Keeping the aspect ratio leaves bands where the picture's shape differs from 335 x 150, and
    // the label's background colour fills them.
    picture->setPixmap(programPicture().scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    picture->setGeometry(rect());
    picture->setStyleSheet(QStringLiteral("background: #0b1d3a;"));
    shell::centreOnScreen(this);
}

} // namespace zendral::app
