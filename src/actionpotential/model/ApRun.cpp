/*
 * Turns the 30 parameter texts into numbers, checks that a run's step and node counts and its
 * memory fit, runs the surface membrane coupled to the tubular cable, and writes the results.
 * Index k of kApParameters ties texts[k] to its field, its default and its file label, so
 * conversion, defaults and the parameter file all follow the table's order. runActionPotential
 * calls checkApRun first and builds its results in a separate ApResults. saveApFiles writes them
 * through writeColumns and apParameterFileText.
 */
#include "actionpotential/model/ApRun.h"

#include "core/Errors.h"
#include "core/MemoryBudget.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/TextConvert.h"
#include "core/TextFile.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zendral::actionpotential {

using L = long double;
using P = ApParameters;

// The window places its group boxes in this order; each entry's group must be one of these names
// for its edit to be placed.
const std::array<const char*, 5> kApGroups = {"Membrane", "HH-Model", "Tubule", "Stimulus", "Simulation"};

// Entry k's field pointer is where convertApParameters stores texts[k]; groupOrder sorts the
// entries inside a box, and fileLabel is written directly before the text.
const std::array<ApParameterDef, kApParameterCount> kApParameters = {{
    {"Delta_T", "Simulation", 0, "Delta_T", 1, "0.001", "Delta_T(ms) ", &P::Delta_T},
    {"t_end", "Simulation", 4, "Time", 2, "35", "t_end(ms) ", &P::t_end},
    {"G_L", "Tubule", 4, "G_L", 3, "0.01", "GG_L(S/cm) ", &P::G_L},
    {"sigma", "Tubule", 3, "sigma", 4, "0.5", "sigma ", &P::sigma},
    {"zero_level", "Stimulus", 3, "zero level", 5, "-0.012", "zero level(uA/cm^2) ", &P::zero_level},
    {"G_Na", "Membrane", 0, "G_Na", 6, "0.15", "GG_Na (S/cm^2) ", &P::G_Na},
    {"C_Na_out", "Membrane", 2, "C_Na_out", 7, "150", "C_outNa (mM) ", &P::C_Na_out},
    {"C_Na_in", "Membrane", 1, "C_Na_in", 8, "24", "C_inNa (mM) ", &P::C_Na_in},
    {"G_K", "Membrane", 3, "G_K", 9, "0.0216", "GG_K (S/cm^2) ", &P::G_K},
    {"C_K_out", "Membrane", 5, "C_K_out", 10, "4", "C_outK (mM) ", &P::C_K_out},
    {"C_K_in", "Membrane", 4, "C_K_in", 11, "156", "C_inK (mM) ", &P::C_K_in},
    {"G_Leak", "Membrane", 6, "G_Leak", 12, "0.00075", "GG_Leak (S/cm^2) ", &P::G_Leak},
    {"t_stim", "Stimulus", 0, "Initial tme", 13, "5", "Inital time(ms) ", &P::t_stim},
    {"duration", "Stimulus", 1, "duration", 15, "2", "duration (ms) ", &P::duration},
    {"Amplitude", "Stimulus", 2, "Amplitude", 16, "0.06", "Amplitude (mA) ", &P::Amplitude},
    {"Radius", "Simulation", 3, "Radius", 19, "0.004", "Radius (cm) ", &P::Radius},
    {"Delta_R", "Simulation", 1, "Delta_R", 18, "0.0002", "Delta_r (cm) ", &P::Delta_R},
    {"R_access", "Membrane", 7, "Access Resistance", 20, "150", "Access Ressitance (Ohm/cm^2) ",
     &P::R_access},
    {"eta_Na", "Tubule", 0, "Na+  chanells ratio", 21, "0.1", "eta_Na ", &P::eta_Na},
    {"eta_K", "Tubule", 1, "K+  chanells ratio", 22, "0.4", "eta_K ", &P::eta_K},
    {"eta_Leak", "Tubule", 2, "leak ratio", 23, "0.42", "eta_Leak ", &P::eta_Leak},
    {"Temperature", "Simulation", 2, "Temperature", 24, "22",
     "Temp (\xBA"
     "C) ",
     &P::Temperature},
    {"V_Res", "Simulation", 5, "Resting Potential", 25, "-90", "V_Res (mV) ", &P::V_Res},
    {"alpha_n", "HH-Model", 0, "apha_n ", 26, "0.0131", "alp_n (1/ms) ", &P::alpha_n},
    {"alpha_m", "HH-Model", 2, "alpha_m", 27, "0.288", "alp_m (1/ms) ", &P::alpha_m},
    {"alpha_h", "HH-Model", 4, "alpha_h", 28, "0.0081", "alp_h (1/,ms) ", &P::alpha_h},
    {"beta_n", "HH-Model", 1, "beta_n", 29, "0.067", "bet_n (1/ms) ", &P::beta_n},
    {"beta_m", "HH-Model", 3, "beta_m", 30, "1.38", "bet_m (1/ms) ", &P::beta_m},
    {"beta_h", "HH-Model", 5, "beta_h", 31, "4.38", "bet_h (1/ms) ", &P::beta_h},
    {"C_m", "Membrane", 8, "C_m", 32, "0.001", "C_M (mF/cm^2) ", &P::C_m},
}};

