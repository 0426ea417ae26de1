#include "../simulation/TempFolder.h"
#include "../support/ErrorOf.h"

#include "actionpotential/model/ApRun.h"
#include "core/TextFile.h"

#include <gtest/gtest.h>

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

} // namespace
