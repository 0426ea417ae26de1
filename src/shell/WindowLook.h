#pragma once

class QWidget;

namespace zendral::shell {

// Gives a window the silver background of the program's windows.
void silverBackground(QWidget* window);

// Places a window in the middle of the primary screen.
void centreOnScreen(QWidget* window);

} // namespace zendral::shell