ApParameters convertApParameters(const std::array<std::string, kApParameterCount>& texts,
                                 char decimalSeparator) {
    // Value-initialised, so every field is 0 until the loop assigns it.
    ApParameters p{};
    for (int k = 0; k < kApParameterCount; ++k)
        p.*kApParameters[k].field = core::textToFloat(texts[k], decimalSeparator);
    return p;
}

std::array<std::string, kApParameterCount> defaultApTexts(char decimalSeparator) {
    std::array<std::string, kApParameterCount> texts;
    for (int k = 0; k < kApParameterCount; ++k) {
        texts[k] = kApParameters[k].defaultText;
        // Only the decimal point changes: with ',' the text "0.001" becomes "0,001", and "-90"
        // stays as it is.
        std::replace(texts[k].begin(), texts[k].end(), '.', decimalSeparator);
    }
    return texts;
}

namespace {

std::string num(double v) {
    return core::realToText(v);
}

} // namespace

namespace {

// The largest step count: the NT + 1 values of a row must be counted by a 32-bit integer.
constexpr std::int64_t kMostSteps = 2147483646;

} // namespace

std::uint64_t apRunMemory(std::int64_t NT, std::int64_t N, CableSolver solver) {
    using core::saturatingAdd;
    using core::saturatingMultiply;
    // A negative count is clamped to 0, so there is always at least one value per row (NT + 1).
    const auto steps = static_cast<std::uint64_t>(std::max<std::int64_t>(NT, 0)) + 1;
    const auto nodes = static_cast<std::uint64_t>(std::max<std::int64_t>(N, 0));
    // The tubular potentials of every step; the surface potentials, the times and the stimulus; the
    // cable's node vectors, bands and working vectors.
    std::uint64_t values = saturatingMultiply(nodes, steps);
    // Three more rows of NT + 1 values each: the surface potentials, the times and the stimulus.
    values = saturatingAdd(values, saturatingMultiply(3, steps));
    values = saturatingAdd(values, saturatingMultiply(24, nodes));
    // A, B, A⁻¹ and M, and the four working matrices of the inverse.
    if (solver == CableSolver::DenseInverse)
        values = saturatingAdd(values, saturatingMultiply(8, saturatingMultiply(nodes, nodes)));
    // Every value is a double. Example: NT = 35000 and N = 21 give 21·35001 + 3·35001 + 24·21 =
    // 840528 values, so 6724224 bytes for the tridiagonal solver.
    return saturatingMultiply(values, sizeof(double));
}

