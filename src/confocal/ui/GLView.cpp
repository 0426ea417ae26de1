#include "confocal/ui/GLView.h"

#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QOpenGLWidget>
#include <QSurfaceFormat>

namespace zendral::confocal {

namespace {

QOpenGLFunctions_1_1* functions(QOpenGLContext* context) {
    return context ? QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(context) : nullptr;
}

} // namespace

// The OpenGL widget that draws the view's scene.
class GLView::Surface : public QOpenGLWidget {
public:
    explicit Surface(GLView& view)
        : QOpenGLWidget(&view)
        , view_(view) {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        format.setDepthBufferSize(32);
        format.setRedBufferSize(8);
        format.setGreenBufferSize(8);
        format.setBlueBufferSize(8);
        format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
        setFormat(format);
        // The framebuffer keeps the last picture between drawings, so that a window painted again (a
        // window that closed over it, a picture of the window) shows it without the scene drawn anew.
        setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    }

    // The scene changed: the next paint draws it.
    void sceneChanged() {
        drawn_ = false;
        update();
    }

protected:
    // A new context or a new framebuffer (made at every resize) holds no picture yet.
    void initializeGL() override {
        drawn_ = false;
        if (QOpenGLFunctions_1_1* gl = functions(context())) gl->glShadeModel(GL_SMOOTH);
    }
    void resizeGL(int w, int h) override {
        drawn_ = false;
        if (QOpenGLFunctions_1_1* gl = functions(context())) gl->glViewport(0, 0, w, h);
    }
    void paintGL() override {
        // A point cloud takes the software renderer a good part of a second: the framebuffer's picture is
        // drawn again only when it is not the scene's.
        if (drawn_) return;
        draw();
        drawn_ = true;
    }

private:
    void draw();

    GLView& view_;
    bool drawn_ = false;
};

GLView::GLView(QWidget* parent)
    : QWidget(parent) {
    // White until the surface draws.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
}

void GLView::setScene(Scene scene) {
    scene_ = std::move(scene);
    hasScene_ = true;
    if (surface_) surface_->sceneChanged();
}

void GLView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!surface_) QMetaObject::invokeMethod(this, &GLView::makeSurface, Qt::QueuedConnection);
}

void GLView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (surface_) surface_->setGeometry(rect());
}

void GLView::makeSurface() {
    if (surface_) return;
    surface_ = new Surface(*this);
    surface_->setGeometry(rect());
    surface_->show();
}

void GLView::Surface::draw() {
    ++view_.drawings_;
    const Scene& scene = view_.scene_;
    QOpenGLFunctions_1_1* gl = functions(context());
    if (!gl) return;
    const qreal ratio = devicePixelRatioF();
    gl->glViewport(0, 0, static_cast<GLsizei>(width() * ratio), static_cast<GLsizei>(height() * ratio));
    gl->glClearColor(1, 1, 1, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!view_.hasScene_) return;
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadMatrixd(ViewMatrix::projection().m.data());
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadMatrixd(scene.matrix.m.data());
    gl->glEnable(GL_DEPTH_TEST);
    gl->glEnableClientState(GL_VERTEX_ARRAY);
    for (const DrawGroup& group : scene.groups) {
        GLenum mode = GL_POINTS;
        switch (group.kind) {
        case PrimitiveKind::Points:
            mode = GL_POINTS;
            gl->glPointSize(group.size);
            break;
        case PrimitiveKind::Lines:
            mode = GL_LINES;
            gl->glLineWidth(group.size);
            break;
        case PrimitiveKind::LineLoop:
            mode = GL_LINE_LOOP;
            gl->glLineWidth(group.size);
            break;
        case PrimitiveKind::Polygon:
            mode = GL_POLYGON;
            gl->glLineWidth(group.size);
            break;
        }
        gl->glColor3ub(group.colour.r, group.colour.g, group.colour.b);
        gl->glVertexPointer(3, GL_FLOAT, 0, group.xyz.data());
        gl->glDrawArrays(mode, 0, static_cast<GLsizei>(group.xyz.size() / 3));
    }
    gl->glDisableClientState(GL_VERTEX_ARRAY);
}

} // namespace zendral::confocal
