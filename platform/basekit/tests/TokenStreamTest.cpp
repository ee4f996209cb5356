// ctest-label: sanitize
// Token streams and number text: printf-equivalent double formats, bit-exact packing, stream
// settings left as found, delimiting, the token reader used for foreign text files, files.

#include "basekit/io/TokenStream.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/DoubleFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <tuple>

using namespace io;

namespace
{

std::string Printf(const char* fmt, int precision, double v)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, precision, v);
    return buf;
}

std::vector<double> InterestingDoubles()
{
    std::vector<double> v{0.0,
                          -0.0,
                          0.1,
                          1.0 / 3.0,
                          4096.0,
                          1e21,
                          1e-7,
                          123456789012345678.0,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::epsilon(),
                          -2.5e-308,
                          0.5,
                          1.5,
                          2.5};
    std::mt19937_64 rng(12345);
    for (int i = 0; i < 2000; ++i)
    {
        const uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d))
            v.push_back(d);
    }
    return v;
}

std::filesystem::path TempFile(const char* name)
{
    return std::filesystem::temp_directory_path() / (std::string("basekit_io_") + name);
}

} // namespace

TEST(DoubleFormatTest, MatchesPrintfForEveryFormat)
{
    for (double d : InterestingDoubles())
    {
        // Where printf rounds past the largest double, the text differs on purpose (it must
        // read back finite; BlockTextTest.EveryFiniteDoubleReadsBackFiniteWithinThePrecision).
        if (std::fabs(d) > 1.797e308)
            continue;
        EXPECT_EQ(FormatDouble(d, DoubleFormat{0, 15}), Printf("%.*g", 15, d));
        EXPECT_EQ(FormatDouble(d, DoubleFormat{0, 17}), Printf("%.*g", 17, d));
        EXPECT_EQ(FormatDouble(d, DoubleFormat{kScientificFlag, 16}), Printf("%.*e", 16, d));
        EXPECT_EQ(FormatDouble(d, DoubleFormat{kScientificFlag, 3}), Printf("%.*e", 3, d));
        if (std::fabs(d) < 1e30)
        {
            EXPECT_EQ(FormatDouble(d, DoubleFormat{kFixedFlag, 6}), Printf("%.*f", 6, d));
        }
    }
    EXPECT_EQ(FormatDouble(std::numeric_limits<double>::infinity(), {}), "inf");
    EXPECT_EQ(FormatDouble(-std::numeric_limits<double>::infinity(), {}), "-inf");
    EXPECT_EQ(FormatDouble(-std::nan(""), {}), "nan");
}

TEST(DoubleFormatTest, FastPathsAgreeWithPrintfAndStrtod)
{
    // Typical magnitudes (where formatting and parsing take their fast paths), including values
    // with few digits, halfway cases of short decimals, and negatives.
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 45);
    for (int i = 0; i < 100000; ++i)
    {
        double d = mantissa(rng) * std::pow(10.0, exponent(rng));
        if (i % 3 == 0)
            d = std::round(d * 1000.0) / 1000.0 + 0.0005; // many near-ties after rounding
        if (i % 2)
            d = -d;
        for (const auto& [flags, precision, fmt] :
             {std::tuple{0, 15, "%.*g"}, std::tuple{0, 17, "%.*g"}, std::tuple{0, 6, "%.*g"},
              std::tuple{kScientificFlag, 16, "%.*e"}, std::tuple{kScientificFlag, 5, "%.*e"}})
        {
            const std::string expected = Printf(fmt, precision, d);
            ASSERT_EQ(FormatDouble(d, DoubleFormat{flags, precision}), expected) << fmt << precision;
            double back = 0;
            ASSERT_TRUE(ParseDouble(expected, back)) << expected;
            ASSERT_EQ(back, std::strtod(expected.c_str(), nullptr)) << expected;
        }
    }
}

TEST(DoubleFormatTest, ParsesWholeTextsOnly)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"1.5", true, 1.5},
                 {"+2", true, 2},
                 {"-1e-3", true, -1e-3},
                 {"1e400", true, HUGE_VAL},
                 {"-1e400", true, -HUGE_VAL},
                 {"1e-400", true, 0.0},
                 {"INF", true, HUGE_VAL},
                 {"1.5 ", false, 0},
                 {" 1.5", false, 0},
                 {"", false, 0},
                 {"+-1", false, 0},
                 {"0x10", false, 0},
                 {"1,5", false, 0},
                 {".5", true, 0.5},
                 {"5.", true, 5.0},
                 {".", false, 0},
                 {"1e", false, 0},
                 {"1e+", false, 0},
                 {"-", false, 0},
                 {"0.000123", true, 0.000123},
                 {"12345678901234567890123", true, 1.2345678901234568e22},
                 {"-0", true, 0.0}};
    for (const Case& c : cases)
    {
        double v = -7;
        EXPECT_EQ(ParseDouble(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -7) << c.text;
    }
    double n = 0;
    EXPECT_TRUE(ParseDouble("nan", n));
    EXPECT_TRUE(std::isnan(n));
}

