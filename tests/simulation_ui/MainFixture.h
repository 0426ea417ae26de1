#pragma once

#include "../support/StartedProgram.h"

#include "simulation/ui/MainWindow.h"
#include "simulation/ui/ParametersWindow.h"

#include <QString>

#include <string>

// A started program whose run dates and times and random draws are fixed, working in a given folder.
struct MainStarted : StartedProgram {
    explicit MainStarted(const QString& folder) {
        context.regional.shortDate = [](auto) { return std::string("17/12/2026"); };
        context.regional.longTime = [](auto) { return std::string("10:00:00"); };
        context.random.setSeed(1);
        start(folder);
    }
    zendral::simulation::MainWindow* main() const { return program->mainWindow.get(); }
    zendral::simulation::ParametersWindow* parameters() const { return program->parametersWindow.get(); }
    // A small grid: a run takes a moment.
    void smallGrid() {
        context.simulation.params.Nr = 4;
        context.simulation.params.Nx = 110;
        context.simulation.params.Nt = 3;
    }
};
