/*
 * Tests the model's grid helpers: the band predicate `interval`, the initial field builders, the
 * dense diffusion systems `A01`/`A02`, the Gauss-Jordan solver and `AttachToMatrix`. It also
 * checks that the tridiagonal band solver and the explicit half step agree with dense results.
 * Each system is an n×(n+1) matrix whose last column is the right-hand side. `rowsOf` turns a
 * `TMatrix` into nested vectors, so that whole matrices compare in one `EXPECT_EQ` and print on
 * failure.
 */
#include "simulation/model/GridOperators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zendral::simulation;

namespace {

// Copies each row as the range [m[r], m[r] + cols), so it relies on `m[r]` pointing at `cols()`
// contiguous doubles.
std::vector<std::vector<double>> rowsOf(const TMatrix& m) {
    std::vector<std::vector<double>> out;
    for (int r = 0; r < m.rows(); ++r)
        out.emplace_back(m[r], m[r] + m.cols());
    return out;
}

// 35 gives 1, while both 36 and 0 give 0 with a start of 0 and 36. With the start at 106 and the
// second bound 36, every k from 0 to 199 gives 0.
TEST(GridOperators, Interval) {
    EXPECT_EQ(interval(36, 0, 36), 0);
    EXPECT_EQ(interval(35, 0, 36), 1);
    EXPECT_EQ(interval(0, 0, 36), 0);
    for (int k = 0; k < 200; ++k)
        EXPECT_EQ(interval(k, 106, 36), 0);
}

// The troponin field holds the value only strictly between its bounds: 1 and 4 fill columns 2 and
// 3. A left bound of 106 above a right bound of 36 leaves the whole 32×142 field at zero.
TEST(GridOperators, InitialFields) {
    EXPECT_EQ(rowsOf(Ini_matrix(2, 3, 0.5)),
              (std::vector<std::vector<double>>{{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}}));
    EXPECT_EQ(rowsOf(Ini_matrix_Trop(1, 6, 7, 1, 4)), (std::vector<std::vector<double>>{{0, 0, 7, 7, 0, 0}}));
    EXPECT_EQ(Ini_matrix_Trop(32, 142, 17.1, 106, 36), TMatrix(32, 142, 0.0));
}

// With λ = D·Dt/h² the interior axial row is −λ, 1+2λ, −λ. The end rows mirror their missing
// neighbour, so for λ = 0.5 that neighbour weighs −2λ = −1.
TEST(GridOperators, DiffusionSystems) {
    // D·Dt/h² = 0.5 and 1.
    EXPECT_EQ(rowsOf(A01(3, 0.5, 1, 1)),
              (std::vector<std::vector<double>>{{2, -1, 0, 0}, {-0.5, 2, -0.5, 0}, {0, -1, 2, 0}}));
    // For the radial system with λ = 1, the first row is 1+4λ = 5 and −4λ = −4. The middle row's
    // two neighbours differ (−0.5 and −1.5), and the last row mirrors with −2λ = −2.
    EXPECT_EQ(rowsOf(A02(3, 1, 1, 1)),
              (std::vector<std::vector<double>>{{5, -4, 0, 0}, {-0.5, 3, -1.5, 0}, {0, -2, 3, 0}}));
    // No diffusion: the identity.
    const TMatrix identity = A02(4, 0, 0.016, 0.01);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(identity[i][j], i == j ? 1.0 : 0.0);
    // One point: the neighbour lands in the right-hand-side column.
    EXPECT_EQ(rowsOf(A01(1, 0.5, 1, 1)), (std::vector<std::vector<double>>{{2, -1}}));
    // With n = 1 the matrix is 1×2, so the mirrored neighbour −4λ falls in the column that
    // otherwise holds the right-hand side.
    EXPECT_EQ(rowsOf(A02(1, 1, 1, 1)), (std::vector<std::vector<double>>{{5, -4}}));
}

// Solves 2x + y = 3 and x + 3y = 5, whose solution is x = 0.8 and y = 1.4 (1.6 + 1.4 = 3, 0.8 +
// 4.2 = 5).
TEST(GridOperators, GaussJordan) {
    TMatrix A(2, 3);
    A[0][0] = 2, A[0][1] = 1, A[0][2] = 3;
    A[1][0] = 1, A[1][1] = 3, A[1][2] = 5;
    const TArray x = Gauss_Jordan(A);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_DOUBLE_EQ(x[0], 0.8);
    EXPECT_DOUBLE_EQ(x[1], 1.4);
    TMatrix empty;
    EXPECT_TRUE(Gauss_Jordan(empty).empty());
    // A zero pivot gives infinities or NaN, no error.
    TMatrix singular(1, 2);
    // The 1×2 system 0·x = 1 has a zero pivot, so the division gives infinity.
    singular[0][1] = 1;
    EXPECT_TRUE(std::isinf(Gauss_Jordan(singular)[0]));
}

// The last argument picks column or row: false writes the values down column 1 from row 0, and
// true writes them along row 4 from column 0. Every other cell keeps its 9.
TEST(GridOperators, AttachToMatrix) {
    TMatrix M(5, 4, 9);
    AttachToMatrix(1, {1, 2, 3}, M, false);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(M[r][c], c == 1 && r < 3 ? r + 1 : 9) << r << "," << c;
    AttachToMatrix(4, {5, 6}, M, true);
    EXPECT_EQ(M[4][0], 5);
    EXPECT_EQ(M[4][1], 6);
    EXPECT_EQ(M[4][2], 9);
}

// The band solver and Gauss-Jordan solve the same systems.
TEST(GridOperators, BandSolverMatchesGaussJordan) {
    // Both orientations, including the single-point and two-point edge cases. The right-hand side
    // sin(0.3i) + 2 stays between 1 and 3, so the relative tolerance never shrinks towards zero.
    for (const bool radial : {false, true}) {
        for (const int n : {1, 2, 3, 32, 142}) {
            const double lambda = 0.78125; // the default calcium diffusion number
            const DiffusionOperator op =
                radial ? DiffusionOperator::radial(n, lambda) : DiffusionOperator::axial(n, lambda);
            std::vector<double> rhs(n);
            for (int i = 0; i < n; ++i)
                rhs[i] = std::sin(0.3 * i) + 2;
            TMatrix dense = denseSystem(op);
            for (int i = 0; i < n; ++i)
                dense[i][n] = rhs[i];
            const TArray expected = Gauss_Jordan(dense);
            // Solves in place: afterwards `rhs` holds the solution that is compared with the dense
            // result.
            TridiagonalSolver(op).solve(rhs.data(), 1);
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(rhs[i], expected[i], 1e-13 * std::fabs(expected[i])) << n << " " << i;
        }
    }
}

TEST(GridOperators, ExplicitHalfMirrorsTheImplicitHalf) {
    // A field linear in the line index with a mirrored end: the explicit half of the axial operator on
    // (1, 2, 4) gives 2λ·2 + (1-2λ)·1, λ·1 + (1-2λ)·2 + λ·4, 2λ·2 + (1-2λ)·4.
    const DiffusionOperator op = DiffusionOperator::axial(3, 0.25);
    const double field[3] = {1, 2, 4};
    double out[3];
    // Called once per line, with each call writing the single value of that line.
    for (int line = 0; line < 3; ++line)
        applyExplicit(op, field, 1, 1, line, 1, out + line, 1);
    // With λ = 0.25: out0 = 0.5·2 + 0.5·1 = 1.5, out1 = 0.25 + 1 + 1 = 2.25, out2 = 0.5·2 + 0.5·4
    // = 3.
    EXPECT_DOUBLE_EQ(out[0], 1.5);
    EXPECT_DOUBLE_EQ(out[1], 2.25);
    EXPECT_DOUBLE_EQ(out[2], 3.0);
}

} // namespace
