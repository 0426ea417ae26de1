#include "shell/ProgressWindow.h"

#include "shell/WindowSystem.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace zendral::shell {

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
    caption_->setContentsMargins(6, 0, 6, 0);
    caption_->setFixedHeight(caption_->fontMetrics().height() + 6);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(caption_);
    layout->addWidget(body_, 1);
}

void ProgressWindow::setBodySize(int width, int height) {
    bodySize_ = QSize(width, height);
    fit();
}

void ProgressWindow::fit() {
    if (bodySize_.isEmpty()) return;
    const int width = std::max(bodySize_.width(), caption_->sizeHint().width());
    setFixedSize(width, bodySize_.height() + caption_->height());
}

bool ProgressWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange) {
        caption_->setText(windowTitle());
        fit();
    } else if (event->type() == QEvent::Show) {
        // Moved, nothing else; a border and no title bar. (Qt, for a window with a caption and no border
        // icon, names the functions only, and a window manager then draws every decoration.)
        setMotifHints(this, {MotifHints::HasFunctions | MotifHints::HasDecorations, MotifHints::Move,
                             MotifHints::Border});
    }
    return QDialog::event(event);
}

} // namespace zendral::shell
