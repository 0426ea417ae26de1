#include "simulation/model/BufferEquations.h"
#include "simulation/model/CalciumEquation.h"
#include "simulation/model/RestingEquilibria.h"
#include "simulation/model/RyR.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace zendral;
using namespace zendral::simulation;

namespace {

TEST(CalciumEquation, ReleaseWaveform) {
    const SimulationParameters p;
    EXPECT_EQ(ReleaseFlux(p, 0), 0);
    EXPECT_NEAR(ReleaseFlux(p, 0.5), -0.98, 0.01);
    EXPECT_NEAR(ReleaseFlux(p, 3), -0.46, 0.01);
    double extreme = 0, at = 0;
    for (int i = 1; i <= 500; ++i) {
        const double J = ReleaseFlux(p, i * 0.01);
        if (J < extreme) extreme = J, at = i * 0.01;
    }
    EXPECT_NEAR(extreme, -2.95, 0.01);
    EXPECT_NEAR(at, 1.11, 0.02);
}

TEST(CalciumEquation, PumpFactor) {
    EXPECT_EQ(intervalVmax(50, 106, 36, 0), 1.0);
    EXPECT_EQ(intervalVmax(50, 106, 36, 2), 1.0);
    for (int k = 0; k < 142; ++k)
        EXPECT_EQ(intervalVmax(k, 106, 36, 1), 0.1);
    EXPECT_EQ(intervalVmax(35, 36, 106, 1), 0.1);
    EXPECT_EQ(intervalVmax(36, 36, 106, 1), 1.0);
    EXPECT_EQ(intervalVmax(106, 36, 106, 1), 1.0);
    EXPECT_EQ(intervalVmax(107, 36, 106, 1), 0.1);
}

TEST(CalciumEquation, ReactionsCancel) {
    TMatrix C(2, 2, 0.3), B(2, 2, 4.5);
    C[1][1] = 7;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(WP(r, c, 0.01, 125, 0.17, 5.6, C, B) + WPq(r, c, 0.01, 125, 0.17, 5.6, C, B), 0.0);
    // Dt·(koff·B - kon·C·(Btot - B))
    EXPECT_NEAR(WP(0, 0, 0.01, 125, 0.17, 5.6, C, B), 0.01 * (5.6 * 4.5 - 0.17 * 0.3 * 120.5), 1e-15);
    // kon = 0: the buffer only releases.
    EXPECT_DOUBLE_EQ(WPq(0, 0, 0.01, 125, 0, 5.6, C, B), -0.01 * 5.6 * 4.5);
}

TEST(CalciumEquation, ReleaseBands) {
    struct Case {
        int Nshell;
        std::vector<int> x, r; // columns of the band around T = 46
    };
    const Case cases[] = {
        {1, {46}, {46}},
        {2, {46, 47}, {46}},
        {3, {45, 46, 47}, {45, 46, 47}},
        {4, {44, 45, 46, 47}, {45, 46, 47}},
        {6, {44, 45, 46, 47, 48, 49}, {44, 45, 46, 47, 48}},
        {0, {}, {}},
        {-1, {}, {}},
    };
    for (const Case& c : cases) {
        SimulationParameters p;
        p.Nshell = c.Nshell;
        std::vector<int> x, r;
        for (int k = 30; k < 70; ++k) {
            if (inReleaseBandX(p, k)) x.push_back(k);
            if (inReleaseBandR(p, k)) r.push_back(k);
        }
        EXPECT_EQ(x, c.x) << "Nshell " << c.Nshell;
        EXPECT_EQ(r, c.r) << "Nshell " << c.Nshell;
    }
}

// Fields of a small grid at the resting state of the defaults.
struct Rest {
    SimulationParameters p;
    RestingValues rest;
    TMatrix C, egta, dye, atp, par, trop;
    explicit Rest(int Nr = 4, int Nx = 6) {
        p.Nr = Nr;
        p.Nx = Nx;
        RunLog log;
        rest = computeRestingState(p, log);
        C = TMatrix(Nr, Nx, p.RestingCa);
        egta = TMatrix(Nr, Nx, rest.CaEGTA0);
        dye = TMatrix(Nr, Nx, rest.CaOGB0);
        atp = TMatrix(Nr, Nx, rest.CaATP0);
        par = TMatrix(Nr, Nx, rest.CaPar0);
        trop = TMatrix(Nr, Nx, rest.CaTrop0);
    }
    CalciumInputs inputs(int flag) const {
        return {&C,
                {double(p.C_EGTA), p.Kcon_EGTA, p.Kcoff_EGTA, &egta, flag},
                {double(p.C_OGB5N), p.Kcon_OGB5N, p.Kcoff_OGB5N, &dye, flag},
                {rest.atpAvailableToCalcium(), p.Kcon_ATP, double(p.Kcoff_ATP), &atp, flag},
                {rest.parvalbuminAvailableToCalcium(), p.Kcon_Parvalbumin, p.Kcoff_Parvalbumin, &par, flag},
                {double(p.C_Troponin), p.Kcon_Troponin, p.Kcoff_Troponin, &trop, flag}};
    }
};

TEST(CalciumEquation, UniformFieldAwayFromTheSurface) {
    // With every buffer off, a uniform field gives a right-hand side equal to it off the surface row,
    // whatever the buffers' fields hold.
    Rest r;
    const auto radial = DiffusionOperator::radial(r.p.Nr, diffusionNumber(r.p.D1, r.p.Dr, r.p.Dt));
    const auto axial = DiffusionOperator::axial(r.p.Nx, diffusionNumber(r.p.D1, r.p.Dx, r.p.Dt));
    core::Random32 random(3);
    std::vector<double> rhs(r.p.Nx);
    for (int j = 0; j < r.p.Nr - 1; ++j) {
        U_eq1(r.p, j, 5, radial, r.inputs(0), random, rhs.data());
        for (double v : rhs)
            EXPECT_NEAR(v, 0.1, 1e-15);
    }
    EXPECT_EQ(random.seed(), 3u); // no draws away from the surface
    U_eq2(r.p, 2, 5, axial, r.inputs(0), random, rhs.data(), 1);
    for (int i = 0; i < r.p.Nr - 1; ++i)
        EXPECT_NEAR(rhs[i], 0.1, 1e-15);
}

TEST(CalciumEquation, SurfaceAtRestAtTimeZero) {
    // At t = 0 release and RyR are 0, and pump and leak balance to the tenth decimal.
    Rest r(3, 6);
    r.p.T1 = 2;
    r.p.T2 = 3;
    const auto radial = DiffusionOperator::radial(r.p.Nr, diffusionNumber(r.p.D1, r.p.Dr, r.p.Dt));
    core::Random32 random(3);
    std::vector<double> rhs(r.p.Nx);
    U_eq1(r.p, r.p.Nr - 1, 0, radial, r.inputs(1), random, rhs.data());
    for (double v : rhs)
        EXPECT_NEAR(v, 0.1, 1e-11);
    // Every column drew twice RyR_ChannelCount values, the band columns too.
    core::Random32 expected(3);
    for (int i = 0; i < 6 * 2 * 50; ++i)
        expected.next();
    EXPECT_EQ(random.seed(), expected.seed());
}

// The release waveform written out: -Jmax·(1 - e^(-τ/Ton))^Ne·(A1·e^(-τ/toff1) + A2·e^(-τ/toff2) +
// A3·e^(-τ/toff3)) / (A1 + A2 + A3).
double waveform(const SimulationParameters& p, double tau) {
    const double rise = std::pow(1 - std::exp(-tau / p.Ton), p.Ne);
    const double decay =
        p.A1 * std::exp(-tau / p.toff1) + p.A2 * std::exp(-tau / p.toff2) + p.A3 * std::exp(-tau / p.toff3);
    return -p.Jmax * rise * decay / (p.A1 + p.A2 + p.A3);
}

// The explicit halves written out, on a field C: across the radius (x sweep) with λr, along the fibre
// (r sweep) with λx.
double radialStencil(const TMatrix& C, int Nr, double l, int j, int k) {
    if (j == 0) return 4 * l * C[1][k] + (1 - 4 * l) * C[0][k];
    if (j == Nr - 1) return 2 * l * C[Nr - 2][k] + (1 - 2 * l) * C[Nr - 1][k];
    return l * (2 * j - 1) / (2 * j) * C[j - 1][k] + (1 - 2 * l) * C[j][k] +
           l * (2 * j + 1) / (2 * j) * C[j + 1][k];
}
double axialStencil(const TMatrix& C, int Nx, double l, int i, int k) {
    if (k == 0) return 2 * l * C[i][1] + (1 - 2 * l) * C[i][0];
    if (k == Nx - 1) return 2 * l * C[i][Nx - 2] + (1 - 2 * l) * C[i][Nx - 1];
    return l * C[i][k - 1] + (1 - 2 * l) * C[i][k] + l * C[i][k + 1];
}

// Away from the surface the free-calcium right-hand side is the explicit half of its own field plus the
// binding reaction Dt·(koff·B - kon·C·(T - B)) of every buffer that is switched on, troponin's inside its
// band only; a buffer that is off adds nothing, however full its field. One buffer on at a time, on fields
// that vary along both axes and constants that differ from buffer to buffer, so that a term taken from
// the wrong buffer or weighed by the wrong switch shows.
TEST(CalciumEquation, ReactionsOfTheBuffersSwitchedOnAndTheStencils) {
    SimulationParameters p;
    p.Nr = 4;
    p.Nx = 9;
    p.Trop_left = 2; // troponin counts in columns 3 … 5
    p.Trop_right = 6;
    p.computeconstants();
    const double lr = 0.7, lx = 0.3;
    const auto radial = DiffusionOperator::radial(p.Nr, lr);
    const auto axial = DiffusionOperator::axial(p.Nx, lx);
    auto field = [&](double base, double alongR, double alongX) {
        TMatrix m(p.Nr, p.Nx);
        for (int j = 0; j < p.Nr; ++j)
            for (int k = 0; k < p.Nx; ++k)
                m[j][k] = base * (1 + alongR * j + alongX * k + 0.01 * j * k * k);
        return m;
    };
    const TMatrix C = field(0.4, 0.3, -0.05);
    struct Buffer {
        double total, kon, koff;
        TMatrix B;
    };
    const Buffer buffers[5] = {
        {4500, 0.015, 0.00106, field(300, 0.1, 0.02)}, // EGTA
        {125, 0.17, 5.6, field(20, -0.1, 0.03)},       // the dye
        {4000, 0.1, 6, field(90, 0.05, -0.04)},        // ATP
        {800, 0.025, 0.7, field(400, 0.02, 0.05)},     // parvalbumin
        {240, 0.0885, 0.115, field(30, 0.2, 0.1)},     // troponin
    };
    for (int on = 0; on < 5; ++on) {
        auto inputs = [&](int b) {
            return BufferInputs{buffers[b].total, buffers[b].kon, buffers[b].koff, &buffers[b].B, b == on};
        };
        const CalciumInputs in{&C, inputs(0), inputs(1), inputs(2), inputs(3), inputs(4)};
        const Buffer& b = buffers[on];
        auto reaction = [&](int j, int k) {
            const bool inBand = on != 4 || (k > p.Trop_left && k < p.Trop_right);
            const double B = b.B[j][k];
            return inBand ? p.Dt * (b.koff * B - b.kon * C[j][k] * (b.total - B)) : 0.0;
        };
        core::Random32 random(3);
        std::vector<double> rhs(p.Nx);
        for (int j = 0; j < p.Nr - 1; ++j) {
            U_eq1(p, j, 7, radial, in, random, rhs.data());
            for (int k = 0; k < p.Nx; ++k)
                EXPECT_NEAR(rhs[k], radialStencil(C, p.Nr, lr, j, k) + reaction(j, k), 1e-13)
                    << "x sweep, buffer " << on << " on, row " << j << ", column " << k;
        }
        for (int k = 0; k < p.Nx; ++k) {
            U_eq2(p, k, 7, axial, in, random, rhs.data(), 1);
            for (int i = 0; i < p.Nr - 1; ++i)
                EXPECT_NEAR(rhs[i], axialStencil(C, p.Nx, lx, i, k) + reaction(i, k), 1e-13)
                    << "r sweep, buffer " << on << " on, row " << i << ", column " << k;
        }
    }
}

// The surface row's source, with the surface at the SR's calcium so that open RyR channels carry nothing
// whatever the draws: the release -J(τ)·Dt in the band columns (Nshell = 2: two columns in the x sweep, one
// in the r sweep), elsewhere the Hill pump and the leak, a tenth of them outside Vmax_left … Vmax_right.
TEST(CalciumEquation, SurfaceSources) {
    SimulationParameters p;
    p.Nr = 3;
    p.Nx = 12;
    p.T1 = 3;
    p.T2 = 8;
    p.Nshell = 2;
    p.FlagVmax = 1;
    p.Vmax_left = 5;
    p.Vmax_right = 7;
    p.computeconstants();
    const double c = ReleaseConstants::SRCalcium;
    const TMatrix C(p.Nr, p.Nx, c), empty(p.Nr, p.Nx);
    const CalciumInputs in{&C,
                           {0, 0, 0, &empty, 0},
                           {0, 0, 0, &empty, 0},
                           {0, 0, 0, &empty, 0},
                           {0, 0, 0, &empty, 0},
                           {0, 0, 0, &empty, 0}};
    const int t = 100; // τ = 1 ms, the release near its peak
    const double release = -waveform(p, t * p.Dt) * p.Dt;
    ASSERT_GT(release, 0.02);
    auto pumpAndLeak = [&](int k) {
        const double fV = k < p.Vmax_left || k > p.Vmax_right ? 0.1 : 1.0;
        return fV * (-p.SRpumpVmax * p.Dt * c * c / (c * c + p.SRpumpKm * p.SRpumpKm) + p.RestingFlux * p.Dt);
    };
    const double lr = 0.6, lx = 0.45;
    core::Random32 random(3);
    std::vector<double> rhs(p.Nx);
    U_eq1(p, p.Nr - 1, t, DiffusionOperator::radial(p.Nr, lr), in, random, rhs.data());
    for (int k = 0; k < p.Nx; ++k) {
        const bool band = k == 3 || k == 4 || k == 8 || k == 9;
        EXPECT_NEAR(rhs[k] - radialStencil(C, p.Nr, lr, p.Nr - 1, k), band ? release : pumpAndLeak(k), 1e-12)
            << "x sweep, column " << k;
    }
    // The r sweep column by column, and all columns at once as the run forms them.
    std::vector<double> all(static_cast<size_t>(p.Nr) * p.Nx);
    calciumRhsAllColumns(p, t, DiffusionOperator::axial(p.Nx, lx), in, random, all.data());
    for (int k = 0; k < p.Nx; ++k) {
        U_eq2(p, k, t, DiffusionOperator::axial(p.Nx, lx), in, random, rhs.data(), 1);
        const bool band = k == 3 || k == 8;
        const double stencil = axialStencil(C, p.Nx, lx, p.Nr - 1, k);
        EXPECT_NEAR(rhs[p.Nr - 1] - stencil, band ? release : pumpAndLeak(k), 1e-12)
            << "r sweep, column " << k;
        EXPECT_NEAR(all[(p.Nr - 1) * p.Nx + k] - stencil, band ? release : pumpAndLeak(k), 1e-12)
            << "r sweep at once, column " << k;
    }
}

// The RyR zones are columns 1 … 35 and 107 … 141 whatever the grid: on a grid of 150 columns, at 0.5 µM
// (most of the 50 channels open at 1 ms) with pump and leak off, every zone column gains a whole number of
// open channels, at least one, and no other column gains anything but the release in its band.
TEST(CalciumEquation, RyRZones) {
    SimulationParameters p;
    p.Nr = 2;
    p.Nx = 150;
    p.SRpumpVmax = 0;
    p.RestingFlux = 0;
    p.computeconstants();
    const double c = 0.5;
    const TMatrix C(p.Nr, p.Nx, c), empty(p.Nr, p.Nx);
    const CalciumInputs in{&C,
                           {0, 0, 0, &empty, 0},
                           {0, 0, 0, &empty, 0},
                           {0, 0, 0, &empty, 0},
                           {0, 0, 0, &empty, 0},
                           {0, 0, 0, &empty, 0}};
    const int t = 100;
    const double channel = p.Dt * (ReleaseConstants::SRCalcium - c) * ReleaseConstants::RyR_FluxPerChannel;
    const double lr = 0.6, lx = 0.45;
    core::Random32 random(3);
    std::vector<double> x(p.Nx), r(p.Nr);
    U_eq1(p, p.Nr - 1, t, DiffusionOperator::radial(p.Nr, lr), in, random, x.data());
    for (int k = 0; k < p.Nx; ++k) {
        U_eq2(p, k, t, DiffusionOperator::axial(p.Nx, lx), in, random, r.data(), 1);
        const double sources[2] = {x[k] - radialStencil(C, p.Nr, lr, p.Nr - 1, k),
                                   r[p.Nr - 1] - axialStencil(C, p.Nx, lx, p.Nr - 1, k)};
        for (const double source : sources) {
            if (k == p.T1 || k == p.T2) {
                EXPECT_NEAR(source, -waveform(p, t * p.Dt) * p.Dt, 1e-12) << k;
            } else if ((k >= 1 && k <= 35) || (k >= 107 && k <= 141)) {
                const double open = source / channel;
                EXPECT_NEAR(open, std::round(open), 1e-9) << k;
                EXPECT_GE(std::round(open), 1) << k;
                EXPECT_LE(std::round(open), 50) << k;
            } else {
                EXPECT_NEAR(source, 0, 1e-13) << k;
            }
        }
    }
}

TEST(BufferEquations, BufferAtRestStaysAtRest) {
    Rest r;
    struct Buffer {
        const TMatrix* B;
        double total, kon, koff, D;
    };
    const Buffer buffers[] = {
        {&r.egta, double(r.p.C_EGTA), r.p.Kcon_EGTA, r.p.Kcoff_EGTA, r.p.D4},
        {&r.dye, double(r.p.C_OGB5N), r.p.Kcon_OGB5N, r.p.Kcoff_OGB5N, r.p.D3},
        {&r.atp, r.rest.atpAvailableToCalcium(), r.p.Kcon_ATP, double(r.p.Kcoff_ATP), r.p.D5},
        {&r.par, r.rest.parvalbuminAvailableToCalcium(), r.p.Kcon_Parvalbumin, r.p.Kcoff_Parvalbumin, r.p.D6},
        {&r.trop, double(r.p.C_Troponin), r.p.Kcon_Troponin, r.p.Kcoff_Troponin, r.p.D7},
    };
    std::vector<double> rhs(r.p.Nx);
    for (const Buffer& b : buffers) {
        const auto radial = DiffusionOperator::radial(r.p.Nr, diffusionNumber(b.D, r.p.Dr, r.p.Dt));
        const auto axial = DiffusionOperator::axial(r.p.Nx, diffusionNumber(b.D, r.p.Dx, r.p.Dt));
        const BufferEquationInputs in{b.total, b.kon, b.koff, &r.C, b.B};
        const double rest = (*b.B)[0][0];
        for (int j = 0; j < r.p.Nr; ++j) {
            U_eq1_Buffer(r.p, j, radial, in, rhs.data());
            for (double v : rhs)
                EXPECT_NEAR(v, rest, 1e-10 * rest);
        }
        U_eq2_buffer(r.p, r.p.Nx - 1, axial, in, rhs.data(), 1);
        for (int i = 0; i < r.p.Nr; ++i)
            EXPECT_NEAR(rhs[i], rest, 1e-10 * rest);
    }
}

// The r sweep's right-hand sides of all columns at once against U_eq2 and U_eq2_buffer column by column, on
// fields that vary everywhere, with both release bands, the pump factor and a troponin band in the grid:
// the same bytes and the same draws.
TEST(CalciumEquation, AllColumnsAtOnceMatchColumnByColumn) {
    SimulationParameters p;
    p.Nr = 5;
    p.Nx = 150;
    p.Nshell = 3;
    p.FlagVmax = 1;
    p.Vmax_left = 30;
    p.Vmax_right = 80;
    p.Trop_left = 10;
    p.Trop_right = 90;
    p.computeconstants();
    auto field = [&](double base, double wave) {
        TMatrix m(p.Nr, p.Nx);
        for (int i = 0; i < p.Nr; ++i)
            for (int k = 0; k < p.Nx; ++k)
                m[i][k] = base * (1 + wave * std::sin(0.37 * k + 1.3 * i));
        return m;
    };
    const TMatrix C = field(0.4, 0.8), egta = field(30, 0.2), dye = field(20, 0.5), atp = field(300, 0.1),
                  par = field(500, 0.3), trop = field(100, 0.4);
    const CalciumInputs in{&C,
                           {4500, 0.0015, 0.0005, &egta, 1},
                           {100, 0.1, 0.3, &dye, 1},
                           {5000, 0.1, 30, &atp, 1},
                           {1500, 0.1, 0.001, &par, 1},
                           {240, 0.1, 0.2, &trop, 1}};
    const DiffusionOperator axial = DiffusionOperator::axial(p.Nx, 0.3);
    const size_t cells = static_cast<size_t>(p.Nr) * p.Nx;
    auto sameBytes = [cells](const std::vector<double>& a, const std::vector<double>& b) {
        return std::memcmp(a.data(), b.data(), cells * sizeof(double)) == 0;
    };
    for (const int t : {0, 57}) {
        std::vector<double> atOnce(cells), byColumn(cells);
        core::Random32 a(7), b(7);
        calciumRhsAllColumns(p, t, axial, in, a, atOnce.data());
        for (int k = 0; k < p.Nx; ++k)
            U_eq2(p, k, t, axial, in, b, byColumn.data() + k, p.Nx);
        EXPECT_TRUE(sameBytes(atOnce, byColumn)) << t;
        EXPECT_EQ(a.seed(), b.seed());
    }
    const BufferEquationInputs buffer{100, 0.1, 0.3, &C, &dye};
    std::vector<double> atOnce(cells), byColumn(cells);
    bufferRhsAllColumns(p, axial, buffer, atOnce.data());
    for (int k = 0; k < p.Nx; ++k)
        U_eq2_buffer(p, k, axial, buffer, byColumn.data() + k, p.Nx);
    EXPECT_TRUE(sameBytes(atOnce, byColumn));
}

TEST(RyR, OpenProbability) {
    EXPECT_EQ(ryrOpenProbability(0.1, 0), 0);
    EXPECT_EQ(ryrOpenProbability(0, 1), 0);
    EXPECT_EQ(ryrOpenProbability(-1, 1), 0);
    EXPECT_NEAR(ryrOpenProbability(0.1, 0.5), 0.002, 0.0005);
    EXPECT_NEAR(ryrOpenProbability(0.1, 1000), 0.008, 0.0005);
    EXPECT_NEAR(ryrOpenProbability(0.5, 1), 0.71, 0.01);
    EXPECT_NEAR(ryrOpenProbability(2, 0.5), 0.005, 0.001);
    EXPECT_NEAR(ryrOpenProbability(2, 5), 0.005, 0.001);
}

// The whole-number comparison of the draws with the open probability against the comparison of reals,
// at probabilities equal to one of the draws, next to one, outside 0 … 1 and NaN.
TEST(RyR, DrawsCompareLikeReals) {
    const std::vector<long double> fixed = {0, -0.5L, 1, 1.5L, 1 - 0x1p-40L, std::nanl(""), 0x1p-32L, 0.3L};
    for (const std::uint32_t seed : {0u, 1u, 77u, 0xffffffffu, 123456789u}) {
        std::vector<long double> probabilities = fixed;
        core::Random32 draws(seed);
        for (int i = 0; i < 50; ++i) {
            const long double draw = draws.next();
            probabilities.insert(probabilities.end(),
                                 {draw, std::nextafter(draw, 2.0L), std::nextafter(draw, -1.0L)});
        }
        for (const long double P : probabilities) {
            core::Random32 quick(seed), reference(seed);
            const double a = ryrDraw(P, 0.5, 1000, quick);
            const double b = ryrDrawReference(P, 0.5, 1000, reference);
            EXPECT_EQ(a, b) << static_cast<double>(P) << " seed " << seed;
            EXPECT_EQ(quick.seed(), reference.seed());
        }
    }
}

TEST(RyR, DrawsWholeChannels) {
    core::Random32 random(11);
    const double unit = (1000 - 0.5) * 0.0018;
    double total = 0;
    for (int i = 0; i < 200; ++i) {
        const double flux = RyR(0.5, 1000, 1, random);
        const double channels = flux / unit;
        EXPECT_NEAR(channels, std::round(channels), 1e-9);
        EXPECT_GE(channels, -1e-9);
        EXPECT_LE(channels, 50 + 1e-9);
        total += channels;
    }
    EXPECT_NEAR(total / 200, 35.5, 1.5); // about 71% of 50 channels
    // Each call draws 50 values, even when no channel can open.
    core::Random32 a(5), b(5);
    EXPECT_EQ(RyR(0.1, 1000, 0, a), 0);
    for (int i = 0; i < 50; ++i)
        b.next();
    EXPECT_EQ(a.seed(), b.seed());
    // Calcium above the SR's carries calcium back.
    EXPECT_LE(RyR(1500, 1000, 1, a), 0);
}

} // namespace
