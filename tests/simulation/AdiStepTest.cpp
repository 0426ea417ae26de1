#include "simulation/model/AdiStep.h"
#include "simulation/model/CalciumEquation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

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