void checkApRun(const ApParameters& p, int& NT, int& N, std::uint64_t extraBytesPerPoint,
                CableSolver solver) {
    for (const auto& [name, value] : {std::pair<const char*, double>{"Delta_T", p.Delta_T},
                                      {"Delta_R", p.Delta_R},
                                      {"C_m", p.C_m},
                                      {"R_access", p.R_access}}) {
        // Written as !(value > 0) so that a NaN is refused along with zero and negatives.
        if (!(value > 0))
            throw core::ZendralError(std::string(name) + " = " + num(value) +
                                     ": a run needs it greater than 0");
    }
    // The counts in 64 bits: a quotient beyond 2^62 can never be run, and is no count.
    constexpr long double kBeyond = 4611686018427387904.0L;
    // With the defaults, 35 / 0.001 gives 35000 steps; roundHalfEven takes a tie to the even
    // count, so 2.5 becomes 2.
    const long double steps = core::roundHalfEven(L(p.t_end) / L(p.Delta_T));
    const std::string stepCountError = "t_end = " + num(p.t_end) + " and Delta_T = " + num(p.Delta_T) +
                                       " give no step count from 0 to " + std::to_string(kMostSteps);
    // A NaN quotient fails both tests and is refused like a negative one.
    if (!(steps >= 0 && steps < kBeyond)) throw core::ZendralError(stepCountError);
    // With the defaults, 0.004 / 0.0002 rounds to 20, giving 21 nodes.
    const long double nodes = core::roundHalfEven(L(p.Radius) / L(p.Delta_R));
    const std::string radius = "Radius = " + num(p.Radius) + " and Delta_R = " + num(p.Delta_R);
    // The node count is nodes + 1, so a quotient that rounds to 0 (a Radius below half of Delta_R)
    // would leave a single node.
    if (!(nodes >= 1))
        throw core::ZendralError(radius + " give fewer than 2 cable nodes: a run needs at least 2");
    const auto steps64 = static_cast<std::int64_t>(steps);
    // A quotient at or beyond 2^62 is clamped to 2^62, so the cast stays in range and the memory
    // check or the node limit refuses it.
    const auto nodes64 = nodes < kBeyond ? static_cast<std::int64_t>(nodes) + 1 : std::int64_t(kBeyond);

    std::uint64_t bytes = apRunMemory(steps64, nodes64, solver);
    // The caller's bytes per point are added for each of the N × (NT + 1) tubular values.
    bytes = core::saturatingAdd(
        bytes, core::saturatingMultiply(extraBytesPerPoint,
                                        core::saturatingMultiply(static_cast<std::uint64_t>(nodes64),
                                                                 static_cast<std::uint64_t>(steps64) + 1)));
    // The memory check comes before the 32-bit limits, so a run that is too large for both is
    // reported as a memory shortage.
    core::requireMemory(bytes, "A run with t_end = " + num(p.t_end) + ", Delta_T = " + num(p.Delta_T) + ", " +
                                   radius);

    // kMostSteps keeps NT + 1 within a 32-bit int.
    if (steps64 > kMostSteps) throw core::ZendralError(stepCountError);
    if (nodes64 > 2147483647) throw core::ZendralError(radius + " give more than 2147483647 cable nodes");
    NT = static_cast<int>(steps64);
    N = static_cast<int>(nodes64);
}

bool inStimulus(const ApParameters& p, int i) {
    // The comparison is done in long double, and both ends are inclusive. Example: t_stim 5,
    // duration 2 and Delta_T 0.001 put steps 5000 through 7000 in the pulse.
    return L(p.t_stim) / L(p.Delta_T) <= i && i <= (L(p.t_stim) + L(p.duration)) / L(p.Delta_T);
}

