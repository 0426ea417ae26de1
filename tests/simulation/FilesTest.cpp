#include "../support/ErrorOf.h"
#include "TempFolder.h"

#include "core/Errors.h"
#include "core/MatrixText.h"
#include "core/NumberText.h"
#include "core/TextFile.h"
#include "simulation/model/FrameFile.h"
#include "simulation/model/ParameterFile.h"
#include "simulation/model/RunReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zendral;
using namespace zendral::simulation;
using zendral::core::TMatrix;
using namespace std::string_literals;

namespace {

TEST(FrameFile, Layout) {
    TMatrix m(2, 3);
    m[0][0] = 1, m[0][1] = 2, m[0][2] = 3;
    m[1][0] = 4, m[1][1] = 5, m[1][2] = 6;
    EXPECT_EQ(frameText(2, 3, m, '.'), "3\t2\t1\t2\t3\t\r\n6\t5\t4\t5\t6\t\r\n");
    EXPECT_EQ(frameText(2, 1, m, '.'), "1\t\r\n4\t\r\n");
    EXPECT_EQ(frameText(1, 2, m, '.'), "2\t1\t2\t\r\n");
    EXPECT_EQ(frameText(0, 3, m, '.'), "");

    TMatrix v(1, 3);
    v[0][0] = 1.2E-5, v[0][1] = 12.5, v[0][2] = 400;
    EXPECT_EQ(frameText(1, 3, v, '.'), "400\t12.5\t1.2E-5\t12.5\t400\t\r\n");
    EXPECT_EQ(frameText(1, 3, v, ','), "400\t12,5\t1,2E-5\t12,5\t400\t\r\n");
    v[0][1] = NAN;
    EXPECT_EQ(frameText(1, 2, v, '.'), "NAN\t1.2E-5\tNAN\t\r\n");
}

// The longest texts in every cell, and frames of several sizes written one after the other through the
// storage the writer keeps: each file is the row-by-row text of the layout.
TEST(FrameFile, LongestTextsAndChangingSizes) {
    auto expected = [](int rows, int cols, const TMatrix& m) {
        std::string text;
        for (int r = 0; r < rows; ++r) {
            for (int j = cols - 1; j >= 1; --j)
                text += core::realToText(m[r][j], ',') + "\t";
            for (int j = 0; j < cols; ++j)
                text += core::realToText(m[r][j], ',') + "\t";
            text += "\r\n";
        }
        return text;
    };
    TempFolder folder;
    int step = 0;
    for (const auto& [rows, cols] : {std::pair{3, 40}, std::pair{1, 1}, std::pair{5, 90}, std::pair{2, 3}}) {
        TMatrix m(rows, cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                m[r][c] = (c % 3 == 0   ? -1.23456789012345E-300
                           : c % 3 == 1 ? -0.000123456789012345
                                        : 1.5) *
                          (1 + r + c * 1e-3);
        EXPECT_EQ(frameText(rows, cols, m, ','), expected(rows, cols, m));
        SaveMatrix2_LABEL(folder.path(), rows, cols, step, m, "Ca", ',');
        EXPECT_EQ(core::readWholeFile(folder / ("Buffer_Ca" + std::to_string(step) + ".txt")),
                  expected(rows, cols, m));
        ++step;
    }
}

TEST(FrameFile, WrittenIntoTheFolder) {
    TempFolder folder;
    const TMatrix m(32, 142, 0.5);
    SaveMatrix2_LABEL(folder.path(), 32, 142, 7, m, "Ca", '.');
    const std::string text = core::readWholeFile(folder / "Buffer_Ca7.txt");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 32);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 32 * 283);
    // A frame reads back through the matrix reader at the sizer's size.
    const auto size = core::measureMatrixText(text);
    EXPECT_EQ(size.rows, 32);
    EXPECT_EQ(size.cols, 283);
    EXPECT_EQ(core::arrayfillfromfile(folder / "Buffer_Ca7.txt", 32, 283), TMatrix(32, 283, 0.5));

