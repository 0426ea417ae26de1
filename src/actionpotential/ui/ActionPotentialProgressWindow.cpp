#include "actionpotential/ui/ActionPotentialProgressWindow.h"

#include "shell/SmoothBar.h"
#include "shell/WindowLook.h"

#include <QVBoxLayout>

namespace zendral::actionpotential {

ActionPotentialProgressWindow::ActionPotentialProgressWindow(QWidget* owner)
    : shell::ProgressWindow(owner)
    , timeLabel(new QLabel(body()))
    , bar(new shell::SmoothBar(body())) {
    setWindowTitle(QStringLiteral("Running ..."));
    setBodySize(294, 76);
    shell::silverBackground(this);
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(timeLabel);
    layout->addWidget(bar);
    setEnabled(false); // it takes no input
    // ... but its text is read: drawn in the normal text colour, not greyed as a disabled window's.
    QPalette text = timeLabel->palette();
    text.setColor(QPalette::Disabled, QPalette::WindowText,
                  text.color(QPalette::Active, QPalette::WindowText));
    timeLabel->setPalette(text);
    shell::centreOnScreen(this);
}

} // namespace zendral::actionpotential
