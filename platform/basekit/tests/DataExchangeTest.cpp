// ctest-label: sanitize
// Keyed data exchange: the result table (0 read, 2 missing, -1 not convertible, -2 not a name),
// members left unchanged on failure, required keys, enumerations, and result combining.

#include "basekit/io/DataExchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace io;

namespace
{

const char* kSource = "$begin 'R'\n"
                      "\tint=7\n"
                      "\tneg=-3\n"
                      "\treal=2.5\n"
                      "\twhole=4.0\n"
                      "\tbig=5000000000\n"
                      "\tflag=true\n"
                      "\ttext='hello'\n"
                      "\tnumtext=' 12 '\n"
                      "\tfunc(1, 2)\n"
                      "\tints[3: 1, 2, 3]\n"
                      "\tmixed[3: 1, 'x', 3]\n"
                      "\tnames[2: 'a', 'b']\n"
                      "\treals[2: 0.5, 1]\n"
                      "$end 'R'\n";

CBlock Source()
{
    CBlock b;
    EXPECT_TRUE(CBlock::FromText(kSource, b));
    return b;
}

template <class T> struct Row
{
    const char* key;
    ReadError result;
    T value; // member after the read (starts as the sentinel)
};

template <class T> void CheckRows(const std::vector<Row<T>>& rows, const T& sentinel)
{
    for (const Row<T>& row : rows)
    {
        CBlock b = Source();
        T member = sentinel;
        EXPECT_EQ(DoDataExchange(b, true, row.key, member), row.result) << row.key;
        EXPECT_EQ(member, row.value) << row.key;
        EXPECT_EQ(b.Found(), row.result != kMissing) << row.key;
    }
}

} // namespace

TEST(DataExchangeTest, ReadingFollowsTheResultTable)
{
    CheckRows<int>({{"int", kNoError, 7},
                    {"INT", kNoError, 7},
                    {"whole", kNoError, 4},
                    {"flag", kNoError, 1},
                    {"numtext", kNoError, 12},
                    {"missing", kMissing, 99},
                    {"real", kBadValue, 99},
                    {"big", kBadValue, 99},
                    {"text", kBadValue, 99},
                    {"func", kBadValue, 99},
                    {"ints", kBadValue, 99}},
                   99);
    CheckRows<unsigned>({{"int", kNoError, 7u}, {"neg", kBadValue, 99u}}, 99u);
    CheckRows<short>({{"neg", kNoError, short(-3)}, {"big", kBadValue, short(99)}}, short(99));
    CheckRows<long>({{"big", kNoError, 5000000000L}}, 99L);
    CheckRows<unsigned long long>({{"big", kNoError, 5000000000ULL}, {"neg", kBadValue, 99ULL}}, 99ULL);
    CheckRows<double>({{"real", kNoError, 2.5},
                       {"int", kNoError, 7.0},
                       {"numtext", kNoError, 12.0},
                       {"text", kBadValue, -1.0},
                       {"flag", kNoError, 1.0},
                       {"missing", kMissing, -1.0}},
                      -1.0);
    CheckRows<bool>({{"flag", kNoError, true},
                     {"int", kNoError, true},
                     {"real", kBadValue, false},
                     {"text", kBadValue, false}},
                    false);
    CheckRows<AString>({{"text", kNoError, AString("hello")},
                        {"int", kNoError, AString("7")},
                        {"real", kNoError, AString("2.5")},
                        {"flag", kNoError, AString("true")},
                        {"func", kBadValue, AString("keep")},
                        {"missing", kMissing, AString("keep")}},
                       AString("keep"));
    using IV = std::vector<int>;
    CheckRows<IV>({{"ints", kNoError, IV{1, 2, 3}},
                   {"func", kNoError, IV{1, 2}},
                   {"mixed", kBadValue, IV{1, 3}}, // the list is emptied, bad elements skipped
                   {"int", kBadValue, IV{9}},
                   {"missing", kMissing, IV{9}}},
                  IV{9});
    using SV = std::vector<AString>;
    CheckRows<SV>({{"names", kNoError, SV{"a", "b"}}, {"ints", kNoError, SV{"1", "2", "3"}}}, SV{});
    using DV = std::vector<double>;
    CheckRows<DV>({{"reals", kNoError, DV{0.5, 1.0}}}, DV{});
}

