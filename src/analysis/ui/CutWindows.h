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
    // Whether this menu cuts the surface of that analysis window (the one that opened it).
    bool cuts(const AnalysisSurface& window) const { return &opener_ == &window; }
    // "Cut": builds the cut of the analysis window that opened the menu and ends cut mode; a cut that
    // would hold nothing is refused and cut mode stays on.
    void cut();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    shell::AppContext& context_;
    AnalysisSurface& opener_;
    CutType chosen_ = CutType::None; // the cut type chosen last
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
    // Writes this window's cut as a cut file.
    void saveCut();

private:
    shell::AppContext& context_;
    AnalysisSurface& opener_;
};

} // namespace zendral::analysis
