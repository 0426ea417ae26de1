#include "shell/Computation.h"

#include "shell/WindowPicture.h"
#include "shell/WindowSystem.h"
#include "shell/X11.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace zendral::shell {

namespace {

// Input events as X delivers them: the core ones, and those of the input extension (XI2), in which Qt
// takes the mouse. A press and a release carry the button or key code at the same place in both.
constexpr std::uint8_t kGenericEvent = 35;
enum XIEvent : std::uint16_t {
    XIKeyPress = 2,
    XIKeyRelease = 3,
    XIButtonPress = 4,
    XIButtonRelease = 5,
    XITouchBegin = 18,
    XITouchEnd = 20
};
struct XIDeviceEventStart {
    std::uint8_t response_type, extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t event_type, deviceid;
    std::uint32_t time, detail;
};

// What a held computation leaves behind it.
struct Held {
    int depth = 0;     // computations running, nested
    int questions = 0; // questions asked during them
    // Marks sent and not yet come back: the input before the last of them reached the program while a
    // computation held the event loop.
    int pendingMarks = 0;
    // Buttons and keys whose press was dropped: their release is dropped too.
    std::set<std::uint32_t> buttons, keys;
    xcb_window_t markWindow = 0;
    xcb_atom_t markAtom = XCB_ATOM_NONE;
    std::uint8_t inputOpcode = 0;
    // A connection of its own on which the program's windows tell that they need painting (Expose)
    // while a computation runs: Qt's own connection is read only by the event loop.
    xcb_connection_t* watch = nullptr;
    std::vector<xcb_window_t> watched;
    QPointer<QObject> watcher;
};

Held& held() {
    static Held h;
    return h;
}

class InputGate : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        Held& h = held();
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (m->window != h.markWindow || m->type != h.markAtom) return false;
            if (h.pendingMarks > 0) --h.pendingMarks;
            return true;
        }
        bool press = false, key = false;
        std::uint32_t code = 0;
        if (kind >= XCB_KEY_PRESS && kind <= XCB_BUTTON_RELEASE) {
            press = kind == XCB_KEY_PRESS || kind == XCB_BUTTON_PRESS;
            key = kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE;
            code = reinterpret_cast<const xcb_key_press_event_t*>(event)->detail;
        } else if (kind == kGenericEvent && h.inputOpcode != 0 &&
                   reinterpret_cast<const xcb_ge_generic_event_t*>(event)->extension == h.inputOpcode) {
            XIDeviceEventStart start;
            std::memcpy(&start, event, sizeof start);
            switch (start.event_type) {
            case XIKeyPress:
            case XIButtonPress:
            case XITouchBegin:
                press = true;
                [[fallthrough]];
            case XIKeyRelease:
            case XIButtonRelease:
            case XITouchEnd:
                key = start.event_type == XIKeyPress || start.event_type == XIKeyRelease;
                code = start.detail;
                break;
            default:
                return false;
            }
        } else {
            return false;
        }
        std::set<std::uint32_t>& dropped = key ? h.keys : h.buttons;
        if (press) {
            if (h.pendingMarks == 0) return false;
            dropped.insert(code);
            return true;
        }
        return dropped.erase(code) > 0;
    }
};

// Makes the mark window and learns what the filter needs, once.
void prepareGate(xcb_connection_t* c) {
    Held& h = held();
    if (h.markWindow != 0) return;
    static InputGate gate;
    qApp->installNativeEventFilter(&gate);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    h.markWindow = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, h.markWindow, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    h.markAtom = x11::atom("_ZENDRAL_HELD_INPUT_END");
    const char* const name = "XInputExtension";
    const x11::Reply<xcb_query_extension_reply_t> input(
        xcb_query_extension_reply(c, xcb_query_extension(c, std::strlen(name), name), nullptr), std::free);
    h.inputOpcode = input && input->present ? input->major_opcode : 0;
}

// A mark that comes back through the event queue behind every input event that has reached the program:
// until it comes back, the presses taken from the queue are dropped.
void sendMark() {
    xcb_connection_t* c = x11::connection();
    if (!c) return;
    prepareGate(c);
    Held& h = held();
    xcb_client_message_event_t mark;
    std::memset(&mark, 0, sizeof mark);
    mark.response_type = XCB_CLIENT_MESSAGE;
    mark.format = 32;
    mark.window = h.markWindow;
    mark.type = h.markAtom;
    // With no event mask the event goes to the window's maker: this program.
    xcb_send_event(c, 0, h.markWindow, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&mark));
    xcb_flush(c);
    ++h.pendingMarks;
}

void watchExposures(const QWidget* window) {
    Held& h = held();
    if (!h.watch || !window->testAttribute(Qt::WA_WState_Created)) return;
    std::vector<xcb_window_t> ids{x11::windowOf(window)};
    for (const QWindow* child : x11::nativeChildren(window))
        ids.push_back(x11::windowOf(child));
    const std::uint32_t mask = XCB_EVENT_MASK_EXPOSURE;
    for (const xcb_window_t id : ids) {
        if (id == 0 || std::find(h.watched.begin(), h.watched.end(), id) != h.watched.end()) continue;
        xcb_change_window_attributes(h.watch, id, XCB_CW_EVENT_MASK, &mask);
        h.watched.push_back(id);
    }
    xcb_flush(h.watch);
}

