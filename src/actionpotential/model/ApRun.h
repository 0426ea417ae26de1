#pragma once

#include "actionpotential/model/ApModel.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zendral::actionpotential {

// The 30 parameters of an action-potential run, in the order they are converted and saved.
struct ApParameters {
    double Delta_T, t_end, G_L, sigma, zero_level, G_Na, C_Na_out, C_Na_in, G_K, C_K_out, C_K_in, G_Leak,
        t_stim, duration, Amplitude, Radius, Delta_R, R_access, eta_Na, eta_K, eta_Leak, Temperature, V_Res,
        alpha_n, alpha_m, alpha_h, beta_n, beta_m, beta_h, C_m;
};

// One parameter: its name, its place in the window (group, label, edit), its default text and its label
// in the parameter file. The table is in the order of conversion and of the file.
struct ApParameterDef {
    const char* name;
    const char* group;
    int groupOrder; // the place inside its group box
    const char* label;
    int edit; // the number of its edit box in the window, counted from 1
    const char* defaultText;
    const char* fileLabel;
    double ApParameters::*field;
};
inline constexpr int kApParameterCount = 30;
extern const std::array<ApParameterDef, kApParameterCount> kApParameters;
// The group boxes in the window's order.
extern const std::array<const char*, 5> kApGroups;

// Converts the 30 texts (in table order) with the regional decimal separator; the first that does not
// convert ends it with "'%s' is not a valid floating point value".
ApParameters convertApParameters(const std::array<std::string, kApParameterCount>& texts,
                                 char decimalSeparator);
// The default texts, with the regional decimal separator.
std::array<std::string, kApParameterCount> defaultApTexts(char decimalSeparator);

// The results of a run.
struct ApResults {
    int NodeCount = 0;
    int StepCount = 0;
    Tmatrix TubuleVoltage;  // N x (NT + 1): node j after step i
    Tmatrix SurfaceVoltage; // 1 x (NT + 1)
    std::vector<double> Time;
};

// How a run solves the cable: in O(N) by TridiagonalCable (the run's way), or with the dense inverse and
// Tubule_step (the reference).
enum class CableSolver { Tridiagonal, DenseInverse };

// The bytes a run of NT steps on N nodes needs: its results and working arrays, and for the reference
// solver the dense N x N matrices. Computed in 64 bits; a size too large to express saturates.
std::uint64_t apRunMemory(std::int64_t NT, std::int64_t N, CableSolver solver);

// The step and node counts of the parameters: NT = Round(t_end/Delta_T), N = Round(Radius/Delta_R) + 1,
// computed in 64 bits. Refuses, with a message naming the parameters, inputs the run cannot work on: a
// Delta_T, Delta_R, C_m or R_access that is not positive, fewer than two nodes, a run that needs more
// memory than the machine can give (its results plus extraBytesPerPoint for each of its N x (NT + 1)
// values, which a window that draws them may ask for), or counts beyond 32 bits.
void checkApRun(const ApParameters& p, int& NT, int& N, std::uint64_t extraBytesPerPoint = 0,
                CableSolver solver = CableSolver::Tridiagonal);

// Whether step i lies in the stimulus pulse: t_stim/Delta_T <= i <= (t_stim + duration)/Delta_T.
bool inStimulus(const ApParameters& p, int i);

// The run: resting state, then NT steps of the surface membrane (predictor-corrector) coupled to the
// tubular cable. progress(i) follows every step. The results are built aside and replace the earlier
// ones only when the run ends; a run refused by checkApRun, or one that cannot get its memory, leaves
// them as they were. When a cable step does not settle, the results keep the steps done before it
// (StepCount says how many) and the run ends with a message naming the step.
void runActionPotential(const ApParameters& p, ApResults& results,
                        const std::function<void(int)>& progress = {},
                        CableSolver solver = CableSolver::Tridiagonal);

// The column writer: LastIndex + 1 lines, line i holding M[0][i] … M[Rows-1][i], each followed by TAB,
// every line by CR LF. The file is written whole or not at all (core/TextFile), its text in parts so that
// a long series needs little memory beyond its values.
void SaveMatrix_columns(int LastIndex, int Rows, const std::filesystem::path& FileName, const Tmatrix& M,
                        char decimalSeparator);

// The AP parameter file's text: the header, then each label followed by the edit's text as typed.
std::string apParameterFileText(const std::array<std::string, kApParameterCount>& texts);

// "Save": the series file (base + "_ts.txt"), the membrane file (base + "_m.txt") and the parameter file
// (base + "_parameter.txt"), in that order, as one set: the three names are checked first, and the files
// take their names together when all three are complete; a failure keeps the earlier three as they were.
void saveApFiles(const std::string& base, const ApResults& results,
                 const std::array<std::string, kApParameterCount>& texts, char decimalSeparator);

} // namespace zendral::actionpotential
