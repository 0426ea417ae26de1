/*
 * A fixed-size top-level window with only a close box, showing the program picture in a label,
 * placed at the screen's top-left corner.
 */
#include "app/AboutWindow.h"

#include "app/Picture.h"

namespace zendral::app {

AboutWindow::AboutWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , picture(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Zendral - About"));
    setFixedSize(508, 225);
    picture->setPixmap(programPicture());
    // The label is 505 pixels wide, 3 pixels narrower than the window.
    picture->setGeometry(0, 0, 505, 225);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    move(0, 0);
}

} // namespace zendral::app
