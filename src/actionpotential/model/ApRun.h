#pragma once

#include "actionpotential/model/ApModel.h"

#include <array>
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
    int edit; // the number of its edit box (Edit1 …)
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

// The step and node counts of the parameters: NT = Round(t_end/Delta_T), N = Round(Radius/Delta_R) + 1.
// Refuses, with a message naming the parameters, inputs the run cannot work on: fewer than two nodes, a
// negative step count, counts beyond 32 bits, or a Delta_T, Delta_R, C_m or R_access that is not positive.
void checkApRun(const ApParameters& p, int& NT, int& N);

// Whether step i lies in the stimulus pulse: t_stim/Delta_T <= i <= (t_stim + duration)/Delta_T.
bool inStimulus(const ApParameters& p, int i);

// The run: resting state, then NT steps of the surface membrane (predictor-corrector) coupled to the
// tubular cable. progress(i) follows every step. When a cable step does not settle, the results keep
// the steps done before it (StepCount says how many) and the run ends with a message naming the step.
void runActionPotential(const ApParameters& p, ApResults& results,
                        const std::function<void(int)>& progress = {});

// The column writer: LastIndex + 1 lines, line i holding M[0][i] … M[Rows-1][i], each followed by TAB,
// every line by CR LF; the text is built before the file is created.
void SaveMatrix_columns(int LastIndex, int Rows, const std::filesystem::path& FileName, const Tmatrix& M,
                        char decimalSeparator);

// The AP parameter file's text: the header, then each label followed by the edit's text as typed.
std::string apParameterFileText(const std::array<std::string, kApParameterCount>& texts);

// "Save": the series file (base + "_ts.txt"), the membrane file (base + "_m.txt") and the parameter file
// (base + "_parameter.txt"), in that order.
void saveApFiles(const std::string& base, const ApResults& results,
                 const std::array<std::string, kApParameterCount>& texts, char decimalSeparator);

} // namespace zendral::actionpotential
