#include "simulation/model/AdiStep.h"
#include "simulation/model/CalciumEquation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace zendral;
using namespace zendral::simulation;

namespace {

// A small grid with both release bands and both RyR zones inside it.
SimulationParameters smallGrid() {
    SimulationParameters p;
    p.Nr = 6;
    p.Nx = 120;
    p.T1 = 20;
    p.T2 = 60;
    p.Nshell = 3;
    p.Trop_left = 10; // a troponin band, so troponin takes part in the calcium equation
    p.Trop_right = 90;
    p.FlagVmax = 1;
    p.Vmax_left = 30;
    p.Vmax_right = 80;
    p.computeconstants();
    return p;
}

SimulationState restingState(const SimulationParameters& p, const RestingValues& rest) {
    SimulationState s;
    const int Nr = p.Nr, Nx = p.Nx;
    auto on = [](std::int32_t flag, double v) { return flag == 1 ? v : 0.0; };
    s.Ca = TMatrix(Nr, Nx, p.RestingCa);
    s.CaEGTA = TMatrix(Nr, Nx, on(p.FlagEGTA, rest.CaEGTA0));
    s.CaOGB = TMatrix(Nr, Nx, on(p.FlagORB, rest.CaOGB0));
    s.CaATP = TMatrix(Nr, Nx, on(p.FlagATP, rest.CaATP0));
    s.CaPar = TMatrix(Nr, Nx, on(p.FlagParvalbumin, rest.CaPar0));
    s.CaTrop = Ini_matrix_Trop(Nr, Nx, on(p.FlagTroponin, rest.CaTrop0), p.Trop_left, p.Trop_right);
    for (TMatrix* m :
         {&s.Ca_half, &s.CaEGTA_half, &s.CaOGB_half, &s.CaATP_half, &s.CaPar_half, &s.CaTrop_half})
        *m = TMatrix(Nr, Nx);
    return s;
}

RestingValues restOf(const SimulationParameters& p) {
    RunLog log;
    return computeRestingState(p, log);
}

double maxRelativeDifference(const TMatrix& a, const TMatrix& b) {
    double worst = 0;
    for (int r = 0; r < a.rows(); ++r)
        for (int c = 0; c < a.cols(); ++c) {
            const double scale = std::max(std::fabs(a[r][c]), std::fabs(b[r][c]));
            if (scale > 0) worst = std::max(worst, std::fabs(a[r][c] - b[r][c]) / scale);
        }
    return worst;
}

TEST(AdiStep, BandSolverMatchesGaussJordan) {
    const SimulationParameters p = smallGrid();
    const RestingValues rest = restOf(p);
    SimulationState band = restingState(p, rest), dense = band;
    const TimeStep bandStep(p, rest, SolverKind::Band), denseStep(p, rest, SolverKind::Dense);
    core::Random32 bandRandom(42), denseRandom(42);
    for (int t = 0; t < 20; ++t) {
        bandStep.advance(band, t, bandRandom);
        denseStep.advance(dense, t, denseRandom);
    }
    EXPECT_EQ(bandRandom.seed(), denseRandom.seed());
    for (auto field : {&SimulationState::Ca, &SimulationState::CaEGTA, &SimulationState::CaOGB,
                       &SimulationState::CaATP, &SimulationState::CaPar, &SimulationState::CaTrop})
        EXPECT_LT(maxRelativeDifference(band.*field, dense.*field), 1e-12);
    // The run has moved: release and RyR have raised calcium at the surface.
    EXPECT_GT(band.Ca[p.Nr - 1][20], 0.1 + 1e-6);
}

// The bytes of every field after 40 steps on the small grid, as a hash: the step's arithmetic, its order
// of operations and its draws pinned on this platform, so that a faster way to the same numbers must give
// the same bytes.
TEST(AdiStep, StepResultsArePinned) {
    const SimulationParameters p = smallGrid();
    const RestingValues rest = restOf(p);
    SimulationState s = restingState(p, rest);
    const TimeStep step(p, rest, SolverKind::Band);
    core::Random32 random(42);
    for (int t = 0; t < 40; ++t)
        step.advance(s, t, random);
    std::uint64_t hash = 1469598103934665603ULL; // FNV-1a over the bytes of the doubles
    for (auto field : {&SimulationState::Ca, &SimulationState::CaEGTA, &SimulationState::CaOGB,
                       &SimulationState::CaATP, &SimulationState::CaPar, &SimulationState::CaTrop,
                       &SimulationState::Ca_half, &SimulationState::CaOGB_half}) {
        const TMatrix& m = s.*field;
        for (size_t i = 0; i < static_cast<size_t>(p.Nr) * p.Nx; ++i) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &m.data()[i], sizeof bits);
            for (int b = 0; b < 8; ++b) {
                hash ^= (bits >> (8 * b)) & 0xff;
                hash *= 1099511628211ULL;
            }
        }
    }
    EXPECT_EQ(hash, 0x759a4927060f462aULL);
    EXPECT_EQ(random.seed(), 2802357738u);
}

