#pragma once

#include <QList>
#include <QRect>

#include <cstdint>
#include <optional>

class QWidget;

namespace zendral::shell {

// What the window manager is told of the program's windows beyond what Qt tells it, on X11. Elsewhere the
// settings do nothing and the queries answer nothing.

// _MOTIF_WM_HINTS: the functions and the decorations a window manager gives a window.
struct MotifHints {
    enum : std::uint32_t { HasFunctions = 1, HasDecorations = 2 };
    enum : std::uint32_t { AllFunctions = 1, Resize = 2, Move = 4, Minimize = 8, Maximize = 16, Close = 32 };
    enum : std::uint32_t {
        AllDecorations = 1,
        Border = 2,
        ResizeHandles = 4,
        Title = 8,
        SystemMenu = 16,
        MinimizeButton = 32,
        MaximizeButton = 64
    };
    std::uint32_t flags = 0, functions = 0, decorations = 0;
};

// The hints the X server holds for a shown window; nothing when it holds none.
std::optional<MotifHints> motifHints(const QWidget* window);
void setMotifHints(QWidget* window, const MotifHints& hints);

// The X window a shown window is transient for (WM_TRANSIENT_FOR), as the X server holds it; 0 for none.
std::uint32_t transientFor(const QWidget* window);

// From here on, every window shown that has an owner is transient for its owner's window: the window
// manager keeps it above its owner and brings it to the front with it. A window's owner is its parent
// widget, or the window set with setOwner for a window made without one; while the owner is closed, the
// nearest owner further up that is shown. Besides, where the top-level windows stand on the screen is noted
// (see placeOf, recentlyHidden).
void keepOwnedWindowsAbove();
void setOwner(QWidget* window, QWidget* owner);

// Where a top-level window stands on the screen: its frame, in screen coordinates, its X window and the
// window that holds it on the root window (the window manager's frame around it, as noted when it last
// came on the screen, or the X window itself).
struct ScreenPlace {
    QRect frame;
    std::uint32_t window = 0, outer = 0;
};
ScreenPlace placeOf(const QWidget* window);
// Notes the frame around a window now on the screen. Done whenever a window comes on the screen through
// the event loop; a computation, which holds the event loop, does it for the windows it shows.
void noteFrame(QWidget* window);

// The top-level windows hidden in the last `milliseconds`, where they stood.
QList<ScreenPlace> recentlyHidden(int milliseconds);

} // namespace zendral::shell
