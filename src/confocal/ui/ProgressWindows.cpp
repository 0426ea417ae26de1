#include "confocal/ui/ProgressWindows.h"

#include "shell/SmoothBar.h"
#include "shell/WindowLook.h"

#include <QVBoxLayout>

namespace zendral::confocal {

namespace {

constexpr Qt::WindowFlags kNoBorderIcons = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

QProgressBar* smoothBar(QWidget* parent) {
    return new shell::SmoothBar(parent);
}

} // namespace

DataCheckWindow::DataCheckWindow(QWidget* owner)
    : QDialog(owner, kNoBorderIcons)
    , label(new QLabel(this))
    , bar(smoothBar(this)) {
    setWindowTitle(QStringLiteral("Zendral -Checking Data"));
    setFixedSize(219, 54);
    shell::silverBackground(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(bar);
    shell::fitCaption(this);
    shell::centreOnScreen(this);
}

LoadingWindow::LoadingWindow(QWidget* owner)
    : QDialog(owner, kNoBorderIcons)
    , bar(smoothBar(this)) {
    setWindowTitle(QStringLiteral("Zendral -Loading-"));
    setFixedSize(219, 30);
    shell::silverBackground(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(bar);
    shell::fitCaption(this);
    shell::centreOnScreen(this);
}

ConvolutionWindow::ConvolutionWindow(QWidget* owner)
    : QDialog(owner, kNoBorderIcons)
    , xLabel(new QLabel(this))
    , yLabel(new QLabel(this))
    , zLabel(new QLabel(this))
    , label(new QLabel(this))
    , xBar(smoothBar(this))
    , yBar(smoothBar(this))
    , zBar(smoothBar(this)) {
    setWindowTitle(QStringLiteral("Zendral -Progress-"));
    setFixedSize(322, 153);
    shell::silverBackground(this);
    const std::pair<QLabel*, QProgressBar*> rows[] = {{xLabel, xBar}, {yLabel, yBar}, {zLabel, zBar}};
    int top = 13;
    for (const auto& [label, bar] : rows) {
        label->setGeometry(16, top, 280, 16);
        bar->setGeometry(16, top + 19, 289, 17);
        top += 48;
    }
    label->setGeometry(240, 13, 60, 16);
    // Above the middle of the screen, where the loading window of the view drawn next does not cover it.
    shell::centreOnScreen(this);
    move(x(), y() - height() / 2 - 60);
}

} // namespace zendral::confocal
