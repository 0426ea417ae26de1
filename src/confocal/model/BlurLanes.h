#pragma once
// The buffers and lanes the blur's passes share: lines side by side in lanes of whole vectors.

#include <cstddef>
#include <vector>

namespace zendral::confocal::blurlanes {

// to[i] = from[index[i]] for i < count.
inline void gather(const double* from, const int* index, int count, double* to) {
    for (int i = 0; i < count; ++i)
        to[i] = from[index[i]];
}

// Gives v n elements whose values do not matter, taking room for exactly n when it has less: resize would
// keep the old values beside the new room for a while, and take up to twice the room.
template <class T> void regrow(std::vector<T>& v, std::size_t n) {
    if (n > v.capacity()) {
        std::vector<T>().swap(v);
        v.reserve(n);
    }
    v.resize(n);
}

// The lanes of M lines side by side, rounded up to whole vectors.
inline std::size_t lanesOf(std::size_t M) {
    return (M + 3) / 4 * 4;
}

} // namespace zendral::confocal::blurlanes
