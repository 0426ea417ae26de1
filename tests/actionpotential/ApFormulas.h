#pragma once

// The membrane's formulas written out plainly, in double precision, for the tests to compute expected
// values with: the thermal voltage, the reversal potentials, the temperature factor and the six gating
// rates. The model's own routines are what the tests check against these.

#include "actionpotential/model/ApModel.h"

#include <cmath>

namespace aptest {

inline double thermalVoltage(double T) {
    return (273.16 + T) * 8314.41 / 96486.3383;
}

inline double reversal(double T, double out, double in) {
    return thermalVoltage(T) * std::log(out / in);
}

// Every rate is scaled by 2.5 for each 10 °C above 22 °C.
inline double q10Factor(double T) {
    return std::pow(2.5, (T - 22) / 10);
}

// The six rates at V (mV) and T (°C). An opening rate a·Q·x/(1 - e^(-x/s)) takes its limit a·Q·s at x = 0.
inline zendral::actionpotential::GatingRates rates(double V, double T,
                                                   const zendral::actionpotential::RateConstants& k) {
    const double Q = q10Factor(T);
    auto opening = [Q](double a, double x, double s) {
        return x == 0 ? a * Q * s : a * Q * x / (1 - std::exp(-x / s));
    };
    zendral::actionpotential::GatingRates r;
    r.alpha_n = opening(k.a_n, V + 40, 7);
    r.beta_n = k.b_n * Q * std::exp(-(V + 40) / 40);
    r.alpha_m = opening(k.a_m, V + 46, 10);
    r.beta_m = k.b_m * Q * std::exp(-(V + 46) / 18);
    r.alpha_h = k.a_h * Q * std::exp(-(V + 45) / 14.7);
    r.beta_h = k.b_h * Q / (1 + std::exp(-(V + 45) / 9));
    return r;
}

} // namespace aptest
