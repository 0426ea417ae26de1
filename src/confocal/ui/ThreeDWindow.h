#pragma once

#include "confocal/model/Convolution.h"
#include "confocal/model/Frames.h"
#include "confocal/model/Scene.h"
#include "confocal/model/SeriesScan.h"
#include "confocal/ui/ConfocalWindows.h"
#include "confocal/ui/GLView.h"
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

#include <functional>
#include <map>
#include <memory>

namespace zendral::confocal {

class TForm11;

// The 3-D window "Zendral -3D": a frame series, its baseline, its fibre volumes drawn as point clouds,
// slabs and rings, their blur, and the laser scan.
class TForm8 : public QMainWindow {
    Q_OBJECT
public:
    // Creation lists the frame series: from the multi-select file dialog, or in an automatic run the Nt
    // frame files of the working folder.
    TForm8(shell::AppContext& context, QWidget* owner);
    ~TForm8() override;

    // The top strip.
    QLineEdit* Edit1;
    UpDown* UpDown1;
    QPushButton* ShowButton;
    QPushButton* chop;
    QCheckBox* conv;
    QLineEdit* SaveEdit;
    QPushButton* BrowseButton;
    QListWidget* ListBox1; // the view selector
    // "Options".
    QWidget* Panel3;
    QGroupBox* GroupBox1;
    UpDown *Movx, *movy, *movz, *rotx, *roty, *rotz;
    QLabel *Labelmovx, *Labelmovy, *labelmovz, *labelrotx, *Labelroty, *Labelrotz;
    QLineEdit* scaleedit;
    QCheckBox* axisbox;
    // The frame series.
    QWidget* Panel4;
    QListWidget* ListBox2;
    QMenu* FilesListBoxPop;
    QAction *SortbyIndex1, *SortAlphabetically1;
    // The right column.
    QWidget* Panel5;
    QPushButton* set0;
    QCheckBox* notbox;
    QPushButton* order;
    QPushButton* Alph;
    QCheckBox* SaveConvCheck;
    shell::FolderListBox* DirectoryListBox1;
    QMenu* DirTreePop;
    QAction* Createnewfolder1;
    QPushButton* NewFolder;
    // Menus.
    QAction *Show1, *Chop1, *Play1, *Stop1, *Apply1, *Save1, *Laser1;
    QTimer* Timer1;
    GLView* view;
    // The files chosen when the window was made (in an automatic run, the generated names).
    QStringList OpenDialog1Files;
    shell::FileDialogState SaveDialog1;

    bool automatic() const;
    const Baseline& baseline() const { return baseline_; }
    const ViewMatrix& viewMatrix() const { return viewMatrix_; }

    // Handlers.
    void set0Click();
    void notboxClick();
    void ShowButtonClick();
    void chopClick();
    void playClick();
    void StopClick();
    void Timer1Timer();
    void ListBox1Click();
    void UpDown1Changing();
    void Edit1KeyDown(int key);
    void scaleeditKeyDown(int key);
    void axisboxClick();
    void ConvClick();
    void Apply1Click();
    void Save1Click() { SaveConvCheck->setChecked(true); }
    void orderClick();
    void AlphClick();
    void ListBox2DblClick();
    void NewFolderClick();
    void BrowseButtonClick();
    void LAserClick();
    // The laser scan on this window: by hand with the values of the laser window whose "Done" started it,
    // automatic (laser == nullptr) with the stored values.
    void laser_function(TForm11* laser);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeControls();
    void selectView(int index);
    // The fibre volume of entry n, read at its own size, and convolved when "Conv." is ticked.
    Volume frameVolume(int n, const QString& sliceFile);
    ViewControls controls() const;
    // A view drawn with its loading window: the recording is framed by the accumulated view matrix and
    // replaces the drawing surface's scene.
    void drawView(const Volume& V, const std::function<void(Scene&)>& draw);
    void redrawForMode(bool startAnimation);
    void status(const QString& text) const;
    void message(const QString& text);
    Series series() const;
    const CrossSection& crossSection(int rows);
    class TForm1Access;

    shell::AppContext& context_;
    Baseline baseline_;
    bool hasBaseline_ = false;
    ViewMatrix viewMatrix_;
    std::map<int, std::unique_ptr<CrossSection>> crossSections_;
    QWidget* strip_;
};

} // namespace zendral::confocal
