#pragma once

#include "charts/ChartToolbar.h"
#include "charts/LineChart.h"
#include "charts/SurfaceChart.h"
#include "shell/AppContext.h"
#include "shell/DialogService.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace zendral::analysis {

class AnalysisWindow;

// The analysis window "Zendral -Analysis- ": one matrix text file plotted as a 3-D palette surface, with
// statistics, cuts and profiles.
class AnalysisWindow : public QMainWindow {
    Q_OBJECT
public:
    AnalysisWindow(shell::AppContext& context, QWidget* owner);

    // Menus.
    QAction* openFileAction;
    QAction* closeFileAction;
    QAction* cutAction;
    QAction* profileAction;
    QAction* threeDAction;
    QAction* notepadAction;
    // The status line, the chart's toolbar and the chart.
    QLineEdit* statusLine;
    SurfaceSeries series;
    charts::SurfaceChart* chart;
    charts::ChartToolbar* toolbar;
    // Group "Chart".
    QPushButton* fileDrawButton;
    QPushButton* statisticsButton;
    QPushButton* clearButton;
    QCheckBox* clearPaletteBox;
    // Group "Misc".
    QPushButton* testDrawButton;
    QSlider* depthSlider;
    QLineEdit* percentEdit;
    shell::FileDialogState openDialog;
    // The chart's popup menu; its items act on the newest analysis window.
    QMenu* chartMenu;
    QAction* openNewFileAction;
    QAction* editChartAction;
    QAction* statisticsAction;
    QAction* chartCutAction;
    QAction* chartProfileAction;
    QAction* clearAction;
    QAction* clearPaletteAction;

    void openFile();
    void closeFile();
    void fileDraw();
    void testDraw();
    void clearChart();
    void depthChanged();
    void openNotepad();
    void showStatistics();
    void openCutMenu();
    void openProfileWindow();
    // "3D": a 3-D window on a frame series, owned by this window.
    void openThreeD();
    // A click on the surface's point (x, value, z), in the axes' values.
    void chartClicked(double x, double value, double z);
    // The cut between two limits, into a new cut window.
    void drawCut(int first, int second);
    // The matrix-size routine: rows and largest row length of a file; empties the status line.
    MatrixFileSize file_size(const QString& name);

    shell::AppContext& context() { return context_; }

private:
    AnalysisWindow* newest() const;
    // After a surface is drawn: the depth, the track bar, the buttons and the status line.
    void surfaceDrawn(const QString& status);
    void setDepthSliderPosition(int position);

    shell::AppContext& context_;
};

// The statistics window "Zendral - Statistics".
class StatisticsWindow : public QWidget {
    Q_OBJECT
public:
    StatisticsWindow(shell::AppContext& context, QWidget* owner);

    QLineEdit* maxEdit;
    QLineEdit* minEdit;
    QLineEdit* meanEdit;
    QPushButton* locateButton;
    QLineEdit* locateXEdit;
    QLineEdit* locateYEdit;
    QLineEdit* locateZEdit;

    // "Locate": the value of the newest analysis window's surface at the typed position.
    void locate();

private:
    shell::AppContext& context_;
};

// The cut menu "Zendral - Cut Menu": the two limits and the cut type.
class CutMenu : public QWidget {
    Q_OBJECT
public:
    CutMenu(shell::AppContext& context, QWidget* owner);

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
};

// The cut window "Zendral - Cut": the cut as a surface on a regular grid, and "Save data".
class CutWindow : public QWidget {
    Q_OBJECT
public:
    CutWindow(shell::AppContext& context, QWidget* owner);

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
};

// The profile window "Zendral -Profile".
class ProfileWindow : public QDialog {
    Q_OBJECT
public:
    ProfileWindow(shell::AppContext& context, QWidget* owner);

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
    shell::FileDialogState saveDialog;

    void drawProfile();
    void saveProfile();
    void openProfile();
    void drawOpenedProfile();

private:
    ProfileType profileType() const;
    class ProfileChartWindow* newChartWindow();

    shell::AppContext& context_;
};

// The profile chart window "Zendral -DrawProfile".
class ProfileChartWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProfileChartWindow(QWidget* owner);

    charts::LineChart* chart;
    charts::ChartToolbar* toolbar;
};

// "Analysis" of the main window: a new analysis window owned by owner, at four fifths of the screen.
AnalysisWindow* openAnalysisWindow(shell::AppContext& context, QWidget* owner);

} // namespace zendral::analysis