TEST(DataExchangeTest, RequiredMissingKeyThrowsTwo)
{
    CBlock b = Source();
    int v = 5;
    try
    {
        DoDataExchange(b, true, "missing", v, kExcRequired);
        FAIL() << "no throw";
    }
    catch (ReadError e)
    {
        EXPECT_EQ(e, kMissing);
    }
    EXPECT_EQ(v, 5);
    // Present but bad is a result, not an exception.
    EXPECT_EQ(DoDataExchange(b, true, "text", v, kExcRequired), kBadValue);
}

TEST(DataExchangeTest, WritingAppendsAndReadsBack)
{
    CBlock b("W");
    bool f = true;
    short s = -2;
    unsigned u = 4000000000u;
    long long ll = -9000000000LL;
    uint64_t big = 18446744073709551615ULL;
    double d = 0.1;
    AString t = "it's";
    std::vector<int> iv{1, 2};
    std::vector<bool> bv{true, false};
    std::vector<AString> sv{"a b", ""};
    EXPECT_EQ(DoDataExchange(b, false, "f", f), kNoError);
    EXPECT_EQ(DoDataExchange(b, false, "s", s), kNoError);
    EXPECT_EQ(DoDataExchange(b, false, "u", u), kNoError);
    EXPECT_EQ(DoDataExchange(b, false, "ll", ll), kNoError);
    EXPECT_EQ(DoDataExchange(b, false, "big", big), kNoError);
    EXPECT_EQ(DoDataExchange(b, false, "d", d), kNoError);
    EXPECT_EQ(DoDataExchange(b, false, "t", t), kNoError);
    EXPECT_EQ(DoDataExchange(b, false, "iv", iv), kNoError);
    EXPECT_EQ(DoDataExchange(b, false, "bv", bv), kNoError);
    EXPECT_EQ(DoDataExchange(b, false, "sv", sv), kNoError);
    EXPECT_EQ(b.ToText(),
              "$begin 'W'\n\tf=true\n\ts=-2\n\tu=4000000000\n\tll=-9000000000\n\tbig=18446744073709551615\n"
              "\td=0.1\n\tt='it\\'s'\n\tiv[2: 1, 2]\n\tbv[2: true, false]\n\tsv[2: 'a b', '']\n$end 'W'\n");

    CBlock r;
    ASSERT_TRUE(CBlock::FromText(b.ToText(), r));
    bool f2 = false;
    short s2 = 0;
    unsigned u2 = 0;
    long long ll2 = 0;
    uint64_t big2 = 0;
    double d2 = 0;
    AString t2;
    std::vector<int> iv2;
    std::vector<bool> bv2;
    std::vector<AString> sv2;
    CReadError all;
    all += DoDataExchange(r, true, "f", f2);
    all += DoDataExchange(r, true, "s", s2);
    all += DoDataExchange(r, true, "u", u2);
    all += DoDataExchange(r, true, "ll", ll2);
    all += DoDataExchange(r, true, "big", big2);
    all += DoDataExchange(r, true, "d", d2);
    all += DoDataExchange(r, true, "t", t2);
    all += DoDataExchange(r, true, "iv", iv2);
    all += DoDataExchange(r, true, "bv", bv2);
    all += DoDataExchange(r, true, "sv", sv2);
    EXPECT_TRUE(all.IsOK());
    EXPECT_EQ(f2, f);
    EXPECT_EQ(s2, s);
    EXPECT_EQ(u2, u);
    EXPECT_EQ(ll2, ll);
    EXPECT_EQ(big2, big);
    EXPECT_EQ(d2, d);
    EXPECT_EQ(t2, t);
    EXPECT_EQ(iv2, iv);
    EXPECT_EQ(bv2, bv);
    EXPECT_EQ(sv2, sv);
}

