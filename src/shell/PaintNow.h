#pragma once

#include <functional>

class QWidget;

namespace zendral::shell {

// While a computation runs (a simulation run, "Set 0", a view, a convolution, a laser scan, an
// action-potential run) the program handles no event at all: no timer ticks, no posted event or deferred
// delete acts and no close request reaches a window until the handler that started the computation
// returns. Its progress windows reach the screen through these calls instead of through the event loop.

// Brings the window to the front and puts its picture on the screen at once (see WindowPicture.h); the
// other windows of the program that a computation uncovered or showed meanwhile are painted with it (see
// Computation.h).
void paintNow(QWidget* window);

// paintNow at most once per frame of the display (16 ms) for windows painted again and again; force
// paints whatever the time.
void paintProgress(QWidget* window, bool force = false);

// Called after every paintNow with the window painted: a test looks here at what reached the screen.
std::function<void(QWidget*)>& paintObserver();

} // namespace zendral::shell
