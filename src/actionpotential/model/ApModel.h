#pragma once

#include "core/Matrix.h"

namespace zendral::actionpotential {

using Tarray = core::TArray;
using Tmatrix = core::TMatrix;

// RT/F in mV at temperature T (°C).
double thermalVoltage(double T);
// The reversal potential (RT/F)·ln(C_out/C_in) of one ion, in mV.
double reversalPotential(double T, double C_out, double C_in);
// The leak reversal potential (RT/F)·ln((0.01·C_Na_out + C_K_out)/C_K_in).
double leakReversalPotential(double T, double C_Na_out, double C_K_out, double C_K_in);
// The temperature factor of every rate: 2.5^((T - 22)/10).
double temperatureFactor(double T);

// The potassium current G·n⁴·(V - E_K) and the sodium current G·m³·h·(V - E_Na), each with the reversal
// potential of its own arguments.
double Current_K(double T, double V, double n, double C_out, double C_in, double G);
double Current_Na(double T, double V, double m, double h, double C_out, double C_in, double G);
// The same with the reversal potential given, as a run that computes it once passes it: the values are
// those of Current_K and Current_Na.
double currentK(double V, double n, double E_K, double G);
double currentNa(double V, double m, double h, double E_Na, double G);

// The six rate constants of the gates.
struct RateConstants {
    double a_n, a_m, a_h, b_n, b_m, b_h;
};

// Opening (alpha) and closing (beta) rates of the gates n, m, h at potential V (mV), in 1/ms.
struct GatingRates {
    double alpha_n, beta_n, alpha_m, beta_m, alpha_h, beta_h;
};
// The rates with temperature factor Q. At V = -40 mV (n) and -46 mV (m), where the opening rate is
// 0/0, it takes its limit a·Q·7 or a·Q·10.
GatingRates gatingRates(double V, double Q, const RateConstants& k);

// The coefficients of the radial cable.
struct CableCoefficients {
    double gT;     // lumen conductance 0.003·G_L·σ
    double lambda; // diffusion number G_L·Δt·1E-6·σ/(4·C_m·Δr²)
    double beta;   // boundary factor 2·Δr/(R_access·gT)
    double cN;     // mouth factor (2N - 1)/(N - 1)
};
CableCoefficients cableCoefficients(int N, double dr, double R_access, double C_m, double G_L, double dt,
                                    double sigma);

// The three diagonals of a cable matrix, row i being lower[i]·x[i-1] + diag[i]·x[i] + upper[i]·x[i+1]
// (lower[0] and upper[N-1] are 0).
struct CableBands {
    Tarray lower, diag, upper;
};
// A (implicit) or B (explicit) in band form, element for element those of the dense matrices below.
CableBands cableBands(int N, const CableCoefficients& c, bool implicit);

// The two halves of a Crank-Nicolson step of the radial cable: A (implicit) and B (explicit), N x N.
Tmatrix Matrix_CN_implicit(int N, double dr, double R_access, double C_m, double G_L, double dt,
                           double sigma);
Tmatrix Matrix_CN_explicit(int N, double dr, double R_access, double C_m, double G_L, double dt,
                           double sigma);
// A⁻¹ by LU decomposition without pivoting, a forward and a backward substitution on the identity.
Tmatrix Inverse_LU(int N, const Tmatrix& A);

// Everything a cable step needs besides the node vectors.
struct CableStepConstants {
    double dr, R_access;
    double C_Na_out, C_Na_in, C_K_out, C_K_in;
    double G_Na_t, G_K_t, G_Leak_t;
    double C_m;
    RateConstants rates;
    double E_L, T, dt, G_L, sigma;
};

// The most fixed-point passes one cable step makes before the run gives up.
inline constexpr int kMaxCablePasses = 1000;

// One time step of the cable by Crank-Nicolson and fixed-point iteration on the ionic currents:
// A·V' = B·V - c·(I_prev + I)/2 + K·e_mouth, with c = Δt/C_m and the access source
// K = 2·λ·β·c_N·V_surface entering the mouth row, so node i receives K·A⁻¹[i][N-1]. Returns
// 5 x N: row 0 the node potentials after the step, row 1 the ionic currents of the last pass, rows 2 to
// 4 the gates n, m, h of the last pass. passes receives the number of passes made; when it reaches
// kMaxCablePasses without settling, the result is that of the last pass.
// This is the dense way, two N x N products per pass, kept as the reference for TridiagonalCable.
Tmatrix Tubule_step(int N, const Tarray& V, const Tarray& I_prev, double V_surface,
                    const CableStepConstants& c, const Tarray& n, const Tarray& m, const Tarray& h,
                    const Tmatrix& A_inv, const Tmatrix& M, int* passes = nullptr);

// The node vectors of the cable: potentials, ionic currents and the three gates.
struct CableNodes {
    Tarray V, I, n, m, h;
    explicit CableNodes(int N = 0)
        : V(N)
        , I(N)
        , n(N)
        , m(N)
        , h(N) {}
};

// The cable step of Tubule_step in O(N) time and memory. The new potentials
// A⁻¹·(B·V - c·(I_prev + I)/2 + K·e_mouth) come from a tridiagonal solve of A (elimination without
// pivoting, A being diagonally dominant, its factors made once) instead of the products with A⁻¹ and
// M = A⁻¹·B. The reversal potentials are computed once. The results agree with Tubule_step's to rounding,
// not bit for bit.
class TridiagonalCable {
public:
    TridiagonalCable(int N, const CableStepConstants& c);
    // The step from `from` (potentials, the currents of the previous step as I, gates) driven by the
    // surface potential V_surface into `to`; returns the number of passes made.
    int step(const CableNodes& from, double V_surface, CableNodes& to);

private:
    // Solves A·x = rhs in place.
    void solve(Tarray& x) const;

    int N_;
    CableStepConstants c_;
    double Q_, E_Na_, E_K_, cdt_, lambda_, beta_, cN_;
    CableBands B_;
    Tarray lower_, inversePivot_, upperOverPivot_; // A after elimination
    Tarray BV_, E_, X_, current_;
};

} // namespace zendral::actionpotential