// Whether the window manager has taken a hidden window off the screen: it has given the window back to
// the root window (or the window is gone), and the frame it held it in is gone or no longer mapped.
bool offTheScreen(xcb_connection_t* c, const ScreenPlace& place) {
    const x11::Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, place.window), nullptr), std::free);
    if (tree && tree->parent != tree->root) return false;
    if (place.outer == 0 || place.outer == place.window) return true;
    const x11::Reply<xcb_get_window_attributes_reply_t> frame(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, place.outer), nullptr), std::free);
    return !frame || frame->map_state != XCB_MAP_STATE_VIEWABLE;
}

// The windows that hidden windows uncovered. They are painted once the window manager has taken the hidden
// ones off the screen (a quarter of a second at most); a window manager slower than that uncovers them
// while the computation watches for exposures.
void paintUncovered(const QList<ScreenPlace>& hidden) {
    if (hidden.isEmpty()) return;
    xcb_connection_t* c = x11::connection();
    if (c) {
        QElapsedTimer waited;
        waited.start();
        for (const ScreenPlace& h : hidden)
            while (h.window != 0 && !offTheScreen(c, h) && waited.elapsed() < 250)
                QThread::usleep(500);
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        QRect client = window->geometry();
        if (c && x11::windowOf(window) != 0) client.moveTopLeft(x11::placeOnScreen(c, x11::windowOf(window)));
        QRect uncovered;
        for (const ScreenPlace& h : hidden)
            uncovered |= h.frame & client;
        if (uncovered.isEmpty()) continue;
        const qreal ratio = window->devicePixelRatioF();
        const QRect inWindow = uncovered.translated(-client.topLeft());
        repaintNow(window, QRect(inWindow.topLeft() * ratio, inWindow.size() * ratio));
    }
}

// The parts of the program's windows that the X server has uncovered until now, painted: once the
// server has carried out every request sent so far, the exposures it made of them are on their way.
void paintExposed() {
    Held& h = held();
    xcb_connection_t* c = x11::connection();
    if (!c || !h.watch) return;
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::free(xcb_get_input_focus_reply(h.watch, xcb_get_input_focus(h.watch), nullptr));
    Computation::keepWindowsPainted();
}

// While a computation runs: a window shown is painted as soon as it is on the screen, and what a window
// hidden uncovered is painted before the computation goes on.
class Watcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        if (!widget->isWindow() || type == Qt::Popup || type == Qt::ToolTip) return false;
        if (event->type() == QEvent::ShowToParent && held().questions == 0) {
            // Painted once it is on the screen, then repainted where it is exposed.
            repaintNow(widget);
            noteFrame(widget);
            watchExposures(widget);
        } else if (event->type() == QEvent::Hide) {
            // Also at the end of a question: the dialog's event loop paints nothing after it. A window
            // the window manager leaves alone (a loading window, shown and hidden again and again) is off
            // the screen at once: the X server tells what it uncovered, and nothing waits.
            if (widget->windowFlags() & Qt::BypassWindowManagerHint)
                paintExposed();
            else
                paintUncovered({placeOf(widget)});
        }
        return false;
    }
};

void startWatching() {
    Held& h = held();
    if (!h.watch) {
        h.watch = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(h.watch)) {
            xcb_disconnect(h.watch);
            h.watch = nullptr;
        }
    }
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) watchExposures(window);
    auto* watcher = new Watcher;
    watcher->setParent(qApp);
    qApp->installEventFilter(watcher);
    h.watcher = watcher;
}

void stopWatching() {
    Held& h = held();
    delete h.watcher.data();
    if (!h.watch) return;
    const std::uint32_t none = 0;
    for (const xcb_window_t id : h.watched)
        xcb_change_window_attributes(h.watch, id, XCB_CW_EVENT_MASK, &none);
    h.watched.clear();
    xcb_flush(h.watch);
    while (xcb_generic_event_t* event = xcb_poll_for_event(h.watch))
        std::free(event);
}

} // namespace

Computation::Computation() {
    Held& h = held();
    if (h.depth++ > 0) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (xcb_connection_t* c = x11::connection()) {
        prepareGate(c);
        startWatching();
    }
    // The windows hidden just before it (a dialog that closed).
    paintUncovered(recentlyHidden(1000));
}

Computation::~Computation() {
    Held& h = held();
    if (--h.depth > 0) return;
    stopWatching();
    QGuiApplication::restoreOverrideCursor();
    sendMark();
}

bool Computation::running() {
    return held().depth > 0;
}

Computation::Question::Question()
    : asked_(running()) {
    if (!asked_) return;
    ++held().questions;
    sendMark();
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
}

Computation::Question::~Question() {
    if (!asked_) return;
    --held().questions;
    QGuiApplication::restoreOverrideCursor();
}

void Computation::keepWindowsPainted() {
    Held& h = held();
    if (h.depth == 0 || !h.watch) return;
    // The parts of each window exposed since the last call, in the window's pixels.
    std::map<xcb_window_t, QRect> exposed;
    while (xcb_generic_event_t* event = xcb_poll_for_event(h.watch)) {
        if ((event->response_type & 0x7f) == XCB_EXPOSE) {
            const auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
            exposed[e->window] |= QRect(e->x, e->y, e->width, e->height);
        }
        std::free(event);
    }
    if (exposed.empty()) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->testAttribute(Qt::WA_WState_Created)) continue;
        // A native window inside is told of its exposures itself.
        if (const auto it = exposed.find(x11::windowOf(window)); it != exposed.end())
            repaintNow(window, it->second, false);
        for (QWindow* child : x11::nativeChildren(window))
            if (exposed.count(x11::windowOf(child)) > 0) repaintNow(child);
    }
}

} // namespace zendral::shell
