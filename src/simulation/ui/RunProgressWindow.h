#pragma once

#include <QDialog>
#include <QProgressBar>

namespace zendral::simulation {

// The run's progress window: no close box, 462 x 67 pixels, centred, one progress bar.
class RunProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit RunProgressWindow(QWidget* parent = nullptr);

    // Brings the window to the front and paints it at once, while the run holds the event loop.
    void repaintNow();

    QProgressBar* bar;
};

} // namespace zendral::simulation
