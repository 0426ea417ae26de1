/*
 * Builds the right-hand side of the free-calcium equation for the two sweeps of a split-step
 * scheme. Each side is the explicit diffusion half plus the binding reactions of five buffers, and
 * on the surface row a source term. Inside the bands around T1 and T2 that source is the release
 * waveform; outside them it is pump, leak and RyR release. U_eq1 serves one row of the x sweep,
 * U_eq2 one column of the r sweep, and calciumRhsAllColumns every column of the r sweep at once.
 * The RyR draws consume the shared random stream, so the order of surfaceOutsideBands calls fixes
 * the sequence of random numbers.
 */
#include "simulation/model/CalciumEquation.h"

#include "core/Rounding.h"
#include "simulation/model/RyR.h"

#include <algorithm>
#include <cmath>

namespace zendral::simulation {

using L = long double;

namespace {

// The RyR zones: columns 1 … 35 and 107 … 141, whatever the grid.
constexpr int kZone1Left = 0, kZone1Right = 36;
// interval is strict at both ends, so Left 0 and Right 36 admit columns 1 to 35.
constexpr int kZone2Left = 106, kZone2Right = 142;

// R(row, col) for the count points of a line starting at cell offset first, along apart; the troponin
// band factor uses the column firstCol + m·colStep. Adds R to out.
void addReactions(const SimulationParameters& p, const CalciumInputs& in, std::ptrdiff_t first,
                  std::ptrdiff_t along, int count, int firstCol, int colStep, double* out,
                  std::ptrdiff_t outStride) {
    const double Dt = p.Dt;
    const double* C = in.C->data() + first;
    const BufferInputs* buffers[] = {&in.egta, &in.dye, &in.atp, &in.par, &in.trop};
    const double* B[5];
    for (int i = 0; i < 5; ++i)
        B[i] = buffers[i]->B->data() + first;
    // Shares Dt with every buffer, so one reaction formula serves all five.
    auto wp = [Dt](const BufferInputs& b, double bound, double c) {
        return bindingReaction(b.total, b.kon, b.koff, bound, c, Dt);
    };
    const double fE = in.egta.flag, fD = in.dye.flag, fA = in.atp.flag, fP = in.par.flag;
    for (int m = 0; m < count; ++m) {
        // o is the offset of point m from first in C, in every B and along the line.
        const std::ptrdiff_t o = m * along;
        const double c = C[o];
        // With colStep 0, as in the r sweep, every point of the column shares one troponin factor.
        const double fT = interval(firstCol + m * colStep, p.Trop_left, p.Trop_right) * in.trop.flag;
        const double R = fE * wp(in.egta, B[0][o], c) + fD * wp(in.dye, B[1][o], c) +
                         fA * wp(in.atp, B[2][o], c) + fP * wp(in.par, B[3][o], c) +
                         fT * wp(in.trop, B[4][o], c);
        // Adds to out rather than writing it, so the diffusion half must already be in out.
        out[m * outStride] = out[m * outStride] + R;
    }
}

// The surface term outside the release bands: pump and leak, scaled by the pump factor, plus the two
// RyR zones, each with its own draws (RyR1, then RyR2, drawn whatever the zone factors).
double surfaceOutsideBands(const SimulationParameters& p, int k, double c, double tau,
                           core::Random32& random) {
    const L Dt = p.Dt;
    const L fV = intervalVmax(k, p.Vmax_left, p.Vmax_right, p.FlagVmax);
    // With c equal to SRpumpKm the ratio is 1, so the pump takes half of Vmax·Dt.
    const L ratio = L(p.SRpumpKm) / L(c);
    const L pump = -L(p.Vmax) * Dt / (1 + ratio * ratio);
    const L leak = L(p.RestingFlux) * Dt;
    // One open probability serves both draws; each ryrDraw call still consumes the random stream.
    const long double P = ryrOpenProbability(c, tau);
    const L ryr1 = ryrDraw(P, c, ReleaseConstants::SRCalcium, random);
    const L ryr2 = ryrDraw(P, c, ReleaseConstants::SRCalcium, random);
    // The zone factors only select which draw counts; both draws were taken either way.
    return static_cast<double>(fV * (pump + leak) + Dt * interval(k, kZone1Left, kZone1Right) * ryr1 +
                               Dt * interval(k, kZone2Left, kZone2Right) * ryr2);
}

// J is negative while calcium is released, so the source added to the surface is positive.
double bandSource(const SimulationParameters& p, double J) {
    return static_cast<double>(-L(J) * L(p.Dt));
}

} // namespace

// At tau 0 the rise factor is 0, so the flux starts at 0. The decay sum is divided by A1+A2+A3, so
// at tau 0 that weighted sum equals 1 and Jmax scales the product.
double ReleaseFlux(const SimulationParameters& p, double tau) {
    const L t = tau;
    const L rise = std::pow(1 - std::exp(-t / L(p.Ton)), L(p.Ne));
    const L decay = L(p.A1) * std::exp(-t / L(p.toff1)) + L(p.A2) * std::exp(-t / L(p.toff2)) +
                    L(p.A3) * std::exp(-t / L(p.toff3));
    return static_cast<double>(-L(p.Jmax) * rise * decay / (L(p.A1) + L(p.A2) + L(p.A3)));
}

double stepTime(const SimulationParameters& p, int t) {
    return static_cast<double>(L(t) * L(p.Dt));
}

// With Nshell 4, (Nshell-1)/2 is 1.5, which rounds half-even to 2, so the band starts at T-2.
long long releaseBandFirst(const SimulationParameters& p, int T) {
    return T - static_cast<long long>(core::roundHalfEven((L(p.Nshell) - 1) / 2));
}

long long releaseBandLast(const SimulationParameters& p, int T) {
    // Continuing Nshell 4, the band ends at T+1, four columns in all.
    return releaseBandFirst(p, T) + p.Nshell - 1LL;
}

bool inReleaseBandX(const SimulationParameters& p, int k) {
    for (const int T : {p.T1, p.T2})
        if (k >= releaseBandFirst(p, T) && k <= releaseBandLast(p, T)) return true;
    return false;
}

// Here half is not rounded. With Nshell 4, T-1.5 <= k <= T+1.5 admits only T-1 to T+1, one column
// fewer than the x band. With odd Nshell the two bands agree.
bool inReleaseBandR(const SimulationParameters& p, int k) {
    const L half = (L(p.Nshell) - 1) / 2;
    for (const int T : {p.T1, p.T2})
        if (T - half <= k && k <= T + half) return true;
    return false;
}

void U_eq1(const SimulationParameters& p, int j, int t, const DiffusionOperator& radial,
           const CalciumInputs& in, core::Random32& random, double* rhs) {
    const int Nx = p.Nx;
    // lineStride Nx makes rows j-1 and j+1 the neighbours, so radial diffusion is applied
    // explicitly along the whole row.
    applyExplicit(radial, in.C->data(), Nx, 1, j, Nx, rhs, 1);
    addReactions(p, in, std::ptrdiff_t(j) * Nx, 1, Nx, 0, 1, rhs, 1);
    // Only the surface row Nr-1 takes pump, leak, RyR or release terms.
    if (j != p.Nr - 1) return;
    // The surface row: first the value outside the bands in every column, then the band columns of T1
    // and of T2 overwritten with the release source.
    const double tau = stepTime(p, t);
    const double* surface = (*in.C)[j];
    // Reused per thread, so repeated calls do not reallocate.
    thread_local std::vector<double> S;
    S.resize(Nx);
    // Draws run for every column, band columns included, so each call uses two draws per column
    // wherever the bands lie.
    for (int k = 0; k < Nx; ++k)
        S[k] = surfaceOutsideBands(p, k, surface[k], tau, random);
    const double source = bandSource(p, ReleaseFlux(p, tau));
    for (const int T : {p.T1, p.T2}) {
        // The band is clipped to 0 … Nx-1, since T - round((Nshell-1)/2) can be negative or the
        // end can pass the grid.
        const long long last = std::min<long long>(releaseBandLast(p, T), Nx - 1);
        for (long long k = std::max<long long>(releaseBandFirst(p, T), 0); k <= last; ++k)
            S[k] = source;
    }
    for (int k = 0; k < Nx; ++k)
        rhs[k] = rhs[k] + S[k];
}

void U_eq2(const SimulationParameters& p, int k, int t, const DiffusionOperator& axial,
           const CalciumInputs& in, core::Random32& random, double* rhs, std::ptrdiff_t stride) {
    const int Nx = p.Nx;
    const int Nr = p.Nr;
    // lineStride 1 and alongStride Nx step down column k through all Nr rows.
    applyExplicit(axial, in.C->data(), 1, Nx, k, Nr, rhs, stride);
    addReactions(p, in, k, Nx, Nr, k, 0, rhs, stride);
    const double c = (*in.C)[Nr - 1][k];
    const double tau = stepTime(p, t);
    // Band columns take no RyR draws here, unlike the x sweep.
    const double S =
        inReleaseBandR(p, k) ? bandSource(p, ReleaseFlux(p, tau)) : surfaceOutsideBands(p, k, c, tau, random);
    double& surface = rhs[(Nr - 1) * stride];
    surface = surface + S;
}

// Computing every surface term first, for k from 0 up, reproduces the draw order of calling U_eq2
// on each column in turn.
void calciumRhsAllColumns(const SimulationParameters& p, int t, const DiffusionOperator& axial,
                          const CalciumInputs& in, core::Random32& random, double* out) {
    const int Nx = p.Nx;
    const int Nr = p.Nr;
    const double tau = stepTime(p, t);
    const double* surface = (*in.C)[Nr - 1];
    const double source = bandSource(p, ReleaseFlux(p, tau));
    thread_local std::vector<double> S;
    S.resize(Nx);
    for (int k = 0; k < Nx; ++k)
        S[k] = inReleaseBandR(p, k) ? source : surfaceOutsideBands(p, k, surface[k], tau, random);
    // Writes every element of out, so the reactions and surface terms that follow can add to it.
    applyExplicitAlongRows(axial, in.C->data(), Nr, out);
    for (int i = 0; i < Nr; ++i)
        addReactions(p, in, std::ptrdiff_t(i) * Nx, 1, Nx, 0, 1, out + std::ptrdiff_t(i) * Nx, 1);
    double* last = out + std::ptrdiff_t(Nr - 1) * Nx;
    for (int k = 0; k < Nx; ++k)
        last[k] = last[k] + S[k];
}

} // namespace zendral::simulation
