#pragma once

#include "confocal/model/Scene.h"

#include <QOpenGLWidget>

namespace zendral::confocal {

// The 3-D window's drawing surface: OpenGL in a compatibility context that replays the last scene a view
// recorded, under the window's orthographic projection; white before the first view.
class GLView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit GLView(QWidget* parent = nullptr);

    // Shows a newly drawn scene.
    void setScene(Scene scene);
    const Scene& scene() const { return scene_; }
    bool hasScene() const { return hasScene_; }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    Scene scene_;
    bool hasScene_ = false;
};

} // namespace zendral::confocal
