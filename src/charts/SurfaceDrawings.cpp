#include "charts/SurfaceDrawings.h"

#include <QPointer>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QAbstract3DInputHandler>
#include <QtDataVisualization/QSurface3DSeries>

#include <utility>

namespace zendral::charts::drawings {

namespace {

QPointer<Q3DSurface>& spareDrawing() {
    static QPointer<Q3DSurface> spare;
    return spare;
}

int& drawingsAlive() {
    static int count = 0;
    return count;
}

} // namespace

Q3DSurface* take() {
    if (Q3DSurface* graph = std::exchange(spareDrawing(), nullptr)) {
        for (QSurface3DSeries* series : graph->seriesList()) {
            graph->removeSeries(series);
            delete series;
        }
        graph->removeCustomItems();
        for (QAbstract3DInputHandler* handler : graph->inputHandlers()) {
            graph->releaseInputHandler(handler);
            delete handler;
        }
        return graph;
    }
    auto* graph = new Q3DSurface;
    ++drawingsAlive();
    QObject::connect(graph, &QObject::destroyed, [] { --drawingsAlive(); });
    // Its X window, made at a default size, goes. (A first picture put into a window grown from that size
    // showed black bars at the size it had.)
    graph->destroy();
    return graph;
}

void giveBack(Q3DSurface* drawing) {
    drawing->setParent(nullptr); // out of its container, hidden with it
    drawing->destroy();          // its X window; the context and what it holds stay
    delete spareDrawing().data();
    spareDrawing() = drawing;
}

bool spare() {
    return !spareDrawing().isNull();
}

int alive() {
    return drawingsAlive();
}

} // namespace zendral::charts::drawings