TEST(DoubleFormatTest, DefaultFormatScopeRestores)
{
    EXPECT_EQ(DefaultDoubleFormat(), (DoubleFormat{0, 15}));
    {
        DefaultDoubleFormatScope scope(kScientificFlag, 4);
        EXPECT_EQ(FormatDouble(1234.5), "1.2345e+03");
        {
            DefaultDoubleFormatScope inner(DoubleFormat{0, 3});
            EXPECT_EQ(FormatDouble(1234.5), "1.23e+03");
        }
        EXPECT_EQ(DefaultDoubleFormat(), (DoubleFormat{kScientificFlag, 4}));
    }
    EXPECT_EQ(FormatDouble(0.1), "0.1");
}

TEST(TokenStreamTest, PackAtFullPrecisionIsBitExact)
{
    const std::vector<double> values = InterestingDoubles();
    CBlock b("Bits");
    CBlock_vec& vec = b.AddVec("v");
    for (double d : values)
        vec << d;
    b.AddFunc("f") << values[2] << values[3];
    b.Add("x", values[7]);

    // Integral doubles written without exponent read back as integers (%.17g of 4096 is "4096"),
    // so compare the values as doubles, bit for bit.
    const auto sameBits = [&](const CBlock& back)
    {
        const CBlock_vec* v = back.FindVec("v");
        if (!v || v->Size() != values.size())
            return false;
        for (size_t i = 0; i < values.size(); ++i)
        {
            double d = 0;
            if (!v->Query(i, d) || std::memcmp(&d, &values[i], sizeof d) != 0)
                return false;
        }
        double x = 0;
        return back.Query("x", x) && x == values[7];
    };
    for (const auto& [flags, precision] : {std::pair{kScientificFlag, 16}, std::pair{0, 17}})
    {
        CBlock back;
        ASSERT_TRUE(back.Unpack(b.Pack(flags, precision)));
        EXPECT_TRUE(sameBits(back)) << flags << " " << precision;
    }
    CBlock scientific;
    ASSERT_TRUE(scientific.Unpack(b.Pack(kScientificFlag, 16)));
    EXPECT_TRUE(scientific.IsEqual(b)); // with an exponent every double stays a double
    // The default (15 digits) is not exact in general.
    CBlock rounded;
    ASSERT_TRUE(rounded.Unpack(b.Pack()));
    EXPECT_FALSE(sameBits(rounded));
    EXPECT_EQ(b.BinaryPack(), b.Pack(kScientificFlag, 16));
    EXPECT_EQ(Pack(b, 4096, 16), b.Pack(4096, 16));
}

TEST(TokenStreamTest, WritingLeavesTheStreamSettingsAsFound)
{
    CBlock b("P");
    b.Add("x", 1.0 / 3.0);
    CToken_ostring out;
    out.SetPrecision(5);
    out.Scientific(kScientificFlag);
    out << b;
    out << 2.0 / 3.0;
    EXPECT_EQ(out.GetPrecision(), 5);
    EXPECT_EQ(out.Scientific(), kScientificFlag);
    EXPECT_EQ(out.str(), "$begin 'P'\n\tx=3.33333e-01\n$end 'P'\n6.66667e-01");

    CToken_ostring plain;
    plain << 1.0 / 3.0 << 4096.0 << 1e300;
    EXPECT_EQ(plain.str(), "0.333333333333333 4096 1e+300");
}

TEST(TokenStreamTest, DelimitingSeparatesValuesOnALine)
{
    CToken_ostring out;
    out << "a" << 1 << 2.5 << AString("b c") << true;
    out.NewLine();
    out << L"wide \u00e9" << 7L;
    out.Eol();
    out.Format(false);
    out << "x" << 1 << "y\n" << 2;
    out.WriteQuoted("q'");
    EXPECT_EQ(out.str(), "a 1 2.5 b c true\nwide \xc3\xa9 7\nx1y\n2'q\\''");
}

