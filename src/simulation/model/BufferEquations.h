#pragma once

#include "simulation/model/GridOperators.h"
#include "simulation/model/SimulationParameters.h"

#include <cstddef>

namespace zendral::simulation {

// One buffer's equation in one sweep: its total available to calcium, its rate constants, the free
// calcium and its own calcium-bound field (current fields in the x sweep, half-step fields in the r sweep).
struct BufferEquationInputs {
    double total = 0;
    double kon = 0;
    double koff = 0;
    const TMatrix* C = nullptr;
    const TMatrix* B = nullptr;
};

// Right-hand side of a buffer's equation for row j in the x sweep: rhs[k] = WPq + (I + L_radial) B.
void U_eq1_Buffer(const SimulationParameters& p, int j, const DiffusionOperator& radial,
                  const BufferEquationInputs& in, double* rhs);
// Right-hand side for column k in the r sweep: rhs[i·stride] = WPq + (I + L_axial) B.
void U_eq2_buffer(const SimulationParameters& p, int k, const DiffusionOperator& axial,
                  const BufferEquationInputs& in, double* rhs, std::ptrdiff_t stride);

// The r sweep's right-hand sides of every column at once (Nx >= 2), row by row: out[i·Nx + k] is what
// U_eq2_buffer writes for column k at row i, by the same operations.
void bufferRhsAllColumns(const SimulationParameters& p, const DiffusionOperator& axial,
                         const BufferEquationInputs& in, double* out);

// ATP and parvalbumin bind calcium at one site in the run, with their totals reduced by the magnesium
// bound at rest: the same equation.
inline void U_eq1_Buffer_Ca_Mg(const SimulationParameters& p, int j, const DiffusionOperator& radial,
                               const BufferEquationInputs& in, double* rhs) {
    U_eq1_Buffer(p, j, radial, in, rhs);
}
inline void U_eq2_buffer_Ca_Mg(const SimulationParameters& p, int k, const DiffusionOperator& axial,
                               const BufferEquationInputs& in, double* rhs, std::ptrdiff_t stride) {
    U_eq2_buffer(p, k, axial, in, rhs, stride);
}

} // namespace zendral::simulation
