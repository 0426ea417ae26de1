#pragma once

#include "core/Errors.h"
#include "core/MemoryBudget.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zendral::confocal {

// A fibre volume, indexed [x][a][b]: x along the fibre, a and b across it; stored with b fastest.
class Volume {
public:
    Volume() = default;
    Volume(int nx, int na, int nb, double value = 0.0)
        : nx_(nx < 0 ? 0 : nx)
        , na_(na < 0 ? 0 : na)
        , nb_(nb < 0 ? 0 : nb)
        , data_(static_cast<size_t>(nx_) * static_cast<size_t>(na_) * static_cast<size_t>(nb_), value) {}

    int nx() const { return nx_; }
    int na() const { return na_; }
    int nb() const { return nb_; }
    size_t size() const { return data_.size(); }
    bool empty() const { return data_.empty(); }

    size_t index(int x, int a, int b) const {
        return (static_cast<size_t>(x) * static_cast<size_t>(na_) + static_cast<size_t>(a)) *
                   static_cast<size_t>(nb_) +
               static_cast<size_t>(b);
    }
    double& at(int x, int a, int b) { return data_[index(x, a, b)]; }
    double at(int x, int a, int b) const { return data_[index(x, a, b)]; }
    double* data() { return data_.data(); }
    const double* data() const { return data_.data(); }
    // The cross-section of slice x: na x nb values, b fastest.
    double* slice(int x) { return data_.data() + static_cast<size_t>(x) * na_ * nb_; }
    const double* slice(int x) const { return data_.data() + static_cast<size_t>(x) * na_ * nb_; }

    friend bool operator==(const Volume&, const Volume&) = default;

private:
    int nx_ = 0, na_ = 0, nb_ = 0;
    std::vector<double> data_;
};

// The bytes of a volume of nx × na × nb cells, in 64 bits (too large to express: the largest value).
inline std::uint64_t volumeMemory(long long nx, long long na, long long nb) {
    using core::saturatingMultiply;
    const auto count = [](long long n) { return static_cast<std::uint64_t>(n < 0 ? 0 : n); };
    return saturatingMultiply(saturatingMultiply(saturatingMultiply(count(nx), count(na)), count(nb)),
                              sizeof(double));
}

// "frames of 32 x 283 values": the frame size that sets a fibre volume's size, for refusals.
inline std::string frameSizeText(long long rows, long long cols) {
    return "frames of " + std::to_string(rows) + " x " + std::to_string(cols) + " values";
}

// "frames the size of "…/Buffer_Ca0.txt" (32 rows, up to 283 values in a row)": the frame file whose size
// sets the size of every frame of a series, for refusals.
inline std::string frameFileText(const std::string& file, long long rows, long long cols) {
    return "frames the size of " + core::quotedName(file) + " (" + std::to_string(rows) + " rows, up to " +
           std::to_string(cols) + " values in a row)";
}

// What a volume of nx × na × nb cells is called in a refusal: "a fibre volume for frames of R x C values"
// when it has the shape of one (na = nb = 2R, nx = C), else "a volume of nx x na x nb cells".
inline std::string volumeText(int nx, int na, int nb) {
    if (na == nb && na % 2 == 0) return "a fibre volume for " + frameSizeText(na / 2, nx);
    return "a volume of " + std::to_string(nx) + " x " + std::to_string(na) + " x " + std::to_string(nb) +
           " cells";
}

} // namespace zendral::confocal
