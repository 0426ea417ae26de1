#include "../simulation/TempFolder.h"
#include "../support/ErrorOf.h"
#include "ApFormulas.h"

#include "actionpotential/model/ApRun.h"
#include "core/Errors.h"
#include "core/MemoryBudget.h"
#include "core/TextFile.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>

using namespace zendral;
using namespace zendral::actionpotential;

namespace {

ApParameters defaults() {
    return convertApParameters(defaultApTexts('.'), '.');
}

TEST(ApModel, WorkedValues) {
    EXPECT_EQ(temperatureFactor(22), 1.0);
    EXPECT_DOUBLE_EQ(temperatureFactor(32), 2.5);
    EXPECT_NEAR(thermalVoltage(22), 25.44, 0.01);
    EXPECT_NEAR(reversalPotential(22, 4, 156), -93.2, 0.05);
    EXPECT_NEAR(reversalPotential(22, 150, 24), 46.6, 0.05);
    EXPECT_NEAR(leakReversalPotential(22, 150, 4, 156), -85.1, 0.05);
    const CableCoefficients c = cableCoefficients(21, 0.0002, 150, 0.001, 0.01, 0.001, 0.5);
    EXPECT_DOUBLE_EQ(c.lambda, 0.03125);
    EXPECT_DOUBLE_EQ(c.gT, 1.5e-5);
    EXPECT_DOUBLE_EQ(c.beta, 8.0 / 45);
    EXPECT_DOUBLE_EQ(c.cN, 2.05);
    // Currents.
    EXPECT_EQ(Current_K(22, -50, 0, 4, 156, 0.0216), 0);
    EXPECT_DOUBLE_EQ(Current_K(22, -50, 0.5, 4, 4, 0.0216), 0.0216 * 0.0625 * -50);
}

TEST(ApModel, RatesAndTheirLimits) {
    const RateConstants k{0.0131, 0.288, 0.0081, 0.067, 1.38, 4.38};
    const GatingRates at = gatingRates(-40, 1, k);
    EXPECT_DOUBLE_EQ(at.alpha_n, 0.0131 * 7);
    const GatingRates near = gatingRates(-40 + 1e-9, 1, k);
    EXPECT_NEAR(near.alpha_n, 0.0131 * 7, 1e-9);
    EXPECT_DOUBLE_EQ(gatingRates(-46, 1, k).alpha_m, 0.288 * 10);
    EXPECT_NEAR(gatingRates(-46 - 1e-9, 2.5, k).alpha_m, 0.288 * 2.5 * 10, 1e-8);
    EXPECT_DOUBLE_EQ(gatingRates(-45, 1, k).beta_h, 4.38 / 2);
}

// The six rates at temperatures below, at and above 22 °C, against the rate table written out with its
// temperature factor; -46 and -40 mV are where an opening rate takes its limit.
TEST(ApModel, RatesFollowTheTemperature) {
    const RateConstants k{0.0131, 0.288, 0.0081, 0.067, 1.38, 4.38};
    for (const double T : {12.0, 22.0, 32.0, 37.5}) {
        for (const double V : {-90.0, -46.0, -45.0, -40.0, -12.5, 30.0}) {
            const GatingRates got = gatingRates(V, temperatureFactor(T), k);
            const GatingRates want = aptest::rates(V, T, k);
            const std::pair<double, double> pairs[] = {
                {got.alpha_n, want.alpha_n}, {got.beta_n, want.beta_n},   {got.alpha_m, want.alpha_m},
                {got.beta_m, want.beta_m},   {got.alpha_h, want.alpha_h}, {got.beta_h, want.beta_h}};
            for (int g = 0; g < 6; ++g)
                EXPECT_NEAR(pairs[g].first, pairs[g].second, 1e-13 * pairs[g].second)
                    << "T " << T << " V " << V << " rate " << g
                    << " (alpha_n beta_n alpha_m beta_m alpha_h beta_h)";
        }
    }
}

TEST(ApModel, CableMatrices) {
    const double l = 0.25, b = 8.0 / 45;
    // With λ = 0.25 (Δt = 0.008) the matrices of two and three nodes.
    const double dt = 0.008;
    const Tmatrix A2 = Matrix_CN_implicit(2, 0.0002, 150, 0.001, 0.01, dt, 0.5);
    const Tmatrix B2 = Matrix_CN_explicit(2, 0.0002, 150, 0.001, 0.01, dt, 0.5);
    EXPECT_DOUBLE_EQ(A2[0][0], 1 + 8 * l);
    EXPECT_DOUBLE_EQ(A2[0][1], -8 * l);
    EXPECT_DOUBLE_EQ(A2[1][0], -4 * l);
    EXPECT_DOUBLE_EQ(A2[1][1], 1 + 4 * l + 3 * l * b);
    EXPECT_DOUBLE_EQ(B2[0][0], 1 - 8 * l);
    EXPECT_DOUBLE_EQ(B2[1][1], 1 - 4 * l - 3 * l * b);
    const Tmatrix A3 = Matrix_CN_implicit(3, 0.0002, 150, 0.001, 0.01, dt, 0.5);
    const Tmatrix B3 = Matrix_CN_explicit(3, 0.0002, 150, 0.001, 0.01, dt, 0.5);
    EXPECT_DOUBLE_EQ(A3[1][0], -l);
    EXPECT_DOUBLE_EQ(A3[1][1], 1 + 4 * l);
    EXPECT_DOUBLE_EQ(A3[1][2], -3 * l);
    EXPECT_DOUBLE_EQ(B3[1][0], l);
    EXPECT_DOUBLE_EQ(B3[1][2], 3 * l);
    EXPECT_DOUBLE_EQ(A3[2][2], 1 + 4 * l + 2.5 * l * b);
    // Row sums of the default cable, and the inverse.
    const Tmatrix A = Matrix_CN_implicit(21, 0.0002, 150, 0.001, 0.01, 0.001, 0.5);
    const Tmatrix B = Matrix_CN_explicit(21, 0.0002, 150, 0.001, 0.01, 0.001, 0.5);
    const double mouth = 2.05 * 0.03125 * (8.0 / 45);
    for (int i = 0; i < 21; ++i) {
        double a = 0, bs = 0;
        for (int j = 0; j < 21; ++j)
            a += A[i][j], bs += B[i][j];
        EXPECT_NEAR(a, i < 20 ? 1 : 1 + mouth, 1e-15) << i;
        EXPECT_NEAR(bs, i < 20 ? 1 : 1 - mouth, 1e-15) << i;
    }
    const Tmatrix inv = Inverse_LU(21, A);
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j) {
            double sum = 0;
            for (int k = 0; k < 21; ++k)
                sum += A[i][k] * inv[k][j];
            EXPECT_NEAR(sum, i == j ? 1 : 0, 1e-14);
        }
    Tmatrix I(3, 3);
    for (int i = 0; i < 3; ++i)
        I[i][i] = 1;
    EXPECT_EQ(Inverse_LU(3, I), I);
}

