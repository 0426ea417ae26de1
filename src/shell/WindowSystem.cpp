#include "shell/WindowSystem.h"

#include "shell/X11.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>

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
    if (!c || !window || !window->window()->testAttribute(Qt::WA_WState_Created)) return {};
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
    HiddenWindow window;
    QElapsedTimer since;
};

std::vector<Hidden>& hiddenFrames() {
    static std::vector<Hidden> frames;
    return frames;
}

QWidget* ownerOf(const QWidget* window) {
    return window->parentWidget() ? window->parentWidget()->window() : owners().value(window).data();
}

// The hint each owned window was given last: its X window and its owner's, which Qt may make anew (a
// window that gets an OpenGL drawing, for one).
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
// when it makes a window's X window anew. The hint is set once Qt has shown the window (`again`), and
// whenever the window's X window or its owner's has changed since.
void makeTransient(QWidget* window, bool again) {
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen) return;
    QWidget* owner = ownerOf(window);
    xcb_connection_t* c = x11::connection();
    if (!owner || !c || !window->testAttribute(Qt::WA_WState_Created)) return;
    const Hint hint{x11::windowOf(window), x11::windowOf(owner)};
    const Hint before = hints().value(window);
    if (!again && before == hint) return;
    if (!hints().contains(window))
        QObject::connect(window, &QObject::destroyed, [window] { hints().remove(window); });
    hints().insert(window, hint);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, hint.window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32,
                        1, &hint.owner);
    xcb_flush(c);
    // An owner made anew came on the screen above the windows it owns: they go above it again.
    if (before.owner != 0 && before.owner != hint.owner) window->raise();
}

class Keeper : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched->isWindowType()) {
            // A window on the screen: its hint and those of the windows it owns are checked.
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && (window->windowHandle() == watched ||
                                            (ownerOf(window) && ownerOf(window)->windowHandle() == watched)))
                    makeTransient(window, false);
            return false;
        }
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow()) return false;
        if (event->type() == QEvent::ShowToParent) {
            makeTransient(widget, true);
        } else if (event->type() == QEvent::Hide) {
            auto& frames = hiddenFrames();
            frames.erase(std::remove_if(frames.begin(), frames.end(),
                                        [](const Hidden& h) { return h.since.elapsed() > 5000; }),
                         frames.end());
            frames.push_back({{widget->frameGeometry(), static_cast<std::uint32_t>(widget->winId())}, {}});
            frames.back().since.start();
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
    if (!c) return;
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

QList<HiddenWindow> recentlyHidden(int milliseconds) {
    QList<HiddenWindow> windows;
    for (const Hidden& h : hiddenFrames())
        if (h.since.elapsed() <= milliseconds) windows.append(h.window);
    return windows;
}

} // namespace zendral::shell
