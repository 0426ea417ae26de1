#pragma once

#include <QMargins>

class QWidget;

namespace zendral::shell {

// The frame a window manager puts around a window: learnt from the windows framed so far, or a usual
// title bar and border before the first.
QMargins frameMargins(const QWidget* window);

// Gives a window the silver background of the program's windows; disabled texts on it stay readable.
void silverBackground(QWidget* window);

// Places a window in the middle of the primary screen.
void centreOnScreen(QWidget* window);

// Widens a window of fixed size, if need be, so that the window manager's title bar shows its whole
// caption beside the bar's buttons. Call it after setting the caption.
void fitCaption(QWidget* window);

// From here on every window the program shows opens inside the available area of its screen: a window
// placed by the program keeps its place where it fits and is moved in only as far as needed; a window
// not placed is centred on the window that owns it (on the screen when it has none) first.
void keepWindowsOnScreen();

} // namespace zendral::shell