// The product of two square matrices, summed in index order.
Tmatrix product(const Tmatrix& a, const Tmatrix& b) {
    const int N = a.rows();
    Tmatrix m(N, N);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            for (int k = 0; k < N; ++k)
                m[i][j] += a[i][k] * b[k][j];
    return m;
}

TEST(ApModel, CableStepAtRestMakesOnePass) {
    // A cable at rest with no surface drive from a lower potential: the first iterate may already be a
    // fixed point, and one pass is still made.
    const ApParameters p = defaults();
    const int N = 3;
    const Tmatrix A = Matrix_CN_implicit(N, p.Delta_R, p.R_access, p.C_m, p.G_L, p.Delta_T, p.sigma);
    const Tmatrix B = Matrix_CN_explicit(N, p.Delta_R, p.R_access, p.C_m, p.G_L, p.Delta_T, p.sigma);
    const Tmatrix Ainv = Inverse_LU(N, A);
    const Tmatrix M = product(Ainv, B);
    CableStepConstants c{p.Delta_R,
                         p.R_access,
                         150,
                         24,
                         4,
                         156,
                         0,
                         0,
                         0,
                         p.C_m,
                         {p.alpha_n, p.alpha_m, p.alpha_h, p.beta_n, p.beta_m, p.beta_h},
                         -85,
                         22,
                         p.Delta_T,
                         p.G_L,
                         p.sigma};
    const Tarray V(N, 0), I(N, 0), g(N, 0.5);
    int passes = 0;
    const Tmatrix R = Tubule_step(N, V, I, 0, c, g, g, g, Ainv, M, &passes);
    EXPECT_EQ(passes, 1);
    for (int j = 0; j < N; ++j) {
        EXPECT_NEAR(R[0][j], 0, 1e-12);
        EXPECT_EQ(R[1][j], 0); // no conductances
        EXPECT_GT(R[2][j], 0);
    }
}

