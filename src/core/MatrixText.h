#pragma once

#include "core/Errors.h"
#include "core/Matrix.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zendral::core {

// The grammar of matrix text files, shared by the number reader, the sizer and the surface plotter.
//
// A number is a run of number characters: the digits, "-", ".", "," (read as ".") and capital "E";
// "INF", "-INF" and "NAN" standing as words are numbers too. Any other character separates numbers, and
// a run of separators counts as one. A character is the last of its line when CR follows it or when it
// ends the file; a ^Z ends the file. The end of a line ends the row only when the line's last number is
// still in progress there, that is when that number is directly followed by the line end or by one
// separator other than a space:
//
//     1 TAB 2 TAB CR LF 3 TAB 4 TAB CR LF      rows (1 2) (3 4)
//     1 SP 2 SP CR LF 3 SP 4 SP CR LF          one row (1 2 3 4)
//
// The three readers differ in small ways:
enum class MatrixTextDialect {
    Reader,  // stores numbers; "+" separates
    Sizer,   // counts values; "+" is a number character; the pending test is on the stored flag alone
    Plotter, // like Reader, but "+" is skipped (1E+5 is 1E5), though it still ends a row as a last char
};

namespace detail {

inline bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ',' || c == 'E';
}

inline bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether "INF" or "NAN" stands as a word at i while the number in progress is empty (or "-" for INF).
inline bool nonFiniteWordAt(std::string_view text, size_t i, std::string_view pending) {
    if (i + 3 > text.size() || (i > 0 && isLetter(text[i - 1]))) return false;
    if (i + 3 < text.size() && isLetter(text[i + 3])) return false;
    const std::string_view word = text.substr(i, 3);
    if (word == "INF") return pending.empty() || pending == "-";
    return word == "NAN" && pending.empty();
}

} // namespace detail

// Scans text by the grammar. The sink is called with sink.value(numberText) where a number is stored (for
// the Sizer a counted value, whose text may be empty) and sink.rowEnd() where a row ends.
template <MatrixTextDialect Dialect, class Sink> void scanMatrixText(std::string_view text, Sink& sink) {
    if (const size_t eof = text.find('\x1a'); eof != std::string_view::npos) text = text.substr(0, eof);
    const size_t n = text.size();
    std::string number;
    bool stored = false;
    auto pending = [&] { return Dialect == MatrixTextDialect::Sizer ? !stored : !number.empty(); };
    auto store = [&] {
        sink.value(std::string_view(number));
        number.clear();
        stored = true;
    };
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        bool isNumber = detail::isNumberChar(c) || (Dialect == MatrixTextDialect::Sizer && c == '+');
        if (!isNumber && (c == 'I' || c == 'N') && detail::nonFiniteWordAt(text, i, number)) {
            number.append(text.substr(i, 2));
            i += 2;
            c = text[i];
            isNumber = true;
        }
        const bool lastOfLine = i + 1 == n || text[i + 1] == '\r';
        if (Dialect == MatrixTextDialect::Plotter && c == '+') {
            if (lastOfLine && !stored) {
                store();
                sink.rowEnd();
            }
            continue;
        }
        if (isNumber) {
            number.push_back(c == ',' ? '.' : c);
            stored = false;
        }
        if (c == ' ' && pending()) store();
        if (lastOfLine && !stored) {
            store();
            sink.rowEnd();
        } else if (!isNumber && pending()) {
            store();
        }
    }
}

// The refusal of a matrix text that holds more rows, or a row more values, than the size it is read at.
class MatrixSizeError : public ZendralError {
public:
    using ZendralError::ZendralError;
};

// The number reader: the file as a rows x cols matrix, values in reading order, unreached cells 0.
// Fails with the input/output error of a file that cannot be read, "'%s' is not a valid floating point
// value" for a number that does not convert, and a message naming the file and the size when the file
// holds more rows, or a row more values, than the size (a MatrixSizeError). A size that needs more memory
// than the machine can give is refused before anything is read, with a message naming the file, the size and
// the memory.
TMatrix arrayfillfromfile(const std::filesystem::path& name, int rows, int cols);
// The same on text already in memory; name is used in messages only.
TMatrix readMatrixText(std::string_view text, int rows, int cols, const std::string& name);
// The same through scanMatrixText, one character at a time: the straightforward reader, which tests
// compare readMatrixText with (that one steps over each run of number characters at once).
TMatrix readMatrixTextReference(std::string_view text, int rows, int cols, const std::string& name);

// Rows and largest row length of a matrix text, as the sizer counts them: the rows the reader forms,
// the last one counted also when the text ends without ending it.
struct MatrixTextSize {
    int rows = 0;
    int cols = 0;
};
MatrixTextSize measureMatrixText(std::string_view text);

} // namespace zendral::core
