#include "app/SplashForm.h"

#include "app/Picture.h"
#include "shell/WindowLook.h"

#include <QVBoxLayout>

namespace zendral::app {

QPixmap programPicture() {
    return QPixmap(QStringLiteral(":/zendral/zendral.png"));
}

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , Image1(new QLabel(this)) {
    setFixedSize(335, 150);
    const QPixmap picture = programPicture();
    Image1->setPixmap(picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setGeometry(rect());
    Image1->setStyleSheet(QStringLiteral("background: #0b1d3a;"));
    shell::centreOnScreen(this);
}

TForm23::TForm23(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , AboutZendral(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Zendral - About"));
    setFixedSize(508, 225);
    AboutZendral->setPixmap(programPicture());
    AboutZendral->setGeometry(0, 0, 505, 225);
    AboutZendral->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    move(0, 0);
}

} // namespace zendral::app
