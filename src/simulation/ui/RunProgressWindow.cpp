#include "simulation/ui/TForm18.h"

#include "shell/WindowLook.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace zendral::simulation {

TForm18::TForm18(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ProgressBar1(new QProgressBar(this)) {
    setWindowTitle(QStringLiteral("Running..."));
    setFixedSize(454, 36); // 462 x 67 with the window's frame and caption
    shell::silverBackground(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(ProgressBar1);
    ProgressBar1->setTextVisible(false);
    shell::centreOnScreen(this);
}

void TForm18::repaintNow() {
    raise();
    // The window system must have shown the window before it can be painted; nothing a user does is
    // handled meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

} // namespace zendral::simulation
