/*
 * Computes membrane potentials, ionic currents and gating rates, and advances a radial cable of N
 * nodes by one Crank-Nicolson time step. Constants are formed in long double and rounded once to
 * double. cableCoefficients feeds cableBands, which both paths share. The dense path, Tubule_step,
 * needs A⁻¹ from Inverse_LU(Matrix_CN_implicit) and M = A⁻¹·B prepared by the caller.
 * TridiagonalCable instead factors the band form of A once in its constructor. Both steps repeat
 * nodePass and a new potential estimate until settled reports convergence or kMaxCablePasses is
 * reached.
 */
#include "actionpotential/model/ApModel.h"

#include <algorithm>
#include <cmath>

namespace zendral::actionpotential {

using L = long double;

namespace {

constexpr L kGas = 8314.41L;
constexpr L kFaraday = 96486.3383L;
constexpr L kZeroCelsius = 273.16L;

} // namespace

// Example: T = 22 gives 295.16·8314.41/96486.3383 ≈ 25.43 mV.
double thermalVoltage(double T) {
    return static_cast<double>((kZeroCelsius + T) * kGas / kFaraday);
}

double reversalPotential(double T, double C_out, double C_in) {
    // The thermal voltage is rounded to double before it is widened again. Equal concentrations
    // give exactly 0 mV.
    return static_cast<double>(L(thermalVoltage(T)) * std::log(L(C_out) / L(C_in)));
}

double leakReversalPotential(double T, double C_Na_out, double C_K_out, double C_K_in) {
    return static_cast<double>(L(thermalVoltage(T)) * std::log((0.01L * C_Na_out + C_K_out) / L(C_K_in)));
}

double temperatureFactor(double T) {
    // T = 22 gives factor 1, and T = 32 gives 2.5.
    return static_cast<double>(std::pow(2.5L, (L(T) - 22) / 10));
}

double currentK(double V, double n, double E_K, double G) {
    const double n4 = n * n * n * n;
    return G * n4 * (V - E_K);
}

double currentNa(double V, double m, double h, double E_Na, double G) {
    const double m3 = m * m * m;
    return G * m3 * h * (V - E_Na);
}

double Current_K(double T, double V, double n, double C_out, double C_in, double G) {
    return currentK(V, n, reversalPotential(T, C_out, C_in), G);
}

double Current_Na(double T, double V, double m, double h, double C_out, double C_in, double G) {
    return currentNa(V, m, h, reversalPotential(T, C_out, C_in), G);
}

GatingRates gatingRates(double V, double Q, const RateConstants& k) {
    // a·Q·x/(1 - e^(-x/s)) with its limit a·Q·s at x = 0; 1 - e^(-x/s) is formed as -expm1(-x/s), which
    // keeps its digits near the limit.
    auto opening = [Q](double a, double x, double s) {
        // The exact comparison with 0 picks the limit only at the singular point. Nearby x goes
        // through expm1, which stays accurate there.
        return x == 0 ? a * Q * s : a * Q * x / -std::expm1(-x / s);
    };
    GatingRates r;
    r.alpha_n = opening(k.a_n, V + 40, 7);
    r.beta_n = k.b_n * Q * std::exp(-(V + 40) / 40);
    r.alpha_m = opening(k.a_m, V + 46, 10);
    r.beta_m = k.b_m * Q * std::exp(-(V + 46) / 18);
    r.alpha_h = k.a_h * Q * std::exp(-(V + 45) / 14.7);
    r.beta_h = k.b_h * Q / (1 + std::exp(-(V + 45) / 9));
    return r;
}

CableCoefficients cableCoefficients(int N, double dr, double R_access, double C_m, double G_L, double dt,
                                    double sigma) {
    CableCoefficients c;
    c.gT = static_cast<double>(0.003L * G_L * sigma);
    c.lambda = static_cast<double>(L(G_L) * dt * 1e-6L * sigma / (4 * L(C_m) * dr * dr));
    c.beta = static_cast<double>(2 * L(dr) / (L(R_access) * c.gT));
    c.cN = static_cast<double>((2 * L(N) - 1) / (L(N) - 1));
    return c;
}

CableBands cableBands(int N, const CableCoefficients& c, bool implicit) {
    // The vectors are sized max(N, 0), so a negative N yields empty bands instead of a bad
    // allocation. Any N < 1 returns them with no rows filled.
    CableBands b{Tarray(std::max(N, 0)), Tarray(std::max(N, 0)), Tarray(std::max(N, 0))};
    if (N < 1) return b;
    const L lambda = c.lambda;
    // A and B share coefficient magnitudes and differ only in sign: s = 1 builds A = I + λ·(…),
    // and s = -1 builds B = I - λ·(…).
    const L s = implicit ? 1 : -1;
    b.diag[0] = static_cast<double>(1 + s * 8 * lambda);
    if (N > 1) b.upper[0] = static_cast<double>(-s * 8 * lambda);
    for (int i = 1; i < N - 1; ++i) {
        // Row i has weights (2i-1)/i, 4 and (2i+1)/i. For i = 1 these are 1, 4 and 3, so the row
        // sums to 1 + s·(4 - 1 - 3)·λ = 1. Row 0 (8λ against 8λ) sums to 1 as well.
        b.lower[i] = static_cast<double>(-s * ((2 * L(i) - 1) / i) * lambda);
        b.diag[i] = static_cast<double>(1 + s * 4 * lambda);
        b.upper[i] = static_cast<double>(-s * ((2 * L(i) + 1) / i) * lambda);
    }
    if (N > 1) {
        b.lower[N - 1] = static_cast<double>(-s * 4 * lambda);
        // Only the mouth row gets the extra term s·c_N·λ·β, so its row sum is 1 + s·c_N·λ·β. The
        // step functions add the matching source K to this row.
        b.diag[N - 1] = static_cast<double>(1 + s * 4 * lambda + s * L(c.cN) * lambda * c.beta);
    }
    return b;
}

namespace {

// A or B as a dense N x N matrix.
Tmatrix cableMatrix(int N, const CableCoefficients& c, bool implicit) {
    Tmatrix A(N, N);
    const CableBands b = cableBands(N, c, implicit);
    for (int i = 0; i < N; ++i) {
        if (i > 0) A[i][i - 1] = b.lower[i];
        A[i][i] = b.diag[i];
        if (i < N - 1) A[i][i + 1] = b.upper[i];
    }
    return A;
}

// One pass over the nodes: the new gates from the rates at the midpoint potentials (V + X)/2, with the
// gates at the start of the step, and the ionic currents at the start-of-step potentials V.
void nodePass(int N, const double* V, const double* X, const double* n, const double* m, const double* h,
              double Q, const CableStepConstants& c, double E_Na, double E_K, double* I, double* nNew,
              double* mNew, double* hNew) {
    // Trapezoidal step of dg/dt = α - (α+β)·g. Solving g' - g = Δt·(α - (α+β)·(g+g')/2) for g'
    // gives (Δt·α + g·(1 - half))/(1 + half).
    auto advance = [&c](double alpha, double beta, double g) {
        const double half = c.dt * (alpha + beta) / 2;
        return c.dt * alpha / (1 + half) + g * (1 - half) / (1 + half);
    };
    for (int j = 0; j < N; ++j) {
        const double Vmid = (V[j] + X[j]) / 2;
        const GatingRates r = gatingRates(Vmid, Q, c.rates);
        const double nn = advance(r.alpha_n, r.beta_n, n[j]);
        const double mm = advance(r.alpha_m, r.beta_m, m[j]);
        const double hh = advance(r.alpha_h, r.beta_h, h[j]);
        nNew[j] = nn;
        mNew[j] = mm;
        hNew[j] = hh;
        // The new gates are combined with the start-of-step potential V[j], not with Vmid.
        I[j] = currentNa(V[j], mm, hh, E_Na, c.G_Na_t) + currentK(V[j], nn, E_K, c.G_K_t) +
               c.G_Leak_t * (V[j] - c.E_L);
    }
}

bool settled(int N, const Tarray& E, const Tarray& X) {
    for (int j = 0; j < N; ++j)
        if (!(std::fabs(E[j] - X[j]) <= 1e-8)) return false;
    return true;
}

} // namespace

Tmatrix Matrix_CN_implicit(int N, double dr, double R_access, double C_m, double G_L, double dt,
                           double sigma) {
    return cableMatrix(N, cableCoefficients(N, dr, R_access, C_m, G_L, dt, sigma), true);
}

Tmatrix Matrix_CN_explicit(int N, double dr, double R_access, double C_m, double G_L, double dt,
                           double sigma) {
    return cableMatrix(N, cableCoefficients(N, dr, R_access, C_m, G_L, dt, sigma), false);
}

Tmatrix Inverse_LU(int N, const Tmatrix& A) {
    Tmatrix W = A;
    Tmatrix Lm(N, N);
    for (int i = 0; i < N; ++i)
        Lm[i][i] = 1;
    // Doolittle elimination: W becomes U in place, and Lm collects the multipliers with a unit
    // diagonal. A zero pivot W[k][k] makes the multipliers infinite or NaN.
    for (int k = 0; k < N - 1; ++k) {
        for (int i = k + 1; i < N; ++i)
            Lm[i][k] = static_cast<double>(L(W[i][k]) / W[k][k]);
        for (int i = k + 1; i < N; ++i)
            for (int j = k; j < N; ++j)
                W[i][j] = static_cast<double>(L(W[i][j]) - L(Lm[i][k]) * W[k][j]);
    }
    // Y = L⁻¹·I
    Tmatrix Y(N, N);
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j) {
            // Forward substitution on each column of the identity. Lm[i][i] is 1, so the divisions
            // by it leave the values unchanged.
            Y[i][j] = static_cast<double>(L(i == j ? 1 : 0) / Lm[i][i]);
            for (int k = 0; k < i; ++k)
                Y[i][j] = static_cast<double>(L(Y[i][j]) - L(Lm[i][k]) * Y[k][j] / Lm[i][i]);
        }
    }
    // X = U⁻¹·Y
    Tmatrix X(N, N);
    // Back substitution on each column of Y through the upper triangle left in W.
    for (int i = N - 1; i >= 0; --i) {
        for (int j = N - 1; j >= 0; --j) {
            X[i][j] = static_cast<double>(L(Y[i][j]) / W[i][i]);
            for (int k = N - 1; k > i; --k)
                X[i][j] = static_cast<double>(L(X[i][j]) - L(W[i][k]) * X[k][j] / W[i][i]);
        }
    }
    return X;
}

