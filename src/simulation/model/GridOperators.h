#pragma once

#include "core/Matrix.h"

#include <cstddef>
#include <vector>

namespace zendral::simulation {

using core::TArray;
using core::TMatrix;

// A rows x cols field with every element equal to value.
TMatrix Ini_matrix(int rows, int cols, double value);
// A rows x cols field holding value in the columns strictly between Trop_left and Trop_right, 0 elsewhere.
TMatrix Ini_matrix_Trop(int rows, int cols, double value, int Trop_left, int Trop_right);
// 1 when a < x < b (both strict), else 0.
inline int interval(int x, int a, int b) {
    return a < x && x < b ? 1 : 0;
}

// The diffusion number D·Dt/h² of one direction.
double diffusionNumber(double D, double h, double Dt);

// The discrete diffusion operator L of one direction on a line of n points, times Dt:
//     (L u)[l] = lower[l]·u[l-1] - diag[l]·u[l] + upper[l]·u[l+1]
// The implicit half of a sweep solves (I - L) u = rhs, the explicit half applies (I + L).
struct DiffusionOperator {
    std::vector<double> lower, diag, upper;
    int size() const { return static_cast<int>(diag.size()); }

    // Along the fibre: second difference, mirrored at both ends.
    //     u[1] | u[0] u[1] ... u[n-2] u[n-1] | u[n-2]
    static DiffusionOperator axial(int n, double lambda);
    // Across the radius of the cylinder: the axis row takes the limit 2·d²/dr² (4λ), interior rows weigh
    // their neighbours by (2i∓1)/(2i), the surface row is mirrored.
    static DiffusionOperator radial(int n, double lambda);
};

// The dense augmented systems of order N (N rows of N+1 values, the last column for the right-hand side).
TMatrix A01(int N, double D, double h, double Dt);
TMatrix A02(int N, double D, double h, double Dt);
TMatrix denseSystem(const DiffusionOperator& op);

// Solves the augmented system A by Gauss-Jordan elimination without pivoting; A is left reduced.
TArray Gauss_Jordan(TMatrix& A);

// Writes vec into row idx (asRow) or column idx of M; returns M.
TMatrix& AttachToMatrix(int idx, const TArray& vec, TMatrix& M, bool asRow);

// The explicit half (I + L) on line l of a field whose lines lie lineStride apart and whose points along
// a line lie alongStride apart; writes count values to out, outStride apart.
void applyExplicit(const DiffusionOperator& op, const double* field, std::ptrdiff_t lineStride,
                   std::ptrdiff_t alongStride, int line, int count, double* out, std::ptrdiff_t outStride);

// The explicit half along the rows of a field of op.size() >= 2 columns, for every point of rows rows at
// once: out[i·cols + k] is what applyExplicit gives line (column) k at point (row) i, by the same
// operations, row by row through memory.
void applyExplicitAlongRows(const DiffusionOperator& op, const double* field, int rows, double* out);

// The implicit half (I - L) u = rhs solved in band form by elimination without pivoting; the
// elimination factors are computed once and reused for every line.
class TridiagonalSolver {
public:
    TridiagonalSolver() = default;
    explicit TridiagonalSolver(const DiffusionOperator& op);
    // x holds the right-hand side on entry and the solution on return; its values lie stride apart.
    void solve(double* x, std::ptrdiff_t stride) const { solveMany(x, stride, 0, 1); }
    // The same for several systems at once, the first values of two neighbouring systems systemStride
    // apart; each system is solved exactly as solve() would.
    void solveMany(double* x, std::ptrdiff_t stride, std::ptrdiff_t systemStride, int systems) const;

private:
    std::vector<double> sub_;      // coefficients below the diagonal
    std::vector<double> pivot_;    // diagonal after elimination
    std::vector<double> upperRed_; // coefficients above the diagonal divided by the pivot
};

} // namespace zendral::simulation