TEST(AdiStep, SameSeedSameRun) {
    const SimulationParameters p = smallGrid();
    const RestingValues rest = restOf(p);
    SimulationState a = restingState(p, rest), b = a;
    const TimeStep step(p, rest, SolverKind::Band);
    core::Random32 ra(9), rb(9);
    for (int t = 0; t < 30; ++t) {
        step.advance(a, t, ra);
        step.advance(b, t, rb);
    }
    EXPECT_EQ(a.Ca, b.Ca);
    EXPECT_EQ(a.CaOGB, b.CaOGB);
}

// The x sweep draws twice 50 values in every column; the r sweep in every column outside its bands.
TEST(AdiStep, DrawsPerStep) {
    const SimulationParameters p = smallGrid();
    const RestingValues rest = restOf(p);
    SimulationState s = restingState(p, rest);
    const TimeStep step(p, rest, SolverKind::Band);
    core::Random32 random(1), expected(1);
    step.advance(s, 3, random);
    int rBandColumns = 0;
    for (int k = 0; k < p.Nx; ++k)
        rBandColumns += inReleaseBandR(p, k) ? 1 : 0;
    EXPECT_EQ(rBandColumns, 6);
    for (int i = 0; i < (p.Nx + p.Nx - rBandColumns) * 2 * 50; ++i)
        expected.next();
    EXPECT_EQ(random.seed(), expected.seed());
}

TEST(AdiStep, AllBuffersOffAtRestStaysAtRest) {
    SimulationParameters p = smallGrid();
    p.FlagEGTA = p.FlagORB = p.FlagATP = p.FlagParvalbumin = p.FlagTroponin = 0;
    p.FlagVmax = 0;
    // The leak that balances the pump at 0.1 µM exactly (the default differs in the tenth decimal).
    p.RestingFlux = 9.74 / (1 + (0.22 / 0.1) * (0.22 / 0.1));
    const RestingValues rest = restOf(p);
    SimulationState s = restingState(p, rest);
    const TimeStep step(p, rest, SolverKind::Band);
    core::Random32 random(5);
    step.advance(s, 0, random); // no release and no open channel at time 0
    for (int r = 0; r < p.Nr; ++r)
        for (int c = 0; c < p.Nx; ++c)
            ASSERT_NEAR(s.Ca[r][c], 0.1, 1e-12) << r << "," << c;
    for (int t = 1; t < 20; ++t)
        step.advance(s, t, random);
    for (auto field :
         {&SimulationState::CaEGTA, &SimulationState::CaOGB, &SimulationState::CaATP, &SimulationState::CaPar,
          &SimulationState::CaTrop, &SimulationState::CaEGTA_half, &SimulationState::CaOGB_half})
        EXPECT_EQ(s.*field, TMatrix(p.Nr, p.Nx)) << "a switched-off buffer stays zero";
}

TEST(AdiStep, AllBuffersOnAtRestStaysNearRest) {
    SimulationParameters p = smallGrid();
    p.FlagVmax = 0;
    const RestingValues rest = restOf(p);
    SimulationState s = restingState(p, rest);
    const SimulationState start = s;
    const TimeStep step(p, rest, SolverKind::Band);
    core::Random32 random(5);
    step.advance(s, 0, random);
    EXPECT_LT(maxRelativeDifference(s.Ca, start.Ca), 1e-9);
    EXPECT_LT(maxRelativeDifference(s.CaOGB, start.CaOGB), 1e-9);
    EXPECT_LT(maxRelativeDifference(s.CaEGTA, start.CaEGTA), 1e-9);
}

// Solves the small dense system A·x = b by elimination with row exchanges.
std::vector<double> solveSmall(std::vector<std::vector<double>> A, std::vector<double> b) {
    const size_t n = b.size();
    for (size_t p = 0; p < n; ++p) {
        size_t best = p;
        for (size_t r = p + 1; r < n; ++r)
            if (std::fabs(A[r][p]) > std::fabs(A[best][p])) best = r;
        std::swap(A[p], A[best]);
        std::swap(b[p], b[best]);
        for (size_t r = p + 1; r < n; ++r) {
            const double f = A[r][p] / A[p][p];
            for (size_t c = p; c < n; ++c)
                A[r][c] -= f * A[p][c];
            b[r] -= f * b[p];
        }
    }
    std::vector<double> x(n);
    for (size_t r = n; r-- > 0;) {
        double v = b[r];
        for (size_t c = r + 1; c < n; ++c)
            v -= A[r][c] * x[c];
        x[r] = v / A[r][r];
    }
    return x;
}

