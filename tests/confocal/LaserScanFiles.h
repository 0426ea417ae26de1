#pragma once

#include "../simulation/TempFolder.h"

#include "confocal/model/LaserScan.h"
#include "confocal/model/SeriesScan.h"
#include "core/MemoryBudget.h"
#include "simulation/model/FrameFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// What the tests of the frame series, "Set 0" and the laser scan share: a machine with little memory, and
// a small series of frames in a folder of their own.
namespace zendral::confocal::testing {

// A machine that can give only so many bytes, for as long as it lives.
class SmallMachine {
public:
    explicit SmallMachine(std::uint64_t bytes)
        : saved_(core::availableMemorySource()) {
        available() = bytes;
        core::availableMemorySource() = [] { return available(); };
    }
    ~SmallMachine() { core::availableMemorySource() = saved_; }

private:
    static std::uint64_t& available() {
        static std::uint64_t bytes = 0;
        return bytes;
    }
    core::AvailableMemorySource saved_;
};

inline bool startsAndEnds(const std::string& text, const std::string& start, const std::string& end) {
    return text.size() >= start.size() + end.size() && text.compare(0, start.size(), start) == 0 &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class LaserScanFiles : public ::testing::Test {
protected:
    // A small series: frames of 4 rows and 31 columns whose values grow with the frame.
    void SetUp() override {
        for (int f = 0; f < 3; ++f) {
            core::TMatrix field(4, 16);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 16; ++c)
                    field[r][c] = 1 + 0.1 * f * std::exp(-0.05 * (c - 6) * (c - 6)) + 0.01 * r;
            simulation::SaveMatrix2_LABEL(folder.path(), 4, 16, f, field, "Ca", '.');
            series.push_back(simulation::frameFileName(folder.path(), f, "Ca"));
        }
        baseline = makeBaseline(&series[0], 4, 31);
    }
    LaserScanInput input(const std::string& base, bool reference) {
        LaserScanInput in;
        in.series = series;
        in.R = 4;
        in.C = 31;
        in.baseline = &baseline;
        in.parameters = {3, 1, 5};
        in.base = (folder / base).string();
        in.startText = "17/12/2026 10:00:00";
        in.finishText = [] { return std::string("17/12/2026 10:00:01"); };
        in.sliceFile = [this, base](int f) {
            return (folder / (base + "Conv" + std::to_string(f) + ".txt")).string();
        };
        in.reference = reference;
        return in;
    }
    // The message of a scan that stopped: the cause, then where its log was kept.
    std::string stopped(const std::string& cause, const std::string& base) const {
        return cause + "\n" + partialLogNote(partialLogName((folder / base).string()));
    }
    TempFolder folder;
    Series series;
    Baseline baseline;
};

} // namespace zendral::confocal::testing
