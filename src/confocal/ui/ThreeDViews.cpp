/*
 * Builds one frame's volume and draws it in the 3-D window. showFrame and chopFrame check the
 * baseline and the frame number. frameVolume reads the frame, normalises it against the last "Set
 * 0" zero and norm frames, rebuilds it through the cross section for its row count and, with Conv.
 * ticked, convolves it. drawView records a Scene under the view matrix while a loading bar steps
 * once per x slice. animationTick does the same per timer tick for the frame the frame field
 * names, then advances the field. The DisplayMode string decides which drawing is used and what a
 * redraw repeats.
 */
#include "confocal/ui/ThreeDWindow.h"

#include "confocal/ui/ProgressWindows.h"
#include "core/Errors.h"
#include "shell/Computation.h"
#include "shell/ErrorHandler.h"
#include "shell/FieldText.h"
#include "shell/PaintNow.h"
#include "shell/WindowPicture.h"

namespace zendral::confocal {

namespace {

// The convolution's progress as its window shows it: three bars, one per pass.
class ConvolutionBars : public ConvolutionProgress {
public:
    explicit ConvolutionBars(ConvolutionWindow& window)
        : window_(window) {}
    // Each pass resets only its own bar to 0..maximum, and every change is painted at once so the
    // window follows the convolution while it runs.
    void passStart(char pass, int maximum) override {
        QProgressBar* bar = barOf(pass);
        bar->setMaximum(maximum);
        bar->setMinimum(0);
        bar->setValue(0);
        labelOf(pass)->setText(QStringLiteral("%1 in progress").arg(QLatin1Char(pass)));
        shell::paintNow(&window_);
    }
    // With the maximum that passStart set, the bar is full after that many calls.
    void passStep(char pass) override {
        QProgressBar* bar = barOf(pass);
        bar->setValue(bar->value() + 1);
        shell::paintNow(&window_);
    }
    void passEnd(char pass) override {
        labelOf(pass)->setText(QStringLiteral("%1 finished").arg(QLatin1Char(pass)));
        shell::paintNow(&window_);
    }

private:
    // Any pass other than 'X' or 'Y' maps to the Z row.
    QProgressBar* barOf(char pass) const {
        return pass == 'X' ? window_.xBar : pass == 'Y' ? window_.yBar : window_.zBar;
    }
    QLabel* labelOf(char pass) const {
        return pass == 'X' ? window_.xLabel : pass == 'Y' ? window_.yLabel : window_.zLabel;
    }
    ConvolutionWindow& window_;
};

} // namespace

// ---------------------------------------------------------------- views

Volume ThreeDWindow::frameVolume(int n, const QString& sliceFile) {
    // The number is checked against the list as it stands now, so a frame number outside
    // 0..count-1 throws the list-index error.
    const Series s = series();
    if (n < 0 || n >= static_cast<int>(s.size()))
        throw core::ZendralError("List index out of bounds (" + std::to_string(n) + ")");
    const core::MatrixTextSize size = links_.frameSize(s[n]);
    // The zero and norm frames come from the last "Set 0"; showFrame, chopFrame and play refuse
    // before this point while ZeroSet is false.
    const Frame G = normalisedFrame(s[n], size.rows, size.cols, baseline_.ZeroFrame, baseline_.NormFrame);
    // The cross section is built once per row count, so frames of one size share it.
    Volume V = crossSection(size.rows).rebuild(G);
    if (convBox->isChecked()) {
        const bool animating = state_.DisplayMode == "play" || state_.DisplayMode == "playchop";
        std::unique_ptr<ConvolutionWindow> window;
        std::unique_ptr<ConvolutionBars> progress;
        // While animating, both pointers stay null: convolucion gets no progress and no window
        // opens on each 50 ms tick.
        if (!animating) {
            window = std::make_unique<ConvolutionWindow>(this);
            context_.windows.record(window.get(), "Form12");
            window->show();
            progress = std::make_unique<ConvolutionBars>(*window);
        }
        convolucion(V, context_.confocal.extremes, progress.get());
        window.reset();
        // The slice file is written only after a convolution; with Conv. unticked no file is
        // written, even when a name is given.
        if (!sliceFile.isEmpty())
            writeConvolutionSlice(sliceFile.toStdString(), V, context_.regional.decimalSeparator);
    }
    return V;
}

// The scale text is read with the regional decimal separator. The six up-downs give their
// positions; the labels beside them are not read.
ViewControls ThreeDWindow::controls() const {
    ViewControls c;
    c.scale = shell::realOf(scaleEdit, context_.regional.decimalSeparator);
    c.rotX = rotateXUpDown->position();
    c.rotY = rotateYUpDown->position();
    c.rotZ = rotateZUpDown->position();
    c.movX = moveXUpDown->position();
    c.movY = moveYUpDown->position();
    c.movZ = moveZUpDown->position();
    c.axis = axisBox->isChecked();
    return c;
}

void ThreeDWindow::showFrame() {
    if (!viewSelector->currentItem()) return;
    // Row 1 is the Files page: with a baseline and a selected entry, Show first switches to the
    // Visual page.
    if (viewSelector->currentRow() == 1 && state_.ZeroSet && selectedEntry() >= 0) {
        seriesPanel->hide();
        filesPanel->hide();
        viewSelector->setCurrentRow(0);
    }
    const int n = shell::integerOf(frameEdit);
    // The zero frame can be shown here only with No offset ticked; chopFrame and animationTick
    // refuse it either way.
    if (n == state_.ZeroIndex && !noOffsetBox->isChecked()) {
        message(QStringLiteral("Can\u00B4t show zero file"));
        return;
    }
    if (!state_.ZeroSet) {
        message(QStringLiteral("Must select 0 file"));
        return;
    }
    // The mode is set before drawing, so the Axis and Enter handlers later redraw a show. The
    // timer stops so that a running animation does not draw over this view.
    state_.DisplayMode = "show";
    animationTimer->stop();
    const shell::Computation computation;
    // The frame list and the folders, when "Show" hid them, leave the screen now, not once the new view is
    // drawn: the view's last picture stands there meanwhile.
    shell::repaintNow(this);
    const Volume V = frameVolume(n, saveConvBox->isChecked() ? sliceFileEdit->text() : QString());
    // The option labels are rewritten from the up-downs, as the up-downs' clicked handlers do.
    for (const auto& [upDown, label] :
         {std::pair{moveXUpDown, moveXLabel}, std::pair{moveYUpDown, moveYLabel},
          std::pair{moveZUpDown, moveZLabel}, std::pair{rotateXUpDown, rotateXLabel},
          std::pair{rotateYUpDown, rotateYLabel}, std::pair{rotateZUpDown, rotateZLabel}})
        label->setText(QString::number(upDown->position()));
    drawView(V, [&](Scene& scene, const SliceHook& slice) { drawShow(scene, V, state_.GlobalMax, slice); });
    showOptions();
    // Chop becomes available only once a Show has drawn.
    chopButton->setEnabled(true);
    status(QStringLiteral("3D Finished"));
}

void ThreeDWindow::chopFrame() {
    // Chop works only from the Visual page.
    if (viewSelector->currentRow() != 0) return;
    const int n = shell::integerOf(frameEdit);
    if (n == state_.ZeroIndex) {
        message(QStringLiteral("Can\u00B4t show zero file"));
        return;
    }
    if (!state_.ZeroSet) {
        message(QStringLiteral("Must select 0 file"));
        return;
    }
    showOptions();
    state_.DisplayMode = "chop";
    animationTimer->stop();
    const shell::Computation computation;
    const Volume V = frameVolume(n, QString());
    drawView(V, [&](Scene& scene, const SliceHook& slice) { drawChop(scene, V, state_.GlobalMax, slice); });
    showOptions();
    status(QStringLiteral("3D Finished"));
}

void ThreeDWindow::showOptions() {
    // The group lies on the options panel: both are shown.
    optionsPanel->show();
    optionsGroup->show();
    optionsGroup->setEnabled(true);
}

void ThreeDWindow::drawView(const Volume& V, const std::function<void(Scene&, const SliceHook&)>& draw) {
    // The bar counts x slices: its range is 0..nx and the hook sets x + 1, so for nx = 64 it runs
    // 1..64 and the last slice fills it.
    auto progress = std::make_unique<LoadingWindow>(this);
    context_.windows.record(progress.get(), "Form10");
    progress->bar->setRange(0, V.nx());
    progress->bar->setValue(0);
    progress->show();
    shell::paintNow(progress.get());
    // beginDrawing and endDrawing bracket every drawing. The scale field is set back to 1
    // afterwards, so a typed scale applies to the next drawing only.
    Scene scene = viewMatrix_.beginDrawing(controls());
    // The bar steps once per slice, and the window is painted with it.
    draw(scene, [&](int x) {
        progress->bar->setValue(x + 1);
        shell::paintNow(progress.get());
    });
    viewMatrix_.endDrawing(scene);
    scaleEdit->setText(QStringLiteral("1"));
    // The loading window is released before the new scene reaches the view.
    progress.reset();
    view->setScene(std::move(scene));
}

// The mode is copied first because chopFrame and showFrame overwrite it with chop or show. The
// copy still says play or playchop, and play turns chop back into playchop and show into play.
void ThreeDWindow::redrawForMode(bool startAnimation) {
    const std::string mode = state_.DisplayMode;
    if (mode == "chop" || mode == "playchop")
        chopFrame();
    else
        showFrame();
    if (startAnimation && (mode == "play" || mode == "playchop")) play();
}

void ThreeDWindow::axisClicked() {
    // An empty mode counts as well: before any view, toggling Axis draws a show.
    const std::string mode = state_.DisplayMode;
    if (mode == "show" || mode == "chop" || mode == "play" || mode == "playchop" || mode.empty())
        redrawForMode(true);
}

void ThreeDWindow::scaleEditKey(int key) {
    // In any other mode, including play and playchop, Enter in the scale field does nothing.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    if (state_.DisplayMode == "chop")
        chopFrame();
    else if (state_.DisplayMode == "show")
        showFrame();
}

void ThreeDWindow::frameEditKey(int key) {
    // The baseline check comes before the key check, so every key typed without a baseline brings
    // the message; eventFilter also swallows those keys.
    if (!state_.ZeroSet) {
        message(QStringLiteral("Must select 0 file"));
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    if (state_.DisplayMode == "chop")
        chopFrame();
    else
        showFrame();
}

void ThreeDWindow::frameUpDownChanging() {
    // The maximum follows FileCount each time the up-down moves: 10 files give 0..9.
    frameUpDown->setMaximum(static_cast<std::int16_t>(state_.FileCount - 1));
    frameEdit->setText(QString::number(frameUpDown->position()));
}

// ---------------------------------------------------------------- animation

void ThreeDWindow::play() {
    if (viewSelector->currentRow() != 0) return;
    if (!state_.ZeroSet) {
        message(QStringLiteral("Must select 0 file"));
        return;
    }
    // Chop becomes playchop and anything else becomes play. The timer then draws one frame per 50
    // ms tick.
    state_.DisplayMode = state_.DisplayMode == "chop" ? "playchop" : "play";
    showOptions();
    animationTimer->start();
}

void ThreeDWindow::stopAnimation() {
    animationTimer->stop();
}

void ThreeDWindow::animationTick() {
    try {
        // The frame field is the animation's cursor: each tick draws the frame it names and writes
        // back the next number.
        const int i = shell::integerOf(frameEdit);
        if (i == state_.ZeroIndex) {
            animationTimer->stop();
            message(QStringLiteral("Can\u00B4t show zero file"));
            return;
        }
        state_.AnimFrame = i;
        // Past the last frame the timer stops, the field returns to 1, and nothing is drawn on
        // that tick.
        if (state_.AnimFrame >= state_.FileCount) {
            animationTimer->stop();
            frameEdit->setText(QStringLiteral("1"));
        }
        // isEnabled is false once closeEvent has run, so a tick after closing draws nothing.
        if (state_.AnimFrame < state_.FileCount && isEnabled()) {
            const Volume V = frameVolume(state_.AnimFrame, QString());
            Scene scene = viewMatrix_.beginDrawing(controls());
            if (state_.DisplayMode == "playchop")
                drawChop(scene, V, state_.GlobalMax);
            else
                drawRings(scene, V, state_.GlobalMax);
            viewMatrix_.endDrawing(scene);
            scaleEdit->setText(QStringLiteral("1"));
            view->setScene(std::move(scene));
            status(QStringLiteral("Animation"));
            // With 5 files and the field at 3: tick one draws 3 and writes 4, tick two draws 4 and
            // writes 5, and the next tick stops the timer and writes 1.
            ++state_.AnimFrame;
            frameEdit->setText(QString::number(state_.AnimFrame));
        }
    } catch (...) {
        // The timer stops before the message, so that one stop gives one message.
        animationTimer->stop();
        // The error is passed on to whatever handles it above this handler.
        throw;
    }
}

// ---------------------------------------------------------------- convolution controls

void ThreeDWindow::convClicked() {
    // The frame field takes the selected row, -1 when none is selected. The current mode is then
    // redrawn, and an animation restarts if one ran.
    frameEdit->setText(QString::number(selectedEntry()));
    redrawForMode(true);
}

void ThreeDWindow::applyConvolution() {
    // The menu item and the check box are flipped together, so both show the same state.
    if (convBox->isChecked()) {
        applyAction->setChecked(false);
        convBox->setChecked(false);
    } else {
        applyAction->setChecked(true);
        convBox->setChecked(true);
    }
    convClicked();
}

void ThreeDWindow::browseSliceFile() {
    // The field gets the chosen name with .txt appended.
    if (shell::DialogService::instance().execSave(this, saveDialog))
        sliceFileEdit->setText(saveDialog.fileName + QStringLiteral(".txt"));
}

} // namespace zendral::confocal
