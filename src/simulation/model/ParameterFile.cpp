#include "simulation/model/ParameterFile.h"

#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/TextConvert.h"
#include "core/TextFile.h"

#include <optional>
#include <vector>

namespace zendral::simulation {

namespace {

// The lines of a text: each ends at CR LF, CR or LF; a ^Z ends the text.
std::vector<std::string_view> linesOf(std::string_view text) {
    if (const size_t eof = text.find('\x1a'); eof != std::string_view::npos) text = text.substr(0, eof);
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

std::string_view trimmed(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// The one number a line holds, with blanks or TABs around it at most: a run of number characters (a
// comma read as a point), or "INF", "-INF", "NAN"; nothing when the line holds anything else.
std::optional<double> numberOf(std::string_view line) {
    std::string number(trimmed(line));
    if (number.empty()) return std::nullopt;
    if (number != "INF" && number != "-INF" && number != "NAN") {
        for (char& c : number) {
            if (!core::detail::isNumberChar(c)) return std::nullopt;
            if (c == ',') c = '.';
        }
    }
    return core::tryTextToFloat(number, '.');
}

// A line as a message shows it: control characters as "?", a long line cut short.
std::string shown(std::string_view line) {
    constexpr size_t kLongest = 40;
    std::string text(line.substr(0, kLongest));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = '?';
    if (line.size() > kLongest) text += "...";
    return text;
}

} // namespace

std::string parameterFileText(const SimulationParameters& p, char decimalSeparator) {
    std::string text;
    for (int k = 0; k < kParameterCount; ++k) {
        if (k > 0) text += core::kLineEnd;
        text += kParameters[k].text(p, decimalSeparator);
    }
    return text;
}

void saveParameterFile(const std::filesystem::path& name, const SimulationParameters& p,
                       char decimalSeparator) {
    core::writeWholeFile(name, parameterFileText(p, decimalSeparator), core::WriteErrors::InputOutput);
}

void loadParameterFile(const std::filesystem::path& name, SimulationParameters& p) {
    const std::string text = core::readWholeFile(name);
    const std::vector<std::string_view> lines = linesOf(text);
    // "Line k of "NAME"", the start of every refusal.
    auto line = [&name](size_t k) {
        std::string text = "Line ";
        text += std::to_string(k + 1);
        text += " of \"";
        text += name.string();
        text += '"';
        return text;
    };
    SimulationParameters loaded = p;
    for (size_t k = 0; k < kParameterCount; ++k) {
        const ParameterDef& def = kParameters[k];
        if (k >= lines.size())
            throw core::ZendralError(line(k) + " should hold " + def.name +
                                     " as one number, but the file ends before it");
        const std::optional<double> value = numberOf(lines[k]);
        if (!value)
            throw core::ZendralError(line(k) + " should hold " + def.name + " as one number, not \"" +
                                     shown(lines[k]) + "\"");
        const double v = *value;
        if (def.kind == ParameterDef::Kind::Real && !def.wholeNumber) {
            def.setReal(loaded, v);
            continue;
        }
        // An integer, or a real that the parameters window takes as a whole number: a value the window
        // could not apply again is refused here.
        const auto whole = core::roundToInt32(v);
        if (!whole)
            throw core::ZendralError(line(k) + " gives " + def.name + " the value " + core::realToText(v) +
                                     ", outside the range of a 32-bit integer");
        if (def.kind == ParameterDef::Kind::Real)
            def.setReal(loaded, *whole);
        else
            def.setInteger(loaded, *whole);
    }
    // Blank lines may follow the last parameter; nothing else may.
    for (size_t k = kParameterCount; k < lines.size(); ++k)
        if (!trimmed(lines[k]).empty())
            throw core::ZendralError(line(k) + " holds \"" + shown(lines[k]) +
                                     "\", but a parameter file ends after line 61");
    loaded.computeconstants();
    p = loaded;
}

} // namespace zendral::simulation
