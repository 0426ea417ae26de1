#include "shell/ProgressWindow.h"

#include "shell/WindowPicture.h"
#include "shell/WindowSystem.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zendral::shell {

namespace {

// The border the window draws around itself, as a window manager draws a thin one.
constexpr int kBorder = 1;
// The caption's margins left and right, and where a long caption needs the room.
constexpr int kCaptionMargin = 6, kNarrowCaptionMargin = 3;

} // namespace

ProgressWindow::ProgressWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , caption_(new QLabel(this))
    , body_(new QWidget(this)) {
    // The caption as an active title bar shows it, also when the window takes no input.
    caption_->setAutoFillBackground(true);
    QPalette colours = caption_->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Window, colours.color(QPalette::Active, QPalette::Highlight));
        colours.setColor(group, QPalette::WindowText,
                         colours.color(QPalette::Active, QPalette::HighlightedText));
    }
    caption_->setPalette(colours);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    caption_->setContentsMargins(kCaptionMargin, 0, kCaptionMargin, 0);
    caption_->setFixedHeight(caption_->fontMetrics().height() + 6);
    // However long, the caption widens nothing.
    caption_->setMinimumWidth(0);
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    layout->setSpacing(0);
    layout->addWidget(caption_);
    layout->addWidget(body_, 1);
}

void ProgressWindow::setOuterSize(int width, int height) {
    setFixedSize(width, height);
    if (isVisible()) fitCaption();
}

void ProgressWindow::setBodySize(int width, int height) {
    setOuterSize(width + 2 * kBorder, height + caption_->minimumHeight() + 2 * kBorder);
}

// The caption in bold as a title bar shows it; where that does not fit, closer to the edges, then in the
// normal weight, and cut short with an ellipsis where that does not fit either.
void ProgressWindow::fitCaption() {
    const QString text = windowTitle();
    QFont font = caption_->font();
    font.setBold(true);
    auto room = [this](int margin) { return width() - 2 * kBorder - 2 * margin; };
    int margin = kCaptionMargin;
    if (QFontMetrics(font).horizontalAdvance(text) > room(margin)) margin = kNarrowCaptionMargin;
    if (QFontMetrics(font).horizontalAdvance(text) > room(margin)) font.setBold(false);
    caption_->setContentsMargins(margin, 0, margin, 0);
    caption_->setFont(font);
    caption_->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, room(margin)));
}

bool ProgressWindow::event(QEvent* event) {
    // The caption is fitted when the window is shown, and again when its title changes while shown: a
    // window made and released unseen (most of a laser scan's) spends nothing on it.
    if (event->type() == QEvent::WindowTitleChange) {
        if (isVisible()) fitCaption();
    } else if (event->type() == QEvent::Show) {
        fitCaption();
        // Moved, nothing else; nothing drawn around it. (Qt, for a window with a caption and no border
        // icon, names the functions only, and a window manager then draws every decoration.)
        setMotifHints(this, {MotifHints::HasFunctions | MotifHints::HasDecorations, MotifHints::Move, 0});
        // Whole on the screen the moment it gets there, before the work it follows goes on.
        keepPictureAsBackground(this);
    } else if (event->type() == QEvent::Hide) {
        dropBackgroundPicture(this);
    }
    return QDialog::event(event);
}

void ProgressWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace zendral::shell
