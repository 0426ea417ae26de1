/*
 * Computes the resting bound and free amounts of the five calcium buffers, logging each value as
 * it goes. computeRestingState calls the three equilibrium functions in a fixed order (the ATP
 * magnesium root, then OGB-5N, EGTA, ATP, parvalbumin and troponin), so the log lines come in that
 * order. Each free amount is the buffer total minus what the functions return. All arithmetic runs
 * in long double and is rounded to double once per stored value.
 */
#include "simulation/model/RestingEquilibria.h"

#include <cmath>

namespace zendral::simulation {

using L = long double;

double function_C2o_1Buffer_Ca_Mg(RunLog& log, const std::string& name, double MgTotal, double start,
                                  double Km, double Kc, double BufferTotal, double RestingCa) {
    // Multiplying the equilibrium by Km·(Kc + RestingCa) + Kc·x and dividing by Kc gives x² + b·x
    // + c = 0 with these b and c. With positive totals and constants, c is negative, so the
    // quadratic has exactly one positive root.
    const double c = static_cast<double>((-L(MgTotal) * L(Km) * (L(Kc) + L(RestingCa))) / L(Kc));
    const double b = static_cast<double>(
        (L(Km) * L(Kc) + L(RestingCa) * L(Km) + L(BufferTotal) * L(Kc) - L(MgTotal) * L(Kc)) / L(Kc));
    double x = start;
    // Starting delta at 1 makes sure the loop runs at least once.
    double delta = 1;
    // Stops when |delta| <= 1e-9; a NaN step never does, so the steps are bounded.
    for (int step = 0; !(std::fabs(delta) <= 1e-9) && step < kMaxNewtonSteps; ++step) {
        const L lx = x;
        // Newton step f/f' with f = x² + b·x + c and f' = 2x + b. Where f' is zero, the step is
        // INF or NaN, and the loop then runs to its limit.
        delta = static_cast<double>((lx * lx + L(b) * lx + L(c)) / (2 * lx + L(b)));
        x = static_cast<double>(lx - L(delta));
    }
    log.append("C2(0)= " + log.number(x) + "   (uM) Mg2+ with " + name + "\r\n\r\n");
    return x;
}

double function_Cio_Buffer_Ca(RunLog& log, const std::string& name, double Ca, double Kc,
                              double BufferTotal) {
    // The Ca-bound amount is Total·Ca/(Kc + Ca). Example with the default OGB-5N values: Kc =
    // 5.6/0.17 ≈ 32.94, and 125·0.1/33.04 ≈ 0.378 µM.
    const double v = static_cast<double>((L(Ca) * L(BufferTotal)) / (L(Kc) + L(Ca)));
    log.append("C_" + name + "_Ca(0)= " + log.number(v) + "   (uM)\r\n");
    return v;
}

double function_Cio_Buffer_Ca_Mg(RunLog& log, Ion ion, const std::string& name, double Ca, double Mg,
                                 double Km, double Kc, double BufferTotal) {
    // D is the shared denominator 1 + Ca/Kc + Mg/Km. The Ca-bound part is Total·(Ca/Kc)/D, the
    // Mg-bound part is Total·(Mg/Km)/D and the free part is Total/D, so the three add up to the
    // total. Example with the ATP defaults: Kc = 60, Km = 30, so D ≈ 34.335, giving about 0.243 µM
    // with Ca and about 4854 µM with Mg.
    const L D = (L(Ca) / L(Kc) + 1) + L(Mg) / L(Km);
    const double v = ion == Ion::Ca ? static_cast<double>((L(Ca) * L(BufferTotal)) / L(Kc) / D)
                                    : static_cast<double>((L(Mg) * L(BufferTotal)) / L(Km) / D);
    log.append("C_" + name + "_" + (ion == Ion::Ca ? "Ca" : "Mg") + "(0)= " + log.number(v) + "   (uM)\r\n");
    return v;
}

RestingValues computeRestingState(const SimulationParameters& p, RunLog& log) {
    RestingValues r;
    // Logs a free amount followed by an empty line, to separate the buffers in the log.
    auto logFree = [&log](const char* name, double v) {
        log.append(std::string(name) + " = " + log.number(v) + "\r\n\r\n");
    };

    // Its result is only logged: the run takes RestingMg as the free magnesium.
    function_C2o_1Buffer_Ca_Mg(log, "ATP", p.C2_total, p.C2_total, p.Km_ATP, p.Kc_ATP, p.C_ATP, p.RestingCa);
    // This Mg0 is the magnesium that the ATP and parvalbumin equilibria below use.
    r.Mg0 = p.RestingMg;

    r.CaOGB0 = function_Cio_Buffer_Ca(log, "OGB-5N", p.RestingCa, p.Kc_OGB5N, p.C_OGB5N);
    // Free OGB-5N is the total less the Ca-bound part, since this dye binds only calcium.
    r.C_OGB5N_free = static_cast<double>(L(p.C_OGB5N) - L(r.CaOGB0));
    logFree("C_OGB5N_free", r.C_OGB5N_free);

    r.CaEGTA0 = function_Cio_Buffer_Ca(log, "EGTA", p.RestingCa, p.Kc_EGTA, p.C_EGTA);
    r.C_EGTA_free = static_cast<double>(L(p.C_EGTA) - L(r.CaEGTA0));
    logFree("C_EGTA_free", r.C_EGTA_free);

    r.CaATP0 =
        function_Cio_Buffer_Ca_Mg(log, Ion::Ca, "ATP", p.RestingCa, r.Mg0, p.Km_ATP, p.Kc_ATP, p.C_ATP);
    r.MgATP0 =
        function_Cio_Buffer_Ca_Mg(log, Ion::Mg, "ATP", p.RestingCa, r.Mg0, p.Km_ATP, p.Kc_ATP, p.C_ATP);
    // ATP binds both ions, so both bound parts come off its total.
    r.C_ATP_free = static_cast<double>(L(p.C_ATP) - L(r.CaATP0) - L(r.MgATP0));
    logFree("C_ATP_free", r.C_ATP_free);

    r.CaPar0 = function_Cio_Buffer_Ca_Mg(log, Ion::Ca, "Parvalbumin", p.RestingCa, r.Mg0, p.Km_Par, p.Kc_Par,
                                         p.C_Par);
    r.MgPar0 = function_Cio_Buffer_Ca_Mg(log, Ion::Mg, "Parvalbumin", p.RestingCa, r.Mg0, p.Km_Par, p.Kc_Par,
                                         p.C_Par);
    r.C_Parvalbumin_free = static_cast<double>(L(p.C_Par) - L(r.CaPar0) - L(r.MgPar0));
    logFree("C_Parvalbumin_free", r.C_Parvalbumin_free);

    r.CaTrop0 = function_Cio_Buffer_Ca(log, "Troponin", p.RestingCa, p.Kc_Tro, p.C_Troponin);
    r.C_Troponin_free = static_cast<double>(L(p.C_Troponin) - L(r.CaTrop0));
    logFree("C_Troponin_free", r.C_Troponin_free);
    return r;
}

} // namespace zendral::simulation
