#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QRect>
#include <QThread>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

// Pictures of the screen taken the moment a window reaches it: a thread of its own, on a connection of its
// own, hears of every window mapped on the root window (a window manager's frame, or the window itself where
// none frames it) and takes the picture of its place while it holds the X server, so that nothing is drawn
// between the window's coming and the picture; the program's event loop plays no part.
class MapPictures : public QThread {
public:
    struct Picture {
        QRect place;
        QImage image;
    };

    MapPictures() {
        connection_ = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        root_ = screen->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        start();
    }
    ~MapPictures() override {
        stop();
        xcb_disconnect(connection_);
    }

    void stop() {
        stopping_ = true;
        wait();
    }

    QList<Picture> pictures() const {
        QMutexLocker lock(&mutex_);
        return pictures_;
    }

protected:
    void run() override {
        while (!stopping_) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (!event) {
                QThread::usleep(100);
                continue;
            }
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                if (map->event == root_) take(map->window);
            }
            std::free(event);
        }
    }

private:
    template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

    void take(xcb_window_t window) {
        xcb_grab_server(connection_);
        const Reply<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr), std::free);
        if (g) {
            const QRect place(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
            const Reply<xcb_get_image_reply_t> shot(
                xcb_get_image_reply(connection_,
                                    xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_,
                                                  static_cast<std::int16_t>(place.x()),
                                                  static_cast<std::int16_t>(place.y()),
                                                  static_cast<std::uint16_t>(place.width()),
                                                  static_cast<std::uint16_t>(place.height()), ~0u),
                                    nullptr),
                std::free);
            if (shot && xcb_get_image_data_length(shot.get()) >= place.width() * place.height() * 4) {
                QImage image(place.size(), QImage::Format_RGB32);
                const auto* data = xcb_get_image_data(shot.get());
                for (int y = 0; y < place.height(); ++y)
                    std::memcpy(image.scanLine(y), data + y * place.width() * 4, place.width() * 4);
                QMutexLocker lock(&mutex_);
                pictures_.append({place, image});
            }
        }
        xcb_ungrab_server(connection_);
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    std::atomic<bool> stopping_{false};
    mutable QMutex mutex_;
    QList<Picture> pictures_;
};
