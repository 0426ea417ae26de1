/*
 * Paints a window at once, through its X picture or else by repaint, then the other windows a
 * computation uncovered. Repeated paints of one progress window are throttled to one per 16 ms.
 */
#include "shell/PaintNow.h"

#include "shell/Computation.h"
#include "shell/WindowPicture.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

namespace zendral::shell {

std::function<void(QWidget*)>& paintObserver() {
    static std::function<void(QWidget*)> observer;
    return observer;
}

void paintNow(QWidget* window) {
    if (!window || !window->isVisible()) return;
    window->raise();
    // The window painted last: a progress window is painted again and again.
    static PictureTarget target;
    if (!putPicture(window, target)) window->repaint();
    Computation::keepWindowsPainted();
    if (paintObserver()) paintObserver()(window);
}

void paintProgress(QWidget* window, bool force) {
    static QElapsedTimer sincePaint;
    static QPointer<QWidget> lastWindow;
    // A different window, an unstarted timer or force paints at once; the same window again within
    // 16 ms is skipped.
    if (!force && window == lastWindow && sincePaint.isValid() && sincePaint.elapsed() < 16) return;
    sincePaint.restart();
    lastWindow = window;
    paintNow(window);
}

} // namespace zendral::shell
