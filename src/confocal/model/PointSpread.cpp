/*
 * Builds the point-spread kernels as Gaussian weights at whole-cell positions, normalised to sum
 * 1, and refuses volumes the convolution cannot take.
 */
#include "confocal/model/PointSpread.h"

#include "core/Errors.h"

#include <algorithm>
#include <cmath>

namespace zendral::confocal {

namespace {

using L = long double;

std::vector<double> gaussian(const std::vector<double>& positions, double centre, double fwhm) {
    std::vector<double> w(positions.size());
    const L ln4 = std::log(4.0L);
    double sum = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        const L d = L(positions[i]) - centre;
        // The weight exp(−4·ln 2·d²/fwhm²) is half the peak at d = fwhm/2, so the lateral kernel
        // (fwhm 21, centre 25) is at half its peak 10.5 cells either side of 25, before
        // normalising.
        w[i] = static_cast<double>(std::exp(((ln4 * -2) * d) * d / (L(fwhm) * fwhm)));
        sum += w[i];
    }
    // Dividing by the sum makes the weights add to 1; with no positions neither loop runs.
    for (double& x : w)
        x = x / sum;
    return w;
}

} // namespace

std::vector<double> psf_x_y(const std::vector<double>& positions) {
    return gaussian(positions, 25, 21);
}

std::vector<double> psf_z(const std::vector<double>& positions) {
    return gaussian(positions, 59, 52);
}

std::vector<double> kernelPositions(int count) {
    // A negative count gives an empty vector.
    std::vector<double> p(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        p[i] = i;
    return p;
}

void requireConvolvable(int nx, int na, int nb) {
    if (nx < 1 || na < 1 || na != nb)
        throw core::ZendralError(
            "The convolution needs a volume with cells along each index and as many along b as "
            "along a");
}

} // namespace zendral::confocal
