#include "simulation/model/AdiStep.h"

#include "simulation/model/BufferEquations.h"
#include "simulation/model/CalciumEquation.h"
#include "simulation/model/FrameFile.h"

#include <vector>

namespace zendral::simulation {

namespace {

using S = SimulationState;

} // namespace

TimeStep::TimeStep(const SimulationParameters& p, const RestingValues& rest, SolverKind solver)
    : p_(p)
    , solver_(solver) {
    // The species in the order each sweep solves them: free calcium, then the buffers EGTA, the dye,
    // ATP, parvalbumin and troponin, each with the total that calcium can bind and its rate constants.
    struct Row {
        int flag;
        double D;
        TMatrix S::*current;
        TMatrix S::*half;
        double total, kon, koff;
    };
    const Row rows[6] = {
        {1, p.D1, &S::Ca, &S::Ca_half, 0, 0, 0},
        {p.FlagEGTA, p.D4, &S::CaEGTA, &S::CaEGTA_half, double(p.C_EGTA), p.Kcon_EGTA, p.Kcoff_EGTA},
        {p.FlagORB, p.D3, &S::CaOGB, &S::CaOGB_half, double(p.C_OGB5N), p.Kcon_OGB5N, p.Kcoff_OGB5N},
        {p.FlagATP, p.D5, &S::CaATP, &S::CaATP_half, rest.atpAvailableToCalcium(), p.Kcon_ATP,
         double(p.Kcoff_ATP)},
        {p.FlagParvalbumin, p.D6, &S::CaPar, &S::CaPar_half, rest.parvalbuminAvailableToCalcium(),
         p.Kcon_Parvalbumin, p.Kcoff_Parvalbumin},
        {p.FlagTroponin, p.D7, &S::CaTrop, &S::CaTrop_half, double(p.C_Troponin), p.Kcon_Troponin,
         p.Kcoff_Troponin},
    };
    for (int i = 0; i < 6; ++i) {
        const Row& r = rows[i];
        Species& sp = species_[i];
        sp.calcium = i == 0;
        sp.flag = r.flag;
        sp.D = r.D;
        sp.current = r.current;
        sp.half = r.half;
        sp.total = r.total;
        sp.kon = r.kon;
        sp.koff = r.koff;
        sp.axial = DiffusionOperator::axial(p.Nx, diffusionNumber(r.D, p.Dx, p.Dt));
        sp.radial = DiffusionOperator::radial(p.Nr, diffusionNumber(r.D, p.Dr, p.Dt));
        sp.solveAxial = TridiagonalSolver(sp.axial);
        sp.solveRadial = TridiagonalSolver(sp.radial);
    }
}

// The fields the calcium equation reads: the current fields in the x sweep, their twins in the r sweep.
CalciumInputs TimeStep::calciumInputs(const SimulationState& s, bool half) const {
    auto buffer = [&](const Species& sp) {
        return BufferInputs{sp.total, sp.kon, sp.koff, half ? &(s.*sp.half) : &(s.*sp.current), sp.flag};
    };
    return {half ? &s.Ca_half : &s.Ca, buffer(species_[1]), buffer(species_[2]),
            buffer(species_[3]),       buffer(species_[4]), buffer(species_[5])};
}

void TimeStep::rhsX(const Species& sp, const S& s, int j, int t, core::Random32& random, double* rhs) const {
    if (sp.calcium) {
        U_eq1(p_, j, t, sp.radial, calciumInputs(s, false), random, rhs);
    } else {
        const BufferEquationInputs in{sp.total, sp.kon, sp.koff, &s.Ca, &(s.*sp.current)};
        U_eq1_Buffer(p_, j, sp.radial, in, rhs);
    }
}

void TimeStep::rhsR(const Species& sp, const S& s, int k, int t, core::Random32& random, double* rhs,
                    std::ptrdiff_t stride) const {
    if (sp.calcium) {
        U_eq2(p_, k, t, sp.axial, calciumInputs(s, true), random, rhs, stride);
    } else {
        const BufferEquationInputs in{sp.total, sp.kon, sp.koff, &s.Ca_half, &(s.*sp.half)};
        U_eq2_buffer(p_, k, sp.axial, in, rhs, stride);
    }
}

void TimeStep::rhsRAllColumns(const Species& sp, const S& s, int t, core::Random32& random,
                              double* rhs) const {
    if (sp.calcium) {
        calciumRhsAllColumns(p_, t, sp.axial, calciumInputs(s, true), random, rhs);
    } else {
        const BufferEquationInputs in{sp.total, sp.kon, sp.koff, &s.Ca_half, &(s.*sp.half)};
        bufferRhsAllColumns(p_, sp.axial, in, rhs);
    }
}

void TimeStep::solveDense(const Species& sp, bool xSweep, const double* rhs, int index,
                          TMatrix& target) const {
    const int N = xSweep ? p_.Nx : p_.Nr;
    TMatrix system = xSweep ? A01(N, sp.D, p_.Dx, p_.Dt) : A02(N, sp.D, p_.Dr, p_.Dt);
    for (int i = 0; i < N; ++i)
        system[i][N] = rhs[i];
    const TArray solution = Gauss_Jordan(system);
    AttachToMatrix(index, solution, target, xSweep);
}

void TimeStep::advance(SimulationState& s, int t, core::Random32& random) const {
    if (solver_ == SolverKind::Dense) {
        advanceDense(s, t, random);
        return;
    }
    const int Nr = p_.Nr;
    const int Nx = p_.Nx;
    // Within a sweep every right-hand side reads only fields the sweep does not write, and only the
    // calcium equation draws random numbers (at the surface, in row or column order). So each species
    // can have all its lines formed first and then solved together; the draws come in the same order
    // as line by line.
    for (const Species& sp : species_) {
        if (!sp.on()) continue;
        TMatrix& target = s.*sp.half;
        for (int j = 0; j < Nr; ++j)
            rhsX(sp, s, j, t, random, target[j]);
        sp.solveAxial.solveMany(target.data(), 1, Nx, Nr);
    }
    for (const Species& sp : species_) {
        if (!sp.on()) continue;
        TMatrix& target = s.*sp.current;
        if (Nx >= 2) {
            rhsRAllColumns(sp, s, t, random, target.data()); // the same values, row by row
        } else {
            for (int k = 0; k < Nx; ++k)
                rhsR(sp, s, k, t, random, target.data() + k, Nx);
        }
        sp.solveRadial.solveMany(target.data(), Nx, 1, Nx);
    }
}

void TimeStep::advanceDense(SimulationState& s, int t, core::Random32& random) const {
    const int Nr = p_.Nr;
    const int Nx = p_.Nx;
    std::vector<double> line(std::max(Nr, Nx));
    // x sweep: row by row, reading the current fields and writing the half-step fields.
    for (int j = 0; j < Nr; ++j) {
        for (const Species& sp : species_) {
            if (sp.on()) {
                rhsX(sp, s, j, t, random, line.data());
                solveDense(sp, true, line.data(), j, s.*sp.half);
            }
        }
    }
    // r sweep: column by column, reading the half-step fields and writing the current fields.
    for (int k = 0; k < Nx; ++k) {
        for (const Species& sp : species_) {
            if (sp.on()) {
                rhsR(sp, s, k, t, random, line.data(), 1);
                solveDense(sp, false, line.data(), k, s.*sp.current);
            }
        }
    }
}

void performTimeStep(const TimeStep& step, SimulationState& s, int t, core::Random32& random,
                     const SimulationParameters& p, const std::filesystem::path& folder,
                     char decimalSeparator) {
    step.advance(s, t, random);
    SaveMatrix2_LABEL(folder, p.Nr, p.Nx, t, s.CaOGB, "Ca", decimalSeparator);
}

} // namespace zendral::simulation
