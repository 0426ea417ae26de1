/*
 * Builds the finite-difference pieces of split-step diffusion. DiffusionOperator holds the three
 * bands of one direction's operator, scaled by λ = D·Dt/h². applyExplicit and
 * applyExplicitAlongRows apply the explicit half (I + L) to a row-major field. The implicit half
 * (I - L) u = rhs is solved either by TridiagonalSolver or densely by denseSystem followed by
 * Gauss_Jordan. The solver factors the operator once in its constructor, and solveMany reuses
 * those factors for any number of lines.
 */
#include "simulation/model/GridOperators.h"

namespace zendral::simulation {

using L = long double;

TMatrix Ini_matrix(int rows, int cols, double value) {
    return TMatrix(rows, cols, value);
}

// interval is strict, so the columns Trop_left and Trop_right themselves get 0.
TMatrix Ini_matrix_Trop(int rows, int cols, double value, int Trop_left, int Trop_right) {
    TMatrix m(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < cols; ++k)
            m[i][k] = interval(k, Trop_left, Trop_right) == 1 ? value : 0.0;
    return m;
}

double diffusionNumber(double D, double h, double Dt) {
    return static_cast<double>((L(D) * L(Dt)) / (L(h) * L(h)));
}

// In every row of n >= 2, lower plus upper equals diag, so a constant field is left unchanged. The
// doubled end neighbours stand in for the mirrored points.
DiffusionOperator DiffusionOperator::axial(int n, double lambda) {
    DiffusionOperator op;
    op.lower.assign(n, lambda);
    op.diag.assign(n, 2 * lambda);
    op.upper.assign(n, lambda);
    if (n > 0) {
        op.lower[0] = 0;
        op.upper[0] = 2 * lambda;
        if (n > 1) {
            op.lower[n - 1] = 2 * lambda;
            op.upper[n - 1] = 0;
        }
    }
    return op;
}

// For n >= 3, rows 1 … n-2 have lower plus upper equal to 2λ, the diagonal. Row 1, for example,
// gets λ/2 below and 3λ/2 above.
DiffusionOperator DiffusionOperator::radial(int n, double lambda) {
    DiffusionOperator op;
    op.lower.assign(n, 0);
    op.diag.assign(n, 2 * lambda);
    op.upper.assign(n, 0);
    if (n > 0) {
        op.diag[0] = 4 * lambda;
        op.upper[0] = 4 * lambda;
    }
    // Only interior rows; with n = 2 row 1 is set by the mirrored surface step below.
    for (int i = 1; i < n - 1; ++i) {
        const L twoI = 2 * i;
        op.lower[i] = static_cast<double>(L(lambda) * (twoI - 1) / twoI);
        op.upper[i] = static_cast<double>(L(lambda) * (twoI + 1) / twoI);
    }
    // The surface row's missing outer neighbour is mirrored onto u[n-2], doubling its weight.
    if (n > 1) op.lower[n - 1] = 2 * lambda;
    return op;
}

// The last column, the right-hand side, is left 0 for the caller to fill.
TMatrix denseSystem(const DiffusionOperator& op) {
    const int n = op.size();
    TMatrix A(n, n + 1);
    for (int i = 0; i < n; ++i) {
        if (i > 0) A[i][i - 1] = -op.lower[i];
        A[i][i] = 1 + op.diag[i];
        // With n = 1 the first row's neighbour lands in the right-hand-side column, which is overwritten.
        if (i + 1 < n || n == 1) A[i][i + 1] = -op.upper[i];
    }
    return A;
}

TMatrix A01(int N, double D, double h, double Dt) {
    return denseSystem(DiffusionOperator::axial(N, diffusionNumber(D, h, Dt)));
}

TMatrix A02(int N, double D, double h, double Dt) {
    return denseSystem(DiffusionOperator::radial(N, diffusionNumber(D, h, Dt)));
}

// Without pivoting, a pivot must not be zero. For the operators built here each row's 1+diag
// exceeds the sum of its off-diagonal magnitudes.
TArray Gauss_Jordan(TMatrix& A) {
    const int n = A.rows();
    TArray x(n);
    // Column by column, the pivot row's entry c is divided by the pivot and then eliminated from every
    // other row. Neither the pivot nor column p is written while pivot p is in use, so all divisions of
    // the pivot row can come first and each other row be swept once: the same operations on the same
    // values, in an order that walks memory row by row.
    for (int p = 0; p < n; ++p) {
        double* pivotRow = A[p];
        const L pivot = pivotRow[p];
        for (int c = p + 1; c <= n; ++c)
            pivotRow[c] = static_cast<double>(L(pivotRow[c]) / pivot);
        for (int r = 0; r < n; ++r) {
            if (r == p) continue;
            double* row = A[r];
            const L factor = row[p];
            for (int c = p + 1; c <= n; ++c)
                row[c] = static_cast<double>(L(row[c]) - factor * L(pivotRow[c]));
        }
    }
    // Column p of other rows is never cleared and pivot rows are never scaled at p, but column n
    // already holds the solution.
    for (int r = 0; r < n; ++r)
        x[r] = A[r][n];
    return x;
}

TMatrix& AttachToMatrix(int idx, const TArray& vec, TMatrix& M, bool asRow) {
    const int n = static_cast<int>(vec.size());
    for (int i = 0; i < n; ++i) {
        if (asRow)
            M[idx][i] = vec[i];
        else
            M[i][idx] = vec[i];
    }
    return M;
}

void applyExplicit(const DiffusionOperator& op, const double* field, std::ptrdiff_t lineStride,
                   std::ptrdiff_t alongStride, int line, int count, double* out, std::ptrdiff_t outStride) {
    const int last = op.size() - 1;
    const double* here = field + line * lineStride;
    const double centre = 1 - op.diag[line];
    // The end rows read only their one in-range neighbour, so no value outside the field is read.
    // The coefficient they skip, lower[0] or upper[last], is 0 for both operators.
    if (line == 0) {
        const double* next = here + lineStride;
        const double up = op.upper[0];
        for (int m = 0; m < count; ++m)
            out[m * outStride] = up * next[m * alongStride] + centre * here[m * alongStride];
    } else if (line == last) {
        const double* prev = here - lineStride;
        const double down = op.lower[last];
        for (int m = 0; m < count; ++m)
            out[m * outStride] = down * prev[m * alongStride] + centre * here[m * alongStride];
    } else {
        const double* prev = here - lineStride;
        const double* next = here + lineStride;
        const double down = op.lower[line];
        const double up = op.upper[line];
        for (int m = 0; m < count; ++m)
            out[m * outStride] =
                down * prev[m * alongStride] + centre * here[m * alongStride] + up * next[m * alongStride];
    }
}

// Needs n >= 2, since row ends read f[1] and f[n-2]. Each row is contiguous, so the stencil walks
// memory in order.
void applyExplicitAlongRows(const DiffusionOperator& op, const double* field, int rows, double* out) {
    const int n = op.size();
    const double* lower = op.lower.data();
    const double* diag = op.diag.data();
    const double* upper = op.upper.data();
    for (int i = 0; i < rows; ++i) {
        const double* f = field + static_cast<std::ptrdiff_t>(i) * n;
        double* o = out + static_cast<std::ptrdiff_t>(i) * n;
        o[0] = upper[0] * f[1] + (1 - diag[0]) * f[0];
        for (int k = 1; k < n - 1; ++k)
            o[k] = lower[k] * f[k - 1] + (1 - diag[k]) * f[k] + upper[k] * f[k + 1];
        o[n - 1] = lower[n - 1] * f[n - 2] + (1 - diag[n - 1]) * f[n - 1];
    }
}

// Forward elimination of the band: pivot_i = 1 + diag_i - sub_i·upperRed_{i-1}. For axial with n =
// 2, pivot_0 is 1+2λ and pivot_1 is 1+2λ - 4λ²/(1+2λ).
TridiagonalSolver::TridiagonalSolver(const DiffusionOperator& op) {
    const int n = op.size();
    sub_.resize(n);
    pivot_.resize(n);
    upperRed_.resize(n);
    for (int i = 0; i < n; ++i) {
        sub_[i] = -op.lower[i];
        // The last row has no upper neighbour, so its reduced upper coefficient is 0.
        const double above = i + 1 < n ? -op.upper[i] : 0.0;
        double pivot = 1 + op.diag[i];
        if (i > 0) pivot = pivot - sub_[i] * upperRed_[i - 1];
        pivot_[i] = pivot;
        upperRed_[i] = above / pivot;
    }
}

namespace {

// One elimination pass over all systems: x[i] := (x[i] - a·x[i-1]) / p, then later x[i] := x[i] - u·x[i+1].
// With neighbouring systems side by side in memory (systemStride 1) the inner loop runs over contiguous
// values.
template <class Op>
void acrossSystems(double* here, const double* other, std::ptrdiff_t systemStride, int systems, Op op) {
    // Both branches do the same arithmetic; the first only lets contiguous systems run in a plain
    // loop.
    if (systemStride == 1) {
        for (int s = 0; s < systems; ++s)
            here[s] = op(here[s], other[s]);
    } else {
        for (int s = 0; s < systems; ++s)
            here[s * systemStride] = op(here[s * systemStride], other[s * systemStride]);
    }
}

} // namespace

// A forward pass divides by the pivots and removes the sub-diagonal; a backward pass from n-2 down
// removes the reduced upper coefficients. solve calls this with systemStride 0 and one system.
void TridiagonalSolver::solveMany(double* x, std::ptrdiff_t stride, std::ptrdiff_t systemStride,
                                  int systems) const {
    const int n = static_cast<int>(pivot_.size());
    // An empty operator leaves x untouched.
    if (n == 0) return;
    const double first = pivot_[0];
    acrossSystems(x, x, systemStride, systems, [first](double v, double) { return v / first; });
    for (int i = 1; i < n; ++i) {
        const double a = sub_[i];
        const double p = pivot_[i];
        acrossSystems(x + i * stride, x + (i - 1) * stride, systemStride, systems,
                      [a, p](double v, double previous) { return (v - a * previous) / p; });
    }
    for (int i = n - 2; i >= 0; --i) {
        const double u = upperRed_[i];
        acrossSystems(x + i * stride, x + (i + 1) * stride, systemStride, systems,
                      [u](double v, double next) { return v - u * next; });
    }
}

} // namespace zendral::simulation
