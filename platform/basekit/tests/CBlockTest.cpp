// ctest-label: sanitize
// Block model and block text: round trips of every item kind, the accepted syntax, malformed
// inputs, lookups and the found flag, lenient conversions.

#include "basekit/io/CBlock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace io;
using ::testing::HasSubstr;

namespace
{

CBlock Parse(const std::string& text)
{
    CBlock b;
    AString err;
    EXPECT_TRUE(CBlock::FromText(text, b, &err)) << err << "\n--- text:\n" << text;
    return b;
}

// Parse and write back the same text; the result must be equal as a block too.
void ExpectStableRoundTrip(const CBlock& block)
{
    const AString text = block.ToText(DoubleFormat{0, 17});
    CBlock back;
    AString err;
    ASSERT_TRUE(CBlock::FromText(text, back, &err)) << err << "\n" << text;
    EXPECT_TRUE(back.IsEqual(block)) << "written:\n"
                                     << text << "read back:\n"
                                     << back.ToText(DoubleFormat{0, 17});
    EXPECT_EQ(back.ToText(DoubleFormat{0, 17}), text);
}

} // namespace

TEST(BlockTextTest, WritesTheDocumentedLayout)
{
    CBlock b("DrivenSetup1");
    b.Add("ID", 3);
    b.Add("Frequency", "1GHz");
    b.Add("Name with blanks", 10);
    CBlock_func& d = b.AddFunc("VariableDeltasForDerivatives");
    d << 0.1 << 0.2;
    CBlock_func& e = b.AddFunc("Entry");
    e.AddValue(1);
    e.AddValue("a");
    e.Add("key", 2);
    e.AddFunc("Nested").AddValue(3);
    b.AddVec("Faces") << 12 << 14;
    b.AddBlock("Sweeps").Add("NextUniqueID", 4);

    const char* expected = "$begin 'DrivenSetup1'\n"
                           "\tID=3\n"
                           "\tFrequency='1GHz'\n"
                           "\t'Name with blanks'=10\n"
                           "\tVariableDeltasForDerivatives(0.1, 0.2)\n"
                           "\tEntry(1, 'a', key=2, Nested(3))\n"
                           "\tFaces[2: 12, 14]\n"
                           "\t$begin 'Sweeps'\n"
                           "\t\tNextUniqueID=4\n"
                           "\t$end 'Sweeps'\n"
                           "$end 'DrivenSetup1'\n";
    EXPECT_EQ(b.ToText(), expected);
    EXPECT_TRUE(Parse(expected).IsEqual(b));
}

TEST(BlockTextTest, RoundTripsEveryItemKind)
{
    CBlock b("Top: 'quoted' \\ name");
    b.Add("int", -42);
    b.Add("big", std::numeric_limits<int64_t>::min());
    b.Add("ubig", std::numeric_limits<uint64_t>::max());
    b.Add("real", 2.5e-300);
    b.Add("negzero", -0.0);
    b.Add("inf", std::numeric_limits<double>::infinity());
    b.Add("minf", -std::numeric_limits<double>::infinity());
    b.Add("nan", std::nan(""));
    b.Add("yes", true);
    b.Add("no", false);
    b.Add("empty", "");
    b.Add("quotes", "it's a \"test\"");
    b.Add("backslashes", "C:\\dir\\file\\");
    b.Add("newlines", "line1\nline2\r\n\tline3");
    b.Add("name with blanks", 1);
    b.Add("colon:name", 2);
    b.Add("quote'name", 3);
    b.Add("0", 4);
    b.Add("", "unnamed value");
    b.Add("dup", 1);
    b.Add("dup", 2);
    b.Add("true", "a key that is a keyword");
    CBlock_func& f = b.AddFunc("F");
    f.AddValue(1);
    f.AddValue("two");
    f.AddValue(3.25);
    f.Add("k", false);
    f.Add("key with blank", "v");
    CBlock_func& g = f.AddFunc("G");
    g.AddFunc("H").AddFunc("I").AddValue(std::nan(""));
    g.AddVec("inner") << 1 << "x";
    b.AddFunc("NoArgs");
    b.AddFunc("");
    b.AddVec("EmptyVec");
    b.AddVec("") << 1.5 << -2 << "s" << true;
    b.AddBlock("");
    CBlock& sub = b.AddBlock("Sub Block");
    sub.AddBlock("Deeper").Add("x", 1);
    sub.AddBlock("Deeper").Add("x", 2);
    ExpectStableRoundTrip(b);
}

