#pragma once

#include "actionpotential/model/ApRun.h"
#include "charts/LineChart.h"
#include "charts/SurfaceChart.h"
#include "shell/AppContext.h"
#include "shell/DialogService.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>

#include <array>

namespace zendral::actionpotential {

// The progress window of an action-potential run: "Running ...", the simulated time and a bar.
class TForm21 : public QDialog {
    Q_OBJECT
public:
    explicit TForm21(QWidget* owner = nullptr);

    QLabel* Label1;
    QProgressBar* ProgressBar1;
};

// The action-potential window "Zendral - Action Potential": the 30 parameters, "Run", "Save", the surface
// potential over time and the tubular potentials over time and depth.
class TForm20 : public QMainWindow {
    Q_OBJECT
public:
    TForm20(shell::AppContext& context, QWidget* owner = nullptr);

    QAction* Exit1;
    QAction* RUN1;
    QAction* Save1;
    // Edit k of the parameter table (in the order of conversion).
    QLineEdit* edit(int k) const { return edits_[k]; }
    QLineEdit* editByName(const char* name) const;
    charts::LineChart* Chart2;
    charts::SurfaceSeries Series1;
    charts::SurfaceChart* Chart1;
    shell::FileDialogState SaveDialog2;

    // The results of the last run.
    const ApResults& results() const { return results_; }

    void Button1Click();
    void CloseClick() { close(); }
    void ButtonSaveClick();

private:
    std::array<std::string, kApParameterCount> texts() const;
    void fillCharts();

    shell::AppContext& context_;
    std::array<QLineEdit*, kApParameterCount> edits_{};
    ApResults results_;
};

} // namespace zendral::actionpotential
