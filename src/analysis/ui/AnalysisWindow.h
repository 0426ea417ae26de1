#pragma once

#include "analysis/ui/AnalysisSurface.h"
#include "charts/ChartToolbar.h"
#include "charts/SurfaceChart.h"
#include "shell/AppContext.h"
#include "shell/DialogService.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include <functional>

namespace zendral::analysis {

class AnalysisWindow;

// What the analysis window opens in the rest of the program; the program's start-up provides it.
struct AnalysisLinks {
    // "3D": a 3-D window on a frame series, owned by the analysis window.
    std::function<void(AnalysisWindow&)> openThreeD;
};

// The analysis window "Zendral -Analysis- ": one matrix text file plotted as a 3-D palette surface, with
// statistics, cuts and profiles.
class AnalysisWindow : public QMainWindow, public AnalysisSurface {
    Q_OBJECT
public:
    AnalysisWindow(shell::AppContext& context, AnalysisLinks links, QWidget* owner);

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
    // The chart's popup menu; its items act on this window.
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
    // AnalysisSurface.
    AnalysisSurface& newestAnalysis() override { return *newest(); }
    SurfaceSeries& surface() override { return series; }
    void showStatus(const QString& text) override { statusLine->setText(text); }
    void drawCut(CutType type, int first, int second) override;
    // The matrix-size routine: rows and largest row length of a file; empties the status line.
    MatrixFileSize file_size(const QString& name);

    shell::AppContext& context() { return context_; }

private:
    AnalysisWindow* newest() const;
    // After a surface is drawn: the depth, the track bar, the buttons and the status line.
    void surfaceDrawn(const QString& status);
    void setDepthSliderPosition(int position);

    shell::AppContext& context_;
    AnalysisLinks links_;
};

// "Analysis" of the main window: a new analysis window owned by owner, at four fifths of the screen.
AnalysisWindow* openAnalysisWindow(shell::AppContext& context, AnalysisLinks links, QWidget* owner);

} // namespace zendral::analysis
