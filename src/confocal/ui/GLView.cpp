#include "confocal/ui/GLView.h"

#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>

namespace zendral::confocal {

namespace {

QOpenGLFunctions_1_1* functions(QOpenGLContext* context) {
    return context ? QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(context) : nullptr;
}

} // namespace

GLView::GLView(QWidget* parent)
    : QOpenGLWidget(parent) {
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
}

void GLView::setScene(Scene scene) {
    scene_ = std::move(scene);
    hasScene_ = true;
    update();
}

void GLView::initializeGL() {
    if (QOpenGLFunctions_1_1* gl = functions(context())) gl->glShadeModel(GL_SMOOTH);
}

void GLView::resizeGL(int w, int h) {
    if (QOpenGLFunctions_1_1* gl = functions(context())) gl->glViewport(0, 0, w, h);
}

void GLView::paintGL() {
    QOpenGLFunctions_1_1* gl = functions(context());
    if (!gl) return;
    const qreal ratio = devicePixelRatioF();
    gl->glViewport(0, 0, static_cast<GLsizei>(width() * ratio), static_cast<GLsizei>(height() * ratio));
    gl->glClearColor(1, 1, 1, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!hasScene_) return;
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadMatrixd(ViewMatrix::projection().m.data());
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadMatrixd(scene_.matrix.m.data());
    gl->glEnable(GL_DEPTH_TEST);
    gl->glEnableClientState(GL_VERTEX_ARRAY);
    for (const DrawGroup& group : scene_.groups) {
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
