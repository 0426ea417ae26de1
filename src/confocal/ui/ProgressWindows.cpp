#include "confocal/ui/ProgressWindows.h"

#include "shell/SmoothBar.h"
#include "shell/WindowLook.h"

#include <QVBoxLayout>

namespace zendral::confocal {

namespace {

QProgressBar* smoothBar(QWidget* parent) {
    return new shell::SmoothBar(parent);
}

} // namespace

DataCheckWindow::DataCheckWindow(QWidget* owner)
    : shell::ProgressWindow(owner)
    , label(new QLabel(body()))
    , bar(smoothBar(body())) {
    setWindowTitle(QStringLiteral("Zendral -Checking Data"));
    setOuterSize(225, 84);
    shell::silverBackground(this);
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(label);
    layout->addWidget(bar);
    shell::centreOnScreen(this);
}

LoadingWindow::LoadingWindow(QWidget* owner)
    : shell::ProgressWindow(owner)
    , bar(smoothBar(body())) {
    // A laser scan shows one for a frame every 100 ms: the window manager, which takes its time to put a
    // window on the screen and to take it off, is left out, so that neither waits for it.
    setWindowFlag(Qt::BypassWindowManagerHint);
    setWindowTitle(QStringLiteral("Zendral -Loading-"));
    setOuterSize(225, 60);
    shell::silverBackground(this);
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(bar);
    shell::centreOnScreen(this);
}

ConvolutionWindow::ConvolutionWindow(QWidget* owner)
    : shell::ProgressWindow(owner)
    , xLabel(new QLabel(body()))
    , yLabel(new QLabel(body()))
    , zLabel(new QLabel(body()))
    , label(new QLabel(body()))
    , xBar(smoothBar(body()))
    , yBar(smoothBar(body()))
    , zBar(smoothBar(body())) {
    setWindowTitle(QStringLiteral("Zendral -Progress-"));
    setBodySize(322, 153);
    shell::silverBackground(this);
    const std::pair<QLabel*, QProgressBar*> rows[] = {{xLabel, xBar}, {yLabel, yBar}, {zLabel, zBar}};
    int top = 13;
    for (const auto& [label, bar] : rows) {
        label->setGeometry(16, top, 280, 16);
        bar->setGeometry(16, top + 19, 289, 17);
        top += 48;
    }
    label->setGeometry(240, 13, 60, 16);
    shell::centreOnScreen(this);
}

} // namespace zendral::confocal