TEST(BlockTextTest, ReadsTheOneLineFormAndCrLf)
{
    CBlock b =
        Parse("$begin 'Desktop' $begin 'CommDetails' TransportType=1 $end 'CommDetails' $end 'Desktop'");
    EXPECT_EQ(b.GetName(), "Desktop");
    int t = 0;
    ASSERT_NE(b.FindBlock("CommDetails"), nullptr);
    EXPECT_TRUE(b.FindBlock("CommDetails")->Query("TransportType", t));
    EXPECT_EQ(t, 1);

    CBlock crlf = Parse("$begin 'A'\r\n\tx=1\r\n\tF(1,2)\r\n\tV[1: 3]\r\n$end 'A'\r\n");
    EXPECT_EQ(crlf.Size(), 3u);

    // Blanks anywhere between tokens, and none where not needed.
    CBlock spaced = Parse("  $begin'S'x = 1 F ( 1 , k = 2 , G ( ) ) V [ 2 : 1 , 2 ] $end 'S'  \n");
    EXPECT_EQ(spaced.ToText(), "$begin 'S'\n\tx=1\n\tF(1, k=2, G())\n\tV[2: 1, 2]\n$end 'S'\n");
}

TEST(BlockTextTest, ReadsNumbersAndKeywordsByKind)
{
    CBlock b = Parse("$begin 'N'\n a=12 b=-7 c=1.5 d=1e3 e=+4 f=inf g=-inf h=nan i=TRUE j=False k=-0 "
                     "l=99999999999999999999999 m=18446744073709551615 n='12' $end 'N'");
    struct Case
    {
        const char* key;
        CScalar::Kind kind;
    } cases[] = {{"a", CScalar::kInt},    {"b", CScalar::kInt},    {"c", CScalar::kDouble},
                 {"d", CScalar::kDouble}, {"e", CScalar::kInt},    {"f", CScalar::kDouble},
                 {"g", CScalar::kDouble}, {"h", CScalar::kDouble}, {"i", CScalar::kBool},
                 {"j", CScalar::kBool},   {"k", CScalar::kDouble}, {"l", CScalar::kDouble},
                 {"m", CScalar::kUInt},   {"n", CScalar::kString}};
    for (const Case& c : cases)
    {
        const CBlock_value* v = b.FindValue(c.key);
        ASSERT_NE(v, nullptr) << c.key;
        EXPECT_EQ(v->GetValue().GetKind(), c.kind) << c.key;
    }
    EXPECT_TRUE(std::signbit(b.FindValue("k")->GetValue().GetDouble()));
    EXPECT_TRUE(std::isinf(b.FindValue("g")->GetValue().GetDouble()));
}

TEST(BlockTextTest, FastNumberScanAgreesWithTokenParsing)
{
    const char* tokens[] = {"0",
                            "-0",
                            "007",
                            "-12",
                            ".5",
                            "5.",
                            "1e5",
                            "1E-5",
                            "-1.5e+300",
                            "0.1",
                            "-0.0",
                            "123456789012345678",
                            "1234567890123456789",
                            "9007199254740993",
                            "9007199254740993.0",
                            "1.7976931348623157e308",
                            "4.9e-324",
                            "2.2250738585072014e-308",
                            "1e22",
                            "1e23",
                            "123.456e-20",
                            "0.000000000000000000000001"};
    for (const char* token : tokens)
    {
        CScalar expected;
        ASSERT_TRUE(CScalar::ParseToken(token, expected)) << token;
        for (const std::string& text : {"$begin 'x' v=" + std::string(token) + " $end 'x'",
                                        "$begin 'x' V[1: " + std::string(token) + "] $end 'x'",
                                        "$begin 'x' F(" + std::string(token) + ") $end 'x'",
                                        "$begin 'x' " + std::string(token) + " $end 'x'"})
        {
            CBlock b = Parse(text);
            const CBlock_item& item = b.GetItem(0);
            const CScalar& got = item.IsValue() ? item.AsValue()->GetValue()
                                 : item.IsVec() ? item.AsVec()->Get(0)
                                                : item.AsFunc()->GetArg(0).AsValue()->GetValue();
            EXPECT_TRUE(got.IsEqual(expected)) << text;
        }
    }
    // Numbers followed by '=', '(' or '[' are names.
    CBlock names = Parse("$begin 'x' 0=5 1 (2) -3[1: 4] F(7 = 8) $end 'x'");
    EXPECT_NE(names.FindValue("0"), nullptr);
    EXPECT_NE(names.FindFunc("1"), nullptr);
    EXPECT_NE(names.FindVec("-3"), nullptr);
    EXPECT_NE(names.FindFunc("F")->FindValue("7"), nullptr);
}

