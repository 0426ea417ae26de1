#pragma once

#include <QDialog>
#include <QLabel>

namespace zendral::shell {

// The window of a computation's progress: it has no border icons, so nothing on it can be pressed while
// the computation holds the event loop. The window manager draws nothing around it (a title bar comes
// with a close box under some window managers, whatever the window asks, and a border of its own width
// would change the window's size): the window draws its border, its caption at its top, and holds its
// controls below, in body().
class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* owner);

    QWidget* body() const { return body_; }
    QLabel* captionLabel() const { return caption_; }
    // The window's whole size, border and caption included.
    void setOuterSize(int width, int height);
    // The size of the body; the window is as high again as its caption, and as wide and high again as its
    // border.
    void setBodySize(int width, int height);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitCaption();

    QLabel* caption_;
    QWidget* body_;
};

} // namespace zendral::shell
