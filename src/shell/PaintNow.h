#pragma once

#include <QRect>

#include <functional>

class QWidget;
class QWindow;

namespace zendral::shell {

// While a computation runs (a simulation run, "Set 0", a view, a convolution, a laser scan, an
// action-potential run) the program handles no event at all: no timer ticks, no posted event or deferred
// delete acts and no close request reaches a window until the handler that started the computation
// returns. Its progress windows reach the screen through these calls instead of through the event loop.

// Brings the window to the front and puts its picture on the screen at once; the other windows of the
// program that a computation uncovered or showed meanwhile are painted with it (see Computation.h). A window
// that the window manager has not mapped yet (one just shown) is waited for, up to a second; nothing else is
// done meanwhile. On a display other than X11 the window is repainted the ordinary way.
void paintNow(QWidget* window);

// Puts a window's picture on the screen again where it stands, as it is now, without the event loop: all
// of it, or the part within `area` (in the window's pixels), and, unless told not to, the native windows
// inside it there (the 3-D charts). A computation repaints so the windows it uncovers or shows.
void repaintNow(QWidget* window, const QRect& area = QRect(), bool nativeChildren = true);
// A native window inside a window draws itself again, or, before the event loop has put it on the screen,
// is blank.
void repaintNow(QWindow* child);

// paintNow at most once per frame of the display (16 ms) for windows painted again and again; force
// paints whatever the time.
void paintProgress(QWidget* window, bool force = false);

// Called after every paintNow with the window painted: a test looks here at what reached the screen.
std::function<void(QWidget*)>& paintObserver();

} // namespace zendral::shell