// One step of pure diffusion, every species with a coefficient of its own and the grid spacings apart
// (Dx != Dr), against the scheme worked out by hand. With every binding and release rate 0, pump and leak
// off and the release and the RyR still shut at t = 0, each field f(j)·cos(θk) only diffuses:
//     x sweep:  (I - Lx) u' = (I + Lr) u        r sweep:  (I - Lr) u'' = (I + Lx) u'
// The cosine mode θ = πm/(Nx-1) is an eigenvector of the mirrored axial operator Lx with the eigenvalue
// μ = -4λx·sin²(θ/2), λx = D·Dt/Dx², so the axial part is the factor (1 + μ)/(1 - μ); the radial part is
// (I - Lr)⁻¹(I + Lr) f, with Lr the cylinder's second difference at λr = D·Dt/Dr²: 4λ from the axis row
// to its neighbour, λ(2i∓1)/(2i) in the interior, 2λ mirrored at the surface.
TEST(AdiStep, EachSpeciesDiffusesWithItsOwnCoefficientAlongEachAxis) {
    SimulationParameters p;
    const RestingValues rest = restOf(p);
    p.Nr = 5;
    p.Nx = 9;
    p.Dx = 0.02;
    p.Dr = 0.013;
    p.Dt = 0.001;
    p.Kcon_OGB5N = p.Kcoff_OGB5N = p.Kcon_EGTA = p.Kcoff_EGTA = p.Kcon_ATP = 0;
    p.Kcoff_ATP = 0;
    p.Kcon_Parvalbumin = p.Kcoff_Parvalbumin = p.Kcon_Troponin = p.Kcoff_Troponin = 0;
    p.SRpumpVmax = 0;
    p.RestingFlux = 0;
    p.T1 = 2;
    p.T2 = 6;
    struct Species {
        TMatrix SimulationState::*field;
        double SimulationParameters::*coefficient;
        double value; // cm²/s
        int mode;     // m of the cosine along x
    };
    const Species species[] = {
        {&SimulationState::Ca, &SimulationParameters::CaDiffcoef, 2E-6, 1},
        {&SimulationState::CaOGB, &SimulationParameters::DiffCoef_OGB5N, 1.1E-6, 2},
        {&SimulationState::CaEGTA, &SimulationParameters::DiffCoef_EGTA, 0.8E-6, 3},
        {&SimulationState::CaATP, &SimulationParameters::DiffCoef_ATP, 1.7E-6, 4},
        {&SimulationState::CaPar, &SimulationParameters::DiffCoef_Parvalbumin, 3.74E-7, 5},
        {&SimulationState::CaTrop, &SimulationParameters::DiffCoef_Troponin, 0, 6}, // stays where it is
    };
    for (const Species& sp : species)
        p.*sp.coefficient = sp.value;
    p.computeconstants();
    const double pi = std::acos(-1.0);
    auto radialProfile = [](int s, int j) { return 1 + 0.2 * (s + 1) * j - 0.03 * j * j; };
    for (const SolverKind solver : {SolverKind::Band, SolverKind::Dense}) {
        SimulationState state;
        for (TMatrix* m : {&state.Ca_half, &state.CaEGTA_half, &state.CaOGB_half, &state.CaATP_half,
                           &state.CaPar_half, &state.CaTrop_half})
            *m = TMatrix(p.Nr, p.Nx);
        for (int s = 0; s < 6; ++s) {
            TMatrix& f = state.*species[s].field;
            f = TMatrix(p.Nr, p.Nx);
            for (int j = 0; j < p.Nr; ++j)
                for (int k = 0; k < p.Nx; ++k)
                    f[j][k] = radialProfile(s, j) * std::cos(pi * species[s].mode * k / (p.Nx - 1));
        }
        core::Random32 random(3);
        TimeStep(p, rest, solver).advance(state, 0, random);

        for (int s = 0; s < 6; ++s) {
            const double D = species[s].value * 1E5; // µm²/ms
            const double lx = D * p.Dt / (p.Dx * p.Dx), lr = D * p.Dt / (p.Dr * p.Dr);
            const double theta = pi * species[s].mode / (p.Nx - 1);
            const double mu = -4 * lx * std::sin(theta / 2) * std::sin(theta / 2);
            const double axialFactor = (1 + mu) / (1 - mu);
            const int n = p.Nr;
            std::vector<std::vector<double>> L(n, std::vector<double>(n, 0.0));
            L[0][0] = -4 * lr;
            L[0][1] = 4 * lr;
            for (int i = 1; i < n - 1; ++i) {
                L[i][i - 1] = lr * (2 * i - 1) / (2 * i);
                L[i][i] = -2 * lr;
                L[i][i + 1] = lr * (2 * i + 1) / (2 * i);
            }
            L[n - 1][n - 2] = 2 * lr;
            L[n - 1][n - 1] = -2 * lr;
            std::vector<std::vector<double>> implicit(n, std::vector<double>(n));
            std::vector<double> explicitHalf(n, 0.0);
            for (int i = 0; i < n; ++i) {
                for (int c = 0; c < n; ++c) {
                    implicit[i][c] = (i == c) - L[i][c];
                    explicitHalf[i] += ((i == c) + L[i][c]) * radialProfile(s, c);
                }
            }
            const std::vector<double> radial = solveSmall(implicit, explicitHalf);
            const TMatrix& got = state.*species[s].field;
            for (int j = 0; j < p.Nr; ++j)
                for (int k = 0; k < p.Nx; ++k) {
                    const double expected = axialFactor * radial[j] * std::cos(theta * k);
                    EXPECT_NEAR(got[j][k], expected, 1e-12)
                        << "species " << s << ", row " << j << ", column " << k
                        << (solver == SolverKind::Band ? ", band" : ", dense");
                }
        }
    }
}