TEST(TokenStreamTest, ReadsTokensOfForeignTextFiles)
{
    CDelimiter_grammar grammar;
    grammar.CommentCharSet("!");
    grammar.AddDelimiter(':');
    CToken_istring in("! header comment\n"
                      "# GHz S MA R 50\n"
                      "1.0 0.5 -90 ! trailing\r\n"
                      "Name: 'quoted text' \"double\" x=3\n"
                      "END",
                      grammar);
    EXPECT_TRUE(in.AtEol()); // the first line holds only a comment
    EXPECT_TRUE(in.AtText());
    AString word;
    in >> word;
    EXPECT_EQ(word, "#");
    AString line;
    EXPECT_TRUE(in.NewLine(&line));
    EXPECT_EQ(line, " GHz S MA R 50");
    EXPECT_TRUE(in.AtNumber());
    double f = 0, m = 0;
    int a = 0;
    in >> f >> m >> a;
    EXPECT_TRUE(in.good());
    EXPECT_EQ(f, 1.0);
    EXPECT_EQ(m, 0.5);
    EXPECT_EQ(a, -90);
    EXPECT_TRUE(in.AtEol()); // only a comment left on the line
    EXPECT_TRUE(in.NewLine());
    EXPECT_EQ(in.GetLineNumber(), 4);

    // A failed number read leaves the position and can be retried as text.
    const size_t before = in.Tell();
    double bad = 1;
    in >> bad;
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(in.GetLastError(), "line 4: 'Name' is not a number");
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(in.Tell(), before);
    in.clear();
    in >> Text_manip("NAME") >> Symbol_manip(':');
    EXPECT_TRUE(in.good());
    AString quoted, dq, key, eq;
    int x = 0;
    in >> quoted >> dq >> key;
    EXPECT_TRUE(in.AtSymbol('='));
    EXPECT_TRUE(in.AtSymbol());
    in >> eq >> x;
    EXPECT_EQ(quoted, "quoted text");
    EXPECT_EQ(dq, "double");
    EXPECT_EQ(key, "x");
    EXPECT_EQ(eq, "=");
    EXPECT_EQ(x, 3);
    EXPECT_EQ(in.PeekToken(), "END");
    EXPECT_TRUE(in.EatToken());
    EXPECT_TRUE(in.AtEof());
    EXPECT_TRUE(in.eof());
    in >> word;
    EXPECT_TRUE(in.fail());

    EXPECT_TRUE(in.Seek(before));
    EXPECT_TRUE(in.good());
    in >> Text_manip("Other");
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(in.Tell(), before);
}

TEST(TokenStreamTest, ReadsBlocksAmongOtherTokens)
{
    CToken_istring in("3 $begin 'soln' a=1 $end 'soln'\n$begin 'next' $end 'next' $begin 'x' $end 'y'");
    int n = 0;
    in >> n;
    EXPECT_TRUE(in.AtBlock());
    CBlock soln("SOLN");
    in >> soln;
    EXPECT_TRUE(in.good());
    EXPECT_EQ(soln.GetName(), "soln");
    CBlock wrongName("other");
    in >> wrongName;
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(in.GetLastError(), "line 2: expected block 'other', found 'next'");
    in.clear();
    CBlock any;
    in >> any;
    EXPECT_EQ(any.GetName(), "next");
    CBlock broken;
    EXPECT_FALSE(in.ReadBlock(broken));
    EXPECT_EQ(in.GetLastError(), "line 2: $end 'y' does not match $begin 'x' of line 2");
    EXPECT_TRUE(broken.Error());
}

TEST(TokenStreamTest, FilesWriteAndReadBack)
{
    const auto path = TempFile("stream.txt");
    CBlock b("File");
    b.Add("x", 0.1);
    b.AddVec("v") << 1 << 2;
    {
        CToken_ostream out(AString(path.string()), 32);
        ASSERT_TRUE(out.IsOpen());
        out.Format(false);
        out.SetPrecision(15);
        out << "header" << 1;
        out.NewLine();
        out << b;
        EXPECT_TRUE(out.Close());
    }
    {
        CToken_ostream append(AString(path.string()), 0x08);
        append << "tail";
        append.NewLine();
    }
    CToken_istream in(AString(path.string()), 2048);
    ASSERT_TRUE(in.IsOpen());
    AString header;
    in >> header;
    EXPECT_EQ(header, "header1");
    CBlock back("file");
    in >> back;
    EXPECT_TRUE(in.good()) << in.GetLastError();
    EXPECT_TRUE(back.IsEqual(b));
    AString tail;
    in >> tail;
    EXPECT_EQ(tail, "tail");
    std::filesystem::remove(path);

    CToken_istream missing(AString(TempFile("does_not_exist").string()));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_TRUE(missing.fail());
    CToken_ostream unwritable(AString("/nonexistent-dir/x.txt"));
    EXPECT_FALSE(unwritable.good());
}
