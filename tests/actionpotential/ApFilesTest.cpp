#include "../simulation/TempFolder.h"
#include "../support/ErrorOf.h"

#include "actionpotential/model/ApRun.h"
#include "core/NumberText.h"
#include "core/TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace zendral;
using namespace zendral::actionpotential;

namespace {

// Taken when the program starts, before any test replaces one.
const core::FileSystemCalls kSystemCalls = core::fileSystemCalls();
const core::FileSystemCalls& systemCalls() {
    return kSystemCalls;
}

// The membrane file lands on a full device: its writes fail as on a full disk.
int membraneOnFullDevice(const char* file) {
    if (std::strstr(file, "_m.txt")) return ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    return systemCalls().openUnnamed(file);
}

int parameterFileRefused(const char* file) {
    if (std::strstr(file, "_parameter.txt")) {
        errno = ENOSPC;
        return -1;
    }
    return systemCalls().openUnnamed(file);
}

// The parameter file, the last of the three, cannot take its name.
int parameterNameRefused(const char* from, const char* to, unsigned int flags) {
    if (std::strstr(to, "_parameter.txt")) {
        errno = EXDEV;
        return -1;
    }
    return systemCalls().rename(from, to, flags);
}

// "Save" writes its three files as one set: a failure at any of them, or at any step, leaves the three
// earlier files as they were and nothing else behind; a name that cannot be made is refused before
// anything is written.
TEST(ApFiles, SavedAsOneSet) {
    TempFolder folder;
    ApParameters p = convertApParameters(defaultApTexts('.'), '.');
    p.t_end = 0.002;
    ApResults earlier;
    runActionPotential(p, earlier);
    const std::string base = (folder / "AP").string();
    saveApFiles(base, earlier, defaultApTexts('.'), '.');
    std::vector<std::pair<std::string, std::string>> before;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        before.emplace_back(entry.path().filename(), core::readWholeFile(entry.path()));
    std::sort(before.begin(), before.end());
    ASSERT_EQ(before.size(), 3u);

    p.t_end = 0.004;
    ApResults later;
    runActionPotential(p, later);
    auto texts = defaultApTexts('.');
    texts[1] = "0.004";
    const std::string longBase = (folder / std::string(243 - 2, 'L')).string() + "AP";
    struct Case {
        const char* what;
        void (*provoke)(core::FileSystemCalls&);
        std::string base, error;
    } cases[] = {
        {"the membrane file on a full disk",
         [](core::FileSystemCalls& c) { c.openUnnamed = membraneOnFullDevice; }, base, "Stream write error"},
        {"the parameter file refused", [](core::FileSystemCalls& c) { c.openUnnamed = parameterFileRefused; },
         base, "Disk full"},
        {"the parameter file's name", [](core::FileSystemCalls& c) { c.rename = parameterNameRefused; }, base,
         "I/O error " + std::to_string(EXDEV)},
        // 243 + "_parameter.txt" is longer than a name may be: refused before the series file is written.
        {"a base of 243 characters", [](core::FileSystemCalls&) {}, longBase, "I/O error 36"},
    };
    for (const Case& c : cases) {
        c.provoke(core::fileSystemCalls());
        EXPECT_EQ(errorOf([&] { saveApFiles(c.base, later, texts, '.'); }), c.error) << c.what;
        core::fileSystemCalls() = systemCalls();
        std::vector<std::pair<std::string, std::string>> after;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            after.emplace_back(entry.path().filename(), core::readWholeFile(entry.path()));
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << c.what;
    }

    // Without a failure the three are replaced.
    saveApFiles(base, later, texts, '.');
    EXPECT_NE(core::readWholeFile(base + "_ts.txt"), before[2].second);
    EXPECT_NE(core::readWholeFile(base + "_m.txt"), before[0].second);
    EXPECT_NE(core::readWholeFile(base + "_parameter.txt").find("t_end(ms) 0.004\r\n"), std::string::npos);
}

// The lines of a text whose every line ends with CR LF.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "a last line without CR LF";
    return lines;
}

