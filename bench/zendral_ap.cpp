// zendral-ap: runs the action-potential model from the command line, as the window's "Run" does, and
// writes the three files as its "Save" does, for benchmarks and cross-checks.
//
//   zendral-ap --out BASE [--set NAME=TEXT]... [--cable tridiagonal|dense]
//
// --cable dense solves the cable with the dense inverse (the reference) instead of the tridiagonal solve.

#include "actionpotential/model/ApRun.h"
#include "core/Errors.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace zendral;
using namespace zendral::actionpotential;

int main(int argc, char** argv) {
    std::string base;
    auto texts = defaultApTexts('.');
    CableSolver solver = CableSolver::Tridiagonal;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            if (i + 1 >= argc) throw core::ZendralError("missing value after " + std::string(arg));
            const std::string value = argv[++i];
            if (arg == "--out") {
                base = value;
            } else if (arg == "--cable") {
                if (value != "tridiagonal" && value != "dense")
                    throw core::ZendralError("unknown cable " + value);
                solver = value == "dense" ? CableSolver::DenseInverse : CableSolver::Tridiagonal;
            } else if (arg == "--set") {
                const size_t equals = value.find('=');
                const std::string name = value.substr(0, equals);
                bool found = false;
                for (int k = 0; k < kApParameterCount && equals != std::string::npos; ++k) {
                    if (name == kApParameters[k].name) {
                        texts[k] = value.substr(equals + 1);
                        found = true;
                    }
                }
                if (!found) throw core::ZendralError("unknown parameter in --set " + value);
            } else {
                throw core::ZendralError("unknown option " + std::string(arg));
            }
        }
        if (base.empty())
            throw core::ZendralError(
                "usage: zendral-ap --out BASE [--set NAME=TEXT]... [--cable tridiagonal|dense]");
        ApResults results;
        runActionPotential(convertApParameters(texts, '.'), results, {}, solver);
        saveApFiles(base, results, texts, '.');
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", core::describeException(e).c_str());
        return 1;
    }
    return 0;
}
