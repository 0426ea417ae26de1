#include "shell/WindowLook.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace zendral::shell {

namespace {} // namespace

QMargins frameMargins(const QWidget* window) {
    static QMargins seen;
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins m = handle->frameMargins();
        if (!m.isNull()) seen = m;
    }
    if (!seen.isNull()) return seen;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other->isVisible() && other->windowHandle() && !other->windowHandle()->frameMargins().isNull())
            return seen = other->windowHandle()->frameMargins();
    return QMargins(4, 28, 4, 4);
}

namespace {

// Moves a window, frame included, inside the available area of its screen.
void keepInside(QWidget* window) {
    if (window->isMaximized() || window->isFullScreen()) return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    if (!window->testAttribute(Qt::WA_Moved)) {
        // Not placed by the program: centred on its owner, or on the screen.
        const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        const QRect around =
            owner && owner->isVisible() ? owner->frameGeometry() : screen->availableGeometry();
        window->move(around.center() - window->rect().center());
    }
    const QRect area = screen->availableGeometry();
    const QRect outer = window->geometry().marginsAdded(frameMargins(window));
    int dx = 0, dy = 0;
    if (outer.right() > area.right()) dx = area.right() - outer.right();
    if (outer.left() + dx < area.left()) dx = area.left() - outer.left();
    if (outer.bottom() > area.bottom()) dy = area.bottom() - outer.bottom();
    if (outer.top() + dy < area.top()) dy = area.top() - outer.top();
    if (dx != 0 || dy != 0) window->move(window->pos() + QPoint(dx, dy));
}

class Placement : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The show event comes before the window is mapped: a move now is where it appears.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop)
                keepInside(widget);
        }
        return false;
    }
};

} // namespace

void silverBackground(QWidget* window) {
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    // The disabled texts of the style are too pale for silver.
    const QColor disabledText(0x6E, 0x6E, 0x6E);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    window->setPalette(palette);
}

void centreOnScreen(QWidget* window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->geometry().center() - window->rect().center());
}

void fitCaption(QWidget* window) {
    // The title bar: the window's icon, the caption in a bold face and up to three buttons.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 4 * 22 + 24;
    if (window->width() < needed) {
        if (window->minimumWidth() == window->maximumWidth()) window->setFixedWidth(needed);
        window->resize(needed, window->height());
    }
}

void keepWindowsOnScreen() {
    static QPointer<Placement> placement;
    if (placement) return;
    placement = new Placement;
    placement->setParent(qApp);
    qApp->installEventFilter(placement);
}

} // namespace zendral::shell
