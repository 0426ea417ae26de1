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

class TForm1;

// The analysis window "Zendral -Analysis- ": one matrix text file plotted as a 3-D palette surface, with
// statistics, cuts and profiles.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(shell::AppContext& context, QWidget* owner);

    // Menus.
    QAction* Openfile1;
    QAction* Closefile1;
    QAction* Cutmenu;
    QAction* Profile1;
    QAction* N3D1;
    QAction* Notepad1;
    // The status line, the chart's toolbar and the chart.
    QLineEdit* PathEdit;
    SurfaceSeries Series1;
    charts::SurfaceChart* Chart1;
    charts::ChartToolbar* TeeCommander1;
    // Group "Chart".
    QPushButton* FileDrawButton;
    QPushButton* statbutton;
    QPushButton* Clearbutton;
    QCheckBox* clearpalettecheck;
    // Group "Misc".
    QPushButton* DrawButton;
    QSlider* TrackBar1;
    QLineEdit* PercentEdit;
    shell::FileDialogState OpenDialog1;
    // The chart's popup menu; its items act on the newest analysis window.
    QMenu* ChartPopMenu;
    QAction* Opennewfile1;
    QAction* Editchart1;
    QAction* Statistics1;
    QAction* Cut2;
    QAction* Profile2;
    QAction* Clear1;
    QAction* Clearpalette1;

    void Openfile1Click();
    void Closefile1Click();
    void FileDrawButtonClick();
    void DrawButtonClick();
    void ClearbuttonClick();
    void TrackBar1Change();
    void Notepad1Click();
    void statbuttonClick();
    void CutmenuClick();
    void Profile1Click();
    // "3D": a 3-D window on a frame series, owned by this window.
    void N3D1Click();
    // A click on the surface's point (x, value, z), in the axes' values.
    void Chart1ClickSeries(double x, double value, double z);
    // The cut between two limits, into a new cut window.
    void DrawCut(int first, int second);
    // The matrix-size routine: rows and largest row length of a file; empties the status line.
    MatrixFileSize file_size(const QString& name);

    shell::AppContext& context() { return context_; }

private:
    TForm1* newest() const;
    // After a surface is drawn: the depth, the track bar, the buttons and the status line.
    void surfaceDrawn(const QString& status);
    void setTrackBarPosition(int position);

    shell::AppContext& context_;
};

// The statistics window "Zendral - Statistics".
class TForm3 : public QWidget {
    Q_OBJECT
public:
    TForm3(shell::AppContext& context, QWidget* owner);

    QLineEdit* MaxEdit;
    QLineEdit* MinEdit;
    QLineEdit* MedEdit;
    QPushButton* locatebutton;
    QLineEdit* locateeditX;
    QLineEdit* locateeditY;
    QLineEdit* locateeditZ;

    // "Locate": the value of the newest analysis window's surface at the typed position.
    void locatebuttonClick();

private:
    shell::AppContext& context_;
};

// The cut menu "Zendral - Cut Menu": the two limits and the cut type.
class TForm5 : public QWidget {
    Q_OBJECT
public:
    TForm5(shell::AppContext& context, QWidget* owner);

    QLineEdit* Value1edit;
    QLineEdit* VAlue2edit;
    QRadioButton* XcutRadio;
    QRadioButton* YcutRadio;
    QPushButton* MagicButton;

    CutType cutType() const;
    // "Cut": builds the cut on the newest analysis window and ends cut mode.
    void MagicButtonClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    shell::AppContext& context_;
};

// The cut window "Zendral - Cut": the cut as a surface on a regular grid, and "Save data".
class TForm4 : public QWidget {
    Q_OBJECT
public:
    TForm4(shell::AppContext& context, QWidget* owner);

    SurfaceSeries Series1{SurfaceSeries::Grid::Regular};
    charts::SurfaceChart* Chart1;
    charts::ChartToolbar* toolbar;
    QPushButton* Button1; // "Save data"
    shell::FileDialogState cutsavedialog;

    void Button1Click() { savecut(); }
    // Writes the newest cut window's surface as a cut file.
    void savecut();

private:
    shell::AppContext& context_;
};

// The profile window "Zendral -Profile".
class TForm6 : public QDialog {
    Q_OBJECT
public:
    TForm6(shell::AppContext& context, QWidget* owner);

    QLineEdit* Xvalue1edit;
    QLineEdit* Xvalue2edit;
    QLineEdit* Yvalueedit;
    QRadioButton* xprofilecheck;
    QRadioButton* yprofilecheck;
    QPushButton* drawprofilebutton;
    QPushButton* saveprofilebutton;
    QPushButton* openprofilebutton;
    QLineEdit* openededit;
    QPushButton* Drawopenedbutton;
    shell::FileDialogState OpenDialog1;
    shell::FileDialogState SaveDialog1;

    void drawprofilebuttonClick();
    void saveprofilebuttonClick();
    void openprofilebuttonClick();
    void DrawopenedbuttonClick();

private:
    ProfileType profileType() const;
    class TForm7* newChartWindow();

    shell::AppContext& context_;
};

// The profile chart window "Zendral -DrawProfile".
class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(QWidget* owner);

    charts::LineChart* Chart1;
    charts::ChartToolbar* toolbar;
};

// "Analysis" of the main window: a new analysis window owned by owner, at four fifths of the screen.
TForm1* openAnalysisWindow(shell::AppContext& context, QWidget* owner);

} // namespace zendral::analysis
