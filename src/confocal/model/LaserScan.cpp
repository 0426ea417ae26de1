#include "confocal/model/LaserScan.h"

#include "confocal/model/OrderedParallel.h"
#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/TextFile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zendral::confocal {

using L = long double;

namespace {

constexpr int kAngles = 196;
const double kAngleStep = static_cast<double>(2 * std::numbers::pi_v<L> / kAngles);

// The sphere's samples relative to its centre: (dx, da, db) for every shell and pair of angles.
struct Offset {
    int dx, da, db;
    friend bool operator==(const Offset&, const Offset&) = default;
    friend auto operator<=>(const Offset&, const Offset&) = default;
};

template <class Visit> void forEachSample(int Rad, Visit visit) {
    for (int r = 1; r <= Rad; ++r)
        for (int j = 1; j <= kAngles; ++j) {
            const L phi = L(j) * kAngleStep;
            const L sinPhi = std::sin(phi), cosPhi = std::cos(phi);
            for (int i = 1; i <= kAngles; ++i) {
                const L theta = L(i) * kAngleStep;
                const L rs = r * std::sin(theta);
                visit(Offset{static_cast<int>(core::roundHalfEven(rs * cosPhi)),
                             static_cast<int>(core::roundHalfEven(rs * sinPhi)),
                             static_cast<int>(core::roundHalfEven(r * std::cos(theta)))});
            }
        }
}

// The distinct offsets of a radius, made once per scan.
std::vector<Offset> sphereOffsets(int Rad) {
    std::vector<Offset> offsets;
    forEachSample(Rad, [&](const Offset& o) { offsets.push_back(o); });
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    return offsets;
}

// The volume index of a sample, or nothing when it falls outside.
bool place(const Offset& o, long long xc, long long ac, long long bc, int C, int side, size_t& index) {
    long long x = xc + o.dx, a = ac + o.da, b = bc + o.db;
    if (x == 0) x = 1;
    if (a == 0) a = 1;
    if (b == 0) b = 1;
    if (x < 0 || x >= C || a < 0 || a >= side || b < 0 || b >= side) return false;
    index = (static_cast<size_t>(x) * side + static_cast<size_t>(a)) * side + static_cast<size_t>(b);
    return true;
}

std::vector<size_t> cellsFrom(const std::vector<Offset>& offsets, int s, const LaserParameters& p, int C,
                              int R) {
    const long long xc = static_cast<long long>(s) * p.Step + p.Rad;
    const long long ac = R, bc = static_cast<long long>(p.Rad) + p.Pos;
    std::vector<size_t> cells;
    cells.reserve(offsets.size());
    for (const Offset& o : offsets) {
        size_t index = 0;
        if (place(o, xc, ac, bc, C, 2 * R, index)) cells.push_back(index);
    }
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
}

std::string number(double v, char separator) {
    return core::realToText(v, separator);
}

// One frame of the scan, as far as it got.
struct FrameScan {
    enum Stage { Read, Normalised, Rebuilt, Convolved, Summed } stage = Read;
    std::exception_ptr error;
    ConvolutionExtremes extremes{-INFINITY, INFINITY}; // of this frame's own partial sums
    std::string slice;                                 // the slice file's text, when asked for
    std::vector<double> sums;                          // per scan position
};

} // namespace

long long laserK(int C, const LaserParameters& p) {
    const double q = (static_cast<double>(C) - 2.0 * p.Rad) / p.Step;
    if (!std::isfinite(q)) return 0;
    return static_cast<long long>(std::trunc(q));
}

std::vector<size_t> sphereCells(int s, const LaserParameters& p, int C, int R) {
    return cellsFrom(sphereOffsets(p.Rad), s, p, C, R);
}

Volume sphereMask(int s, const LaserParameters& p, int C, int R) {
    Volume mask(C, 2 * R, 2 * R);
    const long long xc = static_cast<long long>(s) * p.Step + p.Rad;
    const long long ac = R, bc = static_cast<long long>(p.Rad) + p.Pos;
    forEachSample(p.Rad, [&](const Offset& o) {
        size_t index = 0;
        if (place(o, xc, ac, bc, C, 2 * R, index)) mask.data()[index] = 1.0;
    });
    return mask;
}

double sum3d(const Volume& v) {
    double sum = 0;
    for (size_t i = 0; i < v.size(); ++i)
        sum += v.data()[i];
    return sum;
}