void runActionPotential(const ApParameters& p, ApResults& results, const std::function<void(int)>& progress,
                        CableSolver solver) {
    int NT = 0, N = 0;
    checkApRun(p, NT, N, 0, solver);

    const double T = p.Temperature;
    const double Q = temperatureFactor(T);
    const double E_L = leakReversalPotential(T, p.C_Na_out, p.C_K_out, p.C_K_in);
    // The reversal potentials stay the same for the whole run.
    const double E_Na = reversalPotential(T, p.C_Na_out, p.C_Na_in);
    const double E_K = reversalPotential(T, p.C_K_out, p.C_K_in);
    // The tubular conductances are the surface ones scaled by their ratios; with the defaults, 0.1
    // × 0.15 gives 0.015.
    const double G_Na_t = static_cast<double>(L(p.eta_Na) * p.G_Na);
    const double G_K_t = static_cast<double>(L(p.eta_K) * p.G_K);
    const double G_Leak_t = static_cast<double>(L(p.eta_Leak) * p.G_Leak);
    const RateConstants k{p.alpha_n, p.alpha_m, p.alpha_h, p.beta_n, p.beta_m, p.beta_h};

    // The new results are made aside: the earlier ones stay whole until this run ends.
    ApResults fresh;
    // fresh replaces results only at the end of the run or when a cable step fails to settle, so a
    // refusal or a failed allocation before that leaves the caller's results as they were.
    fresh.StepCount = NT;
    fresh.NodeCount = N;
    fresh.TubuleVoltage = Tmatrix(N, NT + 1);
    fresh.SurfaceVoltage = Tmatrix(1, NT + 1);
    fresh.Time.assign(static_cast<size_t>(NT) + 1, 0);
    std::vector<double> stim(static_cast<size_t>(NT) + 1);
    for (int i = 0; i <= NT; ++i) {
        // The stimulus is computed once per step. Outside the pulse the drive is zero_level, not
        // 0.
        stim[i] = inStimulus(p, i) ? p.Amplitude : p.zero_level;
        // Each time is i × Delta_T, computed from the index rather than summed, so rounding errors
        // do not add up over the run.
        fresh.Time[i] = static_cast<double>(L(i) * p.Delta_T);
    }

    // The surface uses the full conductances; the cable nodes use the scaled ones.
    auto surfaceCurrent = [&](double V, double n, double m, double h) {
        return currentNa(V, m, h, E_Na, p.G_Na) + currentK(V, n, E_K, p.G_K) + p.G_Leak * (V - E_L);
    };

    // Resting surface.
    double V = p.V_Res;
    GatingRates r = gatingRates(V, Q, k);
    // Each gate starts at its steady state α/(α+β) at the resting potential.
    double n = r.alpha_n / (r.alpha_n + r.beta_n);
    double m = r.alpha_m / (r.alpha_m + r.beta_m);
    double h = r.alpha_h / (r.alpha_h + r.beta_h);
    // The first total current has no access-current term; that term enters from step 1 on.
    double Itot = surfaceCurrent(V, n, m, h) - stim[0];

    // Resting cable.
    CableNodes cable(N), next(N);
    for (int j = 0; j < N; ++j) {
        fresh.TubuleVoltage[j][0] = p.V_Res;
        cable.V[j] = p.V_Res;
        cable.n[j] = n;
        cable.m[j] = m;
        cable.h[j] = h;
        // Every node starts from the same resting potential and gates, and its current uses the
        // tubular conductances.
        cable.I[j] = currentNa(p.V_Res, m, h, E_Na, G_Na_t) + currentK(p.V_Res, n, E_K, G_K_t) +
                     G_Leak_t * (p.V_Res - E_L);
    }
    const CableStepConstants constants{p.Delta_R, p.R_access, p.C_Na_out, p.C_Na_in, p.C_K_out, p.C_K_in,
                                       G_Na_t,    G_K_t,      G_Leak_t,   p.C_m,     k,         E_L,
                                       T,         p.Delta_T,  p.G_L,      p.sigma};
    // The cable step from `cable` into `next`, driven by the surface potential Vs; the number of passes.
    std::function<int(double)> cableStep;
    std::optional<TridiagonalCable> tridiagonal;
    Tmatrix Ainv, M;
    if (solver == CableSolver::Tridiagonal) {
        tridiagonal.emplace(N, constants);
        // The lambda captures cable and next by reference, so after each swap it works on the
        // buffers as they now are.
        cableStep = [&](double Vs) { return tridiagonal->step(cable, Vs, next); };
    } else {
        const Tmatrix A = Matrix_CN_implicit(N, p.Delta_R, p.R_access, p.C_m, p.G_L, p.Delta_T, p.sigma);
        const Tmatrix B = Matrix_CN_explicit(N, p.Delta_R, p.R_access, p.C_m, p.G_L, p.Delta_T, p.sigma);
        // The dense way builds M = A⁻¹·B once; the triple loop costs N³ multiplications, done
        // before any step.
        Ainv = Inverse_LU(N, A);
        M = Tmatrix(N, N);
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j) {
                double sum = 0;
                for (int kk = 0; kk < N; ++kk)
                    sum += Ainv[i][kk] * B[kk][j];
                M[i][j] = sum;
            }
        cableStep = [&](double Vs) {
            int passes = 0;
            const Tmatrix R =
                Tubule_step(N, cable.V, cable.I, Vs, constants, cable.n, cable.m, cable.h, Ainv, M, &passes);
            Tarray* rows[] = {&next.V, &next.I, &next.n, &next.m, &next.h};
            for (int row = 0; row < 5; ++row)
                std::copy(R[row], R[row] + N, rows[row]->begin());
            return passes;
        };
    }

    fresh.SurfaceVoltage[0][0] = V;
    const double dt = p.Delta_T;
    for (int i = 1; i <= NT; ++i) {
        // Predictor.
        const double k1n = r.alpha_n - (r.alpha_n + r.beta_n) * n;
        const double k1m = r.alpha_m - (r.alpha_m + r.beta_m) * m;
        const double k1h = r.alpha_h - (r.alpha_h + r.beta_h) * h;
        const double k1V = -Itot / p.C_m;
        const double np = n + dt * k1n, mp = m + dt * k1m, hp = h + dt * k1h;
        const double Vp = V + dt * k1V;
        // Corrector of the gates.
        const GatingRates rp = gatingRates(Vp, Q, k);
        // Corrector: each gate advances by the mean of the slope at the start and the slope at the
        // predicted point.
        n = n + dt * (k1n + (rp.alpha_n - (rp.alpha_n + rp.beta_n) * np)) / 2;
        m = m + dt * (k1m + (rp.alpha_m - (rp.alpha_m + rp.beta_m) * mp)) / 2;
        h = h + dt * (k1h + (rp.alpha_h - (rp.alpha_h + rp.beta_h) * hp)) / 2;
        // The cable, driven by the surface potential of the previous step.
        if (cableStep(V) >= kMaxCablePasses) {
            // Keep the steps done so far.
            fresh.StepCount = i - 1;
            // Columns 0 to i − 1 are kept, which is step i − 1 and the resting column, matching
            // StepCount = i − 1.
            fresh.TubuleVoltage.keepLeadingColumns(i);
            fresh.SurfaceVoltage.keepLeadingColumns(i);
            fresh.Time.resize(static_cast<size_t>(i));
            // The partial results are handed over before the throw, so the caller can still show
            // them.
            results = std::move(fresh);
            throw core::ZendralError("The tubular cable did not settle at step " + std::to_string(i) +
                                     " within " + std::to_string(kMaxCablePasses) +
                                     " passes; the run stops there");
        }
        for (int j = 0; j < N; ++j)
            fresh.TubuleVoltage[j][i] = next.V[j];
        // The access current flows from the surface into the last cable node, through R_access.
        const double Iacc = (V - next.V[N - 1]) / p.R_access;
        // The ionic current is taken at the predicted potential Vp, with the gates already
        // corrected.
        const double Iion = surfaceCurrent(Vp, n, m, h);
        const double ItotNew = Iion - stim[i] + Iacc;
        // The potential advances by the mean of the starting slope and the new one.
        V = V + dt * (k1V - ItotNew / p.C_m) / 2;
        Itot = ItotNew;
        fresh.SurfaceVoltage[0][i] = V;
        // These rates feed the predictor of the next step.
        r = gatingRates(V, Q, k);
        // The node values of this step become the input of the next cable step; the old buffer is
        // reused as the target.
        std::swap(cable, next);
        if (progress) progress(i);
    }
    results = std::move(fresh);
}

