#pragma once

#include "analysis/ui/AnalysisSurface.h"
#include "shell/AppContext.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace zendral::analysis {

// The statistics window "Zendral - Statistics".
class StatisticsWindow : public QWidget {
    Q_OBJECT
public:
    StatisticsWindow(shell::AppContext& context, AnalysisSurface& opener, QWidget* owner);

    QLineEdit* maxEdit;
    QLineEdit* minEdit;
    QLineEdit* meanEdit;
    QPushButton* locateButton;
    QLineEdit* locateXEdit;
    QLineEdit* locateYEdit;
    QLineEdit* locateZEdit;

    // "Locate": the value of the surface of the analysis window that opened this one at the typed
    // position.
    void locate();

private:
    shell::AppContext& context_;
    AnalysisSurface& opener_;
};

} // namespace zendral::analysis
