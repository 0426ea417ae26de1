// The action-potential run checked against what its equations promise rather than against its own code:
// a state with no current stays put, the passive cable meets its closed form, refining the cable
// converges, and the default run is pinned so that a change of any coefficient shows.

#include "ApFormulas.h"

#include "actionpotential/model/ApRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zendral::actionpotential;

namespace {

ApParameters defaults() {
    return convertApParameters(defaultApTexts('.'), '.');
}

double peakOf(const ApResults& r) {
    const double* surface = r.SurfaceVoltage[0];
    return *std::max_element(surface, surface + r.StepCount + 1);
}

// With no conductance and no stimulus no current flows anywhere: the surface and every node of the cable
// stay at their common potential, whatever the cable's length and whichever way it is solved.
TEST(ApPhysics, NoCurrentNoChange) {
    for (const int N : {2, 3, 21}) {
        for (const CableSolver solver : {CableSolver::Tridiagonal, CableSolver::DenseInverse}) {
            ApParameters p = defaults();
            p.G_Na = p.G_K = p.G_Leak = 0;
            p.Amplitude = p.zero_level = 0;
            p.Radius = (N - 1) * p.Delta_R;
            p.t_end = 1; // 1,000 steps
            ApResults r;
            runActionPotential(p, r, {}, solver);
            ASSERT_EQ(r.NodeCount, N);
            ASSERT_EQ(r.StepCount, 1000);
            double drift = 0;
            for (int i = 0; i <= r.StepCount; ++i) {
                drift = std::max(drift, std::fabs(r.SurfaceVoltage[0][i] + 90));
                for (int j = 0; j < N; ++j)
                    drift = std::max(drift, std::fabs(r.TubuleVoltage[j][i] + 90));
            }
            EXPECT_LE(drift, 1e-12) << "N " << N
                                    << (solver == CableSolver::Tridiagonal ? " tridiagonal" : " dense");
        }
    }
}

// The steady state of a passive fibre (leak only) under a constant stimulus, in closed form. In the cable
// C_m·∂V/∂t = D·(1/r)·∂(r·∂V/∂r)/∂r - G_t·(V - E_L) with D = G_L·σ·1E-6, so at rest
// V(r) = E_L + a·I0(r/ℓ), ℓ² = D/G_t; at the mouth the lumen current leaves through the access
// resistance, ∂V/∂r(R) = -(V(R) - V_s)/(R_access·gT), gT = 0.003·G_L·σ. The surface balances its leak,
// the stimulus and the access current: G_Leak·(V_s - E_L) - Stim + (V_s - V(R))/R_access = 0.
struct PassiveSteadyState {
    double surface;
    double cable(double r) const { return E_L + a * std::cyl_bessel_i(0.0, r / ell); }
    double E_L, a, ell;
};

PassiveSteadyState passiveSteadyState(const ApParameters& p) {
    const double E_L = leakReversalPotential(p.Temperature, p.C_Na_out, p.C_K_out, p.C_K_in);
    const double ell = std::sqrt(p.G_L * p.sigma * 1e-6 / (p.eta_Leak * p.G_Leak));
    const double g = 1 / (p.R_access * 0.003 * p.G_L * p.sigma);
    const double x = p.Radius / ell;
    const double i0 = std::cyl_bessel_i(0.0, x), i1 = std::cyl_bessel_i(1.0, x);
    // V(R) - E_L = phi·(V_s - E_L)
    const double phi = g * i0 / (i1 / ell + g * i0);
    const double surface = E_L + p.zero_level / (p.G_Leak + (1 - phi) / p.R_access);
    return {surface, E_L, (surface - E_L) * g / (i1 / ell + g * i0), ell};
}

TEST(ApPhysics, PassiveFibreReachesTheClosedFormSteadyState) {
    for (const double dt : {1e-3, 2.5e-4}) {
        ApParameters p = defaults();
        p.G_Na = p.G_K = 0;
        p.Amplitude = p.zero_level; // a constant stimulus
        p.t_end = 50;
        p.Delta_T = dt;
        const PassiveSteadyState expected = passiveSteadyState(p);
        ApResults r;
        runActionPotential(p, r);
        const int last = r.StepCount;
        EXPECT_NEAR(r.SurfaceVoltage[0][last], expected.surface, 1e-3) << dt;
        for (int j = 0; j < r.NodeCount; ++j)
            EXPECT_NEAR(r.TubuleVoltage[j][last], expected.cable(j * p.Delta_R), 1e-3) << dt << " node " << j;
    }
    // The figures the closed form gives with the default values, as a check of the closed form itself.
    ApParameters p = defaults();
    const PassiveSteadyState expected = passiveSteadyState(p);
    EXPECT_NEAR(expected.surface, -90.8073, 1e-4);
    EXPECT_NEAR(expected.cable(p.Radius), -89.6515, 1e-4);
}

// Halving the node spacing, the fibre keeps firing and the surface peak converges: each change is
// smaller than the one before.
TEST(ApPhysics, RefiningTheCableConverges) {
    std::vector<double> peaks;
    for (const double dr : {0.0004, 0.0002, 0.0001, 0.00005}) {
        ApParameters p = defaults();
        p.Delta_R = dr;
        ApResults r;
        runActionPotential(p, r);
        peaks.push_back(peakOf(r));
        EXPECT_GT(peaks.back(), 20) << "Delta_R " << dr << " fires";
    }
    for (size_t k = 2; k < peaks.size(); ++k)
        EXPECT_LT(std::fabs(peaks[k] - peaks[k - 1]), std::fabs(peaks[k - 1] - peaks[k - 2])) << k;
}

// Away from 22 °C, at time steps that do not divide the pulse's times, the run follows its equations step
// by step. The surface membrane is integrated here by its predictor-corrector step, with the rates and
// their temperature factor written out, the stimulus on the steps of the pulse, and the access current to
// the mouth potential the run's cable reached; the cable (whose step meets its own equations, see the
// model tests) is stepped here from its resting state with the tubular conductances and the leak reversal
// potential worked out here, driven by the surface potential of the step before. At 32 °C the faster gates
// keep the fibre from firing; at 12 °C it fires.
TEST(ApPhysics, RunFollowsItsStepsAtOtherTemperatures) {
    struct Case {
        double T, dt;
        int first, last; // the pulse's steps: 5/Δt <= i <= 7/Δt
        bool fires;
    } cases[] = {
        {32, 0.0003, 16667, 23333, false},
        {12, 0.0006, 8334, 11666, true},
    };
    for (const Case& c : cases) {
        ApParameters p = defaults();
        p.Temperature = c.T;
        p.Delta_T = c.dt;
        p.t_end = 15;
        ApResults r;
        runActionPotential(p, r);
        const int NT = r.StepCount, N = r.NodeCount;
        ASSERT_EQ(NT, std::lround(15 / c.dt));

        const RateConstants k{p.alpha_n, p.alpha_m, p.alpha_h, p.beta_n, p.beta_m, p.beta_h};
        const double E_Na = aptest::reversal(c.T, p.C_Na_out, p.C_Na_in);
        const double E_K = aptest::reversal(c.T, p.C_K_out, p.C_K_in);
        const double E_L = aptest::thermalVoltage(c.T) * std::log((0.01 * p.C_Na_out + p.C_K_out) / p.C_K_in);
        auto ionic = [&](double V, double n, double m, double h, double gNa, double gK, double gLeak) {
            return gNa * m * m * m * h * (V - E_Na) + gK * n * n * n * n * (V - E_K) + gLeak * (V - E_L);
        };
        auto stim = [&](int i) { return c.first <= i && i <= c.last ? p.Amplitude : p.zero_level; };
        auto slope = [](double alpha, double beta, double g) { return alpha - (alpha + beta) * g; };

        double V = p.V_Res;
        GatingRates a = aptest::rates(V, c.T, k);
        double n = a.alpha_n / (a.alpha_n + a.beta_n), m = a.alpha_m / (a.alpha_m + a.beta_m),
               h = a.alpha_h / (a.alpha_h + a.beta_h);
        double Itot = ionic(V, n, m, h, p.G_Na, p.G_K, p.G_Leak) - stim(0);

        const double G_Na_t = p.eta_Na * p.G_Na, G_K_t = p.eta_K * p.G_K, G_Leak_t = p.eta_Leak * p.G_Leak;
        TridiagonalCable cable(N, {p.Delta_R, p.R_access, p.C_Na_out, p.C_Na_in, p.C_K_out, p.C_K_in, G_Na_t,
                                   G_K_t, G_Leak_t, p.C_m, k, E_L, c.T, c.dt, p.G_L, p.sigma});
        CableNodes now(N), next(N);
        for (int j = 0; j < N; ++j) {
            now.V[j] = p.V_Res;
            now.n[j] = n, now.m[j] = m, now.h[j] = h;
            now.I[j] = ionic(p.V_Res, n, m, h, G_Na_t, G_K_t, G_Leak_t);
        }

        double surfaceGap = 0, cableGap = 0;
        const double dt = c.dt;
        for (int i = 1; i <= NT; ++i) {
            const double k1n = slope(a.alpha_n, a.beta_n, n), k1m = slope(a.alpha_m, a.beta_m, m),
                         k1h = slope(a.alpha_h, a.beta_h, h), k1V = -Itot / p.C_m;
            const double np = n + dt * k1n, mp = m + dt * k1m, hp = h + dt * k1h, Vp = V + dt * k1V;
            const GatingRates ap = aptest::rates(Vp, c.T, k);
            n += dt * (k1n + slope(ap.alpha_n, ap.beta_n, np)) / 2;
            m += dt * (k1m + slope(ap.alpha_m, ap.beta_m, mp)) / 2;
            h += dt * (k1h + slope(ap.alpha_h, ap.beta_h, hp)) / 2;

            cable.step(now, V, next);
            std::swap(now, next);
            for (int j = 0; j < N; ++j)
                cableGap = std::max(cableGap, std::fabs(now.V[j] - r.TubuleVoltage[j][i]));

            const double Iacc = (V - r.TubuleVoltage[N - 1][i]) / p.R_access;
            Itot = ionic(Vp, n, m, h, p.G_Na, p.G_K, p.G_Leak) - stim(i) + Iacc;
            V += dt * (k1V - Itot / p.C_m) / 2;
            surfaceGap = std::max(surfaceGap, std::fabs(V - r.SurfaceVoltage[0][i]));
            a = aptest::rates(V, c.T, k);
        }
        EXPECT_LE(surfaceGap, 1e-9) << c.T << " °C";
        EXPECT_LE(cableGap, 1e-9) << c.T << " °C";
        EXPECT_EQ(peakOf(r) > 0, c.fires) << c.T << " °C: peak " << peakOf(r);
    }
}

// The default run at a few times before, on and after the peak: the surface, the axis node and the
// mouth node. An independent re-implementation of the scheme agrees with these to 1E-10 mV.
TEST(ApPhysics, DefaultRunPinned) {
    ApResults r;
    runActionPotential(defaults(), r);
    struct Row {
        int step;
        double surface, axis, mouth;
    };
    const Row table[] = {
        {4000, -90.9303868045461, -88.8232850507702, -89.7827488492572},
        {6000, -72.3729898954494, -85.2612390483995, -79.5395148739882},
        {7224, 24.3852188111358, -75.7601625935754, -36.410584916891},
        {10000, -66.8187653710333, -57.4818037940915, -61.8698521731767},
        {20000, -90.4269410900459, -88.2654630836742, -89.2505939758749},
        {35000, -90.7953213974272, -88.673787145354, -89.6400715126718},
    };
    for (const Row& row : table) {
        EXPECT_NEAR(r.SurfaceVoltage[0][row.step], row.surface, 1e-9) << row.step;
        EXPECT_NEAR(r.TubuleVoltage[0][row.step], row.axis, 1e-9) << row.step;
        EXPECT_NEAR(r.TubuleVoltage[20][row.step], row.mouth, 1e-9) << row.step;
    }
    const double* surface = r.SurfaceVoltage[0];
    EXPECT_EQ(std::max_element(surface, surface + r.StepCount + 1) - surface, 7224) << "the peak's step";
}

} // namespace