// The largest difference between two result matrices relative to the largest value of the reference.
double relativeDifference(const Tmatrix& a, const Tmatrix& reference) {
    double difference = 0, scale = 0;
    for (int i = 0; i < a.rows(); ++i)
        for (int j = 0; j < a.cols(); ++j) {
            difference = std::max(difference, std::fabs(a[i][j] - reference[i][j]));
            scale = std::max(scale, std::fabs(reference[i][j]));
        }
    return difference / scale;
}

// One cable step by the tridiagonal solve is the dense step of Tubule_step to rounding: the same passes
// and values within a few units in the last place, on a cable in the middle of an action potential.
TEST(ApModel, TridiagonalCableStepIsTubuleStep) {
    const ApParameters p = defaults();
    for (const int N : {2, 21, 200}) {
        const double dr = 0.004 / (N - 1);
        const Tmatrix A = Matrix_CN_implicit(N, dr, p.R_access, p.C_m, p.G_L, p.Delta_T, p.sigma);
        const Tmatrix B = Matrix_CN_explicit(N, dr, p.R_access, p.C_m, p.G_L, p.Delta_T, p.sigma);
        const Tmatrix Ainv = Inverse_LU(N, A);
        const Tmatrix M = product(Ainv, B);
        const CableStepConstants c{dr,
                                   p.R_access,
                                   150,
                                   24,
                                   4,
                                   156,
                                   0.015,
                                   0.00864,
                                   0.000315,
                                   p.C_m,
                                   {p.alpha_n, p.alpha_m, p.alpha_h, p.beta_n, p.beta_m, p.beta_h},
                                   -85.1,
                                   22,
                                   p.Delta_T,
                                   p.G_L,
                                   p.sigma};
        CableNodes from(N), to(N);
        for (int j = 0; j < N; ++j) {
            const double x = double(j) / (N - 1); // from the axis at rest to the mouth depolarised
            from.V[j] = -90 + 110 * x * x;
            from.I[j] = -0.05 * x;
            from.n[j] = 0.3 + 0.2 * x;
            from.m[j] = 0.05 + 0.8 * x;
            from.h[j] = 0.6 - 0.4 * x;
        }
        TridiagonalCable cable(N, c);
        const int passes = cable.step(from, 20, to);
        int densePasses = 0;
        const Tmatrix R =
            Tubule_step(N, from.V, from.I, 20, c, from.n, from.m, from.h, Ainv, M, &densePasses);
        EXPECT_EQ(passes, densePasses) << N;
        const Tarray* rows[] = {&to.V, &to.I, &to.n, &to.m, &to.h};
        for (int row = 0; row < 5; ++row) {
            Tmatrix fast(1, N), dense(1, N);
            std::copy(rows[row]->begin(), rows[row]->end(), fast[0]);
            std::copy(R[row], R[row] + N, dense[0]);
            EXPECT_LE(relativeDifference(fast, dense), 1e-14) << N << " row " << row;
        }
    }
}

