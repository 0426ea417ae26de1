// The action-potential window's texts, a bounded run and the three files of "Save".
//
// Input: up to 30 lines, the parameter texts in the order they are converted (Delta_T, t_end, G_L, …);
// a missing line keeps the default text. Runs with more than 100 steps or 6 cable nodes, or 300 of both
// together, are left out, so that one input runs in milliseconds.
// - A text that does not convert, or a run the model refuses, ends with a message.
// - The series file reads back as StepCount + 1 rows of NodeCount values and the membrane file as
//   StepCount + 1 rows of one value, each the value its fifteen-digit text says; also after a run that
//   stopped early.

#include "FuzzSupport.h"

#include "actionpotential/model/ApRun.h"
#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/TextFile.h"

#include <string>

using namespace zendral;
using namespace zendral::actionpotential;

namespace {

constexpr int kMaxSteps = 100;
constexpr int kMaxNodes = 6;
constexpr long long kMaxNodeSteps = 300;

void checkSeriesFile(const std::string& name, const Tmatrix& m, int rows, int values) {
    const std::string text = core::readWholeFile(fuzz::scratchFolder() / name);
    const core::MatrixTextSize size = core::measureMatrixText(text);
    FUZZ_CHECK(size.rows == rows && size.cols == values,
               name + " sizes as " + std::to_string(size.rows) + " x " + std::to_string(size.cols));
    const core::TMatrix back = core::readMatrixText(text, rows, values, name);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < values; ++j)
            FUZZ_CHECK(fuzz::sameValue(back[i][j], fuzz::writtenAndRead(m[j][i])),
                       name + " value " + std::to_string(i) + "," + std::to_string(j));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::array<std::string, kApParameterCount> texts = defaultApTexts('.');
    const std::vector<std::string_view> lines = fuzz::split(input, '\n', kApParameterCount);
    for (size_t k = 0; k < lines.size() && !input.empty(); ++k)
        texts[k] = std::string(lines[k]);

    ApParameters p;
    int NT = 0, N = 0;
    try {
        p = convertApParameters(texts, '.');
        checkApRun(p, NT, N);
    } catch (const core::ZendralError&) {
        return 0;
    }
    if (NT > kMaxSteps || N > kMaxNodes || static_cast<long long>(NT + 1) * N > kMaxNodeSteps) return 0;

    ApResults results;
    int lastStep = 0;
    try {
        runActionPotential(p, results, [&](int i) {
            FUZZ_CHECK(i == lastStep + 1, "steps out of order");
            lastStep = i;
        });
        FUZZ_CHECK(results.StepCount == NT && lastStep == NT, "a finished run made another step count");
    } catch (const core::ZendralError&) {
        FUZZ_CHECK(results.StepCount == lastStep, "a run that stopped keeps another step count");
    }
    FUZZ_CHECK(results.NodeCount == N, "the node count");
    FUZZ_CHECK(results.TubuleVoltage.rows() == N && results.TubuleVoltage.cols() == results.StepCount + 1 &&
                   results.SurfaceVoltage.rows() == 1 &&
                   results.SurfaceVoltage.cols() == results.StepCount + 1,
               "the results' sizes");

    saveApFiles((fuzz::scratchFolder() / "AP").string(), results, texts, '.');
    checkSeriesFile("AP_ts.txt", results.TubuleVoltage, results.StepCount + 1, N);
    checkSeriesFile("AP_m.txt", results.SurfaceVoltage, results.StepCount + 1, 1);
    return 0;
}
