#include "core/MatrixText.h"

#include "core/Errors.h"
#include "core/MemoryBudget.h"
#include "core/TextConvert.h"
#include "core/TextFile.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zendral::core {

namespace {

[[noreturn]] void refuseSize(const std::string& name, const TMatrix& m) {
    throw MatrixSizeError("File " + quotedName(name) + " holds more than " + std::to_string(m.rows()) +
                          " rows or more than " + std::to_string(m.cols()) + " values in a row");
}

// Fills the matrix in reading order, refusing values beyond its size.
struct ReaderSink {
    TMatrix& m;
    const std::string& name;
    int row = 0;
    int col = 0;
    void value(std::string_view number) {
        // Readers accept "," and "." alike: the comma has become a point while collecting.
        double v = 0;
        if (!readPlainReal(number, '.', v)) v = textToFloat(number, '.');
        if (row >= m.rows() || col >= m.cols()) refuseSize(name, m);
        m[row][col++] = v;
    }
    void rowEnd() {
        col = 0;
        ++row;
    }
};

// The end of the run of number characters that starts at p, and whether a comma lies in it: sixteen
// characters at a time where the text is long enough.
const char* numberRunEnd(const char* p, const char* end, bool& comma) {
#if defined(__SSE2__)
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i firstMark = _mm_set1_epi8(','); // "," "-" "." are 2C, 2D, 2E
    const __m128i two = _mm_set1_epi8(2);
    const __m128i capitalE = _mm_set1_epi8('E');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i digit = _mm_sub_epi8(v, zero);
        const __m128i isDigit = _mm_cmpeq_epi8(_mm_max_epu8(digit, nine), nine);
        const __m128i mark = _mm_sub_epi8(v, firstMark);
        const __m128i isMark = _mm_cmpeq_epi8(_mm_max_epu8(mark, two), two);
        const __m128i isNumber = _mm_or_si128(_mm_or_si128(isDigit, isMark), _mm_cmpeq_epi8(v, capitalE));
        const unsigned inRun = static_cast<unsigned>(_mm_movemask_epi8(isNumber));
        const unsigned commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, firstMark)));
        if (inRun != 0xffff) {
            const int length = std::countr_zero(~inRun);
            comma = comma || (commas & ((1u << length) - 1)) != 0;
            return p + length;
        }
        comma = comma || commas != 0;
    }
#endif
    for (; p < end && detail::isNumberChar(*p); ++p)
        comma = comma || *p == ',';
    return p;
}

// The reader's dialect of scanMatrixText, with the same steps for every character, except that a run of
// number characters is taken whole: inside a run no step but the collecting does anything, since only
// the last character of a run can be followed by CR or the end of the text. The number in progress is
// always one stretch of the text, so it is kept as that stretch and copied only when a comma in it must
// become a point.
template <class Sink> void scanReaderText(std::string_view text, Sink& sink) {
    if (const size_t eof = text.find('\x1a'); eof != std::string_view::npos) text = text.substr(0, eof);
    const char* const s = text.data();
    const size_t n = text.size();
    size_t start = 0; // the number in progress is s[start, end); empty when start == end
    size_t end = 0;
    bool comma = false;
    bool stored = false;
    std::string withPoints;
    auto store = [&] {
        std::string_view number(s + start, end - start);
        if (comma) {
            withPoints.assign(number);
            std::replace(withPoints.begin(), withPoints.end(), ',', '.');
            number = withPoints;
        }
        sink.value(number);
        start = end;
        comma = false;
        stored = true;
    };
    for (size_t i = 0; i < n; ++i) {
        char c = s[i];
        bool isNumber = false;
        if (detail::isNumberChar(c)) {
            if (start == end) start = i;
            end = static_cast<size_t>(numberRunEnd(s + i, s + n, comma) - s);
            i = end - 1;
            c = s[i];
            isNumber = true;
        } else if ((c == 'I' || c == 'N') &&
                   detail::nonFiniteWordAt(text, i, text.substr(start, end - start))) {
            if (start == end) start = i;
            end = i + 3;
            i += 2;
            c = s[i];
            isNumber = true;
        }
        if (isNumber) stored = false;
        const bool lastOfLine = i + 1 == n || s[i + 1] == '\r';
        if (c == ' ' && start != end) store();
        if (lastOfLine && !stored) {
            store();
            sink.rowEnd();
        } else if (!isNumber && start != end) {
            store();
        }
    }
}

// The matrix is made at the size asked before anything is read, and that size may come from elsewhere: the
// widest row of a ragged file times its rows, or another file of a series. A matrix larger than the text
// it is read from is checked against the memory first; one no larger than the text, which is in memory
// already, needs no check.
TMatrix sizedFor(std::string_view text, int rows, int cols, const std::string& name) {
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    const std::uint64_t bytes =
        saturatingMultiply(saturatingMultiply(std::uint64_t(rows), std::uint64_t(cols)), sizeof(double));
    if (bytes > text.size())
        requireMemory(bytes, "Reading " + quotedName(name) + " as " + std::to_string(rows) + " rows of " +
                                 std::to_string(cols) + " values");
    return TMatrix(rows, cols);
}

} // namespace

TMatrix readMatrixText(std::string_view text, int rows, int cols, const std::string& name) {
    TMatrix result = sizedFor(text, rows, cols, name);
    ReaderSink sink{result, name};
    scanReaderText(text, sink);
    return result;
}

TMatrix readMatrixTextReference(std::string_view text, int rows, int cols, const std::string& name) {
    TMatrix result = sizedFor(text, rows, cols, name);
    ReaderSink sink{result, name};
    scanMatrixText<MatrixTextDialect::Reader>(text, sink);
    return result;
}

TMatrix arrayfillfromfile(const std::filesystem::path& name, int rows, int cols) {
    // Reused: a series of frames is read without allocating for each; the room of a large file is let go.
    thread_local std::string storage;
    TMatrix result = readMatrixText(readWholeFile(name, storage), rows, cols, name.string());
    if (storage.size() > (size_t{1} << 22)) std::string().swap(storage);
    return result;
}

MatrixTextSize measureMatrixText(std::string_view text) {
    struct Sink {
        MatrixTextSize size;
        int count = 0;
        void value(std::string_view) { ++count; }
        void rowEnd() {
            size.cols = std::max(size.cols, count);
            ++size.rows;
            count = 0;
        }
    } sink;
    scanMatrixText<MatrixTextDialect::Sizer>(text, sink);
    // A last row that the file leaves open (its last value followed by a blank or two separators, or
    // lines ended by LF alone) holds values the reader stores all the same.
    if (sink.count > 0) sink.rowEnd();
    return sink.size;
}

} // namespace zendral::core