// One cable step, by either solver, at 22 °C and at 32 °C, against the step's equations written out here:
// each gate advances by the Crank-Nicolson form of dg/dt = α - (α + β)·g with the rates at the midpoint
// potential (V + V')/2, the temperature factor included; the currents are those of the new gates at the
// potentials the step started from; and the new potentials solve
// A·V' = B·V - (Δt/C_m)·(I_prev + I)/2 + K·e_mouth. Every parameter differs from the others and from the
// defaults, so that one routed to the wrong place shows.
TEST(ApModel, CableStepMeetsItsEquations) {
    const int N = 4;
    const double dr = 0.0003, R_access = 120, C_m = 0.0011, G_L = 0.012, dt = 0.002, sigma = 0.6;
    const double Vs = 20; // the surface drives the mouth
    const double C_Na_out = 140, C_Na_in = 12, C_K_out = 5, C_K_in = 150;
    const double G_Na_t = 0.015, G_K_t = 0.00864, G_Leak_t = 0.000315, E_L = -85.1;
    const RateConstants k{0.0131, 0.288, 0.0081, 0.067, 1.38, 4.38};

    const double gT = 0.003 * G_L * sigma;
    const double lambda = G_L * dt * 1e-6 * sigma / (4 * C_m * dr * dr);
    const double beta = 2 * dr / (R_access * gT);
    const double cN = (2.0 * N - 1) / (N - 1);
    const double K = 2 * lambda * beta * cN * Vs;
    // Row i of A·x (s = 1) or of B·x (s = -1).
    auto row = [&](double s, const Tarray& x, int i) {
        if (i == 0) return (1 + s * 8 * lambda) * x[0] - s * 8 * lambda * x[1];
        if (i == N - 1)
            return -s * 4 * lambda * x[N - 2] + (1 + s * 4 * lambda + s * cN * lambda * beta) * x[N - 1];
        return -s * (2.0 * i - 1) / i * lambda * x[i - 1] + (1 + s * 4 * lambda) * x[i] -
               s * (2.0 * i + 1) / i * lambda * x[i + 1];
    };
    auto advance = [dt](double alpha, double beta, double g) {
        const double half = dt * (alpha + beta) / 2;
        return dt * alpha / (1 + half) + g * (1 - half) / (1 + half);
    };

    for (const double T : {22.0, 32.0}) {
        const CableStepConstants c{dr,       R_access, C_Na_out, C_Na_in, C_K_out, C_K_in, G_Na_t, G_K_t,
                                   G_Leak_t, C_m,      k,        E_L,     T,       dt,     G_L,    sigma};
        CableNodes from(N);
        for (int j = 0; j < N; ++j) {
            const double x = double(j) / (N - 1); // from the axis at rest to the mouth depolarised
            from.V[j] = -90 + 70 * x * x;
            from.I[j] = -0.04 * x;
            from.n[j] = 0.3 + 0.2 * x;
            from.m[j] = 0.05 + 0.6 * x;
            from.h[j] = 0.6 - 0.3 * x;
        }
        for (const CableSolver solver : {CableSolver::Tridiagonal, CableSolver::DenseInverse}) {
            const char* way = solver == CableSolver::Tridiagonal ? "tridiagonal" : "dense";
            CableNodes to(N);
            if (solver == CableSolver::Tridiagonal) {
                TridiagonalCable(N, c).step(from, Vs, to);
            } else {
                const Tmatrix A = Matrix_CN_implicit(N, dr, R_access, C_m, G_L, dt, sigma);
                const Tmatrix Ainv = Inverse_LU(N, A);
                const Tmatrix M = product(Ainv, Matrix_CN_explicit(N, dr, R_access, C_m, G_L, dt, sigma));
                const Tmatrix R = Tubule_step(N, from.V, from.I, Vs, c, from.n, from.m, from.h, Ainv, M);
                Tarray* rows[] = {&to.V, &to.I, &to.n, &to.m, &to.h};
                for (int r = 0; r < 5; ++r)
                    std::copy(R[r], R[r] + N, rows[r]->begin());
            }
            for (int j = 0; j < N; ++j) {
                const GatingRates a = aptest::rates((from.V[j] + to.V[j]) / 2, T, k);
                const double n = advance(a.alpha_n, a.beta_n, from.n[j]);
                const double m = advance(a.alpha_m, a.beta_m, from.m[j]);
                const double h = advance(a.alpha_h, a.beta_h, from.h[j]);
                EXPECT_NEAR(to.n[j], n, 1e-12) << T << " °C " << way << " node " << j;
                EXPECT_NEAR(to.m[j], m, 1e-12) << T << " °C " << way << " node " << j;
                EXPECT_NEAR(to.h[j], h, 1e-12) << T << " °C " << way << " node " << j;
                const double V = from.V[j];
                const double I = G_Na_t * m * m * m * h * (V - aptest::reversal(T, C_Na_out, C_Na_in)) +
                                 G_K_t * n * n * n * n * (V - aptest::reversal(T, C_K_out, C_K_in)) +
                                 G_Leak_t * (V - E_L);
                EXPECT_NEAR(to.I[j], I, 1e-12) << T << " °C " << way << " node " << j;
                const double rhs =
                    row(-1, from.V, j) - dt / C_m * (from.I[j] + to.I[j]) / 2 + (j == N - 1 ? K : 0);
                EXPECT_NEAR(row(1, to.V, j), rhs, 1e-10) << T << " °C " << way << " node " << j;
            }
        }
    }
}