// The two series files hold the run value by value: line i the state after step i, the cable's nodes from
// the axis (node 0) to the mouth, each value in the number text with the decimal mark asked for and
// followed by a TAB. The cable is short and driven hard, so that its nodes differ at every step shown and
// every node differs from step to step, and the run long enough that its file is written in several parts.
TEST(ApFiles, SeriesFilesHoldTheRunValueByValue) {
    TempFolder folder;
    ApParameters p = convertApParameters(defaultApTexts('.'), '.');
    p.Radius = 0.0008; // 5 nodes
    p.Delta_T = 0.01;
    p.t_end = 12;
    p.t_stim = 0.5;
    p.Amplitude = 0.5;
    ApResults r;
    runActionPotential(p, r);
    ASSERT_EQ(r.NodeCount, 5);
    ASSERT_EQ(r.StepCount, 1200);
    for (const int i : {1, 100, 600, 1200})
        for (int j = 0; j < 5; ++j) {
            ASSERT_NE(r.TubuleVoltage[j][i], r.TubuleVoltage[(j + 1) % 5][i])
                << "step " << i << " node " << j;
            ASSERT_NE(r.TubuleVoltage[j][i], r.TubuleVoltage[j][i - 1]) << "step " << i << " node " << j;
        }

    const std::string base = (folder / "run").string();
    saveApFiles(base, r, defaultApTexts(','), ',');
    const std::string seriesText = core::readWholeFile(base + "_ts.txt");
    EXPECT_GT(seriesText.size(), size_t(1) << 16);
    const std::vector<std::string> series = linesOf(seriesText);
    const std::vector<std::string> membrane = linesOf(core::readWholeFile(base + "_m.txt"));
    ASSERT_EQ(series.size(), 1201u);
    ASSERT_EQ(membrane.size(), 1201u);
    EXPECT_EQ(series[0], "-90\t-90\t-90\t-90\t-90\t");
    EXPECT_EQ(membrane[0], "-90\t");
    for (int i = 0; i <= 1200; ++i) {
        std::string line;
        for (int j = 0; j < 5; ++j)
            line += core::realToText(r.TubuleVoltage[j][i], ',') + "\t";
        ASSERT_EQ(series[i], line) << "series line " << i;
        ASSERT_EQ(membrane[i], core::realToText(r.SurfaceVoltage[0][i], ',') + "\t") << "membrane line " << i;
    }
}

// Each of the 30 labels, in the file's order, followed by the text typed in its own edit, as typed.
TEST(ApFiles, ParameterFileLabelsEachText) {
    std::array<std::string, kApParameterCount> texts;
    for (int k = 0; k < kApParameterCount; ++k)
        texts[k] = std::to_string(k) + ",5 typed";
    const char* labels[] = {"Delta_T(ms) ",
                            "t_end(ms) ",
                            "GG_L(S/cm) ",
                            "sigma ",
                            "zero level(uA/cm^2) ",
                            "GG_Na (S/cm^2) ",
                            "C_outNa (mM) ",
                            "C_inNa (mM) ",
                            "GG_K (S/cm^2) ",
                            "C_outK (mM) ",
                            "C_inK (mM) ",
                            "GG_Leak (S/cm^2) ",
                            "Inital time(ms) ",
                            "duration (ms) ",
                            "Amplitude (mA) ",
                            "Radius (cm) ",
                            "Delta_r (cm) ",
                            "Access Ressitance (Ohm/cm^2) ",
                            "eta_Na ",
                            "eta_K ",
                            "eta_Leak ",
                            "Temp (\xBA"
                            "C) ",
                            "V_Res (mV) ",
                            "alp_n (1/ms) ",
                            "alp_m (1/ms) ",
                            "alp_h (1/,ms) ",
                            "bet_n (1/ms) ",
                            "bet_m (1/ms) ",
                            "bet_h (1/ms) ",
                            "C_M (mF/cm^2) "};
    std::string expected = "##########AP Parameters ##########\r\n";
    for (int k = 0; k < kApParameterCount; ++k)
        expected += labels[k] + texts[k] + "\r\n";
    EXPECT_EQ(apParameterFileText(texts), expected);
}

} // namespace
