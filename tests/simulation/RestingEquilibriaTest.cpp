/*
 * Tests the resting equilibria computed before a run. It checks the exact log text with the
 * default parameters and the closed forms behind some of its values. It checks that the Newton
 * routine for free magnesium finds the root of the mass balance and stops on NaN. It checks the
 * bound amounts at zero totals, infinite constants and zero magnesium. Each routine writes its
 * result to the `RunLog` in the \r\n-terminated text shown.
 */
#include "simulation/model/RestingEquilibria.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zendral::simulation;

namespace {

TEST(RestingEquilibria, DefaultLog) {
    const SimulationParameters p;
    RunLog log;
    const RestingValues r = computeRestingState(p, log);
    // Compared byte for byte, number formatting and blank separator lines included. The EGTA line
    // is 0.1·10000/(0.0706667 + 0.1) = 5859.375, and the free EGTA is the 10000 total minus it,
    // 4140.625.
    EXPECT_EQ(log.text(), "C2(0)= 7.44273784527896   (uM) Mg2+ with ATP\r\n"
                          "\r\n"
                          "C_OGB-5N_Ca(0)= 0.37831582695389   (uM)\r\n"
                          "C_OGB5N_free = 124.621684173046\r\n"
                          "\r\n"
                          "C_EGTA_Ca(0)= 5859.375   (uM)\r\n"
                          "C_EGTA_free = 4140.625\r\n"
                          "\r\n"
                          "C_ATP_Ca(0)= 0.242706664725013   (uM)\r\n"
                          "C_ATP_Mg(0)= 4854.13329450027   (uM)\r\n"
                          "C_ATP_free = 145.623998835008\r\n"
                          "\r\n"
                          "C_Parvalbumin_Ca(0)= 0.535395597858418   (uM)\r\n"
                          "C_Parvalbumin_Mg(0)= 749.553837001785   (uM)\r\n"
                          "C_Parvalbumin_free = 149.910767400357\r\n"
                          "\r\n"
                          "C_Troponin_Ca(0)= 17.1497779572063   (uM)\r\n"
                          "C_Troponin_free = 222.850222042794\r\n"
                          "\r\n");
    // The closed forms: EGTA binds 0.1·10000/(Kc + 0.1) with Kc = 0.00106/0.015.
    EXPECT_DOUBLE_EQ(r.CaEGTA0, 0.1 * 10000 / (0.00106 / 0.015 + 0.1));
    EXPECT_EQ(r.Mg0, 1000); // the logged Newton result is not used
    // 5000 − 0.2427 − 4854.133 = 145.624, the free ATP the log shows.
    EXPECT_DOUBLE_EQ(r.C_ATP_free, 5000 - r.CaATP0 - r.MgATP0);
}

// Free magnesium must solve total = x + total_ATP·(x/Km)/(1 + ca/Kc + x/Km), that is, free plus
// ATP-bound magnesium.
TEST(RestingEquilibria, FreeMagnesiumIsTheRoot) {
    RunLog log;
    const double Km = 30, Kc = 60, total = 5000, mg = 1000, ca = 0.1;
    const double x = function_C2o_1Buffer_Ca_Mg(log, "ATP", mg, mg, Km, Kc, total, ca);
    EXPECT_NEAR(x + total * (x / Km) / (1 + ca / Kc + x / Km), mg, 1e-9);
    // Some magnesium is bound, so the free value lies below the 1000 total.
    EXPECT_LT(x, 1000);
    // Without buffer the free magnesium is the total, after one step.
    EXPECT_NEAR(function_C2o_1Buffer_Ca_Mg(log, "ATP", mg, mg, Km, Kc, 0, ca), mg, 1e-9);
}

TEST(RestingEquilibria, NewtonStepsAreBounded) {
    // An infinite dissociation constant makes every step NaN; the routine stops and logs NAN.
    RunLog log;
    const double inf = std::numeric_limits<double>::infinity();
    // Every argument is finite except Kc.
    const double x = function_C2o_1Buffer_Ca_Mg(log, "ATP", 1000, 1000, 30, inf, 5000, 0.1);
    EXPECT_TRUE(std::isnan(x));
    // The NaN result is still logged, in upper case, with the usual line layout.
    EXPECT_EQ(log.text(), "C2(0)= NAN   (uM) Mg2+ with ATP\r\n\r\n");
}

TEST(RestingEquilibria, BoundAmounts) {
    RunLog log;
    // A zero total binds nothing, and the zero is logged as "0".
    EXPECT_EQ(function_Cio_Buffer_Ca(log, "EGTA", 0.1, 0.07, 0), 0);
    EXPECT_EQ(log.text(), "C_EGTA_Ca(0)= 0   (uM)\r\n");
    // With an infinite constant the bound amount 0.1·10000/(∞ + 0.1) is zero.
    EXPECT_EQ(function_Cio_Buffer_Ca(log, "EGTA", 0.1, std::numeric_limits<double>::infinity(), 10000), 0);
    // Without magnesium the two-ion buffer binds calcium like a single-site one.
    EXPECT_DOUBLE_EQ(function_Cio_Buffer_Ca_Mg(log, Ion::Ca, "ATP", 0.1, 0, 30, 60, 5000),
                     0.1 * 5000 / (60 + 0.1));
    // With zero magnesium the magnesium-bound amount is zero and is still logged.
    EXPECT_EQ(function_Cio_Buffer_Ca_Mg(log, Ion::Mg, "ATP", 0.1, 0, 30, 60, 5000), 0);
    EXPECT_NE(log.text().find("C_ATP_Mg(0)= 0   (uM)\r\n"), std::string::npos);
}

} // namespace
