#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zendral::simulation {

// The one parameter set of the calcium simulation: the 61 model parameters, the five buffer switches,
// the fifteen constants derived from the parameters, and the laser values of an automatic scan.
// Lengths in µm, times in ms, concentrations in µM; diffusion coefficients as entered, in cm²/s.
struct SimulationParameters {
    // The built-in defaults, with the derived constants already computed from them.
    SimulationParameters() { computeconstants(); }

    std::int32_t HalfSarcomereLength = 2;
    double MyofibrilRadius = 0.5;
    std::int32_t NumOfTimeSeg = 50;
    double TtubuleAreafiberVol = 0.22;
    double NonjuntionalSRareaFiberVol = 1.49;
    double RestingCa = 0.1;
    double CaDiffcoef = 2E-6;
    std::int32_t RestingMg = 1000;
    std::int32_t SRpumpDensity = 30000;
    double SRpumpKm = 0.22;
    double SRpumpTurnover = 7.6;
    double SRpumpVmax = 9.74;
    std::int32_t C2_total = 1000;
    double Dx = 0.016;
    double Dr = 0.016;
    double Dt = 0.01;
    std::int32_t Nr = 32;
    std::int32_t Nx = 142;
    std::int32_t Nt = 400;
    std::int32_t Nshell = 1;
    std::int32_t FlagVmax = 0;
    double Jmax = 24.417;
    double Ton = 0.5;
    double Ne = 5.5794;
    double toff1 = 1.0725;
    double toff2 = 0.88;
    double toff3 = 3.0168;
    double A1 = -4.4235;
    double A2 = 8.8403;
    double A3 = 0.17478;
    double RestingFlux = 1.667808219;
    std::int32_t T1 = 46;
    std::int32_t T2 = 96;
    std::int32_t Trop_left = 106;
    std::int32_t Trop_right = 36;
    std::int32_t Vmax_left = 106;
    std::int32_t Vmax_right = 36;
    double Kcon_OGB5N = 0.17;
    double Kcoff_OGB5N = 5.6;
    std::int32_t C_OGB5N = 125;
    double DiffCoef_OGB5N = 1.4E-6;
    double Kcon_EGTA = 0.015;
    double Kcoff_EGTA = 0.00106;
    std::int32_t C_EGTA = 10000;
    double DiffCoef_EGTA = 1.4E-6;
    double Kcon_ATP = 0.1;
    std::int32_t Kcoff_ATP = 6;
    double Kmon_ATP = 0.013;
    double Kmoff_ATP = 0.39;
    std::int32_t C_ATP = 5000;
    double DiffCoef_ATP = 1.4E-6;
    double Kcon_Parvalbumin = 0.025;
    double Kcoff_Parvalbumin = 0.7;
    double Kmon_Parvalbumin = 1.5E-5;
    double Kmoff_Parvalbumin = 0.003;
    std::int32_t C_Par = 900;
    double DiffCoef_Parvalbumin = 3.74E-7;
    double Kcon_Troponin = 0.0885;
    double Kcoff_Troponin = 0.115;
    std::int32_t C_Troponin = 240;
    double DiffCoef_Troponin = 0; // a real that is only ever set to whole numbers

    // Buffer switches: 1 when the buffer takes part in a run.
    std::int32_t FlagEGTA = 1;
    std::int32_t FlagORB = 1; // the dye OGB-5N
    std::int32_t FlagATP = 1;
    std::int32_t FlagParvalbumin = 1;
    std::int32_t FlagTroponin = 1;

    // Derived constants (computeconstants): dissociation constants in µM, diffusion coefficients in
    // µm²/ms, the pump's maximal rate, and the radius a.
    double Kc_OGB5N = 0;
    double Kc_EGTA = 0;
    double Kc_ATP = 0;
    double Km_ATP = 0;
    double Kc_Par = 0;
    double Km_Par = 0;
    double Kc_Tro = 0;
    double a = 0;
    double D1 = 0;
    double D3 = 0;
    double D4 = 0;
    double D5 = 0;
    double D6 = 0;
    double D7 = 0;
    double Vmax = 0;

    // Scan radius, step and position stored for an automatic laser scan.
    std::int32_t LaserRad = 0;
    std::int32_t LaserPosition = 0;
    std::int32_t LaserStep = 0;

    // Recomputes the fifteen derived constants from the parameters.
    void computeconstants();
};

// Fixed constants of the stochastic RyR release; nothing shows or changes them.
struct ReleaseConstants {
    static constexpr double RyR_kOpenMax = 40;
    static constexpr double RyR_KOpen = 1.0;
    static constexpr double RyR_nOpen = 4;
    static constexpr double RyR_kClose = 0.48;
    static constexpr double RyR_kInactMax = 40;
    static constexpr double RyR_KInact = 2.0;
    static constexpr double RyR_nInact = 4;
    static constexpr double RyR_kRecover = 0.1;
    static constexpr double RyR_ChannelCount = 50;
    static constexpr double RyR_FluxPerChannel = 0.0018;
    static constexpr double SRCalcium = 1000;
};

// One of the 61 parameters, in the fixed order that the parameters window, the parameter file and the
// run report all walk.
struct ParameterDef {
    enum class Kind { Integer, Real };

    const char* name;  // the key in files and reports
    const char* label; // the caption in the parameters window
    Kind kind;
    // A real that is entered and loaded as a whole number.
    bool wholeNumber;
    // The group the parameter belongs to in the window and the report ("" for the two main columns).
    const char* group;
    std::int32_t SimulationParameters::*integer;
    double SimulationParameters::*real;

    double value(const SimulationParameters& p) const;
    // The text of the value: a decimal integer or the general real text.
    std::string text(const SimulationParameters& p, char decimalSeparator) const;
    void setInteger(SimulationParameters& p, std::int32_t v) const { p.*integer = v; }
    void setReal(SimulationParameters& p, double v) const { p.*real = v; }
};

inline constexpr int kParameterCount = 61;
extern const std::array<ParameterDef, kParameterCount> kParameters;
// The 1-based order number of the parameter of that name, or 0.
int parameterNumber(std::string_view name);

struct DerivedConstantDef {
    const char* name;
    double SimulationParameters::*field;
};
inline constexpr int kDerivedConstantCount = 15;
extern const std::array<DerivedConstantDef, kDerivedConstantCount> kDerivedConstants;

// The five buffers as the main window switches them.
struct BufferSwitchDef {
    const char* name; // as a driver or the window names it
    std::int32_t SimulationParameters::*flag;
};
extern const std::array<BufferSwitchDef, 5> kBufferSwitches;

} // namespace zendral::simulation
