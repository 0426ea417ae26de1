#include "simulation/ui/RunProgressWindow.h"

#include "shell/SmoothBar.h"
#include "shell/WindowLook.h"

#include <QVBoxLayout>

namespace zendral::simulation {

RunProgressWindow::RunProgressWindow(QWidget* parent)
    : shell::ProgressWindow(parent)
    , bar(new shell::SmoothBar(body())) {
    setWindowTitle(QStringLiteral("Running..."));
    setBodySize(454, 36); // 462 x 67 with the window's border and caption
    shell::silverBackground(this);
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(bar);
    shell::centreOnScreen(this);
}

} // namespace zendral::simulation