TEST(BlockTextTest, EveryFiniteDoubleReadsBackFiniteWithinThePrecision)
{
    const double max = std::numeric_limits<double>::max();
    const double values[] = {max,
                             -max,
                             std::nextafter(max, 0.0),
                             1.7976931348623e308,
                             9.99999999999999999e307,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min()};
    const DoubleFormat formats[] = {{},
                                    {0, 1},
                                    {0, 6},
                                    {0, 17},
                                    {kScientificFlag, 0},
                                    {kScientificFlag, 3},
                                    {kScientificFlag, 14},
                                    {kScientificFlag, 16},
                                    {kFixedFlag, 2}};
    for (const DoubleFormat& format : formats)
    {
        for (const double v : values)
        {
            CBlock block("B");
            block.Add("V", v);
            const AString text = block.ToText(format);
            SCOPED_TRACE(text);
            const CBlock back = Parse(text);
            double d = 0;
            ASSERT_TRUE(back.Query("V", d));
            EXPECT_TRUE(std::isfinite(d));
            // One unit of the last written digit (the precision of the format), at least.
            const int digits =
                (format.flags & kScientificFlag) ? format.precision + 1 : std::max(format.precision, 1);
            const double unit = (format.flags & kFixedFlag) ? std::pow(10.0, -format.precision)
                                                            : std::fabs(v) * std::pow(10.0, 1 - digits);
            EXPECT_LE(std::fabs(d - v), unit + std::numeric_limits<double>::denorm_min());
        }
    }
    // The largest double in the default form: the last digit is lowered, not rounded up.
    EXPECT_EQ(FormatDouble(max, DoubleFormat{}), "1.79769313486231e+308");
    EXPECT_EQ(FormatDouble(-max, DoubleFormat{kScientificFlag, 0}), "-1e+308");
}

TEST(BlockTextTest, KeepsUnknownBackslashesAndAcceptsRawNewlinesInQuotes)
{
    CBlock b = Parse("$begin 'Q'\n p='C:\\temp\\x' q='a\nb' r='\\\\' s='\\'' $end 'Q'");
    AString s;
    EXPECT_TRUE(b.Query("p", s));
    EXPECT_EQ(s, "C:\\temp\\x");
    EXPECT_TRUE(b.Query("q", s));
    EXPECT_EQ(s, "a\nb");
    EXPECT_TRUE(b.Query("r", s));
    EXPECT_EQ(s, "\\");
    EXPECT_TRUE(b.Query("s", s));
    EXPECT_EQ(s, "'");
}

