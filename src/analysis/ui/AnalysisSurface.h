#pragma once

#include "analysis/model/Analysis.h"

#include <QString>

namespace zendral::analysis {

// What the statistics, cut and profile windows use of the analysis windows. They act on the newest
// analysis window, whichever one opened them; the analysis window provides this.
class AnalysisSurface {
public:
    // The newest analysis window.
    virtual AnalysisSurface& newestAnalysis() = 0;
    // The plotted surface.
    virtual SurfaceSeries& surface() = 0;
    // A text in the status line.
    virtual void showStatus(const QString& text) = 0;
    // The cut between two limits, into a new cut window.
    virtual void drawCut(int first, int second) = 0;

protected:
    ~AnalysisSurface() = default;
};

} // namespace zendral::analysis