// The pulse covers the steps i with t_stim/Δt <= i <= (t_stim + duration)/Δt. Where Δt does not divide
// the times, the first step is the one after t_stim/Δt and the last the one before
// (t_stim + duration)/Δt; where it does, both ends belong to the pulse.
TEST(ApRun, StimulusEdges) {
    struct Case {
        double dt;
        int first, last;
    } cases[] = {
        {0.0003, 16667, 23333}, // 5/Δt = 16666.7, 7/Δt = 23333.3
        {0.0006, 8334, 11666},  // 8333.3 and 11666.7
        {0.25, 20, 28},         // 20 and 28 exactly
    };
    for (const Case& c : cases) {
        ApParameters p = defaults();
        p.Delta_T = c.dt;
        EXPECT_FALSE(inStimulus(p, c.first - 1)) << c.dt;
        EXPECT_TRUE(inStimulus(p, c.first)) << c.dt;
        EXPECT_TRUE(inStimulus(p, c.last)) << c.dt;
        EXPECT_FALSE(inStimulus(p, c.last + 1)) << c.dt;
    }
}

// Whole runs by the two solvers. On a 200-node cable they agree within 1e-12 of the potentials' size.
// The default run passes through the upstroke, which magnifies the rounding of either way: there the
// reference moves by up to 6E-12 of the potentials' size when only the order of its own sums is
// reversed, and the two agree within 1E-11.
TEST(ApRun, TridiagonalCableAgreesWithTheDenseInverse) {
    ApParameters many = defaults();
    many.Radius = 0.00398; // 199 spacings: 200 nodes
    many.Delta_R = 0.00002;
    many.t_stim = 0.5;
    many.Amplitude = 0.5;
    many.t_end = 3;
    struct Case {
        ApParameters p;
        double bar;
    };
    for (const Case& c : {Case{many, 1e-12}, Case{defaults(), 1e-11}}) {
        ApResults fast, dense;
        runActionPotential(c.p, fast, {}, CableSolver::Tridiagonal);
        runActionPotential(c.p, dense, {}, CableSolver::DenseInverse);
        ASSERT_EQ(fast.NodeCount, dense.NodeCount);
        ASSERT_EQ(fast.StepCount, dense.StepCount);
        EXPECT_LE(relativeDifference(fast.TubuleVoltage, dense.TubuleVoltage), c.bar) << fast.NodeCount;
        EXPECT_LE(relativeDifference(fast.SurfaceVoltage, dense.SurfaceVoltage), c.bar) << fast.NodeCount;
        EXPECT_GT(*std::max_element(dense.SurfaceVoltage[0], dense.SurfaceVoltage[0] + dense.StepCount + 1),
                  0)
            << "the membrane fires";
    }
}