namespace {

// The column writer's text into a file being written.
void writeColumns(core::LineWriter& file, int LastIndex, int Rows, const Tmatrix& M, char decimalSeparator) {
    // The text goes out in parts of 64 KB, so that a long series never needs its whole text in memory and
    // its buffer stays small enough to be memory the process has used before (a fresh megabyte costs
    // more in page faults than formatting it); each part has room for the longest text of each of its
    // values.
    constexpr size_t kPart = 1 << 16;
    // A line holds Rows values, each up to kMaxRealTextLength characters plus a TAB, then the two
    // characters of the line end.
    const size_t longestLine = static_cast<size_t>(std::max(Rows, 0)) * (core::kMaxRealTextLength + 1) + 2;
    // A flush happens as soon as the buffer reaches kPart, so a line always starts below that
    // mark; the extra longestLine gives it room to finish even when one line is longer than kPart.
    std::string part(std::max(kPart, longestLine) + longestLine, '\0');
    char* p = part.data();
    for (int i = 0; i <= LastIndex; ++i) {
        for (int j = 0; j < Rows; ++j) {
            p = core::formatReal(M[j][i], decimalSeparator, p);
            *p++ = '\t';
        }
        p = std::copy(core::kLineEnd.begin(), core::kLineEnd.end(), p);
        if (static_cast<size_t>(p - part.data()) >= kPart) {
            file.write(std::string_view(part.data(), static_cast<size_t>(p - part.data())));
            p = part.data();
        }
    }
    // This writes the last, partly filled part; it may be empty.
    file.write(std::string_view(part.data(), static_cast<size_t>(p - part.data())));
}

} // namespace

