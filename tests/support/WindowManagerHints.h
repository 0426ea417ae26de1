#pragma once

#include "shell/WindowSystem.h"

#include <QGuiApplication>
#include <QList>
#include <QRect>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// What the X server holds for the window manager about a shown window, and where the window stands on
// the screen.

// Whether a window is transient for its owner's window.
inline bool ownedBy(const QWidget* window, const QWidget* owner) {
    return window && owner && zendral::shell::transientFor(window) == owner->window()->winId();
}

// Whether a window asks for no border icons: the window manager may move it, nothing else, and draws
// nothing around it (the window draws its border and caption itself).
inline bool noBorderIcons(const QWidget* window) {
    using zendral::shell::MotifHints;
    const auto hints = zendral::shell::motifHints(window);
    return hints && hints->flags == (MotifHints::HasFunctions | MotifHints::HasDecorations) &&
           hints->functions == MotifHints::Move && hints->decorations == 0;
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

namespace screen {

inline xcb_connection_t* connection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The X windows inside a window, bottom first (the root window's: every window on the screen).
inline QList<xcb_window_t> children(xcb_window_t window) {
    QList<xcb_window_t> list;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr), std::free);
    if (!tree) return list;
    const xcb_window_t* ids = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        list.append(ids[i]);
    return list;
}

// The window on the root window that holds a top-level window: the frame the window manager put around
// it, or, with no window manager, its own X window.
inline xcb_window_t outermost(const QWidget* window) {
    xcb_window_t id = static_cast<xcb_window_t>(window->window()->winId());
    for (;;) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection(), xcb_query_tree(connection(), id), nullptr), std::free);
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return id;
        id = tree->parent;
    }
}

// Where a top-level window stands in the stacking order of the screen, counted from the bottom.
inline int stackingIndex(const QWidget* window) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
    return static_cast<int>(children(root).indexOf(outermost(window)));
}

// Whether `upper` stands above `lower` on the screen.
inline bool above(const QWidget* upper, const QWidget* lower) {
    return stackingIndex(upper) > stackingIndex(lower);
}

// Whether a window manager runs on the screen (one that says so, as the usual ones do).
inline bool windowManagerRuns() {
    xcb_connection_t* c = connection();
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr), std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> check(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
        std::free);
    return check && xcb_get_property_value_length(check.get()) == 4;
}

// The window's own place and size on the screen as the X server has them (what Qt holds may be older).
inline QRect clientGeometry(const QWidget* window) {
    const xcb_window_t id = static_cast<xcb_window_t>(window->window()->winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
        xcb_translate_coordinates_reply(connection(), xcb_translate_coordinates(connection(), id, root, 0, 0),
                                        nullptr),
        std::free);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
        xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), id), nullptr), std::free);
    if (!place || !g) return QRect();
    return QRect(place->dst_x, place->dst_y, g->width, g->height);
}

// The window's place and size on the screen with everything drawn around it: its frame, or itself.
inline QRect outerGeometry(const QWidget* window) {
    const xcb_window_t id = outermost(window);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
        xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), id), nullptr), std::free);
    if (!g) return QRect();
    return QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
}

} // namespace screen
