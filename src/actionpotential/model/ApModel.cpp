#include "actionpotential/model/ApModel.h"

#include <cmath>

namespace zendral::actionpotential {

using L = long double;

namespace {

constexpr L kGas = 8314.41L;
constexpr L kFaraday = 96486.3383L;
constexpr L kZeroCelsius = 273.16L;

} // namespace

double thermalVoltage(double T) {
    return static_cast<double>((kZeroCelsius + T) * kGas / kFaraday);
}

double reversalPotential(double T, double C_out, double C_in) {
    return static_cast<double>(L(thermalVoltage(T)) * std::log(L(C_out) / L(C_in)));
}

double leakReversalPotential(double T, double C_Na_out, double C_K_out, double C_K_in) {
    return static_cast<double>(L(thermalVoltage(T)) * std::log((0.01L * C_Na_out + C_K_out) / L(C_K_in)));
}

double temperatureFactor(double T) {
    return static_cast<double>(std::pow(2.5L, (L(T) - 22) / 10));
}

double Current_K(double T, double V, double n, double C_out, double C_in, double G) {
    const double n4 = n * n * n * n;
    return G * n4 * (V - reversalPotential(T, C_out, C_in));
}

double Current_Na(double T, double V, double m, double h, double C_out, double C_in, double G) {
    const double m3 = m * m * m;
    return G * m3 * h * (V - reversalPotential(T, C_out, C_in));
}

GatingRates gatingRates(double V, double Q, const RateConstants& k) {
    // a·Q·x/(1 - e^(-x/s)) with its limit a·Q·s at x = 0; 1 - e^(-x/s) is formed as -expm1(-x/s), which
    // keeps its digits near the limit.
    auto opening = [Q](double a, double x, double s) {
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

namespace {

// A (sign +1) or B (sign -1): the cable operator with the implicit or explicit sign.
Tmatrix cableMatrix(int N, const CableCoefficients& c, int sign) {
    Tmatrix A(N, N);
    if (N < 1) return A;
    const L lambda = c.lambda;
    const L s = sign;
    A[0][0] = static_cast<double>(1 + s * 8 * lambda);
    if (N > 1) A[0][1] = static_cast<double>(-s * 8 * lambda);
    for (int i = 1; i < N - 1; ++i) {
        A[i][i - 1] = static_cast<double>(-s * ((2 * L(i) - 1) / i) * lambda);
        A[i][i] = static_cast<double>(1 + s * 4 * lambda);
        A[i][i + 1] = static_cast<double>(-s * ((2 * L(i) + 1) / i) * lambda);
    }
    if (N > 1) {
        A[N - 1][N - 2] = static_cast<double>(-s * 4 * lambda);
        A[N - 1][N - 1] = static_cast<double>(1 + s * 4 * lambda + s * L(c.cN) * lambda * c.beta);
    }
    return A;
}

} // namespace

Tmatrix Matrix_CN_implicit(int N, double dr, double R_access, double C_m, double G_L, double dt,
                           double sigma) {
    return cableMatrix(N, cableCoefficients(N, dr, R_access, C_m, G_L, dt, sigma), +1);
}

Tmatrix Matrix_CN_explicit(int N, double dr, double R_access, double C_m, double G_L, double dt,
                           double sigma) {
    return cableMatrix(N, cableCoefficients(N, dr, R_access, C_m, G_L, dt, sigma), -1);
}

Tmatrix Inverse_LU(int N, const Tmatrix& A) {
    Tmatrix W = A;
    Tmatrix Lm(N, N);
    for (int i = 0; i < N; ++i)
        Lm[i][i] = 1;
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
            Y[i][j] = static_cast<double>(L(i == j ? 1 : 0) / Lm[i][i]);
            for (int k = 0; k < i; ++k)
                Y[i][j] = static_cast<double>(L(Y[i][j]) - L(Lm[i][k]) * Y[k][j] / Lm[i][i]);
        }
    }
    // X = U⁻¹·Y
    Tmatrix X(N, N);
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
    const double K = 2 * k.lambda * k.beta * k.cN * V_surface;
    const double Q = temperatureFactor(c.T);
    // The part of each new potential that does not depend on the currents of this step: M·V, and at the
    // mouth K times the last row of A_inv.
    thread_local Tarray E, X, I, current;
    E.assign(N, 0);
    I.assign(N, 0);
    current.assign(N, 0);
    // E[i] = Σ_k (M[i][k]·V[k] (+ K·A_inv[N-1][k] at the mouth) - c·A_inv[i][k]·current[k]).
    auto iterate = [&](const Tarray& currentSum, double factor) {
        for (int i = 0; i < N; ++i) {
            const double* Mi = M[i];
            const double* Ai = A_inv[i];
            double sum = 0;
            if (i < N - 1) {
                for (int kk = 0; kk < N; ++kk)
                    sum += Mi[kk] * V[kk] - cdt * Ai[kk] * currentSum[kk] * factor;
            } else {
                for (int kk = 0; kk < N; ++kk)
                    sum += Mi[kk] * V[kk] + K * Ai[kk] - cdt * Ai[kk] * currentSum[kk] * factor;
            }
            E[i] = sum;
        }
    };
    iterate(I_prev, 1.0);
    Tmatrix result(5, N);
    int pass = 0;
    for (;;) {
        ++pass;
        X = E;
        for (int j = 0; j < N; ++j) {
            const double Vmid = (V[j] + X[j]) / 2;
            const GatingRates r = gatingRates(Vmid, Q, c.rates);
            auto advance = [&](double alpha, double beta, double g) {
                const double half = c.dt * (alpha + beta) / 2;
                return c.dt * alpha / (1 + half) + g * (1 - half) / (1 + half);
            };
            const double nn = advance(r.alpha_n, r.beta_n, n[j]);
            const double mm = advance(r.alpha_m, r.beta_m, m[j]);
            const double hh = advance(r.alpha_h, r.beta_h, h[j]);
            result[2][j] = nn;
            result[3][j] = mm;
            result[4][j] = hh;
            I[j] = Current_Na(c.T, V[j], mm, hh, c.C_Na_out, c.C_Na_in, c.G_Na_t) +
                   Current_K(c.T, V[j], nn, c.C_K_out, c.C_K_in, c.G_K_t) + c.G_Leak_t * (V[j] - c.E_L);
        }
        for (int j = 0; j < N; ++j)
            current[j] = I_prev[j] + I[j];
        iterate(current, 0.5);
        bool settled = true;
        for (int j = 0; j < N; ++j)
            settled = settled && std::fabs(E[j] - X[j]) <= 1e-8;
        if (settled || pass >= kMaxCablePasses) break;
    }
    for (int j = 0; j < N; ++j) {
        result[0][j] = E[j];
        result[1][j] = I[j];
    }
    if (passes) *passes = pass;
    return result;
}

} // namespace zendral::actionpotential