void SaveMatrix_columns(int LastIndex, int Rows, const std::filesystem::path& FileName, const Tmatrix& M,
                        char decimalSeparator) {
    core::LineWriter file(FileName, core::WriteErrors::Stream);
    writeColumns(file, LastIndex, Rows, M, decimalSeparator);
    // The file is committed only on close, so a failure before it leaves no partial file under
    // that name.
    file.close();
}

std::string apParameterFileText(const std::array<std::string, kApParameterCount>& texts) {
    // The header line comes first, then one line per parameter in table order.
    std::string text = "##########AP Parameters ##########";
    text += core::kLineEnd;
    for (int k = 0; k < kApParameterCount; ++k) {
        // The label is followed directly by the text as typed, for example "Delta_T(ms) 0.001".
        text += kApParameters[k].fileLabel;
        text += texts[k];
        text += core::kLineEnd;
    }
    return text;
}

void saveApFiles(const std::string& base, const ApResults& results,
                 const std::array<std::string, kApParameterCount>& texts, char decimalSeparator) {
    // The three files are one set: every name is checked before anything is written, and they take their
    // names together once all three texts are complete, so that a failure leaves an earlier set whole.
    const std::string series = base + "_ts.txt", membrane = base + "_m.txt",
                      parameters = base + "_parameter.txt";
    core::checkFileName(series, core::WriteErrors::Stream);
    core::checkFileName(membrane, core::WriteErrors::Stream);
    core::checkFileName(parameters, core::WriteErrors::InputOutput);
    core::LineWriter seriesFile(series, core::WriteErrors::Stream);
    // StepCount is the last index, so StepCount + 1 lines are written, with one column per node.
    writeColumns(seriesFile, results.StepCount, results.NodeCount, results.TubuleVoltage, decimalSeparator);
    core::LineWriter membraneFile(membrane, core::WriteErrors::Stream);
    writeColumns(membraneFile, results.StepCount, 1, results.SurfaceVoltage, decimalSeparator);
    core::LineWriter parameterFile(parameters, core::WriteErrors::InputOutput);
    parameterFile.write(apParameterFileText(texts));
    // All three files take their names only here, and only after all three texts have been
    // written.
    core::closeTogether({&seriesFile, &membraneFile, &parameterFile});
}

} // namespace zendral::actionpotential
