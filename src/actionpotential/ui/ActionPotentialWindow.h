#pragma once

#include "actionpotential/model/ApRun.h"
#include "charts/LineChart.h"
#include "charts/SurfaceChart.h"
#include "shell/AppContext.h"
#include "shell/DialogService.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>

#include <array>

namespace zendral::actionpotential {

// The action-potential window "Zendral - Action Potential": the 30 parameters, "Run", "Save", the surface
// potential over time and the tubular potentials over time and depth.
class ActionPotentialWindow : public QMainWindow {
    Q_OBJECT
public:
    ActionPotentialWindow(shell::AppContext& context, QWidget* owner = nullptr);

    QAction* exitAction;
    QAction* runAction;
    QAction* saveAction;
    // Edit k of the parameter table (in the order of conversion).
    QLineEdit* edit(int k) const { return edits_[k]; }
    QLineEdit* editByName(const char* name) const;
    charts::LineChart* membraneChart;
    charts::SurfaceSeries tubuleSeries;
    charts::SurfaceChart* tubuleChart;
    shell::FileDialogState saveDialog;

    // The results of the last run.
    const ApResults& results() const { return results_; }

    void run();
    void exit() { close(); }
    void save();

private:
    std::array<std::string, kApParameterCount> texts() const;
    void fillCharts();

    shell::AppContext& context_;
    std::array<QLineEdit*, kApParameterCount> edits_{};
    ApResults results_;
};

} // namespace zendral::actionpotential