Tmatrix Tubule_step(int N, const Tarray& V, const Tarray& I_prev, double V_surface,
                    const CableStepConstants& c, const Tarray& n, const Tarray& m, const Tarray& h,
                    const Tmatrix& A_inv, const Tmatrix& M, int* passes) {
    const CableCoefficients k = cableCoefficients(N, c.dr, c.R_access, c.C_m, c.G_L, c.dt, c.sigma);
    const double cdt = c.dt / c.C_m;
    // The access source term, which enters through A_inv[i][N-1] in iterate.
    const double K = 2 * k.lambda * k.beta * k.cN * V_surface;
    const double Q = temperatureFactor(c.T);
    const double E_Na = reversalPotential(c.T, c.C_Na_out, c.C_Na_in);
    const double E_K = reversalPotential(c.T, c.C_K_out, c.C_K_in);
    // The scratch vectors are per thread and reused between calls, and each call resizes them to
    // N. The gates go straight into result rows 2 to 4.
    thread_local Tarray E, X, I, current;
    E.assign(N, 0);
    I.assign(N, 0);
    current.assign(N, 0);
    // A·E = B·V - c·current·factor + K·e_mouth: the access source at the mouth reaches every node
    // through the mouth column of A⁻¹,
    // E[i] = Σ_k (M[i][k]·V[k] - c·A_inv[i][k]·current[k]·factor) + K·A_inv[i][N-1].
    auto iterate = [&](const Tarray& currentSum, double factor) {
        for (int i = 0; i < N; ++i) {
            const double* Mi = M[i];
            const double* Ai = A_inv[i];
            double sum = 0;
            for (int kk = 0; kk < N; ++kk)
                sum += Mi[kk] * V[kk] - cdt * Ai[kk] * currentSum[kk] * factor;
            E[i] = sum + K * Ai[N - 1];
        }
    };
    // First estimate: the previous currents at full weight, as if the currents did not change over
    // the step.
    iterate(I_prev, 1.0);
    Tmatrix result(5, N);
    int pass = 0;
    for (;;) {
        ++pass;
        X = E;
        nodePass(N, V.data(), X.data(), n.data(), m.data(), h.data(), Q, c, E_Na, E_K, I.data(), result[2],
                 result[3], result[4]);
        for (int j = 0; j < N; ++j)
            current[j] = I_prev[j] + I[j];
        iterate(current, 0.5);
        // X holds the estimate the pass started from, so settling means that this pass moved no
        // node by more than 1e-8.
        if (settled(N, E, X) || pass >= kMaxCablePasses) break;
    }
    for (int j = 0; j < N; ++j) {
        result[0][j] = E[j];
        result[1][j] = I[j];
    }
    if (passes) *passes = pass;
    return result;
}

