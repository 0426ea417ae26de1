#pragma once

// The X11 connection the program's windows live on, for the few things Qt does not say to the X server
// itself. Included by the shell's sources only.

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QList>
#include <QPoint>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>

namespace zendral::shell::x11 {

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Qt's connection to the X server, or nullptr when the program does not run on X11.
xcb_connection_t* connection();

// The atom of a name, asked of the server once.
xcb_atom_t atom(const char* name);

// The X window of a widget's top-level window as it stands, 0 when it has none: not shown yet, or closed
// (Qt takes a closed window's X window away). Asking Qt for one (winId) would make one, and with it a
// native window for every widget of the window's parent, stacked above the native windows already there.
inline xcb_window_t windowOf(const QWidget* widget) {
    const QWidget* window = widget->window();
    return window->testAttribute(Qt::WA_WState_Created) ? static_cast<xcb_window_t>(window->internalWinId())
                                                        : 0;
}

// The X window of a native window as it stands, 0 when it has none.
inline xcb_window_t windowOf(const QWindow* window) {
    return window->handle() ? static_cast<xcb_window_t>(window->winId()) : 0;
}

// The window that holds an X window on the root window: the window manager's frame around it, or the
// window itself; 0 when it is gone.
inline xcb_window_t outermost(xcb_connection_t* c, xcb_window_t window) {
    for (int depth = 0; window != 0 && depth < 16; ++depth) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr),
                                                 std::free);
        if (!tree) return 0;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return window;
        window = tree->parent;
    }
    return window;
}

// Where an X window's top left corner stands on the screen, as the server has it now. (What Qt holds may
// be older: while a computation holds the event loop, Qt does not learn where the window manager put a
// window it framed.)
inline QPoint placeOnScreen(xcb_connection_t* c, xcb_window_t window) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const Reply<xcb_translate_coordinates_reply_t> place(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr),
        std::free);
    return place ? QPoint(place->dst_x, place->dst_y) : QPoint();
}

// The native windows inside a top-level window that have an X window (a 3-D chart draws in a window of its
// own).
inline QList<QWindow*> nativeChildren(const QWidget* window) {
    QList<QWindow*> children;
    const QWindow* top = window->windowHandle();
    if (!top) return children;
    for (QWindow* w : QGuiApplication::allWindows())
        for (const QWindow* p = w->parent(); p && w->handle(); p = p->parent())
            if (p == top) {
                children.append(w);
                break;
            }
    return children;
}

} // namespace zendral::shell::x11
