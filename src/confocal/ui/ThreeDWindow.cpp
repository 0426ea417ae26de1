#include "confocal/ui/TForm8.h"

#include "analysis/ui/AnalysisWindows.h"
#include "confocal/model/LaserScan.h"
#include "confocal/model/Palette.h"
#include "confocal/model/Set0.h"
#include "confocal/ui/TForm11.h"
#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/Rounding.h"
#include "core/TextConvert.h"
#include "shell/ErrorHandler.h"
#include "shell/WindowLook.h"
#include "simulation/ui/TForm14.h"
#include "simulation/ui/TForm19.h"

#include <QCloseEvent>
#include <QCollator>
#include <QKeyEvent>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zendral::confocal {

namespace {

constexpr int kStripHeight = 30;
constexpr int kColumnWidth = 120;

// The convolution's progress window: three bars, one per pass.
class ConvolutionWindow : public ConvolutionProgress {
public:
    explicit ConvolutionWindow(TForm12& window)
        : window_(window) {}
    void passStart(char pass, int maximum) override {
        QProgressBar* bar = barOf(pass);
        bar->setMaximum(maximum);
        bar->setMinimum(0);
        bar->setValue(0);
        labelOf(pass)->setText(QStringLiteral("%1 in progress").arg(QLatin1Char(pass)));
        repaintProgress(&window_, true);
    }
    void passStep(char pass) override {
        QProgressBar* bar = barOf(pass);
        bar->setValue(bar->value() + 1);
        repaintProgress(&window_);
    }
    void passEnd(char pass) override {
        labelOf(pass)->setText(QStringLiteral("%1 finished").arg(QLatin1Char(pass)));
        repaintProgress(&window_, true);
    }

private:
    QProgressBar* barOf(char pass) const {
        return pass == 'X' ? window_.xprogress : pass == 'Y' ? window_.yprogress : window_.zprogress;
    }
    QLabel* labelOf(char pass) const {
        return pass == 'X' ? window_.xlabel : pass == 'Y' ? window_.ylabel : window_.zlabel;
    }
    TForm12& window_;
};

// The laser scan's loading windows, one per frame.
class ScanWindows : public ScanProgress {
public:
    ScanWindows(TForm8& owner, shell::WindowRegistry& windows)
        : owner_(owner)
        , windows_(windows) {}
    void frameStart(int f, int n, int K) override {
        window_ = std::make_unique<TForm10>(&owner_);
        windows_.record(window_.get(), "Form10");
        window_->show();
        window_->setWindowTitle(QStringLiteral("Orvane -Loading Laser- %1/%2").arg(f + 1).arg(n));
        window_->ProgressBar1->setMinimum(0);
        window_->ProgressBar1->setMaximum(K);
        window_->ProgressBar1->setValue(0);
        // A frame takes milliseconds: its window is painted with the throttled repaints, not at once, so
        // that 400 frames do not spend seconds mapping windows.
        repaintProgress(window_.get());
    }
    void position(int) override {
        window_->ProgressBar1->setValue(window_->ProgressBar1->value() + 1);
        repaintProgress(window_.get());
    }
    void frameEnd(int) override {
        window_->setWindowTitle(QString());
        window_.reset();
    }

private:
    TForm8& owner_;
    shell::WindowRegistry& windows_;
    std::unique_ptr<TForm10> window_;
};

} // namespace

