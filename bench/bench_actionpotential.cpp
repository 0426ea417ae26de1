#include "actionpotential/model/ApRun.h"
#include "core/NumberText.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zendral::actionpotential;

namespace {

// Every iteration of a whole run starts, as a run in the program does, on memory it has not touched yet:
// the memory freed by the iteration before goes back to the system first (outside the timing).
void freshMemory(benchmark::State& state) {
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

// The default run of the model alone: 35,000 steps of a cable of 21 nodes, the cable solved in O(N) as
// the run does, and with the dense inverse (the reference).
void BM_ApDefaultRun(benchmark::State& state) {
    const ApParameters p = convertApParameters(defaultApTexts('.'), '.');
    for (auto _ : state) {
        freshMemory(state);
        ApResults results;
        runActionPotential(p, results);
        benchmark::DoNotOptimize(results.SurfaceVoltage.data());
    }
}
BENCHMARK(BM_ApDefaultRun)->Unit(benchmark::kMillisecond);

void BM_ApDefaultRunDenseInverse(benchmark::State& state) {
    const ApParameters p = convertApParameters(defaultApTexts('.'), '.');
    for (auto _ : state) {
        freshMemory(state);
        ApResults results;
        runActionPotential(p, results, {}, CableSolver::DenseInverse);
        benchmark::DoNotOptimize(results.SurfaceVoltage.data());
    }
}
BENCHMARK(BM_ApDefaultRunDenseInverse)->Unit(benchmark::kMillisecond);

// The default run with its three files, as "Run" and "Save" make them, beside its floor: the same run,
// then its values formatted into a buffer kept from run to run and written with plain write() calls.
std::string apBase() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zendral-bench-ap";
    std::filesystem::create_directories(folder);
    return (folder / "AP").string();
}

void BM_ApDefaultRunWithFiles(benchmark::State& state) {
    const auto texts = defaultApTexts('.');
    const ApParameters p = convertApParameters(texts, '.');
    const std::string base = apBase();
    for (auto _ : state) {
        freshMemory(state);
        ApResults results;
        runActionPotential(p, results);
        saveApFiles(base, results, texts, '.');
    }
}
BENCHMARK(BM_ApDefaultRunWithFiles)->Unit(benchmark::kMillisecond);

// The columns of M as the column writer lays them out, formatted into a buffer kept from call to call and
// written with plain write() calls whenever 64 KB are ready, into a new file in place of the earlier one (a
// file truncated and written again is written out to the disk at once by some file systems).
void writeColumns(const std::string& name, const Tmatrix& M, int rows, int lastIndex,
                  std::vector<char>& buffer) {
    constexpr size_t kBlock = 1 << 16;
    const size_t longestLine = static_cast<size_t>(rows) * (zendral::core::kMaxRealTextLength + 1) + 2;
    if (buffer.size() < kBlock + longestLine) buffer.resize(kBlock + longestLine);
    ::unlink(name.c_str());
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) throw std::runtime_error("cannot create " + name);
    auto put = [&](const char* from, const char* to) {
        while (from < to) {
            const ssize_t n = ::write(fd, from, static_cast<size_t>(to - from));
            if (n <= 0) throw std::runtime_error("cannot write " + name);
            from += n;
        }
    };
    char* p = buffer.data();
    for (int i = 0; i <= lastIndex; ++i) {
        for (int j = 0; j < rows; ++j) {
            p = zendral::core::formatReal(M[j][i], '.', p);
            *p++ = '\t';
        }
        *p++ = '\r';
        *p++ = '\n';
        if (static_cast<size_t>(p - buffer.data()) >= kBlock) {
            put(buffer.data(), p);
            p = buffer.data();
        }
    }
    put(buffer.data(), p);
    ::close(fd);
}

void BM_ApDefaultRunFormatWriteFloor(benchmark::State& state) {
    const auto texts = defaultApTexts('.');
    const ApParameters p = convertApParameters(texts, '.');
    const std::string base = apBase() + "-floor";
    std::vector<char> buffer;
    for (auto _ : state) {
        freshMemory(state);
        ApResults results;
        runActionPotential(p, results);
        writeColumns(base + "_ts.txt", results.TubuleVoltage, results.NodeCount, results.StepCount, buffer);
        writeColumns(base + "_m.txt", results.SurfaceVoltage, 1, results.StepCount, buffer);
        const std::string parameters = apParameterFileText(texts);
        const std::vector<char> text(parameters.begin(), parameters.end());
        ::unlink((base + "_parameter.txt").c_str());
        const int fd =
            ::open((base + "_parameter.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("cannot write the parameter file");
        ::close(fd);
    }
}
BENCHMARK(BM_ApDefaultRunFormatWriteFloor)->Unit(benchmark::kMillisecond);

// A cable of Radius 0.2 (1,001 nodes) for 200 steps. (With the dense inverse, making the inverse alone
// takes seconds; a whole run of such a cable took minutes.)
void BM_ApLongCable(benchmark::State& state) {
    ApParameters p = convertApParameters(defaultApTexts('.'), '.');
    p.Radius = 0.2;
    p.t_end = 0.2;
    for (auto _ : state) {
        ApResults results;
        runActionPotential(p, results);
        benchmark::DoNotOptimize(results.SurfaceVoltage.data());
    }
}
BENCHMARK(BM_ApLongCable)->Unit(benchmark::kMillisecond);

} // namespace
