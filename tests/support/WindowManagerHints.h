#pragma once

#include "shell/WindowSystem.h"

#include <QWidget>

// What the X server holds for the window manager about a shown window.

// Whether a window is transient for its owner's window.
inline bool ownedBy(const QWidget* window, const QWidget* owner) {
    return window && owner && zendral::shell::transientFor(window) == owner->window()->winId();
}

// Whether a window asks for no border icons: the window manager may move it, nothing else, and draws a
// border and no title bar.
inline bool noBorderIcons(const QWidget* window) {
    using zendral::shell::MotifHints;
    const auto hints = zendral::shell::motifHints(window);
    return hints && hints->flags == (MotifHints::HasFunctions | MotifHints::HasDecorations) &&
           hints->functions == MotifHints::Move && hints->decorations == MotifHints::Border;
}

// Whether a window asks for a close box and no other border icon.
inline bool closeBoxOnly(const QWidget* window) {
    using zendral::shell::MotifHints;
    const auto hints = zendral::shell::motifHints(window);
    return hints && (hints->flags & MotifHints::HasFunctions) && (hints->functions & MotifHints::Close) &&
           !(hints->functions & (MotifHints::AllFunctions | MotifHints::Minimize | MotifHints::Maximize)) &&
           (hints->flags & MotifHints::HasDecorations) && (hints->decorations & MotifHints::Title) &&
           !(hints->decorations &
             (MotifHints::AllDecorations | MotifHints::MinimizeButton | MotifHints::MaximizeButton));
}