    const auto missing = folder / "gone";
    try {
        SaveMatrix2_LABEL(missing, 1, 1, 0, m, "Ca", '.');
        FAIL();
    } catch (const core::ZendralError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(
                      "Cannot create file \"" + (missing / "Buffer_Ca0.txt").string() + "\". ", 0),
                  0u);
    }
}

const char* const kDefaultParameterFile =
    "2\r\n0.5\r\n50\r\n0.22\r\n1.49\r\n0.1\r\n2E-6\r\n1000\r\n30000\r\n0.22\r\n7.6\r\n9.74\r\n1000\r\n"
    "0.016\r\n0.016\r\n0.01\r\n32\r\n142\r\n400\r\n1\r\n0\r\n24.417\r\n0.5\r\n5.5794\r\n1.0725\r\n0.88\r\n"
    "3.0168\r\n-4.4235\r\n8.8403\r\n0.17478\r\n1.667808219\r\n46\r\n96\r\n106\r\n36\r\n106\r\n36\r\n"
    "0.17\r\n5.6\r\n125\r\n1.4E-6\r\n0.015\r\n0.00106\r\n10000\r\n1.4E-6\r\n0.1\r\n6\r\n0.013\r\n0.39\r\n"
    "5000\r\n1.4E-6\r\n0.025\r\n0.7\r\n1.5E-5\r\n0.003\r\n900\r\n3.74E-7\r\n0.0885\r\n0.115\r\n240\r\n0";

TEST(ParameterFile, DefaultsByteForByte) {
    TempFolder folder;
    const SimulationParameters defaults;
    saveParameterFile(folder / "p.txt", defaults, '.');
    EXPECT_EQ(core::readWholeFile(folder / "p.txt"), kDefaultParameterFile);
}

// A link under the chosen name stays a link: the file it names takes the text, whether it exists yet or
// not; a link into a folder that does not exist cannot take it.
TEST(ParameterFile, SavedThroughALink) {
    TempFolder folder;
    core::writeWholeFile(folder / "earlier.txt", "earlier", core::WriteErrors::Stream);
    struct Case {
        const char* to;    // what the link names
        std::string error; // the save's message
    } cases[] = {{"earlier.txt", "no error"}, {"new.txt", "no error"}, {"gone/p.txt", "File not found"}};
    for (const Case& c : cases) {
        const auto link = folder / ("link-to-" + std::filesystem::path(c.to).stem().string() + ".txt");
        std::filesystem::create_symlink(c.to, link);
        EXPECT_EQ(errorOf([&] { saveParameterFile(link, SimulationParameters(), '.'); }), c.error) << c.to;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.to;
        if (c.error == "no error") {
            EXPECT_EQ(core::readWholeFile(folder / c.to), kDefaultParameterFile) << c.to;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "gone"));
}

TEST(ParameterFile, SaveAndLoadAgain) {
    TempFolder folder;
    SimulationParameters p;
    p.Dx = 0.02;
    p.Dr = 0.01;
    p.Kcon_EGTA = 0;
    p.Nt = -5;
    p.Jmax = 1.0 / 3; // needs more than fifteen digits
    saveParameterFile(folder / "p.txt", p, '.');
    SimulationParameters loaded;
    loaded.FlagATP = 0;
    loadParameterFile(folder / "p.txt", loaded);
    EXPECT_EQ(loaded.Dx, 0.02);
    EXPECT_EQ(loaded.Dr, 0.01);
    EXPECT_EQ(loaded.Nt, -5);
    EXPECT_EQ(loaded.Jmax, 0.333333333333333);
    EXPECT_EQ(loaded.Kc_EGTA, INFINITY); // derived constants recomputed
    EXPECT_EQ(loaded.FlagATP, 0);        // switches are not in the file
    for (const ParameterDef& def : kParameters) {
        if (def.real != &SimulationParameters::Jmax) {
            EXPECT_EQ(def.value(loaded), def.value(p)) << def.name;
        }
    }
}

