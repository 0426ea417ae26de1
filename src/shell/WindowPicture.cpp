#include "shell/WindowPicture.h"

#include "shell/X11.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QRegion>
#include <QSysInfo>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace zendral::shell {

namespace {

// How long a newly shown window is waited for until the window manager has mapped it.
constexpr qint64 kMapWaitMilliseconds = 1000;

using x11::Reply;

// Whether an image of Format_RGB32 can be put as it is into a window of this depth and visual: a true
// colour visual with 8 bits a channel, 32 bits a pixel, in the byte order of this machine.
bool fitsRGB32(xcb_connection_t* c, std::uint8_t depth, xcb_visualid_t visual) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian) return false;
    bool thirtyTwoBits = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) thirtyTwoBits = f.data->bits_per_pixel == 32;
    if (!thirtyTwoBits) return false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == visual)
                    return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000 &&
                           v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
    return false;
}

// The window's X window once it is viewable and takes a picture of Format_RGB32 as it is. False when it
// does not: not mapped in time, a visual the picture does not fit.
bool findTarget(xcb_connection_t* c, QWidget* window, PictureTarget& target) {
    const xcb_window_t id = x11::windowOf(window);
    if (id == 0) return false;
    xcb_flush(c);
    Reply<xcb_get_window_attributes_reply_t> attributes(nullptr, std::free);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        attributes.reset(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
        if (!attributes) return false;
        if (attributes->map_state == XCB_MAP_STATE_VIEWABLE) break;
        if (waited.elapsed() > kMapWaitMilliseconds) return false;
        QThread::usleep(500);
    }
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr),
                                             std::free);
    if (!geometry || !fitsRGB32(c, geometry->depth, attributes->visual)) return false;
    if (target.gc != 0) xcb_free_gc(c, target.gc);
    target.window = window;
    target.id = id;
    target.size = QSize(geometry->width, geometry->height);
    target.depth = geometry->depth;
    target.gc = xcb_generate_id(c);
    xcb_create_gc(c, target.gc, id, 0, nullptr);
    return true;
}

// The pixmaps that are the backgrounds of the windows shown with keepPictureAsBackground, by window.
struct Background {
    xcb_window_t window = 0;
    xcb_pixmap_t pixmap = 0;
    xcb_gcontext_t gc = 0;
    QSize size;
};

QHash<const QWidget*, Background>& backgrounds() {
    static QHash<const QWidget*, Background> all;
    return all;
}

// The window's picture as it is now: the part within `part` (in the window's pixels).
const QImage& pictureOf(QWidget* window, const QRect& part) {
    static QImage picture;
    if (picture.size() != part.size()) picture = QImage(part.size(), QImage::Format_RGB32);
    const qreal ratio = window->devicePixelRatioF();
    picture.setDevicePixelRatio(ratio);
    picture.fill(window->palette().window().color());
    const QRectF logical(QPointF(part.topLeft()) / ratio, QSizeF(part.size()) / ratio);
    window->render(&picture, QPoint(), QRegion(logical.toAlignedRect()));
    return picture;
}

// Puts a picture at `at` into a window or a pixmap of that depth, in bands of rows: a request holds at
// most the server's maximum length.
void put(xcb_connection_t* c, xcb_drawable_t into, xcb_gcontext_t gc, std::uint8_t depth,
         const QImage& picture, QPoint at) {
    const std::uint32_t maxBytes = xcb_get_maximum_request_length(c) * 4 - 64;
    const int rowBytes = static_cast<int>(picture.bytesPerLine());
    const int bandRows = std::max(1, static_cast<int>(maxBytes / static_cast<std::uint32_t>(rowBytes)));
    for (int top = 0; top < picture.height(); top += bandRows) {
        const int rows = std::min(bandRows, picture.height() - top);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, into, gc, static_cast<std::uint16_t>(picture.width()),
                      static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(at.x()),
                      static_cast<std::int16_t>(at.y() + top), 0, depth,
                      static_cast<std::uint32_t>(rows * rowBytes), picture.constScanLine(top));
    }
}

} // namespace

