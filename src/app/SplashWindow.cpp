#include "app/SplashWindow.h"

#include "app/Picture.h"
#include "shell/WindowLook.h"

#include <QVBoxLayout>

namespace zendral::app {

QPixmap programPicture() {
    return QPixmap(QStringLiteral(":/zendral/zendral.png"));
}

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , picture(new QLabel(this)) {
    setFixedSize(335, 150);
    picture->setPixmap(programPicture().scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    picture->setGeometry(rect());
    picture->setStyleSheet(QStringLiteral("background: #0b1d3a;"));
    shell::centreOnScreen(this);
}

AboutWindow::AboutWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , picture(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Zendral - About"));
    setFixedSize(508, 225);
    picture->setPixmap(programPicture());
    picture->setGeometry(0, 0, 505, 225);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    move(0, 0);
}

} // namespace zendral::app