TEST(ApRun, DefaultRun) {
    const ApParameters p = defaults();
    int NT = 0, N = 0;
    checkApRun(p, NT, N);
    EXPECT_EQ(NT, 35000);
    EXPECT_EQ(N, 21);
    EXPECT_FALSE(inStimulus(p, 4999));
    EXPECT_TRUE(inStimulus(p, 5000));
    EXPECT_TRUE(inStimulus(p, 6999));
    EXPECT_FALSE(inStimulus(p, 7000)); // 7/0.001 lies just below 7000 in extended precision

    ApResults r;
    int lastProgress = 0;
    runActionPotential(p, r, [&](int i) { lastProgress = i; });
    EXPECT_EQ(lastProgress, 35000);
    EXPECT_EQ(r.StepCount, 35000);
    EXPECT_EQ(r.NodeCount, 21);
    EXPECT_EQ(r.TubuleVoltage.rows(), 21);
    EXPECT_EQ(r.TubuleVoltage.cols(), 35001);
    EXPECT_EQ(r.Time.back(), 35.0);
    const double* surface = r.SurfaceVoltage[0];
    EXPECT_EQ(surface[0], -90);
    auto peakOf = [](const double* v, int n) { return int(std::max_element(v, v + n) - v); };
    const int surfacePeak = peakOf(surface, 35001);
    // It leaves rest during the stimulus, fires above 0 mV and comes back.
    EXPECT_GT(surfacePeak, 5000);
    EXPECT_LT(surfacePeak, 9000);
    EXPECT_GT(surface[surfacePeak], 0);
    EXPECT_LT(surface[35000], -85);
    // The cable follows inward: the mouth node first, the axis node later.
    const int mouthPeak = peakOf(r.TubuleVoltage[20], 35001);
    const int axisPeak = peakOf(r.TubuleVoltage[0], 35001);
    EXPECT_GT(mouthPeak, surfacePeak);
    EXPECT_GT(axisPeak, mouthPeak);
    EXPECT_GT(r.TubuleVoltage[20][mouthPeak], -40);
}

TEST(ApRun, CountsAndRefusals) {
    ApParameters p = defaults();
    int NT = 0, N = 0;
    p.t_end = 0.0025;  // 2.5 steps: halves to even
    p.Radius = 0.0005; // 2.5 node spacings: 2, plus the axis node
    checkApRun(p, NT, N);
    EXPECT_EQ(NT, 2);
    EXPECT_EQ(N, 3);

    p.t_end = 0.0004; // below half a step
    ApResults r;
    runActionPotential(p, r);
    EXPECT_EQ(r.StepCount, 0);
    EXPECT_EQ(r.SurfaceVoltage.cols(), 1);
    EXPECT_EQ(r.TubuleVoltage.rows(), 3);

    struct Case {
        std::function<void(ApParameters&)> change;
        const char* message;
    };
    const Case cases[] = {
        {[](auto& q) { q.Delta_T = 0; }, "Delta_T = 0: a run needs it greater than 0"},
        {[](auto& q) { q.C_m = -1; }, "C_m = -1: a run needs it greater than 0"},
        {[](auto& q) { q.R_access = NAN; }, "R_access = NAN: a run needs it greater than 0"},
        {[](auto& q) { q.t_end = -1; },
         "t_end = -1 and Delta_T = 0.001 give no step count from 0 to 2147483646"},
        {[](auto& q) { q.Radius = 0.0001; },
         "Radius = 0.0001 and Delta_R = 0.0002 give fewer than 2 cable nodes: a run needs at least 2"},
    };
    for (const Case& c : cases) {
        ApParameters q = defaults();
        c.change(q);
        ApResults kept;
        kept.StepCount = 7;
        EXPECT_EQ(errorOf([&] { runActionPotential(q, kept); }), c.message);
        EXPECT_EQ(kept.StepCount, 7); // nothing changed
    }
    auto texts = defaultApTexts('.');
    texts[0] = "0,001";
    EXPECT_EQ(errorOf([&] { convertApParameters(texts, '.'); }),
              "'0,001' is not a valid floating point value");
    EXPECT_EQ(defaultApTexts(',')[0], "0,001");
    // With the decimal comma, the default texts convert to the values of the parameter table; a point is
    // then no decimal mark.
    const ApParameters comma = convertApParameters(defaultApTexts(','), ',');
    for (const ApParameterDef& def : kApParameters)
        EXPECT_EQ(comma.*def.field, std::strtod(def.defaultText, nullptr)) << def.name;
    EXPECT_EQ(errorOf([&] { convertApParameters(defaultApTexts('.'), ','); }),
              "'0.001' is not a valid floating point value");
}

