#pragma once

#include "confocal/model/Frames.h"
#include "confocal/model/PointSpread.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zendral::confocal {

// The sizes of a blur of a volume of Nx × Na × Na cells: the lower halves end at Hx and Ha, a block of
// lines holds L = Ha + 1 lines side by side, stored Lp apart (L rounded up to whole vectors).
struct BlurShape {
    int Nx = 0, Na = 0, Hx = 0, Ha = 0, L = 0, Lp = 0;
    BlurShape() = default;
    BlurShape(int nx, int na);
};

// The point-spread blur of convolucion, computed so that no pass stores more than the next one reads.
//
// Every pass computes the lines whose two other indices lie in their lower halves and copies each result
// line to its mirror images, so after a pass each cell equals a cell of the lower quarter (the lower
// halves of the other two indices). The next pass reads only such cells, so each pass keeps just its
// lower quarter: the edge-extended volume for a ≤ Ha, b ≤ Hb (all x), the X pass for x ≤ Hx, a ≤ Ha,
// b ≤ Hb, the Y pass likewise, the Z pass for x ≤ Hx, a ≤ Ha (all b); the outputs a pass computes outside
// its quarter add only to the extremes. The lines of a block lie side by side, so the taps run over
// whole vectors, each cell with the same additions in the same order as the line-by-line way.
//
// The edge extension fills a slice's empty cells from cells of the same slice; which cell fills which
// depends only on which cells are empty, so it is worked out once per pattern of empty cells (slices of
// a fibre volume mostly share one) and then applied by copying.
//
// The lines along x of a fibre volume are rows of its frame (or zeros), so most lines of the X pass hold
// the same values as others: each distinct line is blurred once and the others take its result, with the
// same partial sums and so the same extremes. Those lines and their results lie in the room of the Y
// pass's quarter, which nothing uses before the Y pass; when they do not fit there, the X pass takes every
// line.
//
// One Blur keeps its buffers from call to call (one per thread).
class Blur {
public:
    // The most bytes a new blur allocates while it works, besides the volume: of a volume of nx × na × na
    // cells, or (ofFrame) of the fibre volume of a frame with na/2 rows and nx columns. A blur that goes on
    // to volumes of the same size allocates nothing more.
    static std::uint64_t workingBytes(int nx, int na, bool ofFrame);

    // Blurs v in place, with the same bytes and extremes as the line-by-line way. Needs na() == nb().
    void volume(Volume& v, ConvolutionExtremes& e, ConvolutionProgress* progress = nullptr);

    // Blurs the fibre volume cross.rebuild(G) without making it; read its cells with value(ref(...)).
    void frame(const Frame& G, const CrossSection& cross, ConvolutionExtremes& e);

    // Where a cell of the volume blurred by frame() is kept: a place of the kept quarter, and the frame
    // cell that decides whether the volume's cell was empty (-1: a cell the rebuild leaves empty).
    struct CellRef {
        std::size_t value;
        std::ptrdiff_t source;
    };
    static CellRef ref(const BlurShape& shape, const CrossSection& cross, int C, int x, int a, int b);
    double value(const CellRef& r) const {
        const double z = kept_[r.value];
        return r.source >= 0 && support_[static_cast<std::size_t>(r.source)] ? z : z * 0.0;
    }
    const BlurShape& shape() const { return s_; }
    // How many cells of the volume blurred by frame() are infinite or NaN.
    std::uint64_t nonFiniteCells() const { return nonFinite_; }

private:
    void reshape(int nx, int na);
    void buildMap(const std::uint64_t* pattern);
    void extendSlice(int x, const double* slice, const std::uint64_t* pattern);
    bool passXOverDistinctLines();
    double* roomForLines(std::size_t M);
    void blurLines(int M, const int* lineLane);
    void mirroredRows(const double* block, int n, int h);
    // The X pass (unless xDone: the X pass's quarter and extremes are there already), the Y and the Z
    // pass; sink(x, rows) takes the Z pass's rows of slice x.
    template <class Sink>
    void passes(ConvolutionExtremes& e, ConvolutionProgress* progress, Sink sink, bool xDone);

    BlurShape s_;
    std::vector<double> kept_;   // the edge-extended quarter [x][a][lane b], later the Z pass [x][b][lane a]
    std::vector<double> xq_;     // the X pass [x][a][lane b]
    std::vector<double> yq_;     // the Y pass [x][b][lane a]
    std::vector<double> rows_;   // output rows of one block
    std::vector<double> turned_; // the same turned
    std::vector<const double*> in_;
    std::vector<double*> out_;
    std::vector<int> scratch_;
    // Patterns of non-empty cells of a slice are bits, a slice's bits starting at a whole word.
    std::size_t words_ = 0;
    // The edge extension of one slice: which cell of the slice each cell of its lower quarter takes, for
    // the pattern mapPattern_.
    std::vector<int> map_, source_;
    std::vector<std::uint8_t> filled_;
    std::vector<std::uint64_t> mapPattern_, pattern_;
    bool mapValid_ = false;
    std::vector<double> slice_;
    // Of a volume: the first and last non-empty x of every line along x, the non-empty cells of each slice.
    std::vector<long long> first_, last_;
    std::vector<std::uint64_t> cells_;
    // Of a frame: the frame extended along x, by column ([x][row], a zero after the last row), which of
    // its cells are not empty, and which row each cell of a quarter takes when no used row is empty.
    std::vector<double> columns_;
    std::vector<std::uint8_t> support_;
    std::vector<int> rowMap_;
    int rowMapRows_ = -1;
    // The distinct rows the quarter's cells take, and each row's place among them (-1: none).
    std::vector<int> laneRows_, laneOfRow_, lineLane_;
    // The distinct lines along x of the quarter: a hash of each, their order, each line's place.
    std::vector<std::uint64_t> hashes_;
    std::vector<int> order_, laneOfLine_, distinctLines_;
    std::vector<std::uint8_t> full_;  // slices where every used row is non-empty
    double highest_ = 0, lowest_ = 0; // the extremes of the passes so far
    std::uint64_t nonFinite_ = 0;
};

} // namespace zendral::confocal
