/*
 * Builds the 3-D window and keeps its frame list, its baseline and its page switching. The
 * constructor lays the OpenGL view under a strip of frame controls, an options panel, the series
 * list and a files column. It fills the list from the automatic run's Buffer_Ca files or from an
 * open dialog, then wires every control to a handler. placeControls reruns on each resize, because
 * the panels are placed by hand over the view. setZero runs the baseline step through a Set0Window
 * of callbacks. The sorts rewrite item texts in place, so series() and selectedEntry() read the
 * new order by row.
 */
#include "confocal/ui/ThreeDWindow.h"

#include "confocal/model/LaserScan.h"
#include "confocal/model/Palette.h"
#include "confocal/model/Set0.h"
#include "confocal/ui/LaserParametersWindow.h"
#include "confocal/ui/ProgressWindows.h"
#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/MemoryBudget.h"
#include "core/Rounding.h"
#include "shell/Computation.h"
#include "shell/ErrorHandler.h"
#include "shell/FieldText.h"
#include "shell/NewFolderDialog.h"
#include "shell/PaintNow.h"
#include "shell/WindowLook.h"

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

} // namespace

ThreeDWindow::ThreeDWindow(shell::AppContext& context, ThreeDLinks links, QWidget* owner)
    : QMainWindow(owner,
                  Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , context_(context)
    , links_(std::move(links)) {
    // The automatic run's memory check runs before any widget is made.
    if (automatic()) requireAutomaticList();
    setWindowTitle(QStringLiteral("Zendral -3D"));
    QFont tahoma(QStringLiteral("DejaVu Sans"));
    tahoma.setPixelSize(11);
    setFont(tahoma);

    // Menus.
    QMenu* picture = menuBar()->addMenu(QStringLiteral("Picture"));
    showAction = picture->addAction(QStringLiteral("Show"));
    chopAction = picture->addAction(QStringLiteral("Chop"));
    playAction = picture->addAction(QStringLiteral("Play"));
    stopAction = picture->addAction(QStringLiteral("Stop"));
    QMenu* convolution = menuBar()->addMenu(QStringLiteral("Convolution"));
    applyAction = convolution->addAction(QStringLiteral("Apply"));
    applyAction->setCheckable(true);
    saveConvAction = convolution->addAction(QStringLiteral("Save"));
    laserAction = menuBar()->addAction(QStringLiteral("Laser"));

    // The drawing surface fills the window; the controls lie on top of it.
    auto* central = new QWidget(this);
    setCentralWidget(central);
    view = new GLView(central);

    strip_ = new QWidget(central);
    shell::silverBackground(strip_);
    auto* selectLabel = new QLabel(QStringLiteral("Select File:"), strip_);
    selectLabel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    selectLabel->setGeometry(4, 5, 66, 20);
    frameEdit = new QLineEdit(QStringLiteral("1"), strip_);
    frameEdit->setGeometry(72, 5, 40, 20);
    frameUpDown = new UpDown(1, 0, 1, strip_);
    frameUpDown->setGeometry(113, 4, 16, 22);
    showButton = new QPushButton(QStringLiteral("Show"), strip_);
    showButton->setGeometry(134, 4, 52, 22);
    chopButton = new QPushButton(QStringLiteral("Chop"), strip_);
    chopButton->setGeometry(190, 4, 52, 22);
    convBox = new QCheckBox(QStringLiteral("Conv."), strip_);
    convBox->setGeometry(250, 6, 56, 18);
    sliceFileEdit = new QLineEdit(strip_);
    sliceFileEdit->setGeometry(310, 5, 250, 20);
    browseButton = new QPushButton(QStringLiteral("..."), strip_);
    browseButton->setGeometry(562, 4, 26, 22);
    viewSelector = new QListWidget(strip_);
    viewSelector->setFlow(QListView::LeftToRight);
    viewSelector->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewSelector->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Show and Conv. are enabled by Set 0, and Chop by the first Show.
    for (QPushButton* b : {showButton, chopButton})
        b->setEnabled(false);
    convBox->setEnabled(false);

    // "Options".
    optionsPanel = new QWidget(central);
    shell::silverBackground(optionsPanel);
    optionsPanel->setGeometry(0, kStripHeight, 247, 131);
    optionsGroup = new QGroupBox(QStringLiteral("Options"), optionsPanel);
    optionsGroup->setGeometry(2, 0, 243, 129);
    // Each option row is a coloured caption with an up-down below it and a value label to its
    // right. The label comes back through the reference parameter, the up-down as the result.
    auto upDownRow = [this](const char* caption, const QColor& colour, int x, int y, int min, int max,
                            int step, QLabel*& label) {
        auto* title = new QLabel(QString::fromLatin1(caption), optionsGroup);
        title->setGeometry(x, y, 56, 16);
        QPalette p = title->palette();
        p.setColor(QPalette::WindowText, colour);
        title->setPalette(p);
        auto* upDown = new UpDown(min, max, step, optionsGroup);
        upDown->setGeometry(x, y + 17, 16, 22);
        label = new QLabel(QStringLiteral("0"), optionsGroup);
        label->setGeometry(x + 20, y + 20, 36, 16);
        return upDown;
    };
    // Moves step by 20 within ±300, or ±500 for Z; rotations step by 5 within ±360.
    moveXUpDown = upDownRow("Mov X:", Qt::red, 6, 16, -300, 300, 20, moveXLabel);
    moveYUpDown = upDownRow("Mov Y:", Qt::darkGreen, 66, 16, -300, 300, 20, moveYLabel);
    moveZUpDown = upDownRow("Mov Z:", Qt::blue, 126, 16, -500, 500, 20, moveZLabel);
    rotateXUpDown = upDownRow("Rotate X:", Qt::red, 6, 58, -360, 360, 5, rotateXLabel);
    rotateYUpDown = upDownRow("Rotate Y:", Qt::darkGreen, 66, 58, -360, 360, 5, rotateYLabel);
    rotateZUpDown = upDownRow("Rotate Z:", Qt::blue, 126, 58, -360, 360, 5, rotateZLabel);
    auto* scaleLabel = new QLabel(QStringLiteral("Scale:"), optionsGroup);
    scaleLabel->setGeometry(186, 16, 50, 16);
    scaleEdit = new QLineEdit(QStringLiteral("1"), optionsGroup);
    scaleEdit->setGeometry(186, 34, 50, 20);
    axisBox = new QCheckBox(QStringLiteral("Axis"), optionsGroup);
    axisBox->setGeometry(186, 64, 54, 18);
    axisBox->setChecked(true);
    // Options start hidden and disabled; showOptions brings them up at the first view.
    optionsGroup->hide();
    optionsGroup->setEnabled(false);
    optionsPanel->hide();

    // The frame series.
    seriesPanel = new QWidget(central);
    shell::silverBackground(seriesPanel);
    seriesList = new QListWidget(seriesPanel);
    auto* listLayout = new QVBoxLayout(seriesPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(seriesList);
    seriesMenu = new QMenu(seriesList);
    sortByIndexAction = seriesMenu->addAction(QStringLiteral("Sort by Index"));
    sortAlphabeticallyAction = seriesMenu->addAction(QStringLiteral("Sort Alphabetically"));
    seriesList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both context menus pop up at the click point, mapped from the list's viewport to the screen.
    connect(seriesList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { seriesMenu->popup(seriesList->viewport()->mapToGlobal(at)); });

    // The right column.
    filesPanel = new QWidget(central);
    shell::silverBackground(filesPanel);
    auto* column = new QVBoxLayout(filesPanel);
    column->setContentsMargins(4, 4, 4, 4);
    auto* files = new QGroupBox(QStringLiteral("Files"), filesPanel);
    auto* filesLayout = new QVBoxLayout(files);
    filesLayout->setSpacing(2);
    setZeroButton = new QPushButton(QStringLiteral("Set 0"), files);
    noOffsetBox = new QCheckBox(QStringLiteral("No offset"), files);
    indexButton = new QPushButton(QStringLiteral("Index"), files);
    indexButton->setToolTip(QStringLiteral("File must be:Path+Name+N\u00BA+'.txt'"));
    alphabeticalButton = new QPushButton(QStringLiteral("Alphabetically"), files);
    filesLayout->addWidget(setZeroButton);
    filesLayout->addWidget(noOffsetBox);
    filesLayout->addWidget(new QLabel(QStringLiteral("Sort"), files));
    filesLayout->addWidget(indexButton);
    filesLayout->addWidget(alphabeticalButton);
    column->addWidget(files);
    column->addWidget(new QLabel(QStringLiteral("Save  Convolution:"), filesPanel));
    saveConvBox = new QCheckBox(QStringLiteral("Save conv."), filesPanel);
    column->addWidget(saveConvBox);
    folderList = new shell::FolderListBox(filesPanel);
    column->addWidget(folderList, 1);
    folderMenu = new QMenu(folderList);
    newFolderAction = folderMenu->addAction(QStringLiteral("New folder"));
    folderList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(folderList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { folderMenu->popup(folderList->viewport()->mapToGlobal(at)); });
    newFolderButton = new QPushButton(QStringLiteral("New folder..."), filesPanel);
    column->addWidget(newFolderButton);

    animationTimer = new QTimer(this);
    // 50 ms between animation ticks.
    animationTimer->setInterval(50);
    saveDialog.filter = QStringLiteral("Text file (*.txt)");

    // Creation: the view selector and the frame series.
    viewSelector->addItems({QStringLiteral("Visual"), QStringLiteral("Files")});
    // In an automatic run the list is Buffer_Ca0.txt to Buffer_Ca(Nt-1).txt in the working folder;
    // otherwise the open-files dialog fills chosenFiles.
    if (automatic()) {
        const QString folder = links_.workingFolder();
        for (int i = 0; i < context_.simulation.params.Nt; ++i)
            chosenFiles.append(folder + QStringLiteral("/Buffer_Ca%1.txt").arg(i));
    } else {
        shell::FileDialogState open;
        open.filter = QString::fromLatin1(shell::kTextFilesFilter);
        shell::DialogService::instance().execOpenFiles(this, open, chosenFiles);
    }
    seriesList->addItems(chosenFiles);
    // FileCount is taken from the list's length here; the sorts reorder texts but keep the count.
    state_.FileCount = seriesList->count();
    // The window opens on the Files page, with options hidden and the series shown.
    viewSelector->setCurrentRow(1);
    optionsPanel->hide();
    seriesPanel->show();

    // The menu bar's height is added so that the central area is 760 by 524.
    setMinimumSize(760, 524 + menuBar()->sizeHint().height());
    setMaximumSize(1024, 768);
    resize(760, 524 + menuBar()->sizeHint().height());
    shell::centreOnScreen(this);

    // Handlers.
    using shell::onEvent;
    onEvent(setZeroButton, &QPushButton::clicked, this, [this] { setZero(); });
    onEvent(noOffsetBox, &QCheckBox::clicked, this, [this] { noOffsetClicked(); });
    onEvent(showButton, &QPushButton::clicked, this, [this] { showFrame(); });
    onEvent(chopButton, &QPushButton::clicked, this, [this] { chopFrame(); });
    onEvent(showAction, &QAction::triggered, this, [this] { showFrame(); });
    onEvent(chopAction, &QAction::triggered, this, [this] { chopFrame(); });
    onEvent(playAction, &QAction::triggered, this, [this] { play(); });
    onEvent(stopAction, &QAction::triggered, this, [this] { stopAnimation(); });
    onEvent(applyAction, &QAction::triggered, this, [this] { applyConvolution(); });
    onEvent(saveConvAction, &QAction::triggered, this, [this] { saveConvolution(); });
    onEvent(laserAction, &QAction::triggered, this, [this] { openLaser(); });
    onEvent(convBox, &QCheckBox::clicked, this, [this] { convClicked(); });
    onEvent(axisBox, &QCheckBox::clicked, this, [this] { axisClicked(); });
    onEvent(indexButton, &QPushButton::clicked, this, [this] { sortByIndex(); });
    onEvent(alphabeticalButton, &QPushButton::clicked, this, [this] { sortAlphabetically(); });
    onEvent(sortByIndexAction, &QAction::triggered, this, [this] { sortByIndex(); });
    onEvent(sortAlphabeticallyAction, &QAction::triggered, this, [this] { sortAlphabetically(); });
    onEvent(newFolderButton, &QPushButton::clicked, this, [this] { newFolder(); });
    onEvent(newFolderAction, &QAction::triggered, this, [this] { newFolder(); });
    onEvent(browseButton, &QPushButton::clicked, this, [this] { browseSliceFile(); });
    onEvent(viewSelector, &QListWidget::itemClicked, this, [this] { viewSelected(); });
    onEvent(seriesList, &QListWidget::itemDoubleClicked, this, [this] { seriesDoubleClicked(); });
    onEvent(animationTimer, &QTimer::timeout, this, [this] { animationTick(); });
    // changing is a plain callback, not a signal; it resets the maximum from FileCount while the
    // up-down moves.
    frameUpDown->changing = [this] { frameUpDownChanging(); };
    connect(frameUpDown, &UpDown::clicked, this,
            [this] { frameEdit->setText(QString::number(frameUpDown->position())); });
    const std::pair<UpDown*, QLabel*> options[] = {
        {moveXUpDown, moveXLabel},     {moveYUpDown, moveYLabel},     {moveZUpDown, moveZLabel},
        {rotateXUpDown, rotateXLabel}, {rotateYUpDown, rotateYLabel}, {rotateZUpDown, rotateZLabel}};
    for (const auto& [upDown, label] : options)
        connect(upDown, &UpDown::clicked, this,
                [upDown = upDown, label = label] { label->setText(QString::number(upDown->position())); });
    // Key presses in the frame and scale fields reach eventFilter before the fields.
    frameEdit->installEventFilter(this);
    scaleEdit->installEventFilter(this);
    placeControls();
}

ThreeDWindow::~ThreeDWindow() = default;

bool ThreeDWindow::automatic() const {
    // Both the main window's Auto box and the run's AutoRunFlag must hold.
    return links_.autoTicked() && context_.confocal.AutoRunFlag;
}

void ThreeDWindow::requireAutomaticList() const {
    // The automatic list names Nt files. Per name: its text in the list of chosen names and in the list's
    // item (two bytes a character each, with their headers), and the paths that "Set 0" and the laser scan
    // make of the list.
    const int Nt = context_.simulation.params.Nt;
    // With a 40-character working folder, a name is 64 characters, so perName is 7 × 64 + 450 =
    // 898 bytes and Nt = 1000 needs 898 000 bytes. A negative Nt counts as 0, and the product
    // saturates rather than wrapping.
    const auto length = static_cast<std::uint64_t>(links_.workingFolder().size()) + 24;
    const std::uint64_t perName = 7 * length + 450;
    core::requireMemory(core::saturatingMultiply(static_cast<std::uint64_t>(std::max(Nt, 0)), perName),
                        "The automatic frame list of Nt = " + std::to_string(Nt) + " files");
}

void ThreeDWindow::placeControls() {
    QWidget* central = centralWidget();
    const int w = central->width(), h = central->height();
    view->setGeometry(0, 0, w, h);
    strip_->setGeometry(0, 0, w, kStripHeight);
    // The selector stays at x 596 or further right, clear of the browse button that ends at 588.
    viewSelector->setGeometry(std::max(596, w - kColumnWidth), 3, kColumnWidth - 4, 24);
    // Widths and heights are clamped at zero for windows smaller than the strip or the column.
    seriesPanel->setGeometry(0, kStripHeight, std::max(0, w - kColumnWidth), std::max(0, h - kStripHeight));
    filesPanel->setGeometry(std::max(0, w - kColumnWidth), kStripHeight, kColumnWidth,
                            std::max(0, h - kStripHeight));
    // The options panel shares the area below the strip with the series panel, so it and the strip
    // are raised above the view and the side panels.
    optionsPanel->raise();
    strip_->raise();
}

void ThreeDWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeControls();
}

void ThreeDWindow::closeEvent(QCloseEvent* event) {
    // The timer stops and the window is disabled before closing, so a tick still queued finds
    // isEnabled false and draws nothing.
    animationTimer->stop();
    setEnabled(false);
    QMainWindow::closeEvent(event);
}

bool ThreeDWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == frameEdit) {
            bool consumed = false;
            // The handler runs inside shell::guard. Without a baseline the key press is consumed,
            // so it never reaches the field.
            shell::guard(this, [&] {
                if (!state_.ZeroSet) consumed = true;
                frameEditKey(key);
            });
            return consumed;
        }
        // Scale keys always go on to the field after the handler.
        if (watched == scaleEdit) shell::guard(this, [&] { scaleEditKey(key); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void ThreeDWindow::status(const QString& text) const {
    links_.status(text);
}

void ThreeDWindow::message(const QString& text) {
    shell::DialogService::instance().message(this, shell::kApplicationTitle, text);
}

Series ThreeDWindow::series() const {
    // One path per list row in the list's current order, so a sort changes which file frame n
    // names.
    Series s;
    for (int i = 0; i < seriesList->count(); ++i)
        s.push_back(seriesList->item(i)->text().toStdString());
    return s;
}

const CrossSection& ThreeDWindow::crossSection(int rows) {
    // A new row count gets its cross section built on first use; later calls with that count reuse
    // it.
    auto& slot = crossSections_[rows];
    if (!slot) slot = std::make_unique<CrossSection>(rows);
    return *slot;
}

// ---------------------------------------------------------------- baseline

void ThreeDWindow::setZero() {
    // Set0Window carries set0's inputs and the callbacks it uses to reach this window.
    Set0Window w;
    w.series = series();
    w.selected = selectedEntry();
    w.noOffset = noOffsetBox->isChecked();
    w.automatic = automatic();
    w.frameField = frameEdit->text().toStdString();
    w.sizeOf = links_.frameSize;
    w.message = [this](const std::string& t) { message(QString::fromStdString(t)); };
    w.status = [this](const std::string& t) { status(QString::fromStdString(t)); };
    std::unique_ptr<DataCheckWindow> progress;
    // The callbacks capture progress and w by reference, so they hold only during the set0 call
    // below.
    w.progressOpen = [&](int maximum) {
        progress = std::make_unique<DataCheckWindow>(this);
        context_.windows.record(progress.get(), "Form9");
        progress->show();
        progress->bar->setMaximum(maximum);
        progress->bar->setValue(1);
        shell::paintNow(progress.get());
    };
    // The bar and the label follow every frame and reach the screen once per frame of the display, the
    // last step (the label emptied) always.
    w.progressStep = [&](int position, const std::string& label) {
        progress->bar->setValue(position);
        progress->label->setText(QString::fromStdString(label));
        shell::paintProgress(progress.get(), label.empty());
    };
    w.progressClose = [&] { progress.reset(); };
    // Enable is declared before computation and so is destroyed after it: the frame field and the
    // buttons change once the computation has ended, even when set0 throws.
    struct Enable {
        ThreeDWindow& window;
        Set0Window& w;
        // Steps that run whatever happens: "Show" and "Conv." enabled, the frame field written.
        ~Enable() {
            window.frameEdit->setText(QString::fromStdString(w.frameField));
            // Enabling only adds: a button already enabled stays so even when this Set 0 did not
            // enable it.
            window.showButton->setEnabled(window.showButton->isEnabled() || w.showEnabled);
            window.convBox->setEnabled(window.convBox->isEnabled() || w.convEnabled);
        }
    } enable{*this, w};
    // The baseline changes only when "Set 0" goes ahead: "No selected file" keeps the one set before.
    const shell::Computation computation;
    confocal::set0(state_, baseline_, w);
}

void ThreeDWindow::noOffsetClicked() {
    if (noOffsetBox->isChecked()) {
        // Ticking runs Set 0 at once and locks its button. Unticking clears ZeroSet, so views
        // refuse until Set 0 runs again.
        setZero();
        setZeroButton->setEnabled(false);
    } else {
        state_.ZeroSet = false;
        setZeroButton->setEnabled(true);
    }
}

void ThreeDWindow::viewSelected() {
    selectView(viewSelector->currentRow());
}

void ThreeDWindow::selectView(int index) {
    // Row 0 is Visual and shows the options; any other row shows the series and the files column.
    const bool visual = index == 0;
    optionsPanel->setVisible(visual);
    seriesPanel->setVisible(!visual);
    filesPanel->setVisible(!visual);
}

// ---------------------------------------------------------------- the frame list

int ThreeDWindow::selectedEntry() const {
    const QListWidgetItem* current = seriesList->currentItem();
    // A current row that is not selected counts as none: -1.
    return current && current->isSelected() ? seriesList->currentRow() : -1;
}

void ThreeDWindow::sortByIndex() {
    const int count = seriesList->count();
    if (count == 0) return;
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries.append(seriesList->item(i)->text());
    // The prefix is the first entry with trailing digits, commas, dots, t and x stripped. For
    // /d/Buffer_Ca12.txt it ends after Buffer_Ca, and each entry's number is read from there to
    // four characters before its end, here 12.
    const QString& firstEntry = entries.front();
    int prefix = static_cast<int>(firstEntry.size());
    while (prefix > 0 && QStringLiteral(",.0123456789tx").contains(firstEntry.at(prefix - 1)))
        --prefix;
    std::vector<long long> numbers;
    for (const QString& entry : entries) {
        // Characters prefix + 1 … length − 4, counted from 1: none when the entry ends before them.
        const QString number = entry.mid(prefix, std::max<qsizetype>(0, entry.size() - 4 - prefix));
        numbers.push_back(core::textToInt(number.toStdString()));
    }
    std::vector<int> place(count);
    // An entry's place is the count of entries with a smaller number, plus those with the same
    // number earlier in the list, giving a stable order. Numbers 3, 1, 3 get places 1, 0, 2.
    for (int i = 0; i < count; ++i) {
        int p = 0;
        for (int j = 0; j < count; ++j)
            if (numbers[j] < numbers[i] || (numbers[j] == numbers[i] && j < i)) ++p;
        place[i] = p;
    }
    QStringList ordered(count);
    for (int i = 0; i < count; ++i)
        ordered[place[i]] = entries[i];
    // Only the texts change; the items, the count and the current row stay.
    for (int i = 0; i < count; ++i)
        seriesList->item(i)->setText(ordered[i]);
}

void ThreeDWindow::sortAlphabetically() {
    QStringList entries;
    for (int i = 0; i < seriesList->count(); ++i)
        entries.append(seriesList->item(i)->text());
    // Case-insensitive locale collation; stable_sort keeps entries that compare equal in their
    // list order.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    for (int i = 0; i < seriesList->count(); ++i)
        seriesList->item(i)->setText(entries[i]);
}

void ThreeDWindow::seriesDoubleClicked() {
    if (!state_.ZeroSet) {
        message(QStringLiteral("Must select zero file"));
        return;
    }
    // The double-clicked row becomes the frame number, and the Visual page is set up before
    // showFrame draws it.
    frameEdit->setText(QString::number(seriesList->currentRow()));
    viewSelector->setCurrentRow(0);
    optionsPanel->show();
    seriesPanel->hide();
    filesPanel->hide();
    showFrame();
}

void ThreeDWindow::newFolder() {
    // The dialog's callback points the folder list at the path it reports.
    auto* dialog = new shell::NewFolderDialog(
        QStringLiteral("form8"), folderList->folder(),
        [this](const QString& path) { folderList->setFolder(path); }, this);
    context_.windows.record(dialog, "Form19");
    dialog->show();
}

} // namespace zendral::confocal
