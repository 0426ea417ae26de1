#pragma once

#include "core/Random.h"
#include "simulation/model/CalciumEquation.h"
#include "simulation/model/GridOperators.h"
#include "simulation/model/RestingEquilibria.h"
#include "simulation/model/SimulationParameters.h"

#include <array>
#include <filesystem>

namespace zendral::simulation {

// The run's fields, Nr x Nx in µM, row 0 on the fibre axis: free calcium and the calcium bound to each
// buffer, each with the half-step twin that holds it between the two sweeps of a step.
struct SimulationState {
    TMatrix Ca, Ca_half;
    TMatrix CaEGTA, CaEGTA_half;
    TMatrix CaOGB, CaOGB_half;
    TMatrix CaATP, CaATP_half;
    TMatrix CaPar, CaPar_half;
    TMatrix CaTrop, CaTrop_half;
};

// How the implicit systems of a step are solved: in band form (the run's way), or each as a dense
// augmented system by Gauss_Jordan (the reference).
enum class SolverKind { Band, Dense };

// One step of the alternating-direction scheme over calcium and every buffer that is on: the x sweep
// (implicit along the fibre, explicit across the radius) from the current fields into the half-step
// fields, then the r sweep (implicit across the radius, explicit along the fibre) back into the current
// fields. Both sweeps use the full Dt and the time t·Dt.
class TimeStep {
public:
    TimeStep(const SimulationParameters& p, const RestingValues& rest, SolverKind solver);

    // The two sweeps of step t; the RyR draws come from random.
    void advance(SimulationState& s, int t, core::Random32& random) const;

private:
    struct Species {
        bool calcium;
        int flag; // the buffer's switch; the species is solved only when it is 1
        double D;
        TMatrix SimulationState::*current;
        TMatrix SimulationState::*half;
        double total, kon, koff;
        DiffusionOperator axial;  // λ with Dx: implicit in the x sweep, explicit in the r sweep
        DiffusionOperator radial; // λ with Dr: explicit in the x sweep, implicit in the r sweep
        TridiagonalSolver solveAxial, solveRadial;
        bool on() const { return flag == 1; }
    };

    CalciumInputs calciumInputs(const SimulationState& s, bool half) const;

    void rhsX(const Species& sp, const SimulationState& s, int j, int t, core::Random32& random,
              double* rhs) const;
    void rhsR(const Species& sp, const SimulationState& s, int k, int t, core::Random32& random, double* rhs,
              std::ptrdiff_t stride) const;
    void rhsRAllColumns(const Species& sp, const SimulationState& s, int t, core::Random32& random,
                        double* rhs) const;
    void advanceDense(SimulationState& s, int t, core::Random32& random) const;
    void solveDense(const Species& sp, bool xSweep, const double* rhs, int index, TMatrix& target) const;

    SimulationParameters p_;
    SolverKind solver_;
    std::array<Species, 6> species_;
};

// One step of the run: both sweeps, then the frame file of step t from the dye-bound calcium.
void performTimeStep(const TimeStep& step, SimulationState& s, int t, core::Random32& random,
                     const SimulationParameters& p, const std::filesystem::path& folder,
                     char decimalSeparator);

} // namespace zendral::simulation
