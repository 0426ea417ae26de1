/*
 * Declares the profile dialog and the chart windows it opens. The dialog holds the context and the
 * opener's surface by reference, so both must outlive it.
 */
#pragma once

#include "analysis/model/Analysis.h"
#include "analysis/ui/AnalysisSurface.h"
#include "charts/ChartToolbar.h"
#include "charts/LineChart.h"
#include "shell/AppContext.h"
#include "shell/DialogService.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace zendral::analysis {

// The profile window "Zendral -Profile".
class ProfileWindow : public QDialog {
    Q_OBJECT
public:
    ProfileWindow(shell::AppContext& context, AnalysisSurface& opener, QWidget* owner);

    QLineEdit* firstLimitEdit;
    QLineEdit* secondLimitEdit;
    QLineEdit* positionEdit;
    QRadioButton* xProfileRadio;
    QRadioButton* yProfileRadio;
    QPushButton* drawButton;
    QPushButton* saveButton;
    QPushButton* openButton;
    QLineEdit* openedEdit;
    QPushButton* drawOpenedButton;
    shell::FileDialogState openDialog;
    // Opening and saving keep separate dialog states, so each remembers its own file name and
    // title.
    shell::FileDialogState saveDialog;

    void drawProfile();
    void saveProfile();
    void openProfile();
    void drawOpenedProfile();

private:
    ProfileType profileType() const;
    // The elaborated type specifier declares ProfileChartWindow here, before its definition below.
    class ProfileChartWindow* newChartWindow();

    shell::AppContext& context_;
    AnalysisSurface& opener_;
    // Never reset; newChartWindow takes it modulo 8 to pick the stagger.
    int chartWindows_ = 0; // made so far
};

// The profile chart window "Zendral -DrawProfile".
class ProfileChartWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProfileChartWindow(QWidget* owner);

    // chart is declared before toolbar because members are initialised in declaration order, and
    // the toolbar's constructor takes *chart.
    charts::LineChart* chart;
    charts::ChartToolbar* toolbar;
};

} // namespace zendral::analysis
