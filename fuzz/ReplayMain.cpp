// Runs inputs through a harness without libFuzzer, so that the harnesses build with any compiler and a
// corpus can be replayed once (under the sanitizers) where clang is not at hand.
//
//     fuzz_<harness> FILE|FOLDER...
//
// A folder stands for every regular file in it, in name order. The harness aborts on a broken property
// and the sanitizers end the process on a report, so the exit status says whether every input passed.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> inputsOf(const std::filesystem::path& arg) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(arg)) {
        for (const auto& entry : std::filesystem::directory_iterator(arg))
            if (entry.is_regular_file()) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(arg);
    }
    return files;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE|FOLDER...\n", argv[0]);
        return 2;
    }
    int count = 0;
    double slowest = 0;
    std::string slowestName;
    for (int i = 1; i < argc; ++i) {
        for (const std::filesystem::path& file : inputsOf(argv[i])) {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                return 2;
            }
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
            // A block of exactly the input's size, so that a read past its end is caught.
            std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
            data.shrink_to_fit();
            std::fprintf(stderr, "Running: %s\n", file.c_str());
            const auto start = std::chrono::steady_clock::now();
            LLVMFuzzerTestOneInput(data.data(), data.size());
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (seconds > slowest) {
                slowest = seconds;
                slowestName = file.string();
            }
            ++count;
        }
    }
    std::fprintf(stderr, "Replayed %d inputs; the slowest took %.3f s (%s)\n", count, slowest,
                 slowestName.c_str());
    return 0;
}
