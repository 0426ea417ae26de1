/*
 * Fills the progress window's body with a single smooth bar and centres the window. The bar is
 * created in the initializer, so it exists before the layout adds it.
 */
#include "simulation/ui/RunProgressWindow.h"

#include "shell/SmoothBar.h"
#include "shell/WindowLook.h"

#include <QVBoxLayout>

namespace zendral::simulation {

RunProgressWindow::RunProgressWindow(QWidget* parent)
    : shell::ProgressWindow(parent)
    , bar(new shell::SmoothBar(body())) {
    setWindowTitle(QStringLiteral("Running..."));
    setOuterSize(462, 67);
    shell::silverBackground(this);
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(bar);
    shell::centreOnScreen(this);
}

} // namespace zendral::simulation