TEST(DataExchangeTest, EnumsReadByNameThenCaseThenNumber)
{
    const std::vector<AString> names{"Alpha", "Beta", "Gamma"};
    CBlock b("E");
    b.Add("a", "Beta");
    b.Add("b", "gamma");
    b.Add("c", 2);
    b.Add("d", "1");
    b.Add("e", 5);
    b.Add("f", "Delta");
    b.Add("g", 1.5);
    b.AddFunc("h").AddValue(1);
    b.Add("i", -1);
    b.Add("k", 2.0);
    struct Case
    {
        const char* key;
        ReadError result;
        int value;
    } cases[] = {{"a", kNoError, 1}, {"b", kNoError, 2}, {"c", kNoError, 2},   {"d", kNoError, 1},
                 {"e", kBadEnum, 9}, {"f", kBadEnum, 9}, {"g", kBadEnum, 9},   {"h", kBadValue, 9},
                 {"i", kBadEnum, 9}, {"k", kNoError, 2}, {"none", kMissing, 9}};
    for (const Case& c : cases)
    {
        int member = 9;
        EXPECT_EQ(DoDataExchangeEnum(b, true, c.key, member, names), c.result) << c.key;
        EXPECT_EQ(member, c.value) << c.key;
    }

    // Table form with a first value, and enum-typed members.
    enum TimeType
    {
        kImpulse = 4,
        kStep = 5
    };
    const char* table[] = {"TimeImpulse", "TimeStep"};
    CBlock w("W");
    TimeType t = kStep;
    EXPECT_EQ(DoDataExchangeEnum(w, false, "TimeDataType", 4, 2, table, t), kNoError);
    int outside = 42;
    EXPECT_EQ(DoDataExchangeEnum(w, false, "Other", 4, 2, table, outside), kNoError);
    EXPECT_EQ(w.ToText(), "$begin 'W'\n\tTimeDataType='TimeStep'\n\tOther=42\n$end 'W'\n");
    TimeType back = kImpulse;
    EXPECT_EQ(DoDataExchangeEnum(w, true, "TimeDataType", 4, 2, table, back), kNoError);
    EXPECT_EQ(back, kStep);
    int numeric = 0;
    EXPECT_EQ(DoDataExchangeEnum(w, true, "Other", 4, 2, table, numeric), kBadEnum);
    EXPECT_THROW(DoDataExchangeEnum(w, true, "Missing", 4, 2, table, numeric, kExcRequired), ReadError);
}

TEST(DataExchangeTest, FunctionItemsAndSubBlocksExchangeToo)
{
    CBlock b("B");
    CBlock_func& f = b.AddFunc("Pos");
    double x = 1.5;
    int id = 3;
    EXPECT_EQ(DoDataExchange(f, false, "x", x), kNoError);
    EXPECT_EQ(DoDataExchange(f, false, "id", id), kNoError);
    CBlock sub("ignored");
    sub.Add("v", 1);
    EXPECT_EQ(DoDataExchange(b, false, "Sub", sub), kNoError);
    EXPECT_EQ(b.ToText(),
              "$begin 'B'\n\tPos(x=1.5, id=3)\n\t$begin 'Sub'\n\t\tv=1\n\t$end 'Sub'\n$end 'B'\n");

    CBlock_func* rf = b.FindFunc("pos");
    ASSERT_NE(rf, nullptr);
    double rx = 0;
    int rid = 0;
    EXPECT_EQ(DoDataExchange(*rf, true, "X", rx), kNoError);
    EXPECT_EQ(DoDataExchange(*rf, true, "id", rid), kNoError);
    EXPECT_EQ(DoDataExchange(*rf, true, "z", rx), kMissing);
    EXPECT_FALSE(rf->Found());
    EXPECT_EQ(rx, 1.5);
    EXPECT_EQ(rid, 3);

    CBlock rsub;
    EXPECT_EQ(DoDataExchange(b, true, "sub", rsub), kNoError);
    EXPECT_EQ(rsub.GetName(), "Sub");
    EXPECT_EQ(DoDataExchange(b, true, "pos", rsub), kBadValue); // a function, not a block
    CBlock_func rfunc;
    EXPECT_EQ(DoDataExchange(b, true, "Pos", rfunc), kNoError);
    EXPECT_EQ(rfunc.Size(), 2u);
}

TEST(DataExchangeTest, CombinedResultKeepsTheWorst)
{
    // Order of badness: 0 < 1 < 2 < -2 < -1, whatever the order of adding.
    const ReadError ordered[] = {kNoError, kNotMade, kMissing, kBadEnum, kBadValue};
    for (int i = 0; i < 5; ++i)
    {
        for (int j = 0; j < 5; ++j)
        {
            CReadError e;
            e += ordered[i];
            e += ordered[j];
            EXPECT_EQ(static_cast<ReadError>(e), ordered[std::max(i, j)]) << i << "," << j;
        }
    }
    CReadError e(kMissing);
    EXPECT_FALSE(e.IsOK());
    e += CReadError(kNotMade);
    EXPECT_EQ(e.Get(), kMissing);
    e.Clear();
    EXPECT_TRUE(e.IsOK());
}
