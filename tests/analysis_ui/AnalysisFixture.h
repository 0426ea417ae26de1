#pragma once

#include "../support/ScriptedDialogs.h"
#include "../support/StartedProgram.h"

#include "analysis/ui/AnalysisWindow.h"
#include "core/TextFile.h"

#include <QString>
#include <QTemporaryDir>

#include <string>

// A started program whose analysis windows the tests open.
struct AnalysisStarted : StartedProgram {
    explicit AnalysisStarted(const QString& folder) { start(folder); }
    zendral::analysis::AnalysisWindow* analysis() {
        program->mainWindow->analysisAction->trigger();
        auto* window = context.windows.latest<zendral::analysis::AnalysisWindow>();
        if (!window) qFatal("no analysis window");
        return window;
    }
};

// A file of the folder with the content given; its path.
inline QString writeFile(const QTemporaryDir& folder, const QString& name, const std::string& content) {
    const QString path = folder.filePath(name);
    zendral::core::writeWholeFile(path.toStdString(), content, zendral::core::WriteErrors::Stream);
    return path;
}

// A frame file of 32 rows of 283 values, row · 1000 + column.
inline std::string frameFile() {
    std::string frame;
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 283; ++c)
            frame += std::to_string(r * 1000 + c) + "\t";
        frame += "\r\n";
    }
    return frame;
}
