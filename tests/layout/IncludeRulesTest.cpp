// The layers of src/ as the includes show them: the models and core know nothing of Qt or of windows, the
// shell and the chart pack know no window, no subsystem's windows include another's, only the program's
// entry includes app/, no header includes itself through others, and no two units need each other, not
// even through others.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Source {
    std::vector<std::string> project; // "core/Errors.h", relative to src/
    std::vector<std::string> system;  // <QWidget> and the like
};

std::map<std::string, Source> readSources() {
    const fs::path root = fs::path(ZENDRAL_SOURCE_DIR) / "src";
    const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::map<std::string, Source> sources;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        Source& source = sources[fs::relative(entry.path(), root).generic_string()];
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            (m[1] == "\"" ? source.project : source.system).push_back(m[2]);
        }
    }
    return sources;
}

// "simulation/ui/MainWindow.h" -> {"simulation", "ui"}; "core/Errors.h" -> {"core", ""}.
std::pair<std::string, std::string> placeOf(const std::string& path) {
    const auto first = path.find('/');
    const std::string top = path.substr(0, first);
    const auto second = path.find('/', first + 1);
    const std::string layer = second == std::string::npos ? "" : path.substr(first + 1, second - first - 1);
    return {top, layer};
}

bool isModel(const std::string& path) {
    const auto [top, layer] = placeOf(path);
    return top == "core" || layer == "model";
}

const std::map<std::string, Source>& sources() {
    static const std::map<std::string, Source> all = readSources();
    return all;
}

TEST(IncludeRules, ModelsAndCoreKnowNoQtAndNoWindow) {
    ASSERT_FALSE(sources().empty());
    for (const auto& [file, source] : sources()) {
        if (!isModel(file)) continue;
        for (const std::string& header : source.system)
            EXPECT_NE(header.rfind("Q", 0), 0u) << file << " includes <" << header << ">";
        for (const std::string& header : source.project)
            EXPECT_TRUE(isModel(header)) << file << " includes " << header;
    }
}

TEST(IncludeRules, WindowsReachEachOtherOnlyThroughTheProgramsEntry) {
    for (const auto& [file, source] : sources()) {
        const auto [top, layer] = placeOf(file);
        for (const std::string& header : source.project) {
            const auto [includedTop, includedLayer] = placeOf(header);
            if (top != "app") {
                EXPECT_NE(includedTop, "app") << file << " includes " << header;
            }
            if (layer == "ui" && includedLayer == "ui") {
                EXPECT_EQ(includedTop, top) << file << " includes another subsystem's window " << header;
            }
            if (top == "shell" || top == "charts") {
                EXPECT_NE(includedLayer, "ui") << file << " includes a window " << header;
            }
            if (top == "shell") {
                EXPECT_TRUE(includedTop != "charts" || includedLayer == "model")
                    << file << " includes " << header;
            }
        }
    }
}

// Reports every cycle of a graph given as the edges out of each node.
void expectNoCycle(const std::map<std::string, std::set<std::string>>& edges, const char* what) {
    enum class Mark { None, Open, Done };
    std::map<std::string, Mark> marks;
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        Mark& mark = marks[node];
        if (mark == Mark::Done) return;
        if (mark == Mark::Open) {
            std::string cycle;
            for (auto it = std::find(path.begin(), path.end(), node); it != path.end(); ++it)
                cycle += *it + " -> ";
            ADD_FAILURE() << what << " cycle: " << cycle << node;
            return;
        }
        mark = Mark::Open;
        path.push_back(node);
        if (const auto it = edges.find(node); it != edges.end())
            for (const std::string& next : it->second)
                visit(next);
        path.pop_back();
        marks[node] = Mark::Done;
    };
    for (const auto& [node, next] : edges)
        visit(node);
}

TEST(IncludeRules, NoIncludeCycle) {
    std::map<std::string, std::set<std::string>> includes;
    for (const auto& [file, source] : sources())
        includes[file].insert(source.project.begin(), source.project.end());
    expectNoCycle(includes, "include");
}

// A unit is a header with its source file ("confocal/model/Blur" for Blur.h and Blur.cpp). Units build on
// each other in one direction only, windows and the program's entry as much as the models: when two need
// each other's parts, the lower one declares the narrow interface it needs and the upper one provides it,
// or what they share goes into a unit below both.
TEST(IncludeRules, NoCycleBetweenUnits) {
    auto unitOf = [](const std::string& file) { return file.substr(0, file.rfind('.')); };
    std::map<std::string, std::set<std::string>> uses;
    for (const auto& [file, source] : sources())
        for (const std::string& header : source.project)
            if (unitOf(header) != unitOf(file)) uses[unitOf(file)].insert(unitOf(header));
    expectNoCycle(uses, "unit");
}

} // namespace
