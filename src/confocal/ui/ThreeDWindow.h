#pragma once

#include "confocal/model/ConfocalState.h"
#include "confocal/model/Convolution.h"
#include "confocal/model/Frames.h"
#include "confocal/model/Scene.h"
#include "confocal/model/SeriesScan.h"
#include "confocal/ui/GLView.h"
#include "confocal/ui/UpDown.h"
#include "core/MatrixText.h"
#include "shell/AppContext.h"
#include "shell/DialogService.h"
#include "shell/FolderListBox.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace zendral::confocal {

class LaserParametersWindow;

// What the 3-D window needs of the windows around it; the program's start-up provides it.
struct ThreeDLinks {
    // Whether the main window's "Auto" is ticked.
    std::function<bool()> autoTicked;
    // The working folder and the output name an automatic run asked for.
    std::function<QString()> workingFolder;
    std::function<QString()> automaticOutputName;
    // The size of a frame file by the matrix-size routine of the newest analysis window.
    std::function<core::MatrixTextSize(const std::filesystem::path&)> frameSize;
    // A text in the newest analysis window's status line.
    std::function<void(const QString&)> status;
};

// The 3-D window "Zendral -3D": a frame series, its baseline, its fibre volumes drawn as point clouds,
// slabs and rings, their blur, and the laser scan.
class ThreeDWindow : public QMainWindow {
    Q_OBJECT
public:
    // Creation lists the frame series: from the multi-select file dialog, or in an automatic run the Nt
    // frame files of the working folder.
    ThreeDWindow(shell::AppContext& context, ThreeDLinks links, QWidget* owner);
    ~ThreeDWindow() override;

    // The top strip.
    QLineEdit* frameEdit;
    UpDown* frameUpDown;
    QPushButton* showButton;
    QPushButton* chopButton;
    QCheckBox* convBox;
    QLineEdit* sliceFileEdit;
    QPushButton* browseButton;
    QListWidget* viewSelector; // the view selector
    // "Options".
    QWidget* optionsPanel;
    QGroupBox* optionsGroup;
    UpDown *moveXUpDown, *moveYUpDown, *moveZUpDown, *rotateXUpDown, *rotateYUpDown, *rotateZUpDown;
    QLabel *moveXLabel, *moveYLabel, *moveZLabel, *rotateXLabel, *rotateYLabel, *rotateZLabel;
    QLineEdit* scaleEdit;
    QCheckBox* axisBox;
    // The frame series.
    QWidget* seriesPanel;
    QListWidget* seriesList;
    QMenu* seriesMenu;
    QAction *sortByIndexAction, *sortAlphabeticallyAction;
    // The right column.
    QWidget* filesPanel;
    QPushButton* setZeroButton;
    QCheckBox* noOffsetBox;
    QPushButton* indexButton;
    QPushButton* alphabeticalButton;
    QCheckBox* saveConvBox;
    shell::FolderListBox* folderList;
    QMenu* folderMenu;
    QAction* newFolderAction;
    QPushButton* newFolderButton;
    // Menus.
    QAction *showAction, *chopAction, *playAction, *stopAction, *applyAction, *saveConvAction, *laserAction;
    QTimer* animationTimer;
    GLView* view;
    // The files chosen when the window was made (in an automatic run, the generated names).
    QStringList chosenFiles;
    shell::FileDialogState saveDialog;

    bool automatic() const;
    const Baseline& baseline() const { return baseline_; }
    // This window's own count, baseline choice, series maximum, view mode and animation frame.
    const SeriesState& seriesState() const { return state_; }
    const ViewMatrix& viewMatrix() const { return viewMatrix_; }

    // Handlers.
    void setZero();
    void noOffsetClicked();
    void showFrame();
    void chopFrame();
    void play();
    void stopAnimation();
    void animationTick();
    void viewSelected();
    void frameUpDownChanging();
    void frameEditKey(int key);
    void scaleEditKey(int key);
    void axisClicked();
    void convClicked();
    void applyConvolution();
    void saveConvolution() { saveConvBox->setChecked(true); }
    void sortByIndex();
    void sortAlphabetically();
    void seriesDoubleClicked();
    void newFolder();
    void browseSliceFile();
    void openLaser();
    // The laser scan on this window: by hand with the values of the laser window whose "Done" started it,
    // automatic (laser == nullptr) with the stored values. True when the scan ran to its end.
    bool runLaserScan(LaserParametersWindow* laser);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Refuses, before anything changes, an automatic list of more names than the memory holds.
    void requireAutomaticList() const;
    void placeControls();
    void selectView(int index);
    // The index of the selected entry of the frame list, -1 when none is selected (the current entry
    // need not be).
    int selectedEntry() const;
    // The fibre volume of entry n, read at its own size, and convolved when "Conv." is ticked.
    Volume frameVolume(int n, const QString& sliceFile);
    ViewControls controls() const;
    // A view drawn with its loading window: the recording is framed by the accumulated view matrix and
    // replaces the drawing surface's scene.
    using SliceHook = std::function<void(int x)>;
    void drawView(const Volume& V, const std::function<void(Scene&, const SliceHook&)>& draw);
    // Shows and enables the "Options" group.
    void showOptions();
    void redrawForMode(bool startAnimation);
    void status(const QString& text) const;
    void message(const QString& text);
    Series series() const;
    const CrossSection& crossSection(int rows);

    shell::AppContext& context_;
    ThreeDLinks links_;
    SeriesState state_;
    Baseline baseline_;
    ViewMatrix viewMatrix_;
    std::map<int, std::unique_ptr<CrossSection>> crossSections_;
    QWidget* strip_;
};

} // namespace zendral::confocal
