/*
 * Defines the parameter table, the derived-constant table and the buffer-switch table, plus the
 * computation of the derived constants. Each ParameterDef fills exactly one of its two member
 * pointers, integer or real, and value and text read only the one its kind selects. The order of
 * kParameters is the order that the parameter file, the parameters window and the report all
 * follow. Inserting, removing or moving an entry therefore changes all three, and the count must
 * stay kParameterCount.
 */
#include "simulation/model/SimulationParameters.h"

#include "core/NumberText.h"

namespace zendral::simulation {

using P = SimulationParameters;
using Kind = ParameterDef::Kind;

namespace {

// Sets the label equal to the name, wholeNumber to false and the real pointer to null. Only the
// integer pointer may then be followed, which is what Kind::Integer tells value and text.
constexpr ParameterDef integer(const char* name, std::int32_t P::*field, const char* group = "") {
    return {name, name, Kind::Integer, false, group, field, nullptr};
}

// The real counterpart: the integer pointer is null and Kind::Real selects the real one.
constexpr ParameterDef real(const char* name, double P::*field, const char* group = "") {
    return {name, name, Kind::Real, false, group, nullptr, field};
}

} // namespace

// Must run after any parameter changes, since nothing else updates these fields; the constructor
// runs it once for the defaults. Example with the defaults: Kc_OGB5N = 5.6/0.17 ≈ 32.94 µM.
void SimulationParameters::computeconstants() {
    // Each quotient is formed in extended precision and stored as a double; a zero rate gives INF or NAN.
    using L = long double;
    Kc_OGB5N = static_cast<double>(L(Kcoff_OGB5N) / L(Kcon_OGB5N));
    Kc_EGTA = static_cast<double>(L(Kcoff_EGTA) / L(Kcon_EGTA));
    Kc_ATP = static_cast<double>(L(Kcoff_ATP) / L(Kcon_ATP));
    Km_ATP = static_cast<double>(L(Kmoff_ATP) / L(Kmon_ATP));
    Kc_Par = static_cast<double>(L(Kcoff_Parvalbumin) / L(Kcon_Parvalbumin));
    Km_Par = static_cast<double>(L(Kmoff_Parvalbumin) / L(Kmon_Parvalbumin));
    Kc_Tro = static_cast<double>(L(Kcoff_Troponin) / L(Kcon_Troponin));
    a = MyofibrilRadius;
    // cm²/s to µm²/ms
    D1 = static_cast<double>(L(CaDiffcoef) * 100000);
    D3 = static_cast<double>(L(DiffCoef_OGB5N) * 100000);
    D4 = static_cast<double>(L(DiffCoef_EGTA) * 100000);
    D5 = static_cast<double>(L(DiffCoef_ATP) * 100000);
    D6 = static_cast<double>(L(DiffCoef_Parvalbumin) * 100000);
    D7 = static_cast<double>(L(DiffCoef_Troponin) * 100000);
    // Like a above, Vmax is a plain copy under the name the run uses.
    Vmax = SRpumpVmax;
}

double ParameterDef::value(const SimulationParameters& p) const {
    // An integer parameter is widened to double, which holds every 32-bit value exactly.
    return kind == Kind::Integer ? p.*integer : p.*real;
}

std::string ParameterDef::text(const SimulationParameters& p, char decimalSeparator) const {
    return kind == Kind::Integer ? core::intToText(p.*integer) : core::realToText(p.*real, decimalSeparator);
}

// Most entries use a label equal to the name. Two differ: Ton carries the caption "ton", and
// DiffCoef_Troponin is the one real entered and loaded as a whole number.
const std::array<ParameterDef, kParameterCount> kParameters = {{
    integer("HalfSarcomereLength", &P::HalfSarcomereLength),
    real("MyofibrilRadius", &P::MyofibrilRadius),
    integer("NumOfTimeSeg", &P::NumOfTimeSeg),
    real("TtubuleAreafiberVol", &P::TtubuleAreafiberVol),
    real("NonjuntionalSRareaFiberVol", &P::NonjuntionalSRareaFiberVol),
    real("RestingCa", &P::RestingCa),
    real("CaDiffcoef", &P::CaDiffcoef),
    integer("RestingMg", &P::RestingMg),
    integer("SRpumpDensity", &P::SRpumpDensity),
    real("SRpumpKm", &P::SRpumpKm),
    real("SRpumpTurnover", &P::SRpumpTurnover),
    real("SRpumpVmax", &P::SRpumpVmax),
    integer("C2_total", &P::C2_total),
    real("Dx", &P::Dx),
    real("Dr", &P::Dr),
    real("Dt", &P::Dt),
    integer("Nr", &P::Nr),
    integer("Nx", &P::Nx),
    integer("Nt", &P::Nt),
    integer("Nshell", &P::Nshell),
    integer("FlagVmax", &P::FlagVmax),
    real("Jmax", &P::Jmax),
    {"Ton", "ton", Kind::Real, false, "", nullptr, &P::Ton},
    real("Ne", &P::Ne),
    real("toff1", &P::toff1),
    real("toff2", &P::toff2),
    real("toff3", &P::toff3),
    real("A1", &P::A1),
    real("A2", &P::A2),
    real("A3", &P::A3),
    real("RestingFlux", &P::RestingFlux),
    integer("T1", &P::T1),
    integer("T2", &P::T2),
    integer("Trop_left", &P::Trop_left),
    integer("Trop_right", &P::Trop_right),
    integer("Vmax_left", &P::Vmax_left),
    integer("Vmax_right", &P::Vmax_right),
    real("Kcon_OGB5N", &P::Kcon_OGB5N, "OGB-5N"),
    real("Kcoff_OGB5N", &P::Kcoff_OGB5N, "OGB-5N"),
    integer("C_OGB5N", &P::C_OGB5N, "OGB-5N"),
    real("DiffCoef_OGB5N", &P::DiffCoef_OGB5N, "OGB-5N"),
    real("Kcon_EGTA", &P::Kcon_EGTA, "EGTA"),
    real("Kcoff_EGTA", &P::Kcoff_EGTA, "EGTA"),
    integer("C_EGTA", &P::C_EGTA, "EGTA"),
    real("DiffCoef_EGTA", &P::DiffCoef_EGTA, "EGTA"),
    real("Kcon_ATP", &P::Kcon_ATP, "ATP"),
    integer("Kcoff_ATP", &P::Kcoff_ATP, "ATP"),
    real("Kmon_ATP", &P::Kmon_ATP, "ATP"),
    real("Kmoff_ATP", &P::Kmoff_ATP, "ATP"),
    integer("C_ATP", &P::C_ATP, "ATP"),
    real("DiffCoef_ATP", &P::DiffCoef_ATP, "ATP"),
    real("Kcon_Parvalbumin", &P::Kcon_Parvalbumin, "Parvalbumin"),
    real("Kcoff_Parvalbumin", &P::Kcoff_Parvalbumin, "Parvalbumin"),
    real("Kmon_Parvalbumin", &P::Kmon_Parvalbumin, "Parvalbumin"),
    real("Kmoff_Parvalbumin", &P::Kmoff_Parvalbumin, "Parvalbumin"),
    integer("C_Par", &P::C_Par, "Parvalbumin"),
    real("DiffCoef_Parvalbumin", &P::DiffCoef_Parvalbumin, "Parvalbumin"),
    real("Kcon_Troponin", &P::Kcon_Troponin, "Troponin"),
    real("Kcoff_Troponin", &P::Kcoff_Troponin, "Troponin"),
    integer("C_Troponin", &P::C_Troponin, "Troponin"),
    {"DiffCoef_Troponin", "DiffCoef_Troponin", Kind::Real, true, "Troponin", nullptr, &P::DiffCoef_Troponin},
}};

// A linear search comparing text, not pointers. The result is 1-based so that 0 can mean no such
// name.
int parameterNumber(std::string_view name) {
    for (int k = 0; k < kParameterCount; ++k)
        if (name == kParameters[k].name) return k + 1;
    return 0;
}

// The report lists the derived constants in this order, and each entry must point at a field that
// computeconstants sets.
const std::array<DerivedConstantDef, kDerivedConstantCount> kDerivedConstants = {{
    {"Kc_OGB5N", &P::Kc_OGB5N},
    {"Kc_EGTA", &P::Kc_EGTA},
    {"Kc_ATP", &P::Kc_ATP},
    {"Km_ATP", &P::Km_ATP},
    {"Kc_Par", &P::Kc_Par},
    {"Km_Par", &P::Km_Par},
    {"Kc_Tro", &P::Kc_Tro},
    {"a", &P::a},
    {"D1", &P::D1},
    {"D3", &P::D3},
    {"D4", &P::D4},
    {"D5", &P::D5},
    {"D6", &P::D6},
    {"D7", &P::D7},
    {"Vmax", &P::Vmax},
}};

// These names are the ones a driver or the main window uses. Each flag counts as on only when it
// equals 1.
const std::array<BufferSwitchDef, 5> kBufferSwitches = {{
    {"EGTA", &P::FlagEGTA},
    {"ORB", &P::FlagORB},
    {"ATP", &P::FlagATP},
    {"Parvalbumin", &P::FlagParvalbumin},
    {"Troponin", &P::FlagTroponin},
}};

} // namespace zendral::simulation
