/*
 * Forms a buffer's right-hand sides for each sweep: applyExplicit writes the explicit diffusion of
 * the calcium-bound field across the other direction, then addReaction adds the binding term from
 * bindingReaction, taken with -Dt, at every point of the line.
 */
#include "simulation/model/BufferEquations.h"

#include "simulation/model/CalciumEquation.h"

namespace zendral::simulation {

namespace {

// Adds WPq to the count points of a line starting at cell offset first, along apart.
void addReaction(const BufferEquationInputs& in, double Dt, std::ptrdiff_t first, std::ptrdiff_t along,
                 int count, double* out, std::ptrdiff_t outStride) {
    const double* C = in.C->data() + first;
    const double* B = in.B->data() + first;
    const double minusDt = -Dt;
    for (int m = 0; m < count; ++m) {
        const double Q = bindingReaction(in.total, in.kon, in.koff, B[m * along], C[m * along], minusDt);
        // Adds rather than overwrites, so the explicit diffusion must already be in out.
        out[m * outStride] = out[m * outStride] + Q;
    }
}

} // namespace

void U_eq1_Buffer(const SimulationParameters& p, int j, const DiffusionOperator& radial,
                  const BufferEquationInputs& in, double* rhs) {
    applyExplicit(radial, in.B->data(), p.Nx, 1, j, p.Nx, rhs, 1);
    addReaction(in, p.Dt, std::ptrdiff_t(j) * p.Nx, 1, p.Nx, rhs, 1);
}

void U_eq2_buffer(const SimulationParameters& p, int k, const DiffusionOperator& axial,
                  const BufferEquationInputs& in, double* rhs, std::ptrdiff_t stride) {
    applyExplicit(axial, in.B->data(), 1, p.Nx, k, p.Nr, rhs, stride);
    // Column k starts at cell k and steps Nx cells per row: with Nx = 4 and k = 1, cells 1, 5, 9
    // and so on.
    addReaction(in, p.Dt, k, p.Nx, p.Nr, rhs, stride);
}

void bufferRhsAllColumns(const SimulationParameters& p, const DiffusionOperator& axial,
                         const BufferEquationInputs& in, double* out) {
    applyExplicitAlongRows(axial, in.B->data(), p.Nr, out);
    // Row i's reaction lands at offset i·Nx in out, matching the row-by-row layout.
    for (int i = 0; i < p.Nr; ++i)
        addReaction(in, p.Dt, std::ptrdiff_t(i) * p.Nx, 1, p.Nx, out + std::ptrdiff_t(i) * p.Nx, 1);
}

} // namespace zendral::simulation