// A buffer that is off is never solved, whatever its fields hold, and the calcium equation does not count
// it: with one buffer off at a time and calcium away from rest, the buffer's fields stay as they were, the
// calcium comes out the same whether the buffer's field is full or empty, and every buffer that is on
// moves.
TEST(AdiStep, SwitchedOffBufferIsNeitherSolvedNorCounted) {
    using S = SimulationState;
    const std::pair<std::int32_t SimulationParameters::*, TMatrix S::*> buffers[] = {
        {&SimulationParameters::FlagEGTA, &S::CaEGTA},
        {&SimulationParameters::FlagORB, &S::CaOGB},
        {&SimulationParameters::FlagATP, &S::CaATP},
        {&SimulationParameters::FlagParvalbumin, &S::CaPar},
        {&SimulationParameters::FlagTroponin, &S::CaTrop},
    };
    TMatrix S::*const halves[] = {&S::CaEGTA_half, &S::CaOGB_half, &S::CaATP_half, &S::CaPar_half,
                                  &S::CaTrop_half};
    for (int off = 0; off < 5; ++off) {
        SimulationParameters p = smallGrid();
        const RestingValues rest = restOf(p);
        p.*buffers[off].first = 0;
        SimulationState full = restingState(p, rest);
        full.Ca = TMatrix(p.Nr, p.Nx, 0.5);
        full.*buffers[off].second = TMatrix(p.Nr, p.Nx, 7);
        full.*halves[off] = TMatrix(p.Nr, p.Nx, 3);
        SimulationState empty = full;
        empty.*buffers[off].second = TMatrix(p.Nr, p.Nx);
        const SimulationState start = full;
        const TimeStep step(p, rest, SolverKind::Band);
        core::Random32 a(8), b(8);
        step.advance(full, 0, a);
        step.advance(empty, 0, b);
        EXPECT_EQ(full.*buffers[off].second, TMatrix(p.Nr, p.Nx, 7)) << off;
        EXPECT_EQ(full.*halves[off], TMatrix(p.Nr, p.Nx, 3)) << off;
        EXPECT_EQ(full.Ca, empty.Ca) << off;
        for (int on = 0; on < 5; ++on) {
            if (on == off) continue;
            EXPECT_NE(full.*buffers[on].second, start.*buffers[on].second) << off << " " << on;
        }
    }
}

TEST(AdiStep, DyeOffGivesEmptyFramesWhileCalciumMoves) {
    SimulationParameters p = smallGrid();
    p.FlagORB = 0;
    const RestingValues rest = restOf(p);
    SimulationState s = restingState(p, rest);
    const TimeStep step(p, rest, SolverKind::Band);
    core::Random32 random(5);
    for (int t = 0; t < 60; ++t)
        step.advance(s, t, random);
    EXPECT_EQ(s.CaOGB, TMatrix(p.Nr, p.Nx));
    EXPECT_GT(s.Ca[p.Nr - 1][p.T1], 0.1);
}

} // namespace