TEST(BlockTextTest, MalformedInputsGiveAClearErrorWithTheLine)
{
    struct Case
    {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "line 1: expected $begin, found the end of the text"},
        {"x=1", "line 1: expected $begin, found 'x'"},
        {"$begin 'A'\n x='abc\n\n", "line 2: unterminated quoted text (the text ends at line 4)"},
        {"$begin 'A'\n x=1\n$end 'B'\n", "line 3: $end 'B' does not match $begin 'A' of line 1"},
        {"$begin 'A'\n x=1\n", "line 1: block 'A' has no $end (the text ends at line 3)"},
        {"$begin 'A'\n $begin 'B'\n x=1\n $end 'B'", "line 1: block 'A' has no $end"},
        {"$begin 'A'\n x=1 $end 'A' trailing", "line 2: unexpected text after $end 'A'"},
        {"$begin 'A'\n x=\x01 $end 'A'", "line 2: unexpected byte 0x01"},
        {"$begin 'A'\n \xff\xfe=1 junk $end 'A'", "line 2: unexpected word 'junk'"},
        {"$begin 'A'\n x=abc\n$end 'A'", "line 2: unexpected word 'abc' after 'x='"},
        {"$begin 'A'\n x=\n$end 'A'", "line 3: unexpected word '$end' after 'x='"},
        {"$begin 'A'\n x=)\n$end 'A'", "line 2: unexpected ')'"},
        {"$begin 'A'\n F(1, 2\n$end 'A'", "line 3: expected ',' or ')' in the arguments of 'F'"},
        {"$begin 'A'\n F(1,)\n$end 'A'", "line 2: missing argument after ',' in 'F'"},
        {"$begin 'A'\n F(1, G(2\n", "line 2: arguments of 'G' are not closed"},
        {"$begin 'A'\n V[3: 1, 2]\n$end 'A'", "line 2: vector 'V' announces 3 values but holds 2"},
        {"$begin 'A'\n V[1 2]\n$end 'A'", "line 2: expected ':' after the value count in vector 'V'"},
        {"$begin 'A'\n V[x: 1]\n$end 'A'", "line 2: expected the value count in vector 'V'"},
        {"$begin 'A'\n V[2: 1, 2\n", "line 2: vector 'V' is not closed"},
        {"$begin 'A'\n $end", "line 2: missing block name after $end"},
        {"$begin 'A'\n ) \n$end 'A'", "line 2: unexpected ')'"},
        {"$begin 'A'\n x=1 y='\\", "line 2: unterminated quoted text"},
        // A quote left open on line 2 closes at the next quote on line 3.
        {"$begin 'A'\n x='abc\n y='def'\n$end 'A'",
         "line 2: a quote may be left open here (the quoted text runs "
         "to line 3, where: unexpected word 'def')"},
        {"$begin 'A'\n x='a\nb'\n y=abc\n$end 'A'", "line 4: unexpected word 'abc' after 'y='"},
        {"$begin 'A'\n x=" + std::string(5000, '1') + "\n$end 'A'", "line 2: word longer than 4096 bytes"},
    };
    for (const Case& c : cases)
    {
        CBlock b;
        AString err;
        EXPECT_FALSE(CBlock::FromText(c.text, b, &err)) << c.text;
        EXPECT_THAT(std::string(err), HasSubstr(c.message)) << c.text;
        EXPECT_TRUE(b.Error()) << c.text;
        ASSERT_FALSE(b.GetErrors().empty());
        EXPECT_EQ(b.GetErrors().front(), err);
    }
}

TEST(BlockTextTest, TruncationAtEveryPointFailsCleanly)
{
    CBlock b("T");
    b.Add("s", "a'b\\c");
    b.AddFunc("F").Add("k", 1.5);
    b.AddVec("V") << 1 << 2;
    b.AddBlock("S").Add("x", true);
    const std::string text = b.ToText();
    // Every proper prefix that cuts into the block is an error, never a crash.
    for (size_t n = 0; n + 1 < text.size(); ++n)
    {
        CBlock out;
        AString err;
        EXPECT_FALSE(CBlock::FromText(std::string_view(text).substr(0, n), out, &err)) << n;
        EXPECT_THAT(std::string(err), HasSubstr("line ")) << n;
    }
}

TEST(BlockTextTest, DeepNestingIsBoundedNotRecursive)
{
    const int depth = 100000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "$begin 'b'\n";
    CBlock b;
    AString err;
    EXPECT_FALSE(CBlock::FromText(text, b, &err));
    EXPECT_EQ(err, "line 1001: blocks and functions nest deeper than 1000 levels");

    std::string funcs = "$begin 'f'\n";
    for (int i = 0; i < depth; ++i)
        funcs += "F(";
    EXPECT_FALSE(CBlock::FromText(funcs, b, &err));
    EXPECT_THAT(std::string(err), HasSubstr("nest deeper than 1000 levels"));

    // Exactly at the limit reads.
    std::string ok;
    for (int i = 0; i < 1000; ++i)
        ok += "$begin 'b'\n";
    for (int i = 0; i < 1000; ++i)
        ok += "$end 'b'\n";
    EXPECT_TRUE(CBlock::FromText(ok, b, &err)) << err;
}

TEST(BlockTextTest, HugeStringsAreRefusedAboveTheLimit)
{
    std::string text = "$begin 'A'\n\n x='";
    text.append(100u << 20, 'x');
    text += "'\n$end 'A'\n";
    CBlock b;
    AString err;
    EXPECT_FALSE(CBlock::FromText(text, b, &err));
    EXPECT_EQ(err, "line 3: quoted text longer than 67108864 bytes");

    // The limit can be raised by the caller.
    CBlockParseLimits limits;
    limits.maxStringLength = 200u << 20;
    EXPECT_TRUE(CBlock::FromText(text, b, &err, limits)) << err;
    AString s;
    EXPECT_TRUE(b.Query("x", s));
    EXPECT_EQ(s.size(), 100u << 20);
}

