#include "confocal/ui/ThreeDWindow.h"

#include "charts/ChartPicture.h"
#include "confocal/model/LaserScan.h"
#include "confocal/ui/LaserParametersWindow.h"
#include "confocal/ui/ProgressWindows.h"
#include "confocal/ui/ResultChartWindow.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "shell/Computation.h"
#include "shell/FieldText.h"
#include "shell/PaintNow.h"
#include "shell/WindowLook.h"

#include <QElapsedTimer>

namespace zendral::confocal {

namespace {

// The laser scan's loading windows, one per frame. A frame's window goes on the screen at most every
// 100 ms, often enough for the count in its caption to be read as it moves, the first and the last frame's
// always; the windows of the frames between are made and released without being shown. A window manager
// takes milliseconds to put a new window on the screen, longer than a frame of the scan lasts: shown at
// every display frame (16 ms), the windows cost the automatic run half a second more under openbox.
class ScanWindows : public ScanProgress {
public:
    // tableStart runs when every frame is summed, before the table's files are written; frameFailed when a
    // frame file stops the scan.
    ScanWindows(ThreeDWindow& owner, shell::WindowRegistry& windows, std::function<void()> tableStart,
                std::function<void(const std::string&, const std::string&)> frameFailed)
        : owner_(owner)
        , windows_(windows)
        , tableStart_(std::move(tableStart))
        , frameFailed_(std::move(frameFailed)) {
        sincePaint_.start();
    }
    void frameStart(int f, int n, int K) override {
        window_ = std::make_unique<LoadingWindow>(&owner_);
        windows_.record(window_.get(), "Form10");
        window_->setWindowTitle(QStringLiteral("Orvane -Loading Laser- %1/%2").arg(f + 1).arg(n));
        shell::centreOnScreen(window_.get());
        window_->bar->setMinimum(0);
        window_->bar->setMaximum(K);
        window_->bar->setValue(0);
        painted_ = f == 0 || f == n - 1 || sincePaint_.elapsed() >= 100;
        if (painted_) {
            window_->show();
            shell::paintNow(window_.get());
            sincePaint_.restart();
        }
    }
    void position(int) override {
        window_->bar->setValue(window_->bar->value() + 1);
        // A shown window's full bar is always painted: its picture stays on the screen after it.
        if (painted_) shell::paintProgress(window_.get(), window_->bar->value() == window_->bar->maximum());
    }
    void frameEnd(int) override {
        window_->setWindowTitle(QString());
        window_.reset();
    }
    void tableStart() override { tableStart_(); }
    void frameFailed(const std::string& file, const std::string& error) override {
        frameFailed_(file, error);
    }

private:
    ThreeDWindow& owner_;
    shell::WindowRegistry& windows_;
    std::function<void()> tableStart_;
    std::function<void(const std::string&, const std::string&)> frameFailed_;
    std::unique_ptr<LoadingWindow> window_;
    QElapsedTimer sincePaint_;
    bool painted_ = false;
};

} // namespace

// ---------------------------------------------------------------- laser

void ThreeDWindow::openLaser() {
    LaserHost host;
    host.autoTicked = links_.autoTicked;
    host.params = &context_.simulation.params;
    // "Done" scans this window's series, whichever 3-D window was opened since.
    host.scan = [this](LaserParametersWindow& laser) { runLaserScan(&laser); };
    auto* laser = new LaserParametersWindow(std::move(host), this);
    context_.windows.record(laser, "Form11");
    laser->show();
}

bool ThreeDWindow::runLaserScan(LaserParametersWindow* laser) {
    if (baseline_.ZeroFrame.empty()) {
        message(QStringLiteral("Must select 0 file"));
        return false;
    }
    const auto startTime = std::chrono::system_clock::now();
    const core::RegionalSettings& regional = context_.regional;
    const bool isAutomatic = !laser && automatic();

    // The computation holds the event loop from here on; the save dialog is asked in it, so that what the
    // dialog and the laser window uncover when they close is painted before the scan goes on.
    const shell::Computation computation;

    // The output base name.
    QString base;
    if (laser) {
        saveDialog.title = QStringLiteral("Save final array and image");
        if (!shell::DialogService::instance().execSave(this, saveDialog)) return false;
        base = saveDialog.fileName;
    } else {
        base = links_.automaticOutputName();
    }
    if (base.isEmpty()) return false;

    // The frame size from the first file of the series, once no run writes into its folders.
    const Series s = series();
    if (s.empty()) throw core::ZendralError("List index out of bounds (0)");
    const SeriesReadLock lock(s);
    const core::MatrixTextSize size = links_.frameSize(s[0]);

    LaserParameters p;
    if (laser) {
        const char sep = regional.decimalSeparator;
        p.Rad = static_cast<int>(core::roundHalfEven(shell::realOf(laser->radiusEdit, sep)));
        p.Pos = static_cast<int>(core::roundHalfEven(shell::realOf(laser->positionEdit, sep)));
        p.Step = shell::integerOf(laser->stepEdit);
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
    const QString workingFolder = links_.workingFolder();
    const QString listFolder = folderList->folder();
    const bool saveSlices = saveConvBox->isChecked();
    in.sliceFile = [isAutomatic, saveSlices, workingFolder, listFolder](int f) -> std::string {
        if (isAutomatic) return (workingFolder + QStringLiteral("/Conv%1.txt").arg(f)).toStdString();
        if (saveSlices) return (listFolder + QStringLiteral("/Conv%1.txt").arg(f)).toStdString();
        return std::string();
    };
    in.startText = stamp(startTime);
    in.finishText = [stamp] { return stamp(std::chrono::system_clock::now()); };
    in.decimalSeparator = regional.decimalSeparator;

    // The result chart's window comes when every frame is summed, before the table's files; its points
    // and its bitmap when they are written, and the bitmap takes its name with the table's files.
    ResultChartWindow* chart = nullptr;
    ScanWindows progress(
        *this, context_.windows,
        [&] {
            chart = new ResultChartWindow(this);
            chart->chart->setDecimalSeparator(context_.regional.decimalSeparator);
            context_.windows.record(chart, "Form15");
            chart->show();
        },
        [this](const std::string& file, const std::string& error) {
            // As "Set 0" does: the status line names the frame file, the message box keeps the error's text.
            status(QString::fromStdString("Error in " + core::quotedName(file) + ": " + error));
        });
    in.picture = [&](const LaserScanResult& result) {
        for (const ChartPoint& point : result.points)
            chart->series.addXYZ(point.x, point.y, point.z);
        chart->chart->refresh();
        return charts::chartPictureBytes(chart->chart->chartImage(), base + QStringLiteral(".bmp"), "BMP");
    };
    laserScan(in, context_.confocal.extremes, &progress);
    return true;
}

} // namespace zendral::confocal