// A run that cannot get its memory is refused before anything changes, with a message naming the
// parameters and the memory; an earlier run's results and counts stay whole.
TEST(ApRun, ARunThatCannotFitChangesNothing) {
    ApParameters p = defaults();
    p.t_end = 0.002;
    ApResults r;
    runActionPotential(p, r);
    const ApResults earlier = r;

    const core::AvailableMemorySource machine = core::availableMemorySource();
    core::availableMemorySource() = [] { return std::uint64_t(1) << 20; }; // a machine that gives 1 MB
    ApParameters huge = defaults();
    huge.t_end = 2147483647;
    huge.Delta_T = 1;
    const std::string refusal = errorOf([&] { runActionPotential(huge, r); });
    const std::string tooLong = errorOf([&] { runActionPotential(defaults(), r); });
    core::availableMemorySource() = machine;

    EXPECT_EQ(refusal,
              "A run with t_end = 2147483647, Delta_T = 1, Radius = 0.004 and Delta_R = 0.0002 needs "
              "384.0 GB of memory, more than the 1.0 MB this machine can give");
    EXPECT_EQ(tooLong,
              "A run with t_end = 35, Delta_T = 0.001, Radius = 0.004 and Delta_R = 0.0002 needs 6.4 MB "
              "of memory, more than the 1.0 MB this machine can give");
    EXPECT_EQ(r.StepCount, 2);
    EXPECT_EQ(r.NodeCount, 21);
    EXPECT_EQ(r.TubuleVoltage, earlier.TubuleVoltage);
    EXPECT_EQ(r.SurfaceVoltage, earlier.SurfaceVoltage);
    EXPECT_EQ(r.Time, earlier.Time);
}

// A cable that does not settle ends the run with the steps done before it.
TEST(ApRun, UnsettledCableKeepsTheStepsBefore) {
    ApParameters p = defaults();
    p.Delta_T = 0.2;
    p.t_end = 2;
    ApResults r;
    EXPECT_EQ(errorOf([&] { runActionPotential(p, r); }),
              "The tubular cable did not settle at step 8 within 1000 passes; the run stops there");
    p.t_end = 1.4; // the seven steps that settled
    ApResults seven;
    runActionPotential(p, seven);
    EXPECT_EQ(r.StepCount, 7);
    EXPECT_EQ(r.TubuleVoltage, seven.TubuleVoltage);
    EXPECT_EQ(r.SurfaceVoltage, seven.SurfaceVoltage);
    EXPECT_EQ(r.Time, seven.Time);
}

TEST(ApFiles, Layouts) {
    TempFolder folder;
    ApParameters p = defaults();
    p.t_end = 0.002;
    ApResults r;
    runActionPotential(p, r);
    auto texts = defaultApTexts('.');
    const std::string base = (folder / "AP.txt").string();
    saveApFiles(base, r, texts, '.');
    const std::string ts = core::readWholeFile(base + "_ts.txt");
    const std::string m = core::readWholeFile(base + "_m.txt");
    EXPECT_EQ(std::count(ts.begin(), ts.end(), '\n'), 3);
    std::string rest;
    for (int j = 0; j < 21; ++j)
        rest += "-90\t";
    EXPECT_EQ(ts.substr(0, rest.size() + 2), rest + "\r\n");
    EXPECT_EQ(m.substr(0, 6), "-90\t\r\n");
    EXPECT_EQ(std::count(m.begin(), m.end(), '\t'), 3);

    texts[1] = "edited";
    const std::string parameters = apParameterFileText(texts);
    const std::string head =
        "##########AP Parameters ##########\r\nDelta_T(ms) 0.001\r\nt_end(ms) edited\r\n";
    EXPECT_EQ(parameters.substr(0, head.size()), head);
    EXPECT_NE(parameters.find("\r\nTemp (\xBA"
                              "C) 22\r\n"),
              std::string::npos);
    EXPECT_EQ(parameters.substr(parameters.size() - 21), "C_M (mF/cm^2) 0.001\r\n");
    EXPECT_EQ(std::count(parameters.begin(), parameters.end(), '\n'), 31);
    EXPECT_NE(parameters.find("\r\nalp_h (1/,ms) 0.0081\r\n"), std::string::npos);
    EXPECT_NE(parameters.find("\r\nAccess Ressitance (Ohm/cm^2) 150\r\n"), std::string::npos);
}

} // namespace
