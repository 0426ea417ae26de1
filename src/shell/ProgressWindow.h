#pragma once

#include <QDialog>
#include <QLabel>

namespace zendral::shell {

// The window of a computation's progress: it has no border icons, so nothing on it can be pressed while
// the computation holds the event loop. The window manager draws a border around it and no title bar (a
// title bar comes with a close box under some window managers, whatever the window asks); the window
// draws its caption itself, at its top, and holds its controls below, in body().
class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* owner);

    QWidget* body() const { return body_; }
    QLabel* captionLabel() const { return caption_; }
    // The size of the body; the window is as high again as its caption, and as wide as the caption needs.
    void setBodySize(int width, int height);

protected:
    bool event(QEvent* event) override;

private:
    void fit();

    QLabel* caption_;
    QWidget* body_;
    QSize bodySize_;
};

} // namespace zendral::shell