TForm8::TForm8(shell::AppContext& context, QWidget* owner)
    : QMainWindow(owner,
                  Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , context_(context) {
    setWindowTitle(QStringLiteral("Zendral -3D"));
    QFont tahoma(QStringLiteral("DejaVu Sans"));
    tahoma.setPixelSize(11);
    setFont(tahoma);

    // Menus.
    QMenu* picture = menuBar()->addMenu(QStringLiteral("Picture"));
    Show1 = picture->addAction(QStringLiteral("Show"));
    Chop1 = picture->addAction(QStringLiteral("Chop"));
    Play1 = picture->addAction(QStringLiteral("Play"));
    Stop1 = picture->addAction(QStringLiteral("Stop"));
    QMenu* convolution = menuBar()->addMenu(QStringLiteral("Convolution"));
    Apply1 = convolution->addAction(QStringLiteral("Apply"));
    Apply1->setCheckable(true);
    Save1 = convolution->addAction(QStringLiteral("Save"));
    Laser1 = menuBar()->addAction(QStringLiteral("Laser"));

    // The drawing surface fills the window; the controls lie on top of it.
    auto* central = new QWidget(this);
    setCentralWidget(central);
    view = new GLView(central);

    strip_ = new QWidget(central);
    shell::silverBackground(strip_);
    auto* selectLabel = new QLabel(QStringLiteral("Select File:"), strip_);
    selectLabel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    selectLabel->setGeometry(4, 5, 66, 20);
    Edit1 = new QLineEdit(QStringLiteral("1"), strip_);
    Edit1->setGeometry(72, 5, 40, 20);
    UpDown1 = new UpDown(1, 0, 1, strip_);
    UpDown1->setGeometry(113, 4, 16, 22);
    ShowButton = new QPushButton(QStringLiteral("Show"), strip_);
    ShowButton->setGeometry(134, 4, 52, 22);
    chop = new QPushButton(QStringLiteral("Chop"), strip_);
    chop->setGeometry(190, 4, 52, 22);
    conv = new QCheckBox(QStringLiteral("Conv."), strip_);
    conv->setGeometry(250, 6, 56, 18);
    SaveEdit = new QLineEdit(strip_);
    SaveEdit->setGeometry(310, 5, 250, 20);
    BrowseButton = new QPushButton(QStringLiteral("..."), strip_);
    BrowseButton->setGeometry(562, 4, 26, 22);
    ListBox1 = new QListWidget(strip_);
    ListBox1->setFlow(QListView::LeftToRight);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QPushButton* b : {ShowButton, chop})
        b->setEnabled(false);
    conv->setEnabled(false);

    // "Options".
    Panel3 = new QWidget(central);
    shell::silverBackground(Panel3);
    Panel3->setGeometry(0, kStripHeight, 247, 131);
    GroupBox1 = new QGroupBox(QStringLiteral("Options"), Panel3);
    GroupBox1->setGeometry(2, 0, 243, 129);
    auto upDownRow = [this](const char* caption, const QColor& colour, int x, int y, int min, int max,
                            int step, QLabel*& label) {
        auto* title = new QLabel(QString::fromLatin1(caption), GroupBox1);
        title->setGeometry(x, y, 56, 16);
        QPalette p = title->palette();
        p.setColor(QPalette::WindowText, colour);
        title->setPalette(p);
        auto* upDown = new UpDown(min, max, step, GroupBox1);
        upDown->setGeometry(x, y + 17, 16, 22);
        label = new QLabel(QStringLiteral("0"), GroupBox1);
        label->setGeometry(x + 20, y + 20, 36, 16);
        return upDown;
    };
    Movx = upDownRow("Mov X:", Qt::red, 6, 16, -300, 300, 20, Labelmovx);
    movy = upDownRow("Mov Y:", Qt::darkGreen, 66, 16, -300, 300, 20, Labelmovy);
    movz = upDownRow("Mov Z:", Qt::blue, 126, 16, -500, 500, 20, labelmovz);
    rotx = upDownRow("Rotate X:", Qt::red, 6, 58, -360, 360, 5, labelrotx);
    roty = upDownRow("Rotate Y:", Qt::darkGreen, 66, 58, -360, 360, 5, Labelroty);
    rotz = upDownRow("Rotate Z:", Qt::blue, 126, 58, -360, 360, 5, Labelrotz);
    auto* scaleLabel = new QLabel(QStringLiteral("Scale:"), GroupBox1);
    scaleLabel->setGeometry(186, 16, 50, 16);
    scaleedit = new QLineEdit(QStringLiteral("1"), GroupBox1);
    scaleedit->setGeometry(186, 34, 50, 20);
    axisbox = new QCheckBox(QStringLiteral("Axis"), GroupBox1);
    axisbox->setGeometry(186, 64, 54, 18);
    axisbox->setChecked(true);
    GroupBox1->hide();
    GroupBox1->setEnabled(false);
    Panel3->hide();

    // The frame series.
    Panel4 = new QWidget(central);
    shell::silverBackground(Panel4);
    ListBox2 = new QListWidget(Panel4);
    auto* listLayout = new QVBoxLayout(Panel4);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(ListBox2);
    FilesListBoxPop = new QMenu(ListBox2);
    SortbyIndex1 = FilesListBoxPop->addAction(QStringLiteral("Sort by Index"));
    SortAlphabetically1 = FilesListBoxPop->addAction(QStringLiteral("Sort Alphabetically"));
    ListBox2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListBox2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FilesListBoxPop->popup(ListBox2->viewport()->mapToGlobal(at)); });

    // The right column.
    Panel5 = new QWidget(central);
    shell::silverBackground(Panel5);
    auto* column = new QVBoxLayout(Panel5);
    column->setContentsMargins(4, 4, 4, 4);
    auto* files = new QGroupBox(QStringLiteral("Files"), Panel5);
    auto* filesLayout = new QVBoxLayout(files);
    filesLayout->setSpacing(2);
    set0 = new QPushButton(QStringLiteral("Set 0"), files);
    notbox = new QCheckBox(QStringLiteral("No offset"), files);
    order = new QPushButton(QStringLiteral("Index"), files);
    order->setToolTip(QStringLiteral("File must be:Path+Name+N\u00BA+'.txt'"));
    Alph = new QPushButton(QStringLiteral("Alphabetically"), files);
    filesLayout->addWidget(set0);
    filesLayout->addWidget(notbox);
    filesLayout->addWidget(new QLabel(QStringLiteral("Sort"), files));
    filesLayout->addWidget(order);
    filesLayout->addWidget(Alph);
    column->addWidget(files);
    column->addWidget(new QLabel(QStringLiteral("Save  Convolution:"), Panel5));
    SaveConvCheck = new QCheckBox(QStringLiteral("Save conv."), Panel5);
    column->addWidget(SaveConvCheck);
    DirectoryListBox1 = new shell::FolderListBox(Panel5);
    column->addWidget(DirectoryListBox1, 1);
    DirTreePop = new QMenu(DirectoryListBox1);
    Createnewfolder1 = DirTreePop->addAction(QStringLiteral("New folder"));
    DirectoryListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DirectoryListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { DirTreePop->popup(DirectoryListBox1->viewport()->mapToGlobal(at)); });
    NewFolder = new QPushButton(QStringLiteral("New folder..."), Panel5);
    column->addWidget(NewFolder);

    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    SaveDialog1.filter = QStringLiteral("Text file (*.txt)");

    // Creation: the shared state, the view selector and the frame series.
    context_.confocal.ZeroSet = false;
    ListBox1->addItems({QStringLiteral("Visual"), QStringLiteral("Files")});
    if (automatic()) {
        const QString folder = context_.windows.latest<simulation::TForm14>()->workingFolder();
        for (int i = 0; i < context_.simulation.params.Nt; ++i)
            OpenDialog1Files.append(folder + QStringLiteral("/Buffer_Ca%1.txt").arg(i));
    } else {
        shell::FileDialogState open{QString(), QString(), QString::fromLatin1(shell::kTextFilesFilter)};
        shell::DialogService::instance().execOpenFiles(this, open, OpenDialog1Files);
    }
    ListBox2->addItems(OpenDialog1Files);
    context_.confocal.FileCount = ListBox2->count();
    ListBox1->setCurrentRow(1);
    Panel3->hide();
    Panel4->show();

    setMinimumSize(760, 524 + menuBar()->sizeHint().height());
    setMaximumSize(1024, 768);
    resize(760, 524 + menuBar()->sizeHint().height());
    shell::centreOnScreen(this);

    // Handlers.
    using shell::onEvent;
    onEvent(set0, &QPushButton::clicked, this, [this] { set0Click(); });
    onEvent(notbox, &QCheckBox::clicked, this, [this] { notboxClick(); });
    onEvent(ShowButton, &QPushButton::clicked, this, [this] { ShowButtonClick(); });
    onEvent(chop, &QPushButton::clicked, this, [this] { chopClick(); });
    onEvent(Show1, &QAction::triggered, this, [this] { ShowButtonClick(); });
    onEvent(Chop1, &QAction::triggered, this, [this] { chopClick(); });
    onEvent(Play1, &QAction::triggered, this, [this] { playClick(); });
    onEvent(Stop1, &QAction::triggered, this, [this] { StopClick(); });
    onEvent(Apply1, &QAction::triggered, this, [this] { Apply1Click(); });
    onEvent(Save1, &QAction::triggered, this, [this] { Save1Click(); });
    onEvent(Laser1, &QAction::triggered, this, [this] { LAserClick(); });
    onEvent(conv, &QCheckBox::clicked, this, [this] { ConvClick(); });
    onEvent(axisbox, &QCheckBox::clicked, this, [this] { axisboxClick(); });
    onEvent(order, &QPushButton::clicked, this, [this] { orderClick(); });
    onEvent(Alph, &QPushButton::clicked, this, [this] { AlphClick(); });
    onEvent(SortbyIndex1, &QAction::triggered, this, [this] { orderClick(); });
    onEvent(SortAlphabetically1, &QAction::triggered, this, [this] { AlphClick(); });
    onEvent(NewFolder, &QPushButton::clicked, this, [this] { NewFolderClick(); });
    onEvent(Createnewfolder1, &QAction::triggered, this, [this] { NewFolderClick(); });
    onEvent(BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    onEvent(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    onEvent(ListBox2, &QListWidget::itemDoubleClicked, this, [this] { ListBox2DblClick(); });
    onEvent(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    UpDown1->changing = [this] { UpDown1Changing(); };
    connect(UpDown1, &UpDown::clicked, this,
            [this] { Edit1->setText(QString::number(UpDown1->position())); });
    const std::pair<UpDown*, QLabel*> options[] = {{Movx, Labelmovx}, {movy, Labelmovy}, {movz, labelmovz},
                                                   {rotx, labelrotx}, {roty, Labelroty}, {rotz, Labelrotz}};
    for (const auto& [upDown, label] : options)
        connect(upDown, &UpDown::clicked, this,
                [upDown = upDown, label = label] { label->setText(QString::number(upDown->position())); });
    Edit1->installEventFilter(this);
    scaleedit->installEventFilter(this);
    placeControls();
}

TForm8::~TForm8() = default;

bool TForm8::automatic() const {
    const simulation::TForm14* main = context_.windows.latest<simulation::TForm14>();
    return main && main->Auto->isChecked() && context_.confocal.AutoRunFlag;
}

void TForm8::placeControls() {
    QWidget* central = centralWidget();
    const int w = central->width(), h = central->height();
    view->setGeometry(0, 0, w, h);
    strip_->setGeometry(0, 0, w, kStripHeight);
    ListBox1->setGeometry(std::max(596, w - kColumnWidth), 3, kColumnWidth - 4, 24);
    Panel4->setGeometry(0, kStripHeight, std::max(0, w - kColumnWidth), std::max(0, h - kStripHeight));
    Panel5->setGeometry(std::max(0, w - kColumnWidth), kStripHeight, kColumnWidth,
                        std::max(0, h - kStripHeight));
    Panel3->raise();
    strip_->raise();
}

void TForm8::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeControls();
}

void TForm8::closeEvent(QCloseEvent* event) {
    Timer1->stop();
    setEnabled(false);
    QMainWindow::closeEvent(event);
}

bool TForm8::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == Edit1) {
            bool consumed = false;
            shell::guard(this, [&] {
                if (!context_.confocal.ZeroSet) consumed = true;
                Edit1KeyDown(key);
            });
            return consumed;
        }
        if (watched == scaleedit) shell::guard(this, [&] { scaleeditKeyDown(key); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm8::status(const QString& text) const {
    if (analysis::TForm1* analysis = context_.windows.latest<analysis::TForm1>())
        analysis->PathEdit->setText(text);
}

void TForm8::message(const QString& text) {
    shell::DialogService::instance().message(this, shell::kApplicationTitle, text);
}

Series TForm8::series() const {
    Series s;
    for (int i = 0; i < ListBox2->count(); ++i)
        s.push_back(ListBox2->item(i)->text().toStdString());
    return s;
}

const CrossSection& TForm8::crossSection(int rows) {
    auto& slot = crossSections_[rows];
    if (!slot) slot = std::make_unique<CrossSection>(rows);
    return *slot;
}

// ---------------------------------------------------------------- baseline

void TForm8::set0Click() {
    Set0Window w;
    w.series = series();
    w.selected = ListBox2->currentRow();
    if (w.selected >= 0 && !ListBox2->currentItem()->isSelected()) w.selected = -1;
    w.noOffset = notbox->isChecked();
    w.automatic = automatic();
    w.frameField = Edit1->text().toStdString();
    w.sizeOf = [this](const std::filesystem::path& file) {
        analysis::TForm1* analysis = context_.windows.latest<analysis::TForm1>();
        const analysis::MatrixFileSize size =
            analysis ? analysis->file_size(QString::fromStdString(file.string())) : analysis::file_size(file);
        return core::MatrixTextSize{size.rows, size.cols};
    };
    w.message = [this](const std::string& t) { message(QString::fromStdString(t)); };
    w.status = [this](const std::string& t) { status(QString::fromStdString(t)); };
    std::unique_ptr<TForm9> progress;
    w.progressOpen = [&](int maximum) {
        progress = std::make_unique<TForm9>(this);
        context_.windows.record(progress.get(), "Form9");
        progress->show();
        progress->ProgressBar1->setMaximum(maximum);
        progress->ProgressBar1->setValue(1);
        repaintProgress(progress.get(), true);
    };
    w.progressStep = [&](int position, const std::string& label) {
        progress->ProgressBar1->setValue(position);
        progress->Label1->setText(QString::fromStdString(label));
        repaintProgress(progress.get(), label.empty());
    };
    w.progressClose = [&] { progress.reset(); };
    struct Enable {
        TForm8& window;
        Set0Window& w;
        // Steps that run whatever happens: "Show" and "Conv." enabled, the frame field written.
        ~Enable() {
            window.Edit1->setText(QString::fromStdString(w.frameField));
            window.ShowButton->setEnabled(window.ShowButton->isEnabled() || w.showEnabled);
            window.conv->setEnabled(window.conv->isEnabled() || w.convEnabled);
        }
    } enable{*this, w};
    baseline_ = Baseline();
    hasBaseline_ = true;
    confocal::set0(context_.confocal, baseline_, w);
}

void TForm8::notboxClick() {
    if (notbox->isChecked()) {
        set0Click();
        set0->setEnabled(false);
    } else {
        context_.confocal.ZeroSet = false;
        set0->setEnabled(true);
    }
}

// ---------------------------------------------------------------- views

Volume TForm8::frameVolume(int n, const QString& sliceFile) {
    analysis::TForm1* analysis = context_.windows.latest<analysis::TForm1>();
    const Series s = series();
    if (n < 0 || n >= static_cast<int>(s.size()))
        throw core::ZendralError("List index out of bounds (" + std::to_string(n) + ")");
    const analysis::MatrixFileSize size =
        analysis ? analysis->file_size(QString::fromStdString(s[n].string())) : analysis::file_size(s[n]);
    const Frame G = normalisedFrame(s[n], size.rows, size.cols, baseline_.ZeroFrame, baseline_.NormFrame);
    Volume V = crossSection(size.rows).rebuild(G);
    if (conv->isChecked()) {
        const bool animating =
            context_.confocal.DisplayMode == "play" || context_.confocal.DisplayMode == "playchop";
        std::unique_ptr<TForm12> window;
        std::unique_ptr<ConvolutionWindow> progress;
        if (!animating) {
            window = std::make_unique<TForm12>(this);
            context_.windows.record(window.get(), "Form12");
            window->show();
            progress = std::make_unique<ConvolutionWindow>(*window);
        }
        convolucion(V, context_.confocal.extremes, progress.get());
        window.reset();
        if (!sliceFile.isEmpty())
            writeConvolutionSlice(sliceFile.toStdString(), V, context_.regional.decimalSeparator);
    }
    return V;
}

ViewControls TForm8::controls() const {
    ViewControls c;
    c.scale = core::textToFloat(scaleedit->text().toStdString(), context_.regional.decimalSeparator);
    c.rotX = rotx->position();
    c.rotY = roty->position();
    c.rotZ = rotz->position();
    c.movX = Movx->position();
    c.movY = movy->position();
    c.movZ = movz->position();
    c.axis = axisbox->isChecked();
    return c;
}

void TForm8::ShowButtonClick() {
    if (!ListBox1->currentItem()) return;
    ConfocalState& state = context_.confocal;
    if (ListBox1->currentRow() == 1 && state.ZeroSet && ListBox2->currentRow() >= 0) {
        Panel4->hide();
        Panel5->hide();
        ListBox1->setCurrentRow(0);
    }
    const int n = core::textToInt(Edit1->text().toStdString());
    if (n == state.ZeroIndex && !notbox->isChecked()) {
        message(QStringLiteral("Can\u00B4t show zero file"));
        return;
    }
    if (!state.ZeroSet) {
        message(QStringLiteral("Must select 0 file"));
        return;
    }
    state.DisplayMode = "show";
    Timer1->stop();
    const Volume V = frameVolume(n, SaveConvCheck->isChecked() ? SaveEdit->text() : QString());
    for (const auto& [upDown, label] :
         {std::pair{Movx, Labelmovx}, std::pair{movy, Labelmovy}, std::pair{movz, labelmovz},
          std::pair{rotx, labelrotx}, std::pair{roty, Labelroty}, std::pair{rotz, Labelrotz}})
        label->setText(QString::number(upDown->position()));
    drawView(V, [&](Scene& scene) { drawShow(scene, V, state.GlobalMax); });
    GroupBox1->show();
    GroupBox1->setEnabled(true);
    chop->setEnabled(true);
    status(QStringLiteral("3D Finished"));
}

void TForm8::chopClick() {
    if (ListBox1->currentRow() != 0) return;
    ConfocalState& state = context_.confocal;
    const int n = core::textToInt(Edit1->text().toStdString());
    if (n == state.ZeroIndex) {
        message(QStringLiteral("Can\u00B4t show zero file"));
        return;
    }
    if (!state.ZeroSet) {
        message(QStringLiteral("Must select 0 file"));
        return;
    }
    GroupBox1->show();
    GroupBox1->setEnabled(true);
    state.DisplayMode = "chop";
    Timer1->stop();
    const Volume V = frameVolume(n, QString());
    drawView(V, [&](Scene& scene) { drawChop(scene, V, state.GlobalMax); });
    GroupBox1->show();
    GroupBox1->setEnabled(true);
    status(QStringLiteral("3D Finished"));
}

void TForm8::drawView(const Volume& V, const std::function<void(Scene&)>& draw) {
    auto progress = std::make_unique<TForm10>(this);
    context_.windows.record(progress.get(), "Form10");
    progress->show();
    progress->ProgressBar1->setRange(0, V.nx());
    progress->ProgressBar1->setValue(0);
    Scene scene = viewMatrix_.beginDrawing(controls());
    draw(scene);
    progress->ProgressBar1->setValue(V.nx());
    repaintProgress(progress.get(), true);
    viewMatrix_.endDrawing(scene);
    scaleedit->setText(QStringLiteral("1"));
    progress.reset();
    view->setScene(std::move(scene));
}

void TForm8::redrawForMode(bool startAnimation) {
    const std::string mode = context_.confocal.DisplayMode;
    if (mode == "chop" || mode == "playchop")
        chopClick();
    else
        ShowButtonClick();
    if (startAnimation && (mode == "play" || mode == "playchop")) playClick();
}

void TForm8::axisboxClick() {
    const std::string mode = context_.confocal.DisplayMode;
    if (mode == "show" || mode == "chop" || mode == "play" || mode == "playchop" || mode.empty())
        redrawForMode(true);
}

void TForm8::scaleeditKeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    if (context_.confocal.DisplayMode == "chop")
        chopClick();
    else if (context_.confocal.DisplayMode == "show")
        ShowButtonClick();
}

void TForm8::Edit1KeyDown(int key) {
    if (!context_.confocal.ZeroSet) {
        message(QStringLiteral("Must select 0 file"));
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    if (context_.confocal.DisplayMode == "chop")
        chopClick();
    else
        ShowButtonClick();
}

void TForm8::UpDown1Changing() {
    UpDown1->setMaximum(static_cast<std::int16_t>(context_.confocal.FileCount - 1));
    Edit1->setText(QString::number(UpDown1->position()));
}

void TForm8::ListBox1Click() {
    selectView(ListBox1->currentRow());
}

void TForm8::selectView(int index) {
    const bool visual = index == 0;
    Panel3->setVisible(visual);
    Panel4->setVisible(!visual);
    Panel5->setVisible(!visual);
}

// ---------------------------------------------------------------- animation

void TForm8::playClick() {
    if (ListBox1->currentRow() != 0) return;
    ConfocalState& state = context_.confocal;
    if (!state.ZeroSet) {
        message(QStringLiteral("Must select 0 file"));
        return;
    }
    state.DisplayMode = state.DisplayMode == "chop" ? "playchop" : "play";
    GroupBox1->show();
    GroupBox1->setEnabled(true);
    Timer1->start();
}

void TForm8::StopClick() {
    Timer1->stop();
}

void TForm8::Timer1Timer() {
    ConfocalState& state = context_.confocal;
    try {
        const int i = core::textToInt(Edit1->text().toStdString());
        if (i == state.ZeroIndex) {
            Timer1->stop();
            message(QStringLiteral("Can\u00B4t show zero file"));
            return;
        }
        state.AnimFrame = i;
        if (state.AnimFrame >= state.FileCount) {
            Timer1->stop();
            Edit1->setText(QStringLiteral("1"));
        }
        if (state.AnimFrame < state.FileCount && isEnabled()) {
            const Volume V = frameVolume(state.AnimFrame, QString());
            Scene scene = viewMatrix_.beginDrawing(controls());
            if (state.DisplayMode == "playchop")
                drawChop(scene, V, state.GlobalMax);
            else
                drawRings(scene, V, state.GlobalMax);
            viewMatrix_.endDrawing(scene);
            scaleedit->setText(QStringLiteral("1"));
            view->setScene(std::move(scene));
            status(QStringLiteral("Animation"));
            ++state.AnimFrame;
            Edit1->setText(QString::number(state.AnimFrame));
        }
    } catch (...) {
        // The timer stops before the message, so that one stop gives one message.
        Timer1->stop();
        throw;
    }
}

// ---------------------------------------------------------------- convolution controls

void TForm8::ConvClick() {
    Edit1->setText(QString::number(
        ListBox2->currentItem() && ListBox2->currentItem()->isSelected() ? ListBox2->currentRow() : -1));
    redrawForMode(true);
}

void TForm8::Apply1Click() {
    if (conv->isChecked()) {
        Apply1->setChecked(false);
        conv->setChecked(false);
    } else {
        Apply1->setChecked(true);
        conv->setChecked(true);
    }
    ConvClick();
}

void TForm8::BrowseButtonClick() {
    if (shell::DialogService::instance().execSave(this, SaveDialog1))
        SaveEdit->setText(SaveDialog1.fileName + QStringLiteral(".txt"));
}

// ---------------------------------------------------------------- the frame list

void TForm8::orderClick() {
    const int count = ListBox2->count();
    if (count == 0) return;
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries.append(ListBox2->item(i)->text());
    const QString& firstEntry = entries.front();
    int prefix = static_cast<int>(firstEntry.size());
    while (prefix > 0 && QStringLiteral(",.0123456789tx").contains(firstEntry.at(prefix - 1)))
        --prefix;
    std::vector<long long> numbers;
    for (const QString& entry : entries) {
        const QString number = entry.mid(prefix, entry.size() - 4 - prefix);
        numbers.push_back(core::textToInt(number.toStdString()));
    }
    std::vector<int> place(count);
    for (int i = 0; i < count; ++i) {
        int p = 0;
        for (int j = 0; j < count; ++j)
            if (numbers[j] < numbers[i] || (numbers[j] == numbers[i] && j < i)) ++p;
        place[i] = p;
    }
    QStringList ordered(count);
    for (int i = 0; i < count; ++i)
        ordered[place[i]] = entries[i];
    for (int i = 0; i < count; ++i)
        ListBox2->item(i)->setText(ordered[i]);
}

void TForm8::AlphClick() {
    QStringList entries;
    for (int i = 0; i < ListBox2->count(); ++i)
        entries.append(ListBox2->item(i)->text());
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    for (int i = 0; i < ListBox2->count(); ++i)
        ListBox2->item(i)->setText(entries[i]);
}

void TForm8::ListBox2DblClick() {
    if (!context_.confocal.ZeroSet) {
        message(QStringLiteral("Must select zero file"));
        return;
    }
    Edit1->setText(QString::number(ListBox2->currentRow()));
    ListBox1->setCurrentRow(0);
    Panel3->show();
    Panel4->hide();
    Panel5->hide();
    ShowButtonClick();
}

void TForm8::NewFolderClick() {
    auto* dialog = new simulation::TForm19(
        QStringLiteral("form8"), DirectoryListBox1->folder(),
        [this](const QString& path) { DirectoryListBox1->setFolder(path); }, this);
    context_.windows.record(dialog, "Form19");
    dialog->show();
}

// ---------------------------------------------------------------- laser

void TForm8::LAserClick() {
    LaserHost host;
    host.autoTicked = [this] {
        const simulation::TForm14* main = context_.windows.latest<simulation::TForm14>();
        return main && main->Auto->isChecked();
    };
    host.store = [this](int rad, int step, int position) {
        context_.simulation.params.LaserRad = rad;
        context_.simulation.params.LaserStep = step;
        context_.simulation.params.LaserPosition = position;
    };
    host.scan = [this](TForm11& laser) {
        if (TForm8* newest = context_.windows.latest<TForm8>()) newest->laser_function(&laser);
    };
    auto* laser = new TForm11(std::move(host), this);
    context_.windows.record(laser, "Form11");
    laser->show();
}

void TForm8::laser_function(TForm11* laser) {
    if (!hasBaseline_ || baseline_.ZeroFrame.empty()) {
        message(QStringLiteral("Must select 0 file"));
        return;
    }
    const auto startTime = std::chrono::system_clock::now();
    const core::RegionalSettings& regional = context_.regional;
    const bool isAutomatic = !laser && automatic();
    simulation::TForm14* main = context_.windows.latest<simulation::TForm14>();

    // The output base name.
    QString base;
    if (laser) {
        SaveDialog1.title = QStringLiteral("Save final array and image");
        if (!shell::DialogService::instance().execSave(this, SaveDialog1)) return;
        base = SaveDialog1.fileName;
    } else {
        base = main ? main->SaveDialog1.fileName : QString();
    }
    if (base.isEmpty()) return;

    // The frame size from the first file of the series.
    const Series s = series();
    if (s.empty()) throw core::ZendralError("List index out of bounds (0)");
    analysis::TForm1* analysis = context_.windows.latest<analysis::TForm1>();
    const analysis::MatrixFileSize size =
        analysis ? analysis->file_size(QString::fromStdString(s[0].string())) : analysis::file_size(s[0]);

    LaserParameters p;
    if (laser) {
        const char sep = regional.decimalSeparator;
        p.Rad = static_cast<int>(
            core::roundHalfEven(core::textToFloat(laser->RadEdit->text().toStdString(), sep)));
        p.Pos = static_cast<int>(
            core::roundHalfEven(core::textToFloat(laser->PosEdit->text().toStdString(), sep)));
        p.Step = core::textToInt(laser->StepEdit->text().toStdString());
        laser->hide();
        laser->deleteLater();
    } else {
        p.Rad = context_.simulation.params.LaserRad;
        p.Pos = context_.simulation.params.LaserPosition;
        p.Step = context_.simulation.params.LaserStep;
    }

    auto stamp = [&regional](std::chrono::system_clock::time_point t) {
        return regional.shortDate(t) + " " + regional.longTime(t);
    };
    LaserScanInput in;
    in.series = s;
    in.R = size.rows;
    in.C = size.cols;
    in.baseline = &baseline_;
    in.parameters = p;
    in.base = base.toStdString();
    const QString workingFolder = main ? main->workingFolder() : QString();
    const QString listFolder = DirectoryListBox1->folder();
    const bool saveSlices = SaveConvCheck->isChecked();
    in.sliceFile = [isAutomatic, saveSlices, workingFolder, listFolder](int f) -> std::string {
        if (isAutomatic) return (workingFolder + QStringLiteral("/Conv%1.txt").arg(f)).toStdString();
        if (saveSlices) return (listFolder + QStringLiteral("/Conv%1.txt").arg(f)).toStdString();
        return std::string();
    };
    in.startText = stamp(startTime);
    in.finishText = [stamp] { return stamp(std::chrono::system_clock::now()); };
    in.decimalSeparator = regional.decimalSeparator;

    ScanWindows progress(*this, context_.windows);
    const LaserScanResult result = laserScan(in, context_.confocal.extremes, &progress);

    // The result chart, saved as a bitmap.
    auto* chart = new TForm15(this);
    context_.windows.record(chart, "Form15");
    chart->show();
    for (const ChartPoint& point : result.points)
        chart->Series1.addXYZ(point.x, point.y, point.z);
    chart->Chart1->refresh();
    const QImage picture = chart->Chart1->chartImage();
    if (!picture.save(base + QStringLiteral(".bmp"), "BMP"))
        throw core::ZendralError("Cannot create file \"" + (base + QStringLiteral(".bmp")).toStdString() +
                                 "\"");

    if (isAutomatic) {
        if (main) main->Auto->setChecked(false);
        context_.confocal.AutoRunFlag = false;
    }
}

} // namespace zendral::confocal
