#include "simulation/ui/RunProgressWindow.h"

#include "shell/SmoothBar.h"
#include "shell/WindowLook.h"

#include <QVBoxLayout>

namespace zendral::simulation {

RunProgressWindow::RunProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , bar(new shell::SmoothBar(this)) {
    setWindowTitle(QStringLiteral("Running..."));
    setFixedSize(454, 36); // 462 x 67 with the window's frame and caption
    shell::silverBackground(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(bar);
    shell::centreOnScreen(this);
}

} // namespace zendral::simulation