TridiagonalCable::TridiagonalCable(int N, const CableStepConstants& c)
    : N_(N)
    , c_(c)
    , Q_(temperatureFactor(c.T))
    , E_Na_(reversalPotential(c.T, c.C_Na_out, c.C_Na_in))
    , E_K_(reversalPotential(c.T, c.C_K_out, c.C_K_in))
    , cdt_(c.dt / c.C_m) {
    const CableCoefficients k = cableCoefficients(N, c.dr, c.R_access, c.C_m, c.G_L, c.dt, c.sigma);
    lambda_ = k.lambda;
    beta_ = k.beta;
    cN_ = k.cN;
    B_ = cableBands(N, k, false);
    const CableBands A = cableBands(N, k, true);
    lower_ = A.lower;
    inversePivot_.assign(N, 0);
    upperOverPivot_.assign(N, 0);
    for (int i = 0; i < N; ++i) {
        // Thomas elimination of A, done once. It stores 1/pivot and upper/pivot so that solve
        // performs no division.
        const double pivot = i == 0 ? A.diag[0] : A.diag[i] - A.lower[i] * upperOverPivot_[i - 1];
        inversePivot_[i] = 1 / pivot;
        upperOverPivot_[i] = A.upper[i] / pivot;
    }
    BV_.assign(N, 0);
    E_.assign(N, 0);
    X_.assign(N, 0);
    current_.assign(N, 0);
}

