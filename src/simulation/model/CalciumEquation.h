#pragma once

#include "core/Random.h"
#include "simulation/model/GridOperators.h"
#include "simulation/model/SimulationParameters.h"

#include <cstddef>

namespace zendral::simulation {

// One buffer as the calcium equation sees it: its total available to calcium, its rate constants, its
// calcium-bound field and its switch.
struct BufferInputs {
    double total = 0;
    double kon = 0;
    double koff = 0;
    const TMatrix* B = nullptr;
    int flag = 0;
};

// The fields and buffers of one sweep of the free-calcium equation (current fields in the x sweep,
// half-step fields in the r sweep).
struct CalciumInputs {
    const TMatrix* C = nullptr;
    BufferInputs egta, dye, atp, par, trop;
};

// The binding reaction of a buffer with bound amount b at free calcium c, times dt:
// (koff·b - kon·c·(Btot - b))·dt.
inline double bindingReaction(double Btot, double kon, double koff, double b, double c, double dt) {
    return ((Btot - b) * (-kon) * c + koff * b) * dt;
}

// The reaction seen from the free ion (positive when the buffer releases).
inline double WP(int row, int col, double Dt, double Btot, double kon, double koff, const TMatrix& C,
                 const TMatrix& B) {
    return bindingReaction(Btot, kon, koff, B[row][col], C[row][col], Dt);
}
// The same reaction seen from the buffer: exactly -WP.
inline double WPq(int row, int col, double Dt, double Btot, double kon, double koff, const TMatrix& C,
                  const TMatrix& B) {
    return bindingReaction(Btot, kon, koff, B[row][col], C[row][col], -Dt);
}

// The pump and leak factor of column k: 0.1 outside Vmax_left … Vmax_right when FlagVmax is 1, else 1.
inline double intervalVmax(int k, int Vmax_left, int Vmax_right, int FlagVmax) {
    return FlagVmax == 1 && (k < Vmax_left || k > Vmax_right) ? 0.1 : 1.0;
}

// The T-tubule release waveform J(tau) in µM/ms (negative while calcium is released).
double ReleaseFlux(const SimulationParameters& p, double tau);

// The time of step t: t·Dt.
double stepTime(const SimulationParameters& p, int t);

// Whether column k lies in a release band of the x sweep (Nshell columns from T - round((Nshell-1)/2))
// or of the r sweep (|k - T| <= (Nshell-1)/2).
bool inReleaseBandX(const SimulationParameters& p, int k);
bool inReleaseBandR(const SimulationParameters& p, int k);
// The first and last column of the x sweep's band around T.
// (64-bit, so that no parameter values overflow).
long long releaseBandFirst(const SimulationParameters& p, int T);
long long releaseBandLast(const SimulationParameters& p, int T);

// Right-hand side of the free-calcium equation for row j in the x sweep: rhs[k], k = 0 … Nx-1.
// radial is the calcium's radial operator (λ with Dr). At the surface row the release, pump, leak and
// RyR terms are added; the RyR draws run column by column, two evaluations per column.
void U_eq1(const SimulationParameters& p, int j, int t, const DiffusionOperator& radial,
           const CalciumInputs& in, core::Random32& random, double* rhs);

// Right-hand side of the free-calcium equation for column k in the r sweep: rhs[i·stride], i = 0 … Nr-1.
// axial is the calcium's axial operator (λ with Dx).
void U_eq2(const SimulationParameters& p, int k, int t, const DiffusionOperator& axial,
           const CalciumInputs& in, core::Random32& random, double* rhs, std::ptrdiff_t stride);

// The r sweep's right-hand sides of every column at once (Nx >= 2), row by row: out[i·Nx + k] is what U_eq2
// writes for column k at row i, by the same operations; the surface terms are drawn column by column
// first, in U_eq2's order.
void calciumRhsAllColumns(const SimulationParameters& p, int t, const DiffusionOperator& axial,
                          const CalciumInputs& in, core::Random32& random, double* out);

} // namespace zendral::simulation
