// Plotting a matrix text as a surface: the scan that fills the series, and (with a display) the whole
// "FileDraw" until the surface is rendered, for a default frame and for a surface of 735,021 points.

#include "analysis/model/Analysis.h"
#include "charts/SurfaceChart.h"
#include "simulation/model/FrameFile.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace zendral;

namespace {

// The text of a default frame file (32 lines of 283 values) with values like a run's.
std::string defaultFrame() {
    core::TMatrix field(32, 142);
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 142; ++c)
            field[r][c] = 0.378 + 0.01 * std::sin(0.1 * c + 0.3 * r) + 1e-7 * (r * 142 + c);
    return simulation::frameText(32, 142, field, '.');
}

// 35,001 x 21 values, the size of the action-potential surface of the defaults.
std::string largeMatrix() {
    std::string text;
    for (int r = 0; r < 35001; ++r) {
        for (int c = 0; c < 21; ++c)
            text += std::to_string(-80 + 100 * std::exp(-std::pow((r - 5000) / 3000.0, 2)) * (1 - c / 40.0)) +
                    "\t";
        text += "\r\n";
    }
    return text;
}

void BM_PlotScanDefaultFrame(benchmark::State& state) {
    const std::string frame = defaultFrame();
    for (auto _ : state) {
        analysis::SurfaceSeries series;
        analysis::plotMatrixText(frame, series);
        benchmark::DoNotOptimize(series.NumXValues());
    }
}
BENCHMARK(BM_PlotScanDefaultFrame)->Unit(benchmark::kMillisecond);

// The click: scan, fill, draw the surface and render it once.
void plotAndRender(benchmark::State& state, const std::string& text) {
    charts::SurfaceSeries series;
    charts::SurfaceChart chart(series);
    chart.resize(1000, 700);
    chart.show();
    chart.chartImage(); // the first picture sets up OpenGL; the analysis window has done so when it opened
    for (auto _ : state) {
        series.clear();
        analysis::plotMatrixText(text, series);
        chart.refresh();
        benchmark::DoNotOptimize(chart.chartImage().width());
    }
}

void BM_FileDrawDefaultFrameRendered(benchmark::State& state) {
    plotAndRender(state, defaultFrame());
}
void BM_FileDraw735021PointsRendered(benchmark::State& state) {
    plotAndRender(state, largeMatrix());
}
BENCHMARK(BM_FileDrawDefaultFrameRendered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileDraw735021PointsRendered)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
