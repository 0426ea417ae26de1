#pragma once

#include <QPixmap>

namespace zendral::app {

// The program's picture, 507 x 223 pixels, shown by the splash and the About window.
QPixmap programPicture();

} // namespace zendral::app
