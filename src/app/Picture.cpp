/*
 * Loads the picture from the Qt resource system; a missing resource gives a null pixmap.
 */
#include "app/Picture.h"

namespace zendral::app {

QPixmap programPicture() {
    return QPixmap(QStringLiteral(":/zendral/zendral.png"));
}

} // namespace zendral::app
