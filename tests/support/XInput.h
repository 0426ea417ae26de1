#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// Mouse clicks and key presses sent through the X server, as a person's reach the program: they wait in
// its queue until the event loop takes them (QTest's events are delivered at once instead).
namespace xinput {

inline xcb_connection_t* connection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The X server's time, as a person's input would carry it (so that two clicks are not taken for a double
// click): learnt from the notice of a change to a window of a connection of our own.
inline xcb_timestamp_t serverTime() {
    static xcb_connection_t* own = xcb_connect(nullptr, nullptr);
    static xcb_window_t window = 0;
    if (window == 0) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(own)).data;
        window = xcb_generate_id(own);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(own, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    }
    xcb_change_property(own, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(own);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (xcb_generic_event_t* event = xcb_wait_for_event(own)) {
        const bool notice = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (notice) time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
        std::free(event);
        if (notice) break;
    }
    return time;
}

// Sends a core input event to an X window of this program; with no event mask the server hands it to the
// window's maker, this program.
template <class Event> void send(xcb_window_t window, Event& event) {
    xcb_connection_t* c = connection();
    event.time = serverTime();
    event.root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    event.event = window;
    event.same_screen = 1;
    xcb_send_event(c, 0, event.event, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// The same to the top-level window of `widget`.
template <class Event> void send(QWidget* widget, Event& event) {
    send(static_cast<xcb_window_t>(widget->window()->winId()), event);
}

// A press and a release of a mouse button (the left one unless told: 1 left, 3 right) at a point of an X
// window, given in the window and on the screen.
inline void click(xcb_window_t window, QPoint inWindow, QPoint global, int button = 1) {
    for (const bool press : {true, false}) {
        xcb_button_press_event_t e;
        std::memset(&e, 0, sizeof e);
        e.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
        e.detail = static_cast<xcb_button_t>(button);
        e.root_x = static_cast<std::int16_t>(global.x());
        e.root_y = static_cast<std::int16_t>(global.y());
        e.event_x = static_cast<std::int16_t>(inWindow.x());
        e.event_y = static_cast<std::int16_t>(inWindow.y());
        e.state = press ? 0 : static_cast<std::uint16_t>(XCB_BUTTON_MASK_1 << (button - 1));
        send(window, e);
    }
}

// A click at a point of a window of its own inside a widget (a 3-D chart's surface, say).
inline void click(QWindow* window, QPoint at, int button = 1) {
    click(static_cast<xcb_window_t>(window->winId()), at, window->mapToGlobal(at), button);
}

inline void rightClick(QWindow* window, QPoint at) {
    click(window, at, 3);
}

// A press and a release of the left button at a point of a widget: by default its middle, or for a check
// box, its box.
inline void click(QWidget* widget, QPoint at = QPoint(-1, -1)) {
    if (at == QPoint(-1, -1))
        at = widget->inherits("QCheckBox") ? QPoint(8, widget->height() / 2) : widget->rect().center();
    click(static_cast<xcb_window_t>(widget->window()->winId()), widget->mapTo(widget->window(), at),
          widget->mapToGlobal(at));
}

// A click on a menu bar's item.
inline void click(QMenuBar* bar, QAction* item) {
    click(bar, bar->actionGeometry(item).center());
}

// Whether a click on a check box acts (within 3 seconds): then the event loop has taken every input
// before it from the queue. The box is put back as it was.
inline bool clickActs(QAbstractButton* box) {
    const bool before = box->isChecked();
    click(box);
    const bool acted = QTest::qWaitFor([&] { return box->isChecked() != before; }, 3000);
    box->setChecked(before);
    return acted;
}

// Key codes under the X server's default keyboard map: the digits 1 … 9 and 0 are 10 … 19.
constexpr xcb_keycode_t kEscape = 9, kSpace = 65, kDigit1 = 10;

// A press and a release of a key in the window of `widget`, for the widget that has the focus there.
inline void pressKey(QWidget* widget, xcb_keycode_t key) {
    for (const bool press : {true, false}) {
        xcb_key_press_event_t e;
        std::memset(&e, 0, sizeof e);
        e.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        e.detail = key;
        send(widget, e);
    }
}

inline void pressSpace(QWidget* widget) {
    pressKey(widget, kSpace);
}

// The key presses of a text of digits, in the window of `widget`.
inline void typeDigits(QWidget* widget, const char* digits) {
    for (; *digits; ++digits)
        pressKey(widget,
                 static_cast<xcb_keycode_t>(*digits == '0' ? kDigit1 + 9 : kDigit1 + (*digits - '1')));
}

} // namespace xinput