LaserScanResult laserScan(const LaserScanInput& in, ConvolutionExtremes& extremes, ScanProgress* progress) {
    const LaserParameters& p = in.parameters;
    const int n = static_cast<int>(in.series.size());
    const long long K = laserK(in.C, p);
    if (K < 0 || K > 2147483646) throw core::ZendralError("Range check error");
    LaserScanResult result;
    result.K = static_cast<int>(K);
    const int positions = result.K + 1;
    result.ScanTable = core::TMatrix(positions, n);
    const char sep = in.decimalSeparator;

    // The log takes the result file's name at the end, or as far as it got when an error stops the scan.
    core::LineWriter log(in.base + ".txt", core::LineWriter::Unfinished::KeepPartial);
    log.line("#######Final result#######");
    log.line("Start time: " + in.startText);
    log.line("Rad=" + std::to_string(p.Rad) + "; Position=" + std::to_string(p.Pos) +
             "; Step=" + std::to_string(p.Step));
    log.line(std::to_string(n) + " files");

    // The sphere's cells at every position, made once (the straightforward way makes a mask per position).
    std::vector<std::vector<size_t>> cells;
    if (!in.reference) {
        const std::vector<Offset> offsets = sphereOffsets(p.Rad);
        for (int s = 0; s < positions; ++s)
            cells.push_back(cellsFrom(offsets, s, p, in.C, in.R));
    }
    const CrossSection cross(in.R);

    auto work = [&](int f) {
        FrameScan scan;
        try {
            const Frame F = core::arrayfillfromfile(in.series[f], in.R, in.C);
            scan.stage = FrameScan::Normalised;
            const Frame G = arraydiv(arrayrest(F, in.baseline->ZeroFrame), in.baseline->NormFrame);
            scan.stage = FrameScan::Rebuilt;
            Volume V = in.reference ? datatranslate(G) : cross.rebuild(G);
            convolucion(V, scan.extremes, nullptr, in.reference);
            scan.stage = FrameScan::Convolved;
            if (in.sliceFile && !in.sliceFile(f).empty()) scan.slice = convolutionSliceText(V, sep);
            scan.sums.resize(static_cast<size_t>(positions));
            if (in.reference) {
                for (int s = 0; s < positions; ++s)
                    scan.sums[s] = sum3d(array4dmult(sphereMask(s, p, in.C, in.R), V));
            } else {
                // Only the sphere's cells can add anything: the rest add 0 × value, which is 0 unless
                // the value is infinite or NaN, and then the whole sum is NaN.
                size_t nonFinite = 0;
                for (size_t i = 0; i < V.size(); ++i)
                    nonFinite += std::isfinite(V.data()[i]) ? 0 : 1;
                for (int s = 0; s < positions; ++s) {
                    double sum = 0;
                    size_t inside = 0;
                    for (const size_t cell : cells[s]) {
                        const double value = V.data()[cell];
                        sum += 1.0 * value;
                        inside += std::isfinite(value) ? 0 : 1;
                    }
                    scan.sums[s] = nonFinite > inside ? NAN : sum;
                }
            }
            scan.stage = FrameScan::Summed;
        } catch (...) {
            scan.error = std::current_exception();
        }
        return scan;
    };

    auto consume = [&](int f, FrameScan& scan) {
        log.line("");
        log.line("File " + std::to_string(f));
        auto failAt = [&](FrameScan::Stage stage) {
            if (scan.error && scan.stage == stage) std::rethrow_exception(scan.error);
        };
        failAt(FrameScan::Read);
        log.line("Array filled");
        failAt(FrameScan::Normalised);
        log.line("Normalized");
        log.line("Fiber loaded");
        extremes.merge(scan.extremes);
        failAt(FrameScan::Rebuilt);
        if (in.sliceFile && !in.sliceFile(f).empty())
            core::writeWholeFile(in.sliceFile(f), scan.slice, core::WriteErrors::InputOutput);
        log.line("Convolution applied");
        log.line("Max=" + number(extremes.ConvMax, sep) + "; Min=" + number(extremes.ConvMin, sep));
        log.line("");
        failAt(FrameScan::Convolved);
        if (progress) progress->frameStart(f, n, result.K);
        for (int s = 0; s < positions; ++s) {
            const double v = scan.sums[s];
            result.ScanTable[result.K - s][n - 1 - f] = v;
            log.line("Added " + number(v, sep) + " to sum " + std::to_string(s) + "," + std::to_string(f));
            if (progress) progress->position(s);
        }
        if (progress) progress->frameEnd(f);
    };
    orderedParallel<FrameScan>(n, in.reference ? 1 : frameThreads(), work, consume);

    core::LineWriter data(in.base + "_OnlyData.txt");
    log.line("");
    log.line("#######Array#######");
    for (int c = 0; c < n; ++c) {
        std::string line;
        for (int r = 0; r < positions; ++r) {
            if (r > 0) line += "  ";
            line += number(result.ScanTable[r][c], sep);
            result.points.push_back({double(r), result.ScanTable[r][c], double(c)});
        }
        log.line(line);
        data.line(line);
    }
    data.close();
    log.line("");
    log.line("Finish time: " + (in.finishText ? in.finishText() : std::string()));
    log.close();
    return result;
}

} // namespace zendral::confocal