TEST(BlockTest, LookupIgnoresCaseFindsTheFirstMatchOfTheKind)
{
    CBlock b =
        Parse("$begin 'L'\n Key=1\n key=2\n Key(3)\n KEY[1: 4]\n $begin 'key'\n $end 'key'\n $end 'L'");
    ASSERT_NE(b.FindValue("KEY"), nullptr);
    int v = 0;
    EXPECT_TRUE(b.Query("kEy", v));
    EXPECT_EQ(v, 1);
    EXPECT_EQ(b.FindFunc("key")->GetArg(0).AsValue()->GetValue().GetInt(), 3);
    EXPECT_EQ(b.FindVec("key")->Size(), 1u);
    EXPECT_NE(b.FindBlock("Key"), nullptr);
    EXPECT_TRUE(b.FindItem("key")->IsValue());
    EXPECT_EQ(b.FindAll("key").size(), 5u);

    EXPECT_TRUE(b.Remove("KEY"));
    EXPECT_TRUE(b.Query("key", v));
    EXPECT_EQ(v, 2);
    EXPECT_EQ(b.RemoveAll("key"), 4u);
    EXPECT_TRUE(b.Empty());
}

TEST(BlockTest, FoundFlagIsStickyUntilReset)
{
    CBlock b("F");
    b.Add("a", 1);
    b.Add("s", "text");
    int v = 0;
    EXPECT_TRUE(b.Found());
    EXPECT_TRUE(b.Query("a", v));
    EXPECT_TRUE(b.Found());
    EXPECT_FALSE(b.Query("s", v)); // present, does not convert: flag kept
    EXPECT_TRUE(b.Found());
    EXPECT_EQ(b.FindBlock("a"), nullptr); // a value, not a block: a miss
    EXPECT_FALSE(b.Found());
    EXPECT_TRUE(b.Query("a", v)); // a later hit does not set it again
    EXPECT_FALSE(b.Found());
    b.ResetFound();
    EXPECT_TRUE(b.Found());
    EXPECT_FALSE(b.Contains("missing")); // Contains and FindAll leave the flag
    EXPECT_TRUE(b.Found());
    b.ResetFound(false);
    EXPECT_FALSE(b.Found());

    // Stream-style extraction uses the same flag.
    CBlock outer("O");
    outer.AddBlock("Inner").Add("x", 5);
    CBlock inner("inner");
    outer >> inner;
    EXPECT_TRUE(outer.Found());
    EXPECT_EQ(inner.Size(), 1u);
    CBlock other("Other");
    outer >> other;
    EXPECT_FALSE(outer.Found());
    int x = 0;
    outer.FindBlock("Inner")->ResetFound();
    *outer.FindBlock("Inner") >> NamedValue("X", x);
    EXPECT_EQ(x, 5);
}

TEST(BlockTest, FunctionItemsReadUnnamedValuesInOrder)
{
    CBlock b = Parse("$begin 'B'\n Var('w', 1, 2.5, key=3, 'expr*2', N(1))\n$end 'B'");
    const CBlock_func* f = b.FindFunc("var");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->NumUnamedValues(), 4u);
    std::vector<AString> texts;
    EXPECT_EQ(f->QueryUnamedValues(texts), 4u);
    EXPECT_EQ(texts, (std::vector<AString>{"w", "1", "2.5", "expr*2"}));
    EXPECT_TRUE(f->Found());
    std::vector<int> ints;
    EXPECT_EQ(f->QueryUnamedValues(ints), 1u); // 'w', 2.5 and 'expr*2' are skipped
    EXPECT_FALSE(f->Found());
    f->ResetFound();

    AString name;
    int one = 0;
    double x = 0;
    *f >> name >> one >> x;
    EXPECT_TRUE(f->Found());
    EXPECT_EQ(name, "w");
    EXPECT_EQ(one, 1);
    EXPECT_EQ(x, 2.5);
    AString last;
    int none = 7;
    *f >> last >> none;
    EXPECT_EQ(last, "expr*2");
    EXPECT_EQ(none, 7);
    EXPECT_FALSE(f->Found());

    int k = 0;
    EXPECT_TRUE(f->Query("KEY", k));
    EXPECT_EQ(k, 3);
    EXPECT_NE(f->FindFunc("n"), nullptr);
}