TEST(ParameterFile, ReaderAcceptsMoreThanTheWriterWrites) {
    TempFolder folder;
    const std::string text = kDefaultParameterFile;
    // CR alone, TAB before the line end, decimal commas, a half on an integer line, a real on the
    // whole-number line, a value that is not finite.
    std::string variant;
    for (char c : text)
        if (c != '\n') variant += c;
    variant.replace(variant.find("0.016\r0.016"), 11, "0,016\t\r 0,018");
    variant.replace(variant.find("\r142\r"), 5, "\r142.5\r");
    variant.replace(variant.find("\r24.417\r"), 8, "\r-INF\r");
    variant.replace(variant.rfind("\r0"), 2, "\r1.4E-6");
    core::writeWholeFile(folder / "v.txt", variant, core::WriteErrors::Stream);
    SimulationParameters p;
    loadParameterFile(folder / "v.txt", p);
    EXPECT_EQ(p.Dx, 0.016);
    EXPECT_EQ(p.Dr, 0.018);
    EXPECT_EQ(p.Nx, 142); // 142.5 goes to the even neighbour
    EXPECT_EQ(p.Jmax, -INFINITY);
    EXPECT_EQ(p.DiffCoef_Troponin, 0);
    EXPECT_EQ(p.D7, 0);

    // A byte-order mark, LF line ends, a line end after the last line and blank lines after it.
    std::string unix;
    for (char c : text)
        if (c != '\r') unix += c;
    core::writeWholeFile(folder / "lf.txt", "\xEF\xBB\xBF" + unix + "\n\n \n", core::WriteErrors::Stream);
    SimulationParameters fromUnix;
    fromUnix.Dx = 1;
    loadParameterFile(folder / "lf.txt", fromUnix);
    EXPECT_EQ(fromUnix.Dx, 0.016);
    EXPECT_EQ(fromUnix.DiffCoef_Troponin, 0);
}

// The default parameter file with another text on its last line.
std::string defaultsWithLastLine(const std::string& last) {
    std::string text = kDefaultParameterFile;
    return text.substr(0, text.rfind("\r\n") + 2) + last;
}

