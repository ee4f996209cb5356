// Texts of numbers stay the same under a locale whose decimal separator is a comma: every
// number the system writes and parses back (block text, value and expression texts, message
// arguments, AString::Format) uses '.' whatever the process locale is.
//
// The tests switch the process to de_DE.UTF-8. When that locale is not installed it is built
// once with localedef into a folder under the temporary directory and found through LOCPATH,
// so the tests never depend on the machine's generated locales (they fail, never skip, when
// the locale cannot be had at all).
#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/DoubleFormat.h"
#include "basekit/io/TokenStream.h"
#include "basekit/msg/OrvaneMessage.h"
#include "basekit/value/Value.h"
#include "basekit/value/Variable.h"
#include "basekit/value/VariableNameSpace.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

constexpr const char* kLocaleName = "de_DE.UTF-8";

bool DecimalCommaActive()
{
    const lconv* conv = std::localeconv();
    return conv && std::string(conv->decimal_point) == ",";
}

// Builds the locale into dir (through a private folder renamed into place, so that test
// processes running at the same time never see half of it).
bool BuildLocale(const fs::path& dir)
{
    if (fs::exists(dir / kLocaleName))
        return true;
    std::error_code ec;
    const fs::path work = dir.string() + ".tmp" + std::to_string(::getpid());
    fs::create_directories(work, ec);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (work / kLocaleName).string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !fs::exists(work / kLocaleName))
    {
        fs::remove_all(work, ec);
        return false;
    }
    fs::create_directories(dir, ec);
    fs::rename(work / kLocaleName, dir / kLocaleName, ec);
    fs::remove_all(work, ec);
    return fs::exists(dir / kLocaleName);
}

class DecimalCommaLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::setlocale(LC_ALL, kLocaleName))
        {
            const fs::path dir = fs::temp_directory_path() / ("qx-locales-" + std::to_string(::getuid()));
            ASSERT_TRUE(BuildLocale(dir)) << "cannot build " << kLocaleName << " with localedef";
            ::setenv("LOCPATH", dir.c_str(), 1);
            ASSERT_NE(std::setlocale(LC_ALL, kLocaleName), nullptr) << kLocaleName << " from " << dir;
        }
        ASSERT_TRUE(DecimalCommaActive());
        // The locale does show in what the C library writes.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        ASSERT_STREQ(buf, "1,5");
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(DecimalCommaLocale, FormatWritesAPoint)
{
    struct Case
    {
        const char* format;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"%g", 1.5, "1.5"},
        {"%e", -2.25, "-2.250000e+00"},
        {"%.3f", 3.14159, "3.142"},
        {"%G", 1.5e-7, "1.5E-07"},
        {"%+08.2f", 2.5, "+0002.50"},
        {"%-8.1e|", 0.5, "5.0e-01 |"},
        {"%#.3g", 2.0, "2.00"},
        {"% g", 0.25, " 0.25"},
        {"%10.4g", 123.456, "     123.5"},
        {"%.17g", 0.1, "0.10000000000000001"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(AString::Fmt(c.format, c.value), c.text);
    }
    EXPECT_EQ(AString::Fmt("%f %g", 1.0 / 0.0, -0.0), "inf -0");
}

TEST_F(DecimalCommaLocale, NumbersParseBackToTheSameValues)
{
    double d = 0;
    EXPECT_TRUE(AString("  2.5e3 ").IsNumber(d));
    EXPECT_EQ(d, 2500.0);
    EXPECT_FALSE(AString("2,5").IsNumber(d));
    AString rest;
    EXPECT_TRUE(AString("1.25mm").IsNumber(d, rest));
    EXPECT_EQ(d, 1.25);
    EXPECT_EQ(rest, "mm");
    EXPECT_TRUE(AString("1.5e999").IsNumber(d));
    EXPECT_EQ(d, HUGE_VAL);

    // Message arguments.
    OrvaneMessage message;
    message.AddArg(0.125, 0);
    EXPECT_EQ(message.GetArg(0), "0.125");

    // Token streams.
    io::CToken_ostring out;
    out << 1.75 << 2.5e-9;
    io::CToken_istring in(out.GetString());
    double a = 0;
    double b = 0;
    in >> a >> b;
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(a, 1.75);
    EXPECT_EQ(b, 2.5e-9);
}

TEST_F(DecimalCommaLocale, BlockTextRoundTrips)
{
    io::CBlock block("B");
    block.Add("X", 0.1);
    block.Add("Y", -1.5e-300);
    block.AddVec("V").Add(2.75).Add(1e21);
    const AString text = block.ToText();
    EXPECT_NE(text.find("X=0.1\n"), std::string::npos) << text;
    io::CBlock back;
    ASSERT_TRUE(io::CBlock::FromText(text, back)) << back.GetErrorText();
    EXPECT_TRUE(back.IsEqual(block)) << back.ToText();
}

TEST_F(DecimalCommaLocale, ExpressionsBuiltFromNumbersEvaluateTheSame)
{
    VariableNameSpace ns;
    ns.AddVariable(Variable::Create("w", "0.5mm", Units::kNoUnits));
    const double numbers[] = {0.1, 2.5, 1e-12, 6.02214076e23, -3.75};
    for (const double x : numbers)
    {
        SCOPED_TRACE(x);
        // A value made from a number writes a text that reads back as the same number.
        const Value fromNumber(x, Units::kNoUnits);
        const Value fromText(fromNumber.GetValueText(), Units::kNoUnits);
        ASSERT_TRUE(fromText.IsValid()) << fromText.GetLastParseError();
        EXPECT_DOUBLE_EQ(fromText.GetValue(), x);

        // An expression text assembled from numbers.
        const AString text = AString::Fmt("%.17g*w + %g", x, 1.5);
        const Value expression(text, Units::kNoUnits);
        ASSERT_TRUE(expression.IsValid()) << text << ": " << expression.GetLastParseError();
        EXPECT_DOUBLE_EQ(expression.GetValue(), x * 0.5e-3 + 1.5) << text;
    }
    const Value withUnit(1.5e9, Units::kGHz);
    EXPECT_EQ(withUnit.GetValueText(), "1.5GHz");
    EXPECT_DOUBLE_EQ(Value(withUnit.GetValueText(), Units::kNoUnits).GetValue(), 1.5e9);
}

} // namespace
