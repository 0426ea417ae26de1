/*
 * Builds the analysis window TForm1 and the windows it opens: statistics (TForm3), the cut menu
 * (TForm5), cut charts (TForm4), the profile dialog (TForm6) and profile line charts (TForm7).
 * They share context_.analysis for the opened file, statistics, cut mode, click state and crosses.
 * They find one another through context_.windows, mostly by taking the latest recorded window of a
 * type rather than the window that opened them. A cut runs in order: TForm5's constructor turns
 * cut mode on, clicks on TForm1's chart write limits into its edits, and its Cut button calls the
 * latest TForm1's DrawCut, which reads the type from the latest menu, fills a TForm4 and disposes
 * of the menu. Profiles copy values from the latest TForm1's series into a TForm7 or a text file,
 * and read such files back.
 */
#include "analysis/ui/AnalysisWindows.h"

#include "confocal/ui/TForm8.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/TextConvert.h"
#include "core/TextFile.h"
#include "shell/ErrorHandler.h"
#include "shell/WindowLook.h"
#include "simulation/ui/TForm14.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cmath>

namespace zendral::analysis {

namespace {

// Gives a real as text with the regional decimal separator.
QString text(double v, const shell::AppContext& context) {
    return QString::fromStdString(core::realToText(v, context.regional.decimalSeparator));
}

// Gives the whole-number value of an edit's text, through core::textToInt.
int integerOf(const QLineEdit* edit) {
    return core::textToInt(edit->text().toStdString());
}

// Draws the chart again however the handler ends, so that points added before an error show.
struct RefreshOnExit {
    charts::SurfaceChart* chart;
    ~RefreshOnExit() { chart->refresh(); }
};

// The desktop's plain text editors, the first found on PATH is started by "Notepad".
const char* const kTextEditors[] = {"gnome-text-editor", "gedit", "kate", "kwrite",
                                    "mousepad",          "pluma", "xed",  "leafpad",
                                    "featherpad",        "geany"};

} // namespace

// ---------------------------------------------------------------- the analysis window

TForm1::TForm1(shell::AppContext& context, QWidget* owner)
    : QMainWindow(owner, Qt::Window)
    , context_(context) {
    setWindowTitle(QStringLiteral("Zendral -Analysis- "));
    setMinimumSize(612, 459);
    shell::silverBackground(this);

    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    Openfile1 = file->addAction(QStringLiteral("Open file..."));
    Closefile1 = file->addAction(QStringLiteral("Close file..."));
    QMenu* graphic = menuBar()->addMenu(QStringLiteral("Graphic"));
    Cutmenu = graphic->addAction(QStringLiteral("Cut"));
    Profile1 = graphic->addAction(QStringLiteral("Profile"));
    N3D1 = graphic->addAction(QStringLiteral("3D"));
    Notepad1 = menuBar()->addAction(QStringLiteral("Notepad"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    PathEdit = new QLineEdit(QString::fromLatin1(kNoOpenedFile), central);
    layout->addWidget(PathEdit);
    // The chart is built on Series1; code that changes Series1 calls Chart1->refresh() to show the
    // change.
    Chart1 = new charts::SurfaceChart(Series1, central);
    Chart1->setAxisTitles(QStringLiteral("nm"), QStringLiteral("msecs"));
    Chart1->setChart3DPercent(50);
    Chart1->setPaletteIndex(3);
    TeeCommander1 = new charts::ChartToolbar(*Chart1, central);
    layout->addWidget(TeeCommander1);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* chartGroup = new QGroupBox(QStringLiteral("Chart"), central);
    auto* chartLayout = new QVBoxLayout(chartGroup);
    FileDrawButton = new QPushButton(QStringLiteral("FileDraw"), chartGroup);
    statbutton = new QPushButton(QStringLiteral("Statistics"), chartGroup);
    statbutton->setToolTip(QStringLiteral("Chart parameters"));
    Clearbutton = new QPushButton(QStringLiteral("Clear"), chartGroup);
    Clearbutton->setToolTip(QStringLiteral("Clear chart"));
    clearpalettecheck = new QCheckBox(QStringLiteral("Clear Palette"), chartGroup);
    clearpalettecheck->setToolTip(QStringLiteral("Resets colour ranges when checked "));
    // All four start disabled: FileDraw waits for Openfile1Click, and the other three wait for
    // surfaceDrawn.
    for (QWidget* w :
         std::initializer_list<QWidget*>{FileDrawButton, statbutton, Clearbutton, clearpalettecheck}) {
        chartLayout->addWidget(w);
        w->setEnabled(false);
    }
    left->addWidget(chartGroup);
    auto* misc = new QGroupBox(QStringLiteral("Misc"), central);
    auto* miscLayout = new QVBoxLayout(misc);
    DrawButton = new QPushButton(QStringLiteral("TestDraw"), misc);
    DrawButton->setToolTip(QStringLiteral("Draws random function"));
    miscLayout->addWidget(DrawButton);
    left->addWidget(misc);
    left->addStretch(1);
    left->addWidget(new QLabel(QStringLiteral("3D PERCENT"), central));
    PercentEdit = new QLineEdit(central);
    left->addWidget(PercentEdit);
    TrackBar1 = new QSlider(Qt::Horizontal, central);
    // The slider starts at 0; TrackBar1Change raises its minimum to 1 on the first move.
    TrackBar1->setRange(0, 10);
    TrackBar1->setValue(0);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    left->addWidget(TrackBar1);
    auto* leftPanel = new QWidget(central);
    leftPanel->setLayout(left);
    leftPanel->setFixedWidth(150);
    body->addWidget(leftPanel);
    body->addWidget(Chart1, 1);
    layout->addLayout(body, 1);
    setCentralWidget(central);

    OpenDialog1.filter = QString::fromLatin1(shell::kTextFilesFilter);

    ChartPopMenu = new QMenu(this);
    Opennewfile1 = ChartPopMenu->addAction(QStringLiteral("Open new file"));
    Editchart1 = ChartPopMenu->addAction(QStringLiteral("Edit chart"));
    Statistics1 = ChartPopMenu->addAction(QStringLiteral("Statistics"));
    Cut2 = ChartPopMenu->addAction(QStringLiteral("Cut"));
    Profile2 = ChartPopMenu->addAction(QStringLiteral("Profile"));
    Clear1 = ChartPopMenu->addAction(QStringLiteral("Clear"));
    Clearpalette1 = ChartPopMenu->addAction(QStringLiteral("Clear palette"));
    connect(Chart1, &charts::SurfaceChart::popupRequested, this,
            [this](const QPoint& at) { ChartPopMenu->popup(at); });

    using shell::onEvent;
    onEvent(Openfile1, &QAction::triggered, this, [this] { Openfile1Click(); });
    onEvent(Closefile1, &QAction::triggered, this, [this] { Closefile1Click(); });
    onEvent(Cutmenu, &QAction::triggered, this, [this] { CutmenuClick(); });
    onEvent(Profile1, &QAction::triggered, this, [this] { Profile1Click(); });
    onEvent(Notepad1, &QAction::triggered, this, [this] { Notepad1Click(); });
    onEvent(N3D1, &QAction::triggered, this, [this] { N3D1Click(); });
    onEvent(FileDrawButton, &QPushButton::clicked, this, [this] { FileDrawButtonClick(); });
    onEvent(statbutton, &QPushButton::clicked, this, [this] { statbuttonClick(); });
    onEvent(Clearbutton, &QPushButton::clicked, this, [this] { ClearbuttonClick(); });
    onEvent(DrawButton, &QPushButton::clicked, this, [this] { DrawButtonClick(); });
    onEvent(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(Chart1, &charts::SurfaceChart::seriesClicked, this, [this](double x, double value, double z) {
        // This signal carries three values, so it is connected directly and wrapped in
        // shell::guard rather than going through onEvent.
        shell::guard(this, [&] { Chart1ClickSeries(x, value, z); });
    });
    // The popup's items act on the newest analysis window (but "Edit chart", on this one).
    onEvent(Opennewfile1, &QAction::triggered, this, [this] { newest()->Openfile1Click(); });
    onEvent(Editchart1, &QAction::triggered, this, [this] { TeeCommander1->pressEdit(); });
    onEvent(Statistics1, &QAction::triggered, this, [this] { newest()->statbuttonClick(); });
    onEvent(Cut2, &QAction::triggered, this, [this] { newest()->CutmenuClick(); });
    onEvent(Profile2, &QAction::triggered, this, [this] { newest()->Profile1Click(); });
    onEvent(Clear1, &QAction::triggered, this, [this] { newest()->ClearbuttonClick(); });
    onEvent(Clearpalette1, &QAction::triggered, this, [this] {
        // The target's box is ticked only for its ClearbuttonClick, which reads it, and is left
        // unticked afterwards, whatever it was before.
        TForm1* target = newest();
        target->clearpalettecheck->setChecked(true);
        target->ClearbuttonClick();
        target->clearpalettecheck->setChecked(false);
    });
    shell::centreOnScreen(this);
}

// This returns the newest recorded TForm1, or this one when the registry holds none.
TForm1* TForm1::newest() const {
    TForm1* window = context_.windows.latest<TForm1>();
    return window ? window : const_cast<TForm1*>(this);
}

void TForm1::Openfile1Click() {
    // A cancelled dialog changes nothing.
    if (!shell::DialogService::instance().execOpen(this, OpenDialog1)) return;
    context_.analysis.OpenedFile = OpenDialog1.fileName.toStdString();
    PathEdit->setText(OpenDialog1.fileName);
    // The placeholder text is never taken as a file, so FileDraw stays off for it and for an empty
    // name, though OpenedFile is still set.
    if (!OpenDialog1.fileName.isEmpty() && OpenDialog1.fileName != QLatin1String(kNoOpenedFile))
        FileDrawButton->setEnabled(true);
}

void TForm1::Closefile1Click() {
    context_.analysis.OpenedFile = kNoOpenedFile;
    for (QWidget* w :
         std::initializer_list<QWidget*>{Clearbutton, clearpalettecheck, statbutton, FileDrawButton})
        w->setEnabled(false);
    // ClearbuttonClick writes its own status and obeys a ticked Clear Palette box; the next line
    // then puts the placeholder back.
    ClearbuttonClick();
    PathEdit->setText(QString::fromLatin1(kNoOpenedFile));
}

void TForm1::setTrackBarPosition(int position) {
    TrackBar1->setValue(position);
}

void TForm1::FileDrawButtonClick() {
    {
        RefreshOnExit refresh{Chart1};
        // Points are added to whatever Series1 already holds. If plotting throws, the chart still
        // refreshes but surfaceDrawn is skipped, so the buttons stay as they were.
        plotMatrixFile(context_.analysis.OpenedFile, Series1);
    }
    surfaceDrawn(QStringLiteral("Chart plotted"));
}

void TForm1::DrawButtonClick() {
    // The test surface has no statistics yet, so the shared ones are zeroed.
    context_.analysis.MaxZ = context_.analysis.MinZ = context_.analysis.MedZ = 0;
    addTestSurface(Series1);
    Chart1->refresh();
    surfaceDrawn(QStringLiteral("Test Function"));
}

void TForm1::surfaceDrawn(const QString& status) {
    Chart1->setChart3DPercent(50);
    // Moving the slider to 5 fires TrackBar1Change, which sets 50% again and writes "3D modified";
    // the status set last keeps this method's text. If the slider is already at 5, no signal
    // comes.
    setTrackBarPosition(5);
    for (QWidget* w : std::initializer_list<QWidget*>{Clearbutton, clearpalettecheck, statbutton})
        w->setEnabled(true);
    PathEdit->setText(status);
}

void TForm1::ClearbuttonClick() {
    Series1.clear();
    Chart1->refresh();
    Clearbutton->setEnabled(false);
    statbutton->setEnabled(false);
    // The box is read before it is disabled; disabling does not untick it.
    const bool clearPalette = clearpalettecheck->isChecked();
    if (clearPalette) Series1.clearPalette();
    clearpalettecheck->setEnabled(false);
    PathEdit->setText(clearPalette ? QStringLiteral("Empty data, palette cleared")
                                   : QStringLiteral("Empty data"));
}

void TForm1::TrackBar1Change() {
    {
        // From the first change on the range is 1 to 10.
        const QSignalBlocker quiet(TrackBar1);
        TrackBar1->setTickInterval(1);
        TrackBar1->setMinimum(1);
    }
    // The value is read after the minimum is raised, so a move to 0 comes out as 1. Position 4
    // gives "40%" and a 40% depth.
    const int position = TrackBar1->value();
    PercentEdit->setText(QString::number(position * 10) + QLatin1Char('%'));
    Chart1->setChart3DPercent(position * 10);
    PathEdit->setText(QStringLiteral("3D modified"));
}

void TForm1::Notepad1Click() {
    for (const char* editor : kTextEditors) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(editor));
        if (!path.isEmpty()) {
            // The editor is started with no arguments and is not waited for. The status reports
            // "Notepad opened" even when no editor is found.
            QProcess::startDetached(path, {});
            break;
        }
    }
    PathEdit->setText(QStringLiteral("Notepad opened"));
}

MatrixFileSize TForm1::file_size(const QString& name) {
    const MatrixFileSize size = analysis::file_size(name.toStdString());
    PathEdit->clear();
    return size;
}

void TForm1::statbuttonClick() {
    // The results are stored in the shared state first, then written into the new window's edits
    // after show().
    const SurfaceStatistics s = statistics(Series1);
    AnalysisState& state = context_.analysis;
    state.MaxZ = s.max;
    state.MinZ = s.min;
    state.MedZ = s.mean;
    auto* window = new TForm3(context_, this);
    context_.windows.record(window, "Form3");
    window->show();
    window->MaxEdit->setText(text(state.MaxZ, context_));
    window->MinEdit->setText(text(state.MinZ, context_));
    window->MedEdit->setText(text(state.MedZ, context_));
    PathEdit->setText(QStringLiteral("Statistics"));
}

void TForm1::CutmenuClick() {
    // With cut mode on, the newest menu is brought forward and focused instead of a second one
    // being made.
    if (context_.analysis.CutActive) {
        if (TForm5* menu = context_.windows.latest<TForm5>()) {
            menu->raise();
            menu->activateWindow();
            menu->Value1edit->setFocus();
        }
        return;
    }
    // TForm5's constructor also sets CutActive and resets SecondClick, so a new menu always
    // expects a first limit.
    auto* menu = new TForm5(context_, this);
    context_.windows.record(menu, "Form5");
    menu->show();
    menu->Value1edit->setFocus();
    context_.analysis.CutActive = true;
    PathEdit->setText(QStringLiteral("Select cut limits"));
}

void TForm1::Chart1ClickSeries(double x, double value, double /*z*/) {
    AnalysisState& state = context_.analysis;
    if (!state.CutActive) return;
    TForm5* menu = context_.windows.latest<TForm5>();
    // Without a menu the type is None. menu is used only in the X and Y branches, so a null menu
    // is never touched.
    const CutType type = menu ? menu->cutType() : CutType::None;
    // Rounding is half to even: x = 3.5 gives 4 and x = 2.5 gives 2.
    const int rounded = static_cast<int>(core::roundHalfEven(x));
    if (!state.SecondClick) {
        if (type == CutType::X) {
            PathEdit->setText(QStringLiteral("X1=%1").arg(rounded));
            menu->Value1edit->setText(QString::number(rounded));
        } else if (type == CutType::Y) {
            // For a Y cut, the click's x picks the data column and its value picks the row,
            // through searchzvalue.
            const int row = searchzvalue(Series1, rounded, value);
            PathEdit->setText(QStringLiteral("Y1=%1").arg(row));
            menu->Value1edit->setText(QString::number(row));
        }
        // SecondClick becomes true even when no type is chosen, so the next click counts as a
        // second limit.
        state.SecondClick = true;
    } else {
        if (type == CutType::X) {
            // The second X limit is truncated, not rounded, and the two limits are not reordered.
            // A click at 7.9 gives 7 as a second limit but 8 as a first.
            const int truncated = static_cast<int>(std::trunc(x));
            PathEdit->setText(PathEdit->text() + QStringLiteral(" ,X2=%1").arg(truncated));
            menu->VAlue2edit->setText(QString::number(truncated));
        } else if (type == CutType::Y) {
            const int row = searchzvalue(Series1, rounded, value);
            PathEdit->setText(PathEdit->text() + QStringLiteral(" ,Y2=%1").arg(row));
            menu->VAlue2edit->setText(QString::number(row));
        }
        state.SecondClick = false;
    }
    // Every click draws a cross; every third click first wipes the two before it.
    if (state.CrossCount == 2) {
        state.CrossCount = 0;
        Chart1->redrawFromImage();
    }
    if (state.CrossCount < 2) {
        newest()->Chart1->drawCross(x, value, 0);
        ++state.CrossCount;
    }
}

void TForm1::DrawCut(int first, int second) {
    TForm5* menu = context_.windows.latest<TForm5>();
    // No band check is made here. With no menu the type is None, and buildCut then adds no points,
    // but the cut window still opens.
    const CutType type = menu ? menu->cutType() : CutType::None;
    auto* cut = new TForm4(context_, this);
    context_.windows.record(cut, "Form4");
    cut->show();
    {
        // If buildCut throws, the cut window keeps the points added so far. The lines after this
        // scope do not run, so cut mode stays on and the menu stays open.
        RefreshOnExit refresh{cut->Chart1};
        buildCut(Series1, type, first, second, cut->Series1);
    }
    // Cut mode ends, so further chart clicks pick nothing.
    context_.analysis.CutActive = false;
    if (menu) {
        context_.windows.forget<TForm5>();
        menu->hide();
        // deleteLater leaves the deletion to the event loop, so a menu whose own click handler led
        // here is not destroyed under that handler.
        menu->deleteLater();
    }
    PathEdit->setText(QStringLiteral("Your Cut,Thanks"));
}

void TForm1::N3D1Click() {
    auto* window = new confocal::TForm8(context_, this);
    context_.windows.record(window, "Form8");
    window->show();
    // When a TForm14 is recorded, the save edit is filled with conv.txt inside its working folder.
    if (simulation::TForm14* main = context_.windows.latest<simulation::TForm14>())
        window->SaveEdit->setText(main->workingFolder() + QStringLiteral("/conv.txt"));
    // A 3-D window that holds no chosen files once shown is dropped from the registry and deleted
    // at once.
    if (window->OpenDialog1Files.isEmpty()) {
        context_.windows.forget<confocal::TForm8>();
        delete window;
    }
}

void TForm1::Profile1Click() {
    auto* window = new TForm6(context_, this);
    context_.windows.record(window, "Form6");
    // exec() runs the profile dialog modally and returns when it closes.
    window->exec();
}

TForm1* openAnalysisWindow(shell::AppContext& context, QWidget* owner) {
    auto* window = new TForm1(context, owner);
    context.windows.record(window, "Form1");
    // The window is shown first, then resized to four fifths of the primary screen and centred;
    // 1920 × 1080 gives 1536 × 864.
    window->show();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        window->resize(static_cast<int>(std::lround(size.width() * 4 / 5.0)),
                       static_cast<int>(std::lround(size.height() * 4 / 5.0)));
        shell::centreOnScreen(window);
    }
    return window;
}

// ---------------------------------------------------------------- statistics

TForm3::TForm3(shell::AppContext& context, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , MaxEdit(new QLineEdit(this))
    , MinEdit(new QLineEdit(this))
    , MedEdit(new QLineEdit(this))
    , locatebutton(new QPushButton(QStringLiteral("Locate"), this))
    , locateeditX(new QLineEdit(this))
    , locateeditY(new QLineEdit(this))
    , locateeditZ(new QLineEdit(this))
    , context_(context) {
    setWindowTitle(QStringLiteral("Zendral - Statistics"));
    setMinimumSize(345, 194);
    setMaximumSize(347, 198);
    resize(346, 196);
    shell::silverBackground(this);
    auto* layout = new QGridLayout(this);
    // Three raised caption panels take rows 0 to 2, each with its edit spanning five columns. The
    // Locate button takes row 3.
    const std::pair<const char*, QLineEdit*> values[] = {
        {"MaxZValue=", MaxEdit}, {"MinZValue=", MinEdit}, {"MedZValue=", MedEdit}};
    int row = 0;
    for (const auto& [caption, edit] : values) {
        auto* panel = new QLabel(QString::fromLatin1(caption), this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        layout->addWidget(panel, row, 0);
        layout->addWidget(edit, row++, 1, 1, 5);
    }
    layout->addWidget(locatebutton, row, 0);
    // The X=, Y= and Z= pairs fill the row below the button, label and edit alternating across
    // columns 0 to 5.
    const std::pair<const char*, QLineEdit*> position[] = {
        {"X=", locateeditX}, {"Y=", locateeditY}, {"Z=", locateeditZ}};
    int column = 0;
    for (const auto& [caption, edit] : position) {
        layout->addWidget(new QLabel(QString::fromLatin1(caption), this), row + 1, column++);
        layout->addWidget(edit, row + 1, column++);
    }
    shell::onEvent(locatebutton, &QPushButton::clicked, this, [this] { locatebuttonClick(); });
}

void TForm3::locatebuttonClick() {
    // The edits hold 0-based positions and valueAt takes 1-based grid indexes, so X 2 and Y 3 read
    // valueAt(3, 4), with Y as the row.
    const int x = integerOf(locateeditX) + 1;
    const int y = integerOf(locateeditY) + 1;
    // The value is read from the latest analysis window, which need not be the one that opened
    // this; with none, Z is left as it was.
    TForm1* analysis = context_.windows.latest<TForm1>();
    if (!analysis) return;
    locateeditZ->setText(text(analysis->Series1.valueAt(x, y), context_));
}

// ---------------------------------------------------------------- cuts

TForm5::TForm5(shell::AppContext& context, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , Value1edit(new QLineEdit(this))
    , VAlue2edit(new QLineEdit(this))
    , XcutRadio(new QRadioButton(QStringLiteral("X cut (nm)"), this))
    , YcutRadio(new QRadioButton(QStringLiteral("Y cut (msecs)"), this))
    , MagicButton(new QPushButton(QStringLiteral("Cut"), this))
    , context_(context) {
    setWindowTitle(QStringLiteral("Zendral - Cut Menu"));
    // The menu cannot be resized.
    setFixedSize(298, 173);
    shell::silverBackground(this);
    Value1edit->setToolTip(QStringLiteral("Integer axis value"));
    VAlue2edit->setToolTip(QStringLiteral("Integer axis value"));
    XcutRadio->setToolTip(QStringLiteral("Shows data between two X values"));
    YcutRadio->setToolTip(QStringLiteral("Shows data between two Y values"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Values"), this), 0, 0);
    layout->addWidget(Value1edit, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("To:"), this), 2, 0);
    layout->addWidget(VAlue2edit, 3, 0);
    auto* type = new QGroupBox(QStringLiteral("Cut Type"), this);
    auto* typeLayout = new QVBoxLayout(type);
    typeLayout->addWidget(XcutRadio);
    typeLayout->addWidget(YcutRadio);
    layout->addWidget(type, 0, 1, 3, 1);
    layout->addWidget(MagicButton, 3, 1);
    // Creating a cut menu starts cut mode with the first limit next.
    context_.analysis.CutActive = true;
    context_.analysis.SecondClick = false;
    shell::onEvent(MagicButton, &QPushButton::clicked, this, [this] { MagicButtonClick(); });
}

CutType TForm5::cutType() const {
    // Y is tested first; with neither radio checked the type is None.
    return YcutRadio->isChecked() ? CutType::Y : XcutRadio->isChecked() ? CutType::X : CutType::None;
}

void TForm5::MagicButtonClick() {
    // Both limits are read as whole numbers from the edits at the moment of the click.
    const int first = integerOf(Value1edit);
    const int second = integerOf(VAlue2edit);
    // The click goes to the latest analysis window; with none recorded, it does nothing.
    if (TForm1* analysis = context_.windows.latest<TForm1>()) analysis->DrawCut(first, second);
}

void TForm5::closeEvent(QCloseEvent* event) {
    // Closing the menu ends cut mode, so chart clicks stop picking limits. SecondClick keeps its
    // value until the next menu's constructor resets it.
    context_.analysis.CutActive = false;
    QWidget::closeEvent(event);
}

TForm4::TForm4(shell::AppContext& context, QWidget* owner)
    : QWidget(owner,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)
    , context_(context) {
    setWindowTitle(QStringLiteral("Zendral - Cut"));
    setMinimumSize(612, 459);
    resize(700, 520);
    // The chart is built on Series1, which DrawCut fills and then refreshes.
    Chart1 = new charts::SurfaceChart(Series1, this);
    Chart1->setTitle(QStringLiteral("Cut"));
    Chart1->setAxisTitles(QStringLiteral("nm"), QStringLiteral("msecs"));
    Chart1->setChart3DPercent(50);
    Chart1->setPaletteIndex(2);
    toolbar = new charts::ChartToolbar(*Chart1, this);
    // Save data sits on the chart's toolbar, after a separator.
    Button1 = new QPushButton(QStringLiteral("Save data"), toolbar);
    toolbar->addSeparator();
    toolbar->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolbar);
    layout->addWidget(Chart1, 1);
    cutsavedialog.filter = QStringLiteral("Text file (*.txt)");
    shell::onEvent(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm4::savecut() {
    if (!shell::DialogService::instance().execSave(this, cutsavedialog)) return;
    // ".txt" is appended to whatever name the dialog returns, so "run" is saved as run.txt.
    const QString name = cutsavedialog.fileName + QStringLiteral(".txt");
    // The data written is the latest cut window's, and this window's only when none is recorded.
    TForm4* cut = context_.windows.latest<TForm4>();
    if (!cut) cut = this;
    core::writeWholeFile(name.toStdString(), cutFileText(cut->Series1, context_.regional.decimalSeparator),
                         core::WriteErrors::InputOutput);
    // The saved name is reported in the latest analysis window's status line.
    if (TForm1* analysis = context_.windows.latest<TForm1>())
        analysis->PathEdit->setText(QStringLiteral("Saved at ") + name);
}

// ---------------------------------------------------------------- profiles

TForm6::TForm6(shell::AppContext& context, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , Xvalue1edit(new QLineEdit(this))
    , Xvalue2edit(new QLineEdit(this))
    , Yvalueedit(new QLineEdit(this))
    , xprofilecheck(new QRadioButton(QStringLiteral("X profile (nm)"), this))
    , yprofilecheck(new QRadioButton(QStringLiteral("Y profile (msecs)"), this))
    , drawprofilebutton(new QPushButton(QStringLiteral("Draw current profile"), this))
    , saveprofilebutton(new QPushButton(QStringLiteral("Save profile data:"), this))
    , openprofilebutton(new QPushButton(QStringLiteral("Open profile:"), this))
    , openededit(new QLineEdit(QStringLiteral("No opened profile"), this))
    , Drawopenedbutton(new QPushButton(QStringLiteral("Draw opened profile"), this))
    , context_(context) {
    setWindowTitle(QStringLiteral("Zendral -Profile"));
    setMinimumSize(297, 320);
    setMaximumSize(299, 323);
    resize(298, 321);
    shell::silverBackground(this);
    auto* layout = new QVBoxLayout(this);
    auto* data = new QGroupBox(QStringLiteral("Profile data"), this);
    auto* dataLayout = new QGridLayout(data);
    dataLayout->setVerticalSpacing(1);
    dataLayout->addWidget(new QLabel(QStringLiteral("Limit 1 value::"), data), 0, 0);
    dataLayout->addWidget(Xvalue1edit, 1, 0);
    dataLayout->addWidget(new QLabel(QStringLiteral("Limit value 2:"), data), 0, 1);
    dataLayout->addWidget(Xvalue2edit, 1, 1);
    dataLayout->addWidget(new QLabel(QStringLiteral("Position:"), data), 2, 0);
    dataLayout->addWidget(Yvalueedit, 3, 0);
    layout->addWidget(data);
    auto* type = new QGroupBox(QStringLiteral("Profile type"), this);
    auto* typeLayout = new QHBoxLayout(type);
    typeLayout->addWidget(xprofilecheck);
    typeLayout->addWidget(yprofilecheck);
    layout->addWidget(type);
    layout->addWidget(drawprofilebutton);
    layout->addWidget(saveprofilebutton);
    layout->addWidget(openprofilebutton);
    layout->addWidget(openededit);
    layout->addWidget(Drawopenedbutton);
    for (QPushButton* b : {drawprofilebutton, saveprofilebutton, openprofilebutton, Drawopenedbutton})
        b->setAutoDefault(false);
    // Opening and saving a profile share the text-file filter.
    OpenDialog1.filter = SaveDialog1.filter = QString::fromLatin1(shell::kTextFilesFilter);
    shell::onEvent(drawprofilebutton, &QPushButton::clicked, this, [this] { drawprofilebuttonClick(); });
    shell::onEvent(saveprofilebutton, &QPushButton::clicked, this, [this] { saveprofilebuttonClick(); });
    shell::onEvent(openprofilebutton, &QPushButton::clicked, this, [this] { openprofilebuttonClick(); });
    shell::onEvent(Drawopenedbutton, &QPushButton::clicked, this, [this] { DrawopenedbuttonClick(); });
}

// X is tested first; with neither checked the type is None and no point is produced.
ProfileType TForm6::profileType() const {
    return xprofilecheck->isChecked()   ? ProfileType::X
           : yprofilecheck->isChecked() ? ProfileType::Y
                                        : ProfileType::None;
}

TForm7* TForm6::newChartWindow() {
    // The chart window is owned by the profile dialog. It is recorded, shown and emptied before
    // points are added.
    auto* window = new TForm7(this);
    context_.windows.record(window, "Form7");
    window->show();
    window->Chart1->clear();
    return window;
}

void TForm6::drawprofilebuttonClick() {
    const int first = integerOf(Xvalue1edit);
    const int second = integerOf(Xvalue2edit);
    const int position = integerOf(Yvalueedit);
    // The chart window opens before the analysis window is looked up, so with no analysis window
    // it stays open and empty.
    TForm7* window = newChartWindow();
    TForm1* analysis = context_.windows.latest<TForm1>();
    if (!analysis) return;
    // Each point goes to the chart as (column or row, value). For example, an X profile over
    // columns 2 to 4 at row 1 reads valueAt(3, 2), (4, 2) and (5, 2).
    forEachProfilePoint(analysis->Series1, profileType(), first, second, position,
                        [window](int x, double v) { window->Chart1->addXY(x, v); });
}

void TForm6::saveprofilebuttonClick() {
    if (!shell::DialogService::instance().execSave(this, SaveDialog1)) return;
    const std::string name = (SaveDialog1.fileName + QStringLiteral(".txt")).toStdString();
    // An empty file is written first, so the file exists even when no analysis window is found and
    // nothing more follows.
    core::writeWholeFile(name, "", core::WriteErrors::InputOutput);
    const int first = integerOf(Xvalue1edit);
    const int second = integerOf(Xvalue2edit);
    const int position = integerOf(Yvalueedit);
    TForm1* analysis = context_.windows.latest<TForm1>();
    if (!analysis) return;
    std::vector<double> values;
    auto write = [&] {
        core::writeWholeFile(name, profileText(values, context_.regional.decimalSeparator),
                             core::WriteErrors::InputOutput);
    };
    try {
        forEachProfilePoint(analysis->Series1, profileType(), first, second, position,
                            [&values](int, double v) { values.push_back(v); });
    } catch (const core::ZendralError&) {
        write(); // the values read before a missing cell are written too
        // After the partial write, the same error goes on to the caller.
        throw;
    }
    write();
}

void TForm6::openprofilebuttonClick() {
    if (!shell::DialogService::instance().execOpen(this, OpenDialog1)) return;
    // The path is kept in the shared state, so "Draw opened profile" reads the last file chosen
    // through any profile dialog.
    context_.analysis.OpenedProfilePath = OpenDialog1.fileName.toStdString();
    openededit->setText(OpenDialog1.fileName);
}

void TForm6::DrawopenedbuttonClick() {
    // The whole file is read before the chart window is made.
    const std::string content = core::readWholeFile(context_.analysis.OpenedProfilePath);
    TForm7* window = newChartWindow();
    // Values are numbered from 0 and drawn with that number as X.
    readProfileText(content, [window](int i, double v) { window->Chart1->addXY(i, v); });
}

TForm7::TForm7(QWidget* owner)
    : QWidget(owner, Qt::Window)
    , Chart1(new charts::LineChart(this))
    , toolbar(new charts::ChartToolbar(*Chart1, this)) {
    setWindowTitle(QStringLiteral("Zendral -DrawProfile"));
    setMinimumSize(612, 459);
    Chart1->setTitle(QStringLiteral("Profile"));
    // Profiles are drawn as one blue line.
    Chart1->setLineColor(Qt::blue);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolbar);
    layout->addWidget(Chart1, 1);
}

} // namespace zendral::analysis
