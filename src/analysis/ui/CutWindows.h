#pragma once

#include "analysis/model/Analysis.h"
#include "analysis/ui/AnalysisSurface.h"
#include "charts/ChartToolbar.h"
#include "charts/SurfaceChart.h"
#include "shell/AppContext.h"
#include "shell/DialogService.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace zendral::analysis {

// The cut menu "Zendral - Cut Menu": the two limits and the cut type.
class CutMenu : public QWidget {
    Q_OBJECT
public:
    CutMenu(shell::AppContext& context, AnalysisSurface& opener, QWidget* owner);

    QLineEdit* firstLimitEdit;
    QLineEdit* secondLimitEdit;
    QRadioButton* xCutRadio;
    QRadioButton* yCutRadio;
    QPushButton* cutButton;

    CutType cutType() const;
    // "Cut": builds the cut on the newest analysis window and ends cut mode.
    void cut();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    shell::AppContext& context_;
    AnalysisSurface& opener_;
};

// The cut window "Zendral - Cut": the cut as a surface on a regular grid, and "Save data".
class CutWindow : public QWidget {
    Q_OBJECT
public:
    CutWindow(shell::AppContext& context, AnalysisSurface& opener, QWidget* owner);

    SurfaceSeries series{SurfaceSeries::Grid::Regular};
    charts::SurfaceChart* chart;
    charts::ChartToolbar* toolbar;
    QPushButton* saveDataButton; // "Save data"
    shell::FileDialogState saveDialog;

    void saveDataClick() { saveCut(); }
    // Writes the newest cut window's surface as a cut file.
    void saveCut();

private:
    shell::AppContext& context_;
    AnalysisSurface& opener_;
};

} // namespace zendral::analysis
