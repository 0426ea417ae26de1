#pragma once

#include "confocal/model/Scene.h"

#include <QWidget>

namespace zendral::confocal {

// The 3-D window's drawing surface: OpenGL in a compatibility context that replays the last scene a view
// recorded, under the window's orthographic projection; white before the first view.
//
// The OpenGL surface is made once the view has been shown and the event loop runs: a 3-D window that an
// automatic run opens and works in costs no OpenGL context until it is drawn.
class GLView : public QWidget {
    Q_OBJECT
public:
    explicit GLView(QWidget* parent = nullptr);

    // Shows a newly drawn scene.
    void setScene(Scene scene);
    const Scene& scene() const { return scene_; }
    bool hasScene() const { return hasScene_; }
    // Whether the OpenGL surface has been made.
    bool surfaceMade() const { return surface_ != nullptr; }
    // How many times a scene has been drawn into the surface: once per scene and size, however often the
    // window is painted or its picture taken.
    int drawings() const { return drawings_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Surface;
    void makeSurface();

    Surface* surface_ = nullptr;
    Scene scene_;
    bool hasScene_ = false;
    int drawings_ = 0;
};

} // namespace zendral::confocal
