#include "shell/WindowSystem.h"

#include "shell/X11.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zendral::shell {

namespace x11 {

xcb_connection_t* connection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char* name) {
    static QHash<QByteArray, xcb_atom_t> known;
    const QByteArray key(name);
    if (const auto it = known.constFind(key); it != known.constEnd()) return *it;
    xcb_connection_t* c = connection();
    if (!c) return XCB_ATOM_NONE;
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(key.size()), name),
                              nullptr),
        std::free);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    known.insert(key, value);
    return value;
}

} // namespace x11

namespace {

// The values of a window's property of 32-bit items, as the server holds it.
std::vector<std::uint32_t> property32(const QWidget* window, xcb_atom_t name, xcb_atom_t type) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window || x11::windowOf(window) == 0) return {};
    const x11::Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, x11::windowOf(window), name, type, 0, 16), nullptr),
        std::free);
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// The owners set with setOwner.
QHash<const QWidget*, QPointer<QWidget>>& owners() {
    static QHash<const QWidget*, QPointer<QWidget>> map;
    return map;
}

struct Hidden {
    ScreenPlace place;
    QElapsedTimer since;
};

// The window manager's frame around each top-level window's X window, as it was when the window last
// came on the screen.
struct Framed {
    xcb_window_t window = 0, outer = 0;
};

QHash<const QWidget*, Framed>& frames() {
    static QHash<const QWidget*, Framed> all;
    return all;
}

std::vector<Hidden>& hiddenFrames() {
    static std::vector<Hidden> frames;
    return frames;
}

QWidget* ownerOf(const QWidget* window) {
    return window->parentWidget() ? window->parentWidget()->window() : owners().value(window).data();
}

// The window an owned window is kept above: its owner while that is shown, else the nearest shown window
// further up the chain of owners (in the end the main window); none when none is shown.
QWidget* shownOwnerOf(const QWidget* window) {
    int steps = 0; // a chain of owners set by hand could close on itself
    for (QWidget* owner = ownerOf(window); owner && steps < 64; owner = ownerOf(owner), ++steps)
        if (owner->isVisible() && x11::windowOf(owner) != 0) return owner;
    return nullptr;
}

// The hint each owned window was given last: its X window and its owner's, which Qt may make anew (a
// window that gets an OpenGL drawing, for one) or take away (a window closed).
struct Hint {
    xcb_window_t window = 0, owner = 0;
    bool operator==(const Hint& other) const { return window == other.window && owner == other.owner; }
};

QHash<const QWidget*, Hint>& hints() {
    static QHash<const QWidget*, Hint> given;
    return given;
}

// Qt tells the window manager which window a dialog belongs to, but not which window an owned window of
// the ordinary kind belongs to: it even removes the hint whenever it shows one; nor does it tell again
// when it makes a window's X window anew, nor when the owner is closed. The hint is set once Qt has shown
// the window (`again`), and whenever the window's X window or the one it is kept above has changed since.
// Only X windows that exist are named: asking Qt for one it has not would make it.
void makeTransient(QWidget* window, bool again) {
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen) return;
    xcb_connection_t* c = x11::connection();
    if (!c || !ownerOf(window) || !window->isVisible()) return;
    const QWidget* owner = shownOwnerOf(window);
    const Hint hint{x11::windowOf(window), owner ? x11::windowOf(owner) : 0};
    if (hint.window == 0) return;
    const Hint before = hints().value(window);
    if (!again && before == hint) return;
    if (!hints().contains(window))
        QObject::connect(window, &QObject::destroyed, [window] { hints().remove(window); });
    hints().insert(window, hint);
    if (hint.owner != 0)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, hint.window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                            32, 1, &hint.owner);
    else
        xcb_delete_property(c, hint.window, XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(c);
    // An owner made anew or shown again came on the screen above the windows it owns: they go above it.
    // (A window whose owner was closed goes above the next owner with it, when that comes to the front.)
    if (before.owner != 0 && before.owner != hint.owner && owner == ownerOf(window)) window->raise();
}

// The hints of every shown owned window, after a window came on the screen or left it.
void makeAllTransient() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) makeTransient(window, false);
}

class Keeper : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched->isWindowType()) {
            // A window on the screen, perhaps with an X window made anew, perhaps in a new frame.
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->windowHandle() == watched && static_cast<QWindow*>(watched)->isExposed())
                    noteFrame(window);
            makeAllTransient();
            return false;
        }
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow()) return false;
        if (event->type() == QEvent::ShowToParent) {
            makeTransient(widget, true);
            makeAllTransient(); // the windows it owns go back to it
        } else if (event->type() == QEvent::Hide) {
            auto& hidden = hiddenFrames();
            hidden.erase(std::remove_if(hidden.begin(), hidden.end(),
                                        [](const Hidden& h) { return h.since.elapsed() > 5000; }),
                         hidden.end());
            hidden.push_back({placeOf(widget), {}});
            hidden.back().since.start();
            makeAllTransient(); // the windows it owns are kept above the next owner shown
        }
        return false;
    }
};

} // namespace

std::optional<MotifHints> motifHints(const QWidget* window) {
    const xcb_atom_t name = x11::atom("_MOTIF_WM_HINTS");
    const std::vector<std::uint32_t> values = property32(window, name, name);
    if (values.size() < 3) return std::nullopt;
    return MotifHints{values[0], values[1], values[2]};
}

void setMotifHints(QWidget* window, const MotifHints& hints) {
    xcb_connection_t* c = x11::connection();
    if (!c || x11::windowOf(window) == 0) return;
    const xcb_atom_t name = x11::atom("_MOTIF_WM_HINTS");
    // flags, functions, decorations, input mode, status
    const std::uint32_t values[5] = {hints.flags, hints.functions, hints.decorations, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, x11::windowOf(window), name, name, 32, 5, values);
    xcb_flush(c);
}

std::uint32_t transientFor(const QWidget* window) {
    const std::vector<std::uint32_t> values = property32(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
    return values.empty() ? 0 : values.front();
}

void keepOwnedWindowsAbove() {
    static QPointer<Keeper> keeper;
    if (keeper) return;
    keeper = new Keeper;
    keeper->setParent(qApp);
    qApp->installEventFilter(keeper);
}

void setOwner(QWidget* window, QWidget* owner) {
    if (!owners().contains(window))
        QObject::connect(window, &QObject::destroyed, [window] { owners().remove(window); });
    owners().insert(window, owner);
}

ScreenPlace placeOf(const QWidget* window) {
    ScreenPlace place{window->frameGeometry(), x11::windowOf(window), 0};
    const Framed framed = frames().value(window);
    xcb_connection_t* c = x11::connection();
    if (framed.window == place.window)
        place.outer = framed.outer;
    else if (c && place.window != 0)
        place.outer = x11::outermost(c, place.window); // before the window manager lets go of it
    return place;
}

void noteFrame(QWidget* window) {
    xcb_connection_t* c = x11::connection();
    const xcb_window_t id = x11::windowOf(window);
    if (!c || id == 0) return;
    if (!frames().contains(window))
        QObject::connect(window, &QObject::destroyed, [window] { frames().remove(window); });
    frames().insert(window, {id, x11::outermost(c, id)});
}

QList<ScreenPlace> recentlyHidden(int milliseconds) {
    QList<ScreenPlace> windows;
    for (const Hidden& h : hiddenFrames())
        if (h.since.elapsed() <= milliseconds) windows.append(h.place);
    return windows;
}

} // namespace zendral::shell
