#include "core/MatrixText.h"
#include "core/Errors.h"
#include "core/MemoryBudget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <vector>

using namespace zendral::core;

namespace {

using Rows = std::vector<std::vector<double>>;

Rows read(std::string_view text, int rows, int cols) {
    const TMatrix m = readMatrixText(text, rows, cols, "test.txt");
    Rows out(rows, std::vector<double>(cols));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            out[r][c] = m[r][c];
    return out;
}

std::string readError(std::string_view text, int rows, int cols) {
    try {
        readMatrixText(text, rows, cols, "test.txt");
    } catch (const ZendralError& e) {
        return e.what();
    }
    return "no error";
}

TEST(MatrixText, Grammar) {
    struct Case {
        const char* name;
        std::string_view text;
        int rows, cols;
        Rows expected;
    };
    const Case cases[] = {
        {"empty file", "", 2, 2, {{0, 0}, {0, 0}}},
        {"TAB before the line end ends the row", "1\t2\t\r\n3\t4\t\r\n", 2, 2, {{1, 2}, {3, 4}}},
        {"a space before the line end continues the row", "1 2 \r\n3 4 \r\n", 1, 4, {{1, 2, 3, 4}}},
        {"two separators continue the row", "1\t\t\r\n2\t \r\n", 1, 2, {{1, 2}}},
        {"number directly before the line end", "1\t2\r\n3\t4\r\n", 2, 2, {{1, 2}, {3, 4}}},
        {"comma is a decimal point", "1,5\t2,25\t\r\n", 1, 2, {{1.5, 2.25}}},
        {"one leading empty line", "\r\n1\r\n", 1, 1, {{1}}},
        {"lines without numbers add nothing", "1\t\r\n\r\n2\t\r\n", 2, 1, {{1}, {2}}},
        {"a lone LF separates", "1\n2\n", 1, 2, {{1, 2}}},
        {"CR alone ends lines", "1\r2\r", 2, 1, {{1}, {2}}},
        {"last number without line end", "1\t2", 1, 2, {{1, 2}}},
        {"^Z ends the file and the row",
         "1\t2\x1a"
         "3\t4\r\n",
         2,
         2,
         {{1, 2}, {0, 0}}},
        {"plus separates", "1E+5\r\n", 1, 2, {{1, 5}}},
        {"small e separates", "1e5\r\n", 1, 2, {{1, 5}}},
        {"exponent with capital E", "2E-6\t-1.4E-6\t\r\n", 1, 2, {{2E-6, -1.4E-6}}},
        {"short lines leave zeros", "1\t\r\n2\t3\t\r\n", 3, 2, {{1, 0}, {2, 3}, {0, 0}}},
        {"words are separators", "BANANA 1 INFO 2\r\n", 1, 2, {{1, 2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.text, c.rows, c.cols), c.expected) << c.name;
}

TEST(MatrixText, NonFiniteValuesReadBack) {
    const TMatrix m = readMatrixText("INF\t-INF\tNAN\t1\t\r\n2\tNAN\t\r\n", 2, 4, "test.txt");
    EXPECT_EQ(m[0][0], std::numeric_limits<double>::infinity());
    EXPECT_EQ(m[0][1], -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(m[0][2]));
    EXPECT_EQ(m[0][3], 1);
    EXPECT_EQ(m[1][0], 2);
    EXPECT_TRUE(std::isnan(m[1][1]));
}

TEST(MatrixText, ConversionErrors) {
    struct Case {
        std::string_view text;
        const char* message;
    };
    const Case cases[] = {
        {"x\r\n1\r\n", "'' is not a valid floating point value"},
        {"  \r\n1\t2\t\r\n", "'' is not a valid floating point value"},
        {"\r\n\r\n1\r\n", "'' is not a valid floating point value"},
        {"\r\n", "'' is not a valid floating point value"},
        {"1.2.3\r\n", "'1.2.3' is not a valid floating point value"},
        {"1-2\r\n", "'1-2' is not a valid floating point value"},
        {"- 1\r\n", "'-' is not a valid floating point value"},
        {"1,2,3\r\n", "'1.2.3' is not a valid floating point value"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readError(c.text, 4, 4), c.message) << c.text;
}

TEST(MatrixText, NothingIsWrittenOutsideTheSize) {
    const std::string message = "File \"test.txt\" holds more than 1 rows or more than 2 values in a row";
    EXPECT_EQ(readError("1\t2\t3\t\r\n", 1, 2), message);
    EXPECT_EQ(readError("1\t\r\n2\t\r\n", 1, 2), message);
    EXPECT_EQ(readError("1 2 \r\n3 \r\n", 1, 2), message); // a continued row counts as one
    EXPECT_EQ(readError("1\t2\t\r\n", 1, 2), "no error");
}

// A size that needs more memory than the machine can give is refused before anything is read, naming the
// file, the size and the memory; a matrix no larger than its text needs no look at the memory at all.
TEST(MatrixText, SizeBeyondTheMemoryIsRefused) {
    const AvailableMemorySource saved = availableMemorySource();
    static int asked = 0;
    availableMemorySource() = [] {
        ++asked;
        return std::uint64_t{1} << 20;
    };
    const std::string ragged = "1\t2\t3\t\r\n4\t\r\n";
    EXPECT_EQ(
        readError(ragged, 30001, 30000),
        "Reading \"test.txt\" as 30001 rows of 30000 values needs 6.7 GB of memory, more than the 1.0 MB "
        "this machine can give");
    EXPECT_EQ(readError(ragged, 2, 3), "no error");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(readError(std::string(100, '1'), 1, 1), "no error");
    EXPECT_EQ(asked, 2);
    availableMemorySource() = saved;
}

// The reader that steps over runs of number characters against the one that takes a character at a time,
// on texts made of everything the grammar tells apart: number characters, commas, "E" with and without
// digits, signs, words (INF, NAN, others), spaces, TABs, CR, LF and ^Z. Either both read the same cells,
// bit for bit, or both end with the same message.
TEST(MatrixText, RunsReadLikeSingleCharacters) {
    std::mt19937 engine(5);
    // Runs longer than sixteen characters too, with a comma far in, and the neighbours of the number
    // characters ("/", ":", "D").
    const std::string longRuns[] = {"12345678901234567,25", "-0.000123456789012345"};
    const std::vector<std::string> pieces = {
        "0",    "1",         "7",         "25",   "3.5", ",",    ".",  "-",    "E",
        "E-",   "E5",        "e",         "+",    " ",   "  ",   "\t", "\t\t", "\r\n",
        "\r",   "\n",        "INF",       "-INF", "NAN", "INFO", "x",  "\x1a", "9.99999999999999E-5",
        "1,25", longRuns[0], longRuns[1], "/",    ":",   "D"};
    auto outcome = [](TMatrix (*read)(std::string_view, int, int, const std::string&),
                      std::string_view text) {
        try {
            const TMatrix m = read(text, 3, 5, "t");
            return std::string(reinterpret_cast<const char*>(m.data()), sizeof(double) * 15);
        } catch (const ZendralError& e) {
            return std::string("error: ") + e.what();
        }
    };
    int differ = 0;
    int errors = 0;
    for (int i = 0; i < 40000; ++i) {
        std::string text;
        for (int k = static_cast<int>(engine() % 12); k > 0; --k)
            text += pieces[engine() % pieces.size()];
        const std::string quick = outcome(readMatrixText, text);
        const std::string reference = outcome(readMatrixTextReference, text);
        errors += quick.starts_with("error: ");
        if (quick != reference && ++differ <= 5)
            ADD_FAILURE() << "text '" << text << "': " << quick << " vs " << reference;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(errors, 1000); // both ways out are taken
    EXPECT_LT(errors, 36000);
}

TEST(MatrixText, FileErrors) {
    try {
        arrayfillfromfile(std::filesystem::temp_directory_path() / "zendral-no-such-file.txt", 1, 1);
        FAIL();
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
}

// The sizer counts the rows the reader forms and the longest of them, so that the reader reads the file
// at that size; a row the file leaves open at its end counts too.
TEST(MatrixText, Sizer) {
    struct Case {
        std::string_view text;
        int rows, cols;
        bool reads = true;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"1\t2\t3\t\r\n4\t5\t6\t\r\n", 2, 3},
        {"1 2 \r\n3 4 \r\n5\t\r\n", 1, 5},
        // A first character that is no number counts a value (the reader fails on the empty text).
        {"  \r\n1\t2\t\r\n", 1, 3, false},
        // "+" counts as part of a number, where the reader takes it for a separator.
        {"1E+5\t\r\n", 1, 1, false},
        {"INF\tNAN\t-INF\t\r\n", 1, 3},
        {"1\t\r\n2\t3\t\r\n4\t\r\n", 3, 2},
        // The last row left open: by a blank or two separators before the end, or with no line end.
        {"1 2 ", 1, 2},
        {"1\t2\t\r\n3 4 \r\n", 2, 2},
        {"1\t2\t\t\r\n", 1, 2},
        {"1\t2\t\r\n3\t4", 2, 2},
        {"1\t2\t\r\n3 ", 2, 2},
        // LF alone separates values: the lines are one row.
        {"1\t2\t\n3\t4\t\n", 1, 4},
        {"1\t2\n3\t4", 1, 4},
    };
    for (const Case& c : cases) {
        const MatrixTextSize size = measureMatrixText(c.text);
        EXPECT_EQ(size.rows, c.rows) << c.text;
        EXPECT_EQ(size.cols, c.cols) << c.text;
        if (c.reads) {
            EXPECT_NO_THROW(readMatrixText(c.text, size.rows, size.cols, "f")) << c.text;
        }
    }
}

// The surface plotter's dialect: "+" is skipped inside a number, yet still ends a row as a last character.
TEST(MatrixText, PlotterDialect) {
    struct Sink {
        std::vector<std::string> items;
        void value(std::string_view number) { items.emplace_back(number); }
        void rowEnd() { items.emplace_back("|"); }
    };
    Sink sink;
    scanMatrixText<MatrixTextDialect::Plotter>("1E+5\t1+2\t\r\n3+\r\n", sink);
    EXPECT_EQ(sink.items, (std::vector<std::string>{"1E5", "12", "|", "3", "|"}));
}

} // namespace
