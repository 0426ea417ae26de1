#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>

#include <cstdint>

class QWidget;
class QWindow;

namespace zendral::shell {

// A window's picture put on the screen through the X server, without the event loop: what a computation
// that holds the event loop uses to keep the program's windows painted (see Computation.h, PaintNow.h).
// On a display other than X11 the window is repainted the ordinary way.

// What the first picture put into a window learns of its X window, so that the pictures after it go
// without a round trip to the server.
struct PictureTarget {
    PictureTarget() = default;
    PictureTarget(const PictureTarget&) = delete;
    PictureTarget& operator=(const PictureTarget&) = delete;
    ~PictureTarget();

    QPointer<QWidget> window;
    std::uint32_t id = 0;
    QSize size;
    std::uint8_t depth = 0;
    std::uint32_t gc = 0;
};

// Puts the window's picture into its X window as it is now: all of it, or the part within `area` (in the
// window's pixels). A window that the window manager has not mapped yet (one just shown) is waited for, up
// to a second; nothing else is done meanwhile. False when the picture could not be put: no X11, not
// mapped in time, a visual the picture does not fit.
bool putPicture(QWidget* window, PictureTarget& target, const QRect& area = QRect());

// A window about to be shown that must be whole on the screen the moment it gets there (a progress
// window): its picture becomes the background of its X window, which the X server paints wherever the
// window is mapped or uncovered, before it carries out any other request. The pictures put into the window
// afterwards go into that background too, so that it is never older than what the window shows, until
// dropBackgroundPicture (when it hides).
void keepPictureAsBackground(QWidget* window);
void dropBackgroundPicture(QWidget* window);

// Puts a window's picture on the screen again where it stands, as it is now: all of it, or the part
// within `area` (in the window's pixels), and, unless told not to, the native windows inside it there
// (the 3-D charts).
void repaintNow(QWidget* window, const QRect& area = QRect(), bool nativeChildren = true);
// A native window inside a window draws itself again, or, before the event loop has put it on the screen,
// is blank.
void repaintNow(QWindow* child);

} // namespace zendral::shell
