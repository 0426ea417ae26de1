#pragma once

#include "analysis/model/Analysis.h"

#include <QString>

namespace zendral::analysis {

// What the statistics, cut and profile windows use of the analysis window that opened them: its surface
// and its cuts. Their status texts go to the newest analysis window. The analysis window provides this.
class AnalysisSurface {
public:
    // The newest analysis window.
    virtual AnalysisSurface& newestAnalysis() = 0;
    // The plotted surface.
    virtual SurfaceSeries& surface() = 0;
    // A text in the status line.
    virtual void showStatus(const QString& text) = 0;
    // The cut of the surface between two limits, into a new cut window; a cut that would hold nothing is
    // refused.
    virtual void drawCut(CutType type, int first, int second) = 0;

protected:
    ~AnalysisSurface() = default;
};

} // namespace zendral::analysis
