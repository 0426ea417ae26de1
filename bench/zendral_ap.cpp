// zendral-ap: runs the action-potential model from the command line, as the window's "Run" does, and
// writes the three files as its "Save" does, for benchmarks and cross-checks.
//
//   zendral-ap --out BASE [--set NAME=TEXT]... [--cable tridiagonal|dense]
//
// --cable dense solves the cable with the dense inverse (the reference) instead of the tridiagonal solve.

#include "DriverOptions.h"
#include "actionpotential/model/ApRun.h"
#include "core/Errors.h"

#include <string>
#include <string_view>

using namespace zendral;
using namespace zendral::actionpotential;

namespace {

constexpr const char* kUsage =
    "usage: zendral-ap --out BASE [--set NAME=TEXT]... [--cable tridiagonal|dense]";

} // namespace

int main(int argc, char** argv) {
    drivers::answerHelp(argc, argv, kUsage);
    return drivers::runDriver(kUsage, [&] {
        std::string base;
        auto texts = defaultApTexts('.');
        CableSolver solver = CableSolver::Tridiagonal;
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            if (arg == "--out") {
                base = drivers::optionValue(argc, argv, i);
            } else if (arg == "--cable") {
                const std::string value = drivers::optionValue(argc, argv, i);
                if (value != "tridiagonal" && value != "dense")
                    throw drivers::OptionError("unknown cable \"" + core::shownText(value) + "\"");
                solver = value == "dense" ? CableSolver::DenseInverse : CableSolver::Tridiagonal;
            } else if (arg == "--set") {
                const std::string value = drivers::optionValue(argc, argv, i);
                const size_t equals = value.find('=');
                const std::string name = value.substr(0, equals);
                bool found = false;
                for (int k = 0; k < kApParameterCount && equals != std::string::npos; ++k) {
                    if (name == kApParameters[k].name) {
                        texts[k] = value.substr(equals + 1);
                        found = true;
                    }
                }
                if (!found)
                    throw drivers::OptionError("unknown parameter in --set \"" + core::shownText(value) +
                                               "\"");
            } else {
                throw drivers::OptionError("unknown option " + core::shownText(arg));
            }
        }
        if (base.empty()) throw drivers::OptionError("--out is required");
        ApResults results;
        runActionPotential(convertApParameters(texts, '.'), results, {}, solver);
        saveApFiles(base, results, texts, '.');
    });
}
