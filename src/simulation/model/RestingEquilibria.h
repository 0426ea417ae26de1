#pragma once

#include "simulation/model/RunLog.h"
#include "simulation/model/SimulationParameters.h"

#include <string>

namespace zendral::simulation {

// The most Newton steps the free-magnesium equilibrium makes before it gives up and returns its last value.
inline constexpr int kMaxNewtonSteps = 1000;

// Free Mg2+ at rest with one buffer binding Ca2+ (at RestingCa) and Mg2+ competitively: the positive root of
// x + BufferTotal·(x/Km)/(1 + RestingCa/Kc + x/Km) = MgTotal, by Newton steps from start. Logs
// "C2(0)= x   (uM) Mg2+ with name" and an empty line.
double function_C2o_1Buffer_Ca_Mg(RunLog& log, const std::string& name, double MgTotal, double start,
                                  double Km, double Kc, double BufferTotal, double RestingCa);

// The Ca2+-bound amount at rest of a buffer that binds only Ca2+. Logs "C_name_Ca(0)= v   (uM)".
double function_Cio_Buffer_Ca(RunLog& log, const std::string& name, double Ca, double Kc, double BufferTotal);

enum class Ion { Ca, Mg };
// The Ca2+- or Mg2+-bound amount at rest of a buffer binding both competitively. Logs
// "C_name_ion(0)= v   (uM)".
double function_Cio_Buffer_Ca_Mg(RunLog& log, Ion ion, const std::string& name, double Ca, double Mg,
                                 double Km, double Kc, double BufferTotal);

// The resting state of the buffers, as a run computes it before its first step.
struct RestingValues {
    double Mg0 = 0;
    double CaOGB0 = 0, CaEGTA0 = 0, CaATP0 = 0, MgATP0 = 0, CaPar0 = 0, MgPar0 = 0, CaTrop0 = 0;
    double C_OGB5N_free = 0, C_EGTA_free = 0, C_ATP_free = 0, C_Parvalbumin_free = 0, C_Troponin_free = 0;

    // The totals of ATP and parvalbumin that calcium can bind in the run: all but the magnesium-bound part.
    double atpAvailableToCalcium() const { return C_ATP_free + CaATP0; }
    double parvalbuminAvailableToCalcium() const { return C_Parvalbumin_free + CaPar0; }
};

// Computes the resting state of every buffer, whatever its switch, and logs it.
RestingValues computeRestingState(const SimulationParameters& p, RunLog& log);

} // namespace zendral::simulation