void keepPictureAsBackground(QWidget* window) {
    xcb_connection_t* c = x11::connection();
    const xcb_window_t id = x11::windowOf(window);
    if (!c || id == 0) return;
    dropBackgroundPicture(window);
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr), std::free);
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), std::free);
    if (!attributes || !geometry || !fitsRGB32(c, geometry->depth, attributes->visual)) return;
    // The window's size as Qt shows it, which the server may not know yet.
    const QSize size = window->size() * window->devicePixelRatio();
    if (size.isEmpty()) return;
    Background b{id, xcb_generate_id(c), xcb_generate_id(c), size};
    xcb_create_pixmap(c, geometry->depth, b.pixmap, id, static_cast<std::uint16_t>(size.width()),
                      static_cast<std::uint16_t>(size.height()));
    xcb_create_gc(c, b.gc, b.pixmap, 0, nullptr);
    put(c, b.pixmap, b.gc, geometry->depth, pictureOf(window, QRect(QPoint(), size)), QPoint());
    xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXMAP, &b.pixmap);
    xcb_flush(c);
    if (!backgrounds().contains(window))
        QObject::connect(window, &QObject::destroyed, [window] { backgrounds().remove(window); });
    backgrounds().insert(window, b);
}

void dropBackgroundPicture(QWidget* window) {
    const auto it = backgrounds().find(window);
    if (it == backgrounds().end()) return;
    const Background b = *it;
    backgrounds().erase(it);
    xcb_connection_t* c = x11::connection();
    if (!c) return;
    if (x11::windowOf(window) == b.window) {
        const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(c, b.window, XCB_CW_BACK_PIXMAP, &none);
    }
    xcb_free_gc(c, b.gc);
    xcb_free_pixmap(c, b.pixmap);
    xcb_flush(c);
}

PictureTarget::~PictureTarget() {
    if (gc == 0) return;
    if (xcb_connection_t* c = x11::connection()) xcb_free_gc(c, gc);
}

bool putPicture(QWidget* window, PictureTarget& target, const QRect& area) {
    xcb_connection_t* c = x11::connection();
    if (!c) return false;
    const bool known = target.window == window && target.id == x11::windowOf(window) &&
                       target.size == window->size() * window->devicePixelRatio();
    if (!known && !findTarget(c, window, target)) return false;
    const QRect part = area.isNull() ? QRect(QPoint(), target.size) : area & QRect(QPoint(), target.size);
    if (part.isEmpty()) return true;

    const QImage& picture = pictureOf(window, part);
    // A window whose background is its picture: the picture goes there, and from there onto the screen.
    const auto background = backgrounds().constFind(window);
    if (background != backgrounds().constEnd() && background->window == target.id &&
        background->size == target.size) {
        put(c, background->pixmap, background->gc, target.depth, picture, part.topLeft());
        xcb_clear_area(c, 0, target.id, static_cast<std::int16_t>(part.x()),
                       static_cast<std::int16_t>(part.y()), static_cast<std::uint16_t>(part.width()),
                       static_cast<std::uint16_t>(part.height()));
    } else {
        put(c, target.id, target.gc, target.depth, picture, part.topLeft());
    }
    xcb_flush(c);
    return true;
}

void repaintNow(QWidget* window, const QRect& area, bool nativeChildren) {
    if (!window || !window->isVisible()) return;
    PictureTarget target;
    if (!putPicture(window, target, area)) window->repaint();
    if (!nativeChildren) return;
    const qreal ratio = window->devicePixelRatioF();
    for (QWindow* child : x11::nativeChildren(window)) {
        const QRect place(child->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()), child->size());
        if (area.isNull() || area.intersects(QRect(place.topLeft() * ratio, place.size() * ratio)))
            repaintNow(child);
    }
}

void repaintNow(QWindow* child) {
    if (!child || !child->isVisible()) return;
    // A native window draws itself when asked to once the event loop has put it on the screen; until
    // then it is blank, not what was on the screen before it.
    if (child->isExposed()) {
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(child, &request);
        return;
    }
    xcb_connection_t* c = x11::connection();
    if (!c) return;
    const xcb_window_t id = x11::windowOf(child);
    if (id == 0) return;
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t white = 0xffffff;
    xcb_create_gc(c, gc, id, XCB_GC_FOREGROUND, &white);
    const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(child->width() * child->devicePixelRatio()),
                              static_cast<std::uint16_t>(child->height() * child->devicePixelRatio())};
    xcb_poly_fill_rectangle(c, id, gc, 1, &all);
    xcb_free_gc(c, gc);
    xcb_flush(c);
}

} // namespace zendral::shell