// A file that does not hold the 61 numbers one a line is refused with the line that is wrong, before
// anything changes; so is an integer outside the 32-bit range.
TEST(ParameterFile, RefusedFilesChangeNothing) {
    TempFolder folder;
    struct Case {
        std::string content;
        std::string message;
    };
    const std::string name = (folder / "bad.txt").string();
    const std::string line14 = "Line 14 of \"" + name + "\" should hold Dx as one number, ";
    std::string named = kDefaultParameterFile;
    named.replace(named.find("\r\n0.016\r\n"), 9, "\r\nDx=abc\r\n");
    std::string blank = kDefaultParameterFile;
    blank.replace(blank.find("\r\n0.016\r\n"), 9, "\r\n\r\n");
    std::string beyondDouble = kDefaultParameterFile;
    beyondDouble.replace(beyondDouble.find("\r\n0.016\r\n"), 9, "\r\n 1E400\t\r\n");
    std::string longAccents;
    for (int i = 0; i < 45; ++i)
        longAccents += "\xC3\xA9";
    const Case cases[] = {
        {named, line14 + "not \"Dx=abc\""},
        {blank, line14 + "not \"\""},
        {std::string(kDefaultParameterFile).substr(0, 200),
         "Line 34 of \"" + name + "\" should hold Trop_left as one number, but the file ends before it"},
        {"", "Line 1 of \"" + name +
                 "\" should hold HalfSarcomereLength as one number, but the file ends before it"},
        {"1\t2\r\n",
         "Line 1 of \"" + name + "\" should hold HalfSarcomereLength as one number, not \"1\t2\""},
        {"1\r\n2\r\n1E+5", "Line 3 of \"" + name + "\" should hold NumOfTimeSeg as one number, not \"1E+5\""},
        {"1\r\n2\r\n3\r\n0.5.1",
         "Line 4 of \"" + name + "\" should hold TtubuleAreafiberVol as one number, not \"0.5.1\""},
        {std::string(kDefaultParameterFile) + "\r\n7",
         "Line 62 of \"" + name + "\" holds \"7\", but a parameter file ends after line 61"},
        {"1\r\n2\r\n1E10",
         "Line 3 of \"" + name +
             "\" gives NumOfTimeSeg the value 10000000000, outside the range of a 32-bit integer"},
        {"1\r\n2\r\nNAN", "Line 3 of \"" + name +
                              "\" gives NumOfTimeSeg the value NAN, outside the range of a 32-bit integer"},
        // The whole-number real of line 61 takes what the parameters window can apply again.
        {defaultsWithLastLine("INF"),
         "Line 61 of \"" + name +
             "\" gives DiffCoef_Troponin the value INF, outside the range of a 32-bit integer"},
        {defaultsWithLastLine("-3E9"),
         "Line 61 of \"" + name +
             "\" gives DiffCoef_Troponin the value -3000000000, outside the range of a 32-bit integer"},
        // A number beyond the range of a double is not taken for infinity.
        {beyondDouble, "Line 14 of \"" + name + "\" gives Dx the value 1E400, outside the range of a double"},
        // Bytes that are not text are shown as \xNN (a picture's header, a mix of valid and invalid UTF-8
        // and controls); a long line is cut after 40 characters, not inside one.
        {"\x89PNG\r\n\x1a\n\0\0"s,
         "Line 1 of \"" + name + "\" should hold HalfSarcomereLength as one number, not \"\\x89PNG\""},
        {"1\r\n\xC3\xA9t\xE9\xC2\x85\0\x7F\xED\xA0\x80"s,
         "Line 2 of \"" + name +
             "\" should hold MyofibrilRadius as one number, not "
             "\"\xC3\xA9t\\xE9\\xC2\\x85\\x00\\x7F\\xED\\xA0\\x80\""},
        {longAccents, "Line 1 of \"" + name + "\" should hold HalfSarcomereLength as one number, not \"" +
                          longAccents.substr(0, 80) + "...\""},
        // A byte-order mark is not part of the first line.
        {"\xEF\xBB\xBFxyz",
         "Line 1 of \"" + name + "\" should hold HalfSarcomereLength as one number, not \"xyz\""},
    };
    for (const Case& c : cases) {
        core::writeWholeFile(folder / "bad.txt", c.content, core::WriteErrors::Stream);
        SimulationParameters p;
        p.Dx = 0.5;
        p.Nt = 7;
        EXPECT_EQ(errorOf([&] { loadParameterFile(folder / "bad.txt", p); }), c.message);
        EXPECT_EQ(p.Dx, 0.5);
        EXPECT_EQ(p.Nt, 7);
        EXPECT_EQ(p.HalfSarcomereLength, 2);
    }
    SimulationParameters p;
    EXPECT_THROW(loadParameterFile(folder / "missing.txt", p), core::IoError);
}

