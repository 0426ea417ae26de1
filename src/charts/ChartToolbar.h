#pragma once

#include "charts/ChartTarget.h"
#include "shell/DialogService.h"

#include <QAction>
#include <QToolBar>

namespace zendral::charts {

// The chart toolbar: rotate, move, zoom and depth (modes of the mouse on the chart), the chart editor,
// print, copy to the clipboard and save as a picture.
class ChartToolbar : public QToolBar {
    Q_OBJECT
public:
    ChartToolbar(ChartTarget& chart, QWidget* parent = nullptr);

    QAction* rotateAction;
    QAction* moveAction;
    QAction* zoomAction;
    QAction* depthAction;
    QAction* editAction;
    QAction* printAction;
    QAction* copyAction;
    QAction* saveAction;

    // The edit button: opens the chart editor dialog on the chart.
    void pressEdit();

private:
    void setMode(QAction* action, Interaction mode);

    ChartTarget& chart_;
    shell::FileDialogState saveDialog_;
};

} // namespace zendral::charts
