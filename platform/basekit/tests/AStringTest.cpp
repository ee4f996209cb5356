#include "basekit/AString.h"

#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace
{

// ---- Format ---------------------------------------------------------------------------------

struct FormatCase
{
    const char* fmt;
    double value;
    const char* expected;
};

TEST(AStringFormat, DoubleConversionsMatchC)
{
    const FormatCase cases[] = {
        {"%g", 0.1, "0.1"},
        {"%g", 1e-5, "1e-05"},
        {"%g", 1234567.0, "1.23457e+06"},
        {"%G", 1e-10, "1E-10"},
        {"%.15G", 0.1, "0.1"},
        {"%.15G", 1.0 / 3.0, "0.333333333333333"},
        {"%.15g", 1e20, "1e+20"},
        {"%.17g", 0.1, "0.10000000000000001"},
        {"%-16.8lE", 1.5, "1.50000000E+00  "},
        {"%-16.8lE", -2.25e-7, "-2.25000000E-07 "},
        {"%16.6e", 3.0, "    3.000000e+00"},
        {"%-.6EGHZ ", 2.5e9, "2.500000E+09GHZ "},
        {"%f", 2.5, "2.500000"},
        {"%lf", -0.125, "-0.125000"},
        {"%.2f", 2.345, "2.35"},
        {"%+.1f", 3.0, "+3.0"},
        {"% .1f", 3.0, " 3.0"},
        {"%08.3f", -3.5, "-003.500"},
        {"%#.0f", 3.0, "3."},
        {"%10.3Lf|", 1.0, "     1.000|"},
        {"%g", std::numeric_limits<double>::infinity(), "inf"},
        {"%G%s", 1.5, nullptr}, // handled below (two arguments)
    };
    for (const FormatCase& c : cases)
    {
        if (!c.expected)
        {
            continue;
        }
        diag::AssertionCapture capture;
        EXPECT_EQ(AString::Fmt(c.fmt, c.value), c.expected) << c.fmt;
        EXPECT_TRUE(capture.Empty()) << c.fmt;
    }
    EXPECT_EQ(AString::Fmt("%G%s", 1.5, AString("W")), "1.5W");
}

TEST(AStringFormat, EveryIntegerWidthWithEveryIntegerConversion)
{
    diag::AssertionCapture capture;
    EXPECT_EQ(AString::Fmt("%d %d %d %d", static_cast<short>(-3), -4, -5L, -6LL), "-3 -4 -5 -6");
    EXPECT_EQ(
        AString::Fmt("%d %ld %lld %u", std::int8_t(-7), std::uint16_t(65535), std::uint64_t(1) << 40, 9u),
        "-7 65535 1099511627776 9");
    EXPECT_EQ(AString::Fmt("%d", std::numeric_limits<long long>::min()), "-9223372036854775808");
    EXPECT_EQ(AString::Fmt("%d", std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(AString::Fmt("%ld", std::size_t(12)), "12");
    // Unsigned views of negatives keep the argument's own width, as C does.
    EXPECT_EQ(AString::Fmt("%x %X %u", -1, std::int16_t(-1), -1), "ffffffff FFFF 4294967295");
    EXPECT_EQ(AString::Fmt("%llx", -1LL), "ffffffffffffffff");
    EXPECT_EQ(AString::Fmt("%#x %#o %o", 255, 8, 8), "0xff 010 10");
    EXPECT_EQ(AString::Fmt("%5d|%-5d|%05d|%+d|% d|%.3d", 42, 42, 42, 42, 42, 7),
              "   42|42   |00042|+42| 42|007");
    EXPECT_EQ(AString::Fmt("%d %d", true, 'A'), "1 65");
    EXPECT_EQ(AString::Fmt("%I64d %hd %zu %jd", 5LL, 6, std::size_t(7), 8), "5 6 7 8");
    enum Color
    {
        kRed = 2
    };
    enum class Shape : unsigned char
    {
        kBox = 3
    };
    EXPECT_EQ(AString::Fmt("%d %d", kRed, Shape::kBox), "2 3");
    // Integers convert to doubles silently.
    EXPECT_EQ(AString::Fmt("%g %.2f", 3, 10u), "3 10.00");
    EXPECT_TRUE(capture.Empty());
}

TEST(AStringFormat, StringsCharsAndPercent)
{
    diag::AssertionCapture capture;
    const AString a("abc");
    const std::string b("de");
    const std::string_view c("fgh");
    const char* d = "ij";
    const char* null = nullptr;
    EXPECT_EQ(AString::Fmt("%s-%s-%s-%s-%s", a, b, c, d, "k"), "abc-de-fgh-ij-k");
    EXPECT_EQ(AString::Fmt("[%5s][%-5s][%.2s][%ls]", a, a, a, a), "[  abc][abc  ][ab][abc]");
    EXPECT_EQ(AString::Fmt("%s", null), "(null)");
    // Precision never cuts a UTF-8 sequence in two ("é" is two bytes).
    EXPECT_EQ(AString::Fmt("%.2s", AString("a\xc3\xa9")), "a");
    EXPECT_EQ(AString::Fmt("%c%c%3c", 'x', 65, 'y'), "xA  y");
    EXPECT_EQ(AString::Fmt("%c", 0xE9), "\xc3\xa9");
    EXPECT_EQ(AString::Fmt("100%% %s", a), "100% abc");
    EXPECT_EQ(AString::Fmt("no conversions"), "no conversions");
    EXPECT_EQ(AString::Fmt("%*d|%-*d|%.*f", 4, 1, 3, 2, 2, 1.0), "   1|2  |1.00");
    EXPECT_EQ(AString::Fmt("%*d", -3, 1), "1  ");
    int x = 0;
    EXPECT_EQ(AString::Fmt("%p", static_cast<void*>(nullptr)).empty(), false);
    EXPECT_NE(AString::Fmt("%p", &x), "");
    EXPECT_TRUE(capture.Empty());
}

TEST(AStringFormat, FormatSetsAndAppendKeepsAndAliasingIsSafe)
{
    AString s("old");
    EXPECT_EQ(s.Format("%s!", s), "old!");
    EXPECT_EQ(s, "old!");
    s.AppendFormat("%d", 5);
    EXPECT_EQ(s, "old!5");
    AString fmt;
    fmt.Format("%%-16.%dlE ", 8);
    EXPECT_EQ(fmt, "%-16.8lE ");
    EXPECT_EQ(AString::Fmt(fmt, 1.0), "1.00000000E+00   ");
    // Long output goes past any internal buffer.
    EXPECT_EQ(AString::Fmt("%600d", 1).size(), 600u);
    EXPECT_EQ(AString::Fmt("%.300f", 1.0).size(), 302u);
}

TEST(AStringFormat, MismatchesAreReportedAndStillReadable)
{
    const AString word("word");
    struct Row
    {
        AString got;
        const char* expected;
    };
    diag::AssertionCapture capture;
    const Row rows[] = {
        {AString::Fmt("%d", word), "word"},
        {AString::Fmt("%5x|", word), " word|"},
        {AString::Fmt("%f", word), "word"},
        {AString::Fmt("%s", 12), "12"},
        {AString::Fmt("%s", 2.5), "2.5"},
        {AString::Fmt("%d", 3.0), "3"},
        {AString::Fmt("%d", 2.5), "2.5"},
        {AString::Fmt("%c", word), "word"},
        {AString::Fmt("%p", 7), "7"},
        {AString::Fmt("%d and %s", 1), "1 and %s"},
        {AString::Fmt("%5.2f end", nullptr), nullptr},
        {AString::Fmt("%y %d", 1), "%y 1"},
        {AString::Fmt("tail %"), "tail %"},
        {AString::Fmt("%d", 1, 2), "1"},
    };
    for (const Row& r : rows)
    {
        if (r.expected)
        {
            EXPECT_EQ(r.got, r.expected);
        }
    }
    // One report per bad row (the pointer to %f row included).
    EXPECT_EQ(capture.Failures().size(), std::size(rows));
    EXPECT_TRUE(capture.Contains("Format: argument type does not match the conversion"));
    EXPECT_TRUE(capture.Contains("Format: too few arguments"));
    EXPECT_TRUE(capture.Contains("Format: too many arguments"));
    EXPECT_TRUE(capture.Contains("Format: unknown conversion"));
}

TEST(AStringFormat, FormatVTakesRunTimeArgumentLists)
{
    std::vector<AString::FormatArgument> args;
    args.emplace_back(3);
    args.emplace_back("x");
    args.emplace_back(AString("yz"));
    args.emplace_back(0.5);
    args.emplace_back(std::uint64_t(7));
    std::vector<AString::FormatArgument> copy = args; // owned texts survive the copy
    args.clear();
    AString s;
    diag::AssertionCapture capture;
    EXPECT_EQ(s.FormatV("%d %s %s %.2f %u", copy), "3 x yz 0.50 7");
    EXPECT_TRUE(capture.Empty());
    EXPECT_EQ(s.FormatV("%d %d", {1}), "1 %d");
    EXPECT_TRUE(capture.Contains("Format: too few arguments"));
}

// ---- Wide text ------------------------------------------------------------------------------

TEST(AStringWide, RoundTripsAndRepairsInvalidInput)
{
    const AString s(L"Gr\u00fc\u00dfe \u20ac \U0001F600");
    EXPECT_EQ(s, "Gr\xc3\xbc\xc3\x9f"
                 "e \xe2\x82\xac \xf0\x9f\x98\x80");
    EXPECT_EQ(s.ToWide(), L"Gr\u00fc\u00dfe \u20ac \U0001F600");
    const AString u(u"\u00e9\U0001F600");
    EXPECT_EQ(u, "\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(u.ToUTF16(), u"\u00e9\U0001F600");
    EXPECT_EQ(AString(std::u16string(u"a\xD800"
                                     "b")),
              "a\xef\xbf\xbd"
              "b"); // unpaired surrogate
    EXPECT_EQ(AString("a\xff"
                      "b")
                  .ToWide(),
              L"a\uFFFDb");
    EXPECT_EQ(AString("\xe2\x82").ToUTF16(), u"\uFFFD\uFFFD"); // truncated sequence
    EXPECT_EQ(AString("\xc0\xaf").ToWide(), L"\uFFFD\uFFFD");  // overlong
    EXPECT_EQ(AString(u8"\u00e9"), "\xc3\xa9");
    EXPECT_EQ(AString(static_cast<const wchar_t*>(nullptr)), "");
}

TEST(AStringWide, OemKeepsBytesAsciiReplacesEachCharacter)
{
    const AString s("Gr\xc3\xbc\xc3\x9f"
                    "e \xe2\x82\xac\xff");
    EXPECT_EQ(s.OEM(), std::string(s));
    EXPECT_EQ(s.ASCII(), "Gr??e ??");
}

// ---- Numbers --------------------------------------------------------------------------------

TEST(AStringNumber, DoubleWholeText)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"2", true, 2},
        {"-2", true, -2},
        {"+2.5", true, 2.5},
        {" 1e-3 ", true, 1e-3},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"1E+3", true, 1000},
        {"\t-0.25\n", true, -0.25},
        {"1e999", true, HUGE_VAL},
        {"1e-400", true, 0.0},
        {"", false, 0},
        {"   ", false, 0},
        {"1.2.3", false, 0},
        {"3mm", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"0x10", false, 0},
        {"1 2", false, 0},
        {"e5", false, 0},
        {"--1", false, 0},
        {"infinite", false, 0},
    };
    for (const Case& c : cases)
    {
        double v = -777;
        EXPECT_EQ(AString(c.text).IsNumber(v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -777) << c.text;
    }
    double v = 0;
    EXPECT_TRUE(AString("inf").IsNumber(v));
    EXPECT_EQ(v, HUGE_VAL);
    EXPECT_TRUE(AString("-Infinity").IsNumber(v));
    EXPECT_EQ(v, -HUGE_VAL);
    EXPECT_TRUE(AString(" NaN ").IsNumber(v));
    EXPECT_TRUE(std::isnan(v));
    // Bit-exact: the shortest round-trip text reads back to the same double.
    EXPECT_TRUE(AString("0.1").IsNumber(v));
    EXPECT_EQ(v, 0.1);
    EXPECT_TRUE(AString("2.2250738585072014e-308").IsNumber(v));
    EXPECT_EQ(v, std::numeric_limits<double>::min());
}

TEST(AStringNumber, IntegerInBase)
{
    struct Case
    {
        const char* text;
        int base;
        bool ok;
        long value;
    };
    const Case cases[] = {
        {"42", 10, true, 42},  {" -17 ", 10, true, -17}, {"+5", 10, true, 5},
        {"ff", 16, true, 255}, {"0xFF", 16, true, 255},  {"101", 2, true, 5},
        {"z", 36, true, 35},   {"0x1A", 0, true, 26},    {"017", 0, true, 15},
        {"17", 0, true, 17},   {"0", 0, true, 0},        {"3.0", 10, false, 0},
        {"", 10, false, 0},    {"12a", 10, false, 0},    {"2", 2, false, 0},
        {"-", 10, false, 0},   {"0x", 16, false, 0},     {"99999999999999999999", 10, false, 0},
        {"1 2", 10, false, 0},
    };
    for (const Case& c : cases)
    {
        long v = -777;
        EXPECT_EQ(AString(c.text).IsNumber(v, c.base), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -777) << c.text;
    }
    long v = 0;
    EXPECT_TRUE(AString("-9223372036854775808").IsNumber(v));
    EXPECT_EQ(v, std::numeric_limits<long>::min());
    int i = 0;
    EXPECT_FALSE(AString("2147483648").IsNumber(i));
    EXPECT_TRUE(AString("-2147483648").IsNumber(i));
    EXPECT_EQ(i, std::numeric_limits<int>::min());
    diag::AssertionCapture capture;
    EXPECT_FALSE(AString("1").IsNumber(v, 1));
    EXPECT_FALSE(capture.Empty());
}

TEST(AStringNumber, NumberWithRest)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
        const char* rest;
    };
    const Case cases[] = {
        {"3mm", true, 3, "mm"},         {" 2.5 GHz", true, 2.5, "GHz"}, {"7", true, 7, ""},
        {"1e3mm ", true, 1000, "mm"},   {"2em", true, 2, "em"},         {"-.5 deg", true, -0.5, "deg"},
        {"1.5e-2m", true, 0.015, "m"},  {"mm", false, 0, "unchanged"},  {"", false, 0, "unchanged"},
        {"inf", false, 0, "unchanged"}, {". 5", false, 0, "unchanged"},
    };
    for (const Case& c : cases)
    {
        double v = 0;
        AString rest("unchanged");
        EXPECT_EQ(AString(c.text).IsNumber(v, rest), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

// ---- Tokenize -------------------------------------------------------------------------------

TEST(AStringTokenize, DropsEmptyTokensAndCanKeepDelimiters)
{
    struct Case
    {
        const char* text;
        const char* delimiters;
        bool keep;
        std::vector<AString> expected;
    };
    const Case cases[] = {
        {"Old_air[2,3]", "[", false, {"Old_air", "2,3]"}},
        {"a,,b,", ",", false, {"a", "b"}},
        {",a", ",", false, {"a"}},
        {"", ",", false, {}},
        {",,,", ",", false, {}},
        {"no delimiters", "", false, {"no delimiters"}},
        {"Type:1:2:Vendor", ":", false, {"Type", "1", "2", "Vendor"}},
        {"(50, 0)", ",()", false, {"50", " 0"}},
        {"Cat(Tb(x))", "()", false, {"Cat", "Tb", "x"}},
        {"a+-b*c", "+-*/", true, {"a", "+", "-", "b", "*", "c"}},
        {"(x)", "()", true, {"(", "x", ")"}},
        {" a b ", " ", true, {" ", "a", " ", "b", " "}},
    };
    for (const Case& c : cases)
    {
        std::vector<AString> out{"stale"};
        EXPECT_EQ(AString(c.text).TokenizeString(out, c.delimiters, c.keep),
                  static_cast<int>(c.expected.size()))
            << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

// ---- Match ----------------------------------------------------------------------------------

TEST(AStringMatch, WildcardsAndCaptures)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        bool ok;
        std::vector<AString> captures;
    };
    const Case cases[] = {
        {"Old_air", "*_air", true, {"Old"}},
        {"Old_air2", "*_air", false, {}},
        {"VSWRt(%s:%s%d)", "*\\(*", true, {"VSWRt", "%s:%s%d)"}},
        {"ExprCache(Foo(x))", "*(*)", true, {"ExprCache", "Foo(x)"}},
        {"DV3_a1_b2_V4.sd", "DV*_a*_b*_V*.sd", true, {"3", "1", "2", "4"}},
        {"id1.m22.333", "id*.m*.*", true, {"1", "22", "333"}},
        {"id1.m22", "id*.m*.*", false, {}},
        {"Tb(Freq)", "Tb(*)", true, {"Freq"}},
        {"Tb()", "Tb(*)", true, {""}},
        {"abc", "a?c", true, {}},
        {"ac", "a?c", false, {}},
        {"abc", "***", true, {"", "", "abc"}},
        {"", "*", true, {""}},
        {"", "", true, {}},
        {"x", "", false, {}},
        {"a*b", "a\\*b", true, {}},
        {"axb", "a\\*b", false, {}},
        {"a\\", "a\\", true, {}},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false, {}},
        {"mississippi", "*ss*pi", true, {"mi", "issip"}},
        {"PML_box", "PML*", true, {"_box"}},
        {"pml_box", "PML*", false, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<AString> got{"stale"};
        EXPECT_EQ(AString(c.text).Match(c.pattern, &got), c.ok) << c.text << " ~ " << c.pattern;
        EXPECT_EQ(got, c.captures) << c.text << " ~ " << c.pattern;
        EXPECT_EQ(AString(c.text).Match(c.pattern), c.ok);
    }
}

TEST(AStringMatch, NoCaseFoldsAsciiOnly)
{
    std::vector<AString> got;
    EXPECT_TRUE(AString("pml_Box").MatchNoCase("PML*", &got));
    EXPECT_EQ(got, std::vector<AString>{"_Box"});
    EXPECT_TRUE(AString("EXPRGOAL(s11)").MatchNoCase("*(*)", &got));
    EXPECT_EQ(got, (std::vector<AString>{"EXPRGOAL", "s11"}));
    EXPECT_TRUE(AString("Port1").MatchNoCase("port?"));
    EXPECT_FALSE(AString("\xc3\xa9").MatchNoCase("\xc3\x89")); // é vs É: not folded
}

// ---- Compare --------------------------------------------------------------------------------

TEST(AStringCompare, CaseSensitiveAndFolded)
{
    struct Case
    {
        const char* a;
        const char* b;
        int compare;
        int noCase;
    };
    const Case cases[] = {
        {"abc", "abc", 0, 0},        {"abc", "ABC", 1, 0}, {"ABC", "abd", -1, -1},
        {"ab", "abc", -1, -1},       {"abc", "AB", 1, 1},  {"", "", 0, 0},
        {"", "a", -1, -1},           {"a_", "A[", 1, 1},   {"\xc3\xa9", "e", 1, 1},
        {"Port10", "port9", -1, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(AString(c.a).Compare(c.b), c.compare) << c.a << " vs " << c.b;
        EXPECT_EQ(AString(c.a).CompareNoCase(c.b), c.noCase) << c.a << " vs " << c.b;
        EXPECT_EQ(AString(c.b).CompareNoCase(c.a), -c.noCase) << c.a << " vs " << c.b;
        EXPECT_EQ(AStringLessNoCase()(c.a, c.b), c.noCase < 0);
        EXPECT_EQ(AStringEqualNoCase()(c.a, c.b), c.noCase == 0);
    }
}

TEST(AStringCompare, ContainersIgnoringCase)
{
    std::map<AString, int, AStringLessNoCase> m;
    m["Alpha"] = 1;
    m["ALPHA"] = 2;
    m["beta"] = 3;
    EXPECT_EQ(m.size(), 2u);
    EXPECT_EQ(m.find("alpha")->second, 2);
    std::unordered_map<AString, int, AStringHashNoCase, AStringEqualNoCase> u;
    u["Setup1"] = 1;
    u["SETUP1"] = 2;
    EXPECT_EQ(u.size(), 1u);
    EXPECT_EQ(AStringHashNoCase()("MiXeD"), AStringHashNoCase()("mixed"));
    std::unordered_set<AString> exact{"a", "A"};
    EXPECT_EQ(exact.size(), 2u);
    EXPECT_EQ(std::hash<AString>()(AString("xy")), std::hash<std::string>()(std::string("xy")));
}

// ---- Editing and pieces ---------------------------------------------------------------------

TEST(AStringEdit, TrimCaseReplace)
{
    AString s(" \t a b \r\n");
    EXPECT_EQ(AString(s).Trim(), "a b");
    EXPECT_EQ(AString(s).TrimLeft(), "a b \r\n");
    EXPECT_EQ(AString(s).TrimRight(), " \t a b");
    EXPECT_EQ(AString("   ").Trim(), "");
    EXPECT_EQ(AString("MiXed 1\xc3\x89").MakeLower(), "mixed 1\xc3\x89");
    EXPECT_EQ(AString("MiXed 1\xc3\xa9").MakeUpper(), "MIXED 1\xc3\xa9");

    AString r("a.b.c");
    EXPECT_EQ(r.Replace(".", "::"), 2);
    EXPECT_EQ(r, "a::b::c");
    EXPECT_EQ(r.Replace("", "x"), 0);
    EXPECT_EQ(r.Replace("zz", "x"), 0);
    AString aa("aaa");
    EXPECT_EQ(aa.Replace("aa", "a"), 1); // non-overlapping, left to right
    EXPECT_EQ(aa, "aa");
    AString self("xyx");
    EXPECT_EQ(self.Replace(self.Left(1), self), 2); // arguments aliasing the string
    EXPECT_EQ(self, "xyxyxyx");
    EXPECT_EQ(self.Replace('x', 'z'), 4);
    EXPECT_EQ(self, "zyzyzyz");
}

TEST(AStringEdit, FindAndPiecesClamp)
{
    const AString s("hello world");
    EXPECT_EQ(s.Find('o'), 4);
    EXPECT_EQ(s.Find('o', 5), 7);
    EXPECT_EQ(s.Find('o', 100), -1);
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.Find("wor"), 6);
    EXPECT_EQ(s.Find("o", -5), 4);
    EXPECT_EQ(s.Find("", 11), 11);
    EXPECT_EQ(s.Find("", 12), -1);
    EXPECT_EQ(s.ReverseFind('o'), 7);
    EXPECT_EQ(s.ReverseFind("l"), 9);
    EXPECT_EQ(s.ReverseFind("xyz"), -1);

    struct Case
    {
        AString got;
        const char* expected;
    };
    const Case cases[] = {
        {s.Mid(6), "world"},      {s.Mid(6, 3), "wor"},
        {s.Mid(-3, 2), "he"},     {s.Mid(11), ""},
        {s.Mid(50, 2), ""},       {s.Mid(8, 100), "rld"},
        {s.Mid(0, 0), ""},        {s.Mid(3, AString::npos), "lo world"},
        {s.Left(5), "hello"},     {s.Left(0), ""},
        {s.Left(-1), ""},         {s.Left(99), "hello world"},
        {s.Right(5), "world"},    {s.Right(0), ""},
        {s.Right(-2), ""},        {s.Right(99), "hello world"},
        {AString().Mid(0), ""},   {AString().Left(3), ""},
        {AString().Right(3), ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.got, c.expected);
    }
    EXPECT_TRUE(AString().IsEmpty());
    EXPECT_EQ(s.GetLength(), 11);
}

} // namespace