TEST(BlockTest, ValuesConvertLenientlyByKind)
{
    struct Case
    {
        CScalar value;
        bool asInt, asDouble, asBool;
        int i;
        double d;
        bool b;
        const char* text;
    } cases[] = {
        {CScalar(7), true, true, true, 7, 7.0, true, "7"},
        {CScalar(0), true, true, true, 0, 0.0, false, "0"},
        {CScalar(2.0), true, true, false, 2, 2.0, false, "2"},
        {CScalar(2.5), false, true, false, 0, 2.5, false, "2.5"},
        {CScalar(1e300), false, true, false, 0, 1e300, false, "1e+300"},
        {CScalar(true), true, true, true, 1, 1.0, true, "true"},
        {CScalar(" 12 "), true, true, true, 12, 12.0, true, " 12 "},
        {CScalar("1.5"), false, true, false, 0, 1.5, false, "1.5"},
        {CScalar("12abc"), false, false, false, 0, 0, false, "12abc"},
        {CScalar("TRUE"), false, false, true, 0, 0, true, "TRUE"},
        {CScalar(""), false, false, false, 0, 0, false, ""},
    };
    for (const Case& c : cases)
    {
        int i = -99;
        double d = -99;
        bool b = false;
        AString t;
        EXPECT_EQ(c.value.Query(i), c.asInt) << c.text;
        EXPECT_EQ(c.value.Query(d), c.asDouble) << c.text;
        EXPECT_EQ(c.value.Query(b), c.asBool) << c.text;
        EXPECT_TRUE(c.value.Query(t));
        EXPECT_EQ(t, c.text);
        EXPECT_EQ(i, c.asInt ? c.i : -99) << c.text; // left unchanged when it does not convert
        EXPECT_EQ(d, c.asDouble ? c.d : -99) << c.text;
        EXPECT_EQ(b, c.asBool && c.b) << c.text;
    }
    // Ranges of the target type.
    short s = 0;
    EXPECT_FALSE(CScalar(70000).Query(s));
    unsigned u = 0;
    EXPECT_FALSE(CScalar(-1).Query(u));
    uint64_t big = 0;
    EXPECT_TRUE(CScalar(std::numeric_limits<uint64_t>::max()).Query(big));
    EXPECT_EQ(big, std::numeric_limits<uint64_t>::max());
    int64_t i64 = 0;
    EXPECT_FALSE(CScalar(std::numeric_limits<uint64_t>::max()).Query(i64));
    EXPECT_FALSE(CScalar(9.3e18).Query(i64));
}

TEST(BlockTest, CopiesAreDeepAndSizesCount)
{
    CBlock a("A");
    a.AddBlock("S").Add("x", 1);
    a.AddFunc("F").AddFunc("G") << 1 << 2;
    a.AddVec("V") << 1 << 2 << 3;
    CBlock b = a;
    b.FindBlock("S")->Add("y", 2);
    EXPECT_EQ(a.FindBlock("S")->Size(), 1u);
    EXPECT_FALSE(a == b);
    const CBlockSize size = a.SizeOf(true);
    EXPECT_EQ(size, (CBlockSize{1, 3, 2, 1, 3}));
    EXPECT_EQ(a.SizeOf(false), (CBlockSize{1, 0, 1, 1, 3}));
    EXPECT_EQ(a.BinarySize(), a.ToText().size());

    CBlock moved = std::move(b);
    EXPECT_EQ(moved.FindBlock("S")->Size(), 2u);
}

TEST(BlockTest, UnpackReplacesNameAndContent)
{
    CBlock b("Old");
    b.Add("gone", 1);
    EXPECT_TRUE(b.Unpack("$begin 'New' x=1 $end 'New'"));
    EXPECT_EQ(b.GetName(), "New");
    EXPECT_EQ(b.Size(), 1u);
    EXPECT_FALSE(b.Unpack("$begin 'Bad' x=1"));
    EXPECT_TRUE(b.Error());
    EXPECT_THAT(std::string(b.GetErrorText()), HasSubstr("has no $end"));
    EXPECT_TRUE(b.Error(true));
    EXPECT_FALSE(b.Error());
}
