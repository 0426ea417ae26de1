#include "simulation/model/ParameterFile.h"

#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/TextConvert.h"
#include "core/TextFile.h"

#include <cmath>
#include <optional>
#include <vector>

namespace zendral::simulation {

namespace {

// The lines of a text: each ends at CR LF, CR or LF; a ^Z ends the text. A UTF-8 byte-order mark at the
// start, which some editors write, is not part of the first line.
std::vector<std::string_view> linesOf(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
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
        text += " of ";
        text += core::quotedName(name.string());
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
                                     core::shownText(lines[k], 40) + "\"");
        const double v = *value;
        // A text beyond the range of a double (1E400) would become infinite: only "INF" is that.
        if (std::isinf(v) && trimmed(lines[k]) != "INF" && trimmed(lines[k]) != "-INF")
            throw core::ZendralError(line(k) + " gives " + def.name + " the value " +
                                     core::shownText(trimmed(lines[k]), 40) +
                                     ", outside the range of a double");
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
            throw core::ZendralError(line(k) + " holds \"" + core::shownText(lines[k], 40) +
                                     "\", but a parameter file ends after line 61");
    loaded.computeconstants();
    p = loaded;
}

} // namespace zendral::simulation
