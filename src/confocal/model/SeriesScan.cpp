#include "confocal/model/SeriesScan.h"

#include "confocal/model/OrderedParallel.h"
#include "core/MatrixText.h"

#include <cmath>
#include <exception>

namespace zendral::confocal {

Baseline makeBaseline(const std::filesystem::path* zeroFile, int rows, int cols) {
    Baseline b;
    b.ZeroFrame = Frame(rows, cols);
    if (zeroFile)
        b.ZeroFrame = core::arrayfillfromfile(*zeroFile, rows, cols);
    else
        FillArrayWithCoef(b.ZeroFrame, 0);
    Frame offset(rows, cols);
    FillArrayWithCoef(offset, BaselineOffset);
    b.NormFrame = arraysum(offset, b.ZeroFrame);
    return b;
}

namespace {

// The largest value of one frame's volume.
double frameMaximumReference(const Frame& G) {
    const Volume V = datatranslate(G);
    double best = -INFINITY;
    for (size_t i = 0; i < V.size(); ++i)
        if (V.data()[i] > best) best = V.data()[i];
    return best;
}

// The same from the values the rebuild places (and the 0 of the cells it leaves empty).
double frameMaximum(const Frame& G, const CrossSection& cross) {
    if (G.cols() == 0) return -INFINITY;
    double best = cross.hasEmptyCells() ? 0.0 : -INFINITY;
    for (const int r : cross.usedRows()) {
        const double* row = G[r];
        for (int c = 0; c < G.cols(); ++c)
            if (row[c] > best) best = row[c];
    }
    return best;
}

struct FrameOutcome {
    double maximum = -INFINITY;
    std::exception_ptr error;
};

} // namespace

SeriesMaximum scanSeriesMaximum(const Series& series, int rows, int cols, const Baseline& baseline,
                                const std::function<void(int)>& progress, bool reference, int threads) {
    SeriesMaximum result;
    const int n = static_cast<int>(series.size());
    const CrossSection cross(rows);
    auto work = [&](int, int f) {
        FrameOutcome outcome;
        try {
            const Frame G = normalisedFrame(series[f], rows, cols, baseline.ZeroFrame, baseline.NormFrame);
            outcome.maximum = reference ? frameMaximumReference(G) : frameMaximum(G, cross);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    };
    auto consume = [&](int f, FrameOutcome& outcome) {
        if (outcome.error) std::rethrow_exception(outcome.error);
        if (outcome.maximum > result.GlobalMax) {
            result.GlobalMax = outcome.maximum;
            result.MaxFrame = f;
        }
        if (progress) progress(f);
    };
    orderedParallel<FrameOutcome>(n, reference ? 1 : threads > 0 ? threads : frameThreads(), work, consume);
    return result;
}

} // namespace zendral::confocal