TEST(RunReport, DefaultsByteForByte) {
    const RunTimes times{"17/12/2026", "09:15:02", "17/12/2026", "09:15:03"};
    const std::string expected =
        "##########Auto report##########\r\n"
        "Start date: 17/12/2026\r\n"
        "Start time: 09:15:02\r\n"
        "--Simulation parameters--\r\n"
        "HalfSarcomereLength=2\r\nMyofibrilRadius=0.5\r\nNumOfTimeSeg=50\r\nTtubuleAreafiberVol=0.22\r\n"
        "NonjuntionalSRareaFiberVol=1.49\r\nRestingCa=0.1\r\nCaDiffcoef=2E-6\r\nRestingMg=1000\r\n"
        "SRpumpDensity=30000\r\nSRpumpKm=0.22\r\nSRpumpTurnover=7.6\r\nSRpumpVmax=9.74\r\nC2_total=1000\r\n"
        "Dx=0.016\r\nDr=0.016\r\nDt=0.01\r\nNx=142\r\nNr=32\r\nNt=400\r\nNshell=1\r\nFlagVmax=0\r\n"
        "Jmax=24.417\r\nTon=0.5\r\nNe=5.5794\r\ntoff1=1.0725\r\ntoff2=0.88\r\ntoff3=3.0168\r\nA1=-4.4235\r\n"
        "A2=8.8403\r\nA3=0.17478\r\nRestingFlux=1.667808219\r\nT1=46\r\nT2=96\r\nTrop_left=106\r\n"
        "Trop_right=36\r\nVmax_left=106\r\nVmax_right=36\r\n"
        "\r\n"
        "OGB-5N\r\nKcon_OGB5N=0.17\r\nKcoff_OGB5N=5.6\r\nC_OGB5N=125\r\nDiffCoef_OGB5N=1.4E-6\r\n"
        "\r\n"
        "EGTA\r\nKcon_EGTA=0.015\r\nKcoff_EGTA=0.00106\r\nC_EGTA=10000\r\nDiffCoef_EGTA=1.4E-6\r\n"
        "\r\n"
        "ATP\r\nKcon_ATP=0.1\r\nKcoff_ATP=6\r\nKmon_ATP=0.013\r\nKmoff_ATP=0.39\r\nC_ATP=5000\r\n"
        "DiffCoef_ATP=1.4E-6\r\n"
        "\r\n"
        "Parvalbumin\r\nKcon_Parvalbumin=0.025\r\nKcoff_Parvalbumin=0.7\r\nKmon_Parvalbumin=1.5E-5\r\n"
        "Kmoff_Parvalbumin=0.003\r\nC_Par=900\r\nDiffCoef_Parvalbumin=3.74E-7\r\n"
        "\r\n"
        "Troponin\r\nKcon_Troponin=0.0885\r\nKcoff_Troponin=0.115\r\nC_Troponin=240\r\nDiffCoef_Troponin="
        "0\r\n"
        "\r\n"
        "Kc_OGB5N=32.9411764705882\r\nKc_EGTA=0.0706666666666667\r\nKc_ATP=60\r\nKm_ATP=30\r\nKc_Par=28\r\n"
        "Km_Par=200\r\nKc_Tro=1.29943502824859\r\na=0.5\r\nD1=0.2\r\nD3=0.14\r\nD4=0.14\r\nD5=0.14\r\n"
        "D6=0.0374\r\nD7=0\r\nVmax=9.74\r\n"
        "\r\n"
        "End date: 17/12/2026\r\n"
        "End time: 09:15:03\r\n";
    const SimulationParameters defaults;
    const std::string text = runReportText(defaults, times, '.');
    EXPECT_EQ(text, expected);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 94);
    // With a decimal comma every number has it, the parameters and the constants alike: the report has no
    // other point.
    std::string withCommas = expected;
    std::replace(withCommas.begin(), withCommas.end(), '.', ',');
    EXPECT_EQ(runReportText(defaults, times, ','), withCommas);

    SimulationParameters p;
    p.Kcon_EGTA = 0;
    p.computeconstants();
    const std::string changed = runReportText(p, times, '.');
    EXPECT_NE(changed.find("\r\nKc_EGTA=INF\r\n"), std::string::npos);
    p.Kcoff_EGTA = 0;
    p.computeconstants();
    EXPECT_NE(runReportText(p, times, '.').find("\r\nKc_EGTA=NAN\r\n"), std::string::npos);
}

} // namespace