void TridiagonalCable::solve(Tarray& x) const {
    const int N = N_;
    // An empty cable has nothing to solve; the loops below read x[0] and x[N-2].
    if (N == 0) return;
    x[0] *= inversePivot_[0];
    for (int i = 1; i < N; ++i)
        x[i] = (x[i] - lower_[i] * x[i - 1]) * inversePivot_[i];
    for (int i = N - 2; i >= 0; --i)
        x[i] -= upperOverPivot_[i] * x[i + 1];
}

int TridiagonalCable::step(const CableNodes& from, double V_surface, CableNodes& to) {
    const int N = N_;
    // Same source term as in Tubule_step. Here it is added to the right-hand side of the mouth row
    // rather than taken from a column of A⁻¹.
    const double K = 2 * lambda_ * beta_ * cN_ * V_surface;
    const double* V = from.V.data();
    for (int i = 0; i < N; ++i) {
        // B·V is the same in every pass, so it is computed once per step into BV_.
        double bv = B_.diag[i] * V[i];
        if (i > 0) bv += B_.lower[i] * V[i - 1];
        if (i < N - 1) bv += B_.upper[i] * V[i + 1];
        BV_[i] = bv;
    }
    // The new potentials for the currents I: A⁻¹·(B·V - c·I + K·e_mouth), the access source entering the
    // mouth row of the right-hand side.
    auto iterate = [&](const double* I, double factor) {
        for (int i = 0; i < N; ++i)
            E_[i] = BV_[i] - cdt_ * I[i] * factor;
        E_[N - 1] += K;
        solve(E_);
    };
    // First estimate with the previous currents at full weight, as in the dense step.
    iterate(from.I.data(), 1.0);
    int pass = 0;
    for (;;) {
        ++pass;
        X_ = E_;
        nodePass(N, V, X_.data(), from.n.data(), from.m.data(), from.h.data(), Q_, c_, E_Na_, E_K_,
                 to.I.data(), to.n.data(), to.m.data(), to.h.data());
        for (int j = 0; j < N; ++j)
            current_[j] = from.I[j] + to.I[j];
        iterate(current_.data(), 0.5);
        // Stops on convergence or at the pass cap. In either case E_ holds the potentials of the
        // last solve.
        if (settled(N, E_, X_) || pass >= kMaxCablePasses) break;
    }
    // to.I and the gates of `to` were written by the last nodePass. Only the potentials are copied
    // here.
    to.V = E_;
    return pass;
}

} // namespace zendral::actionpotential
