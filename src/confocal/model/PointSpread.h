#pragma once

#include <vector>

namespace zendral::confocal {

// What the two ways of the point-spread convolution share: the kernels, the volumes they take, the empty
// cells, and what a convolution reports while it works.

// Taps of the lateral (X and Y) and of the axial (Z) kernel.
inline constexpr int kLateralTaps = 51, kAxialTaps = 119;

// The point-spread kernels: Gaussian weights at the given positions, normalised to sum 1. The lateral
// kernel has its centre at 25 and a full width at half maximum of 21 cells, the axial one 59 and 52.
std::vector<double> psf_x_y(const std::vector<double>& positions);
std::vector<double> psf_z(const std::vector<double>& positions);
// The positions 0 … count - 1.
std::vector<double> kernelPositions(int count);

// The last index of the lower half of n cells: each pass computes the lines up to it and mirrors them.
inline int lowerHalf(int n) {
    return (n - 1) / 2;
}

// A cell that the edge extension fills and the blur leaves alone: zero or not a number.
inline bool emptyCell(double v) {
    return v == 0 || v != v;
}

// The refusal of a volume the convolution cannot take (no cell along some index, nb different from na).
void requireConvolvable(int nx, int na, int nb);

// What a convolution shows while it works: three passes, each with its own bar.
class ConvolutionProgress {
public:
    virtual ~ConvolutionProgress() = default;
    virtual void passStart(char /*pass*/, int /*maximum*/) {}
    virtual void passStep(char /*pass*/) {}
    virtual void passEnd(char /*pass*/) {}
};

// The running extremes of every partial sum of every convolution.
struct ConvolutionExtremes {
    double ConvMax = -1000000;
    double ConvMin = 1000000;
    void merge(const ConvolutionExtremes& other) {
        if (other.ConvMax > ConvMax) ConvMax = other.ConvMax;
        if (other.ConvMin < ConvMin) ConvMin = other.ConvMin;
    }
};

} // namespace zendral::confocal
