// ctest-label: sanitize
#include "basekit/value/ValueExchange.h"
#include "basekit/io/CBlock.h"
#include "basekit/value/Variable.h"
#include "basekit/value/VariableNameSpace.h"

#include <gtest/gtest.h>

namespace
{

TEST(ValueExchange, WritesValueTextsAndReadsThemInTheMembersUnit)
{
    VariableNameSpace ns;
    ns.AddVariable(Variable::Create("$w", "2mm", Units::kNoUnits));
    io::CBlock block("Record");
    Value expression("$w*2", Units::kNoUnits);
    FloatValue frequency(1e9, Units::kGHz);
    Value angle(0.5, Units::kDeg);
    EXPECT_EQ(io::DoDataExchange(block, false, "Size", expression), io::kNoError);
    EXPECT_EQ(io::DoDataExchange(block, false, "Frequency", frequency), io::kNoError);
    EXPECT_EQ(io::DoDataExchange(block, false, "Angle", angle), io::kNoError);
    block.Add("Bare", 5);
    block.Add("Broken", AString("2*("));
    block.Add("Complex", AString("1+2j"));
    block.Add("Unknown", AString("$nope"));

    io::CBlock text;
    ASSERT_TRUE(io::CBlock::FromText(block.ToText(), text));

    struct Case
    {
        const char* key;
        Units::FullUnitType units;
        io::ReadError result;
        double si; // the member's number afterwards
        const char* textAfter;
    };
    const Case cases[] = {
        {"Size", Units::kNoUnits, io::kNoError, 4e-3, "$w*2"},
        {"Frequency", Units::kGHz, io::kNoError, 1e9, "1GHz"},
        {"Angle", Units::kDeg, io::kNoError, 0.5, nullptr},
        {"Bare", Units::kMm, io::kNoError, 5e-3, "5"},
        {"Broken", Units::kMm, io::kBadValue, 7e-3, "7mm"},
        {"Unknown", Units::kMm, io::kBadValue, 7e-3, "7mm"},
        {"Missing", Units::kMm, io::kMissing, 7e-3, "7mm"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        Value member(7e-3, c.units);
        if (c.units != Units::kMm)
            member = Value(Units::kNoUnits == c.units ? 0.0 : 1.0, c.units);
        EXPECT_EQ(io::DoDataExchange(text, true, c.key, member), c.result);
        EXPECT_NEAR(member.GetValue(), c.si, 1e-15);
        if (c.textAfter)
        {
            EXPECT_EQ(member.GetValueText(), c.textAfter);
        }
    }

    FloatValue real(3.0, Units::kNoUnits);
    EXPECT_EQ(io::DoDataExchange(text, true, "Complex", real), io::kBadValue)
        << "a FloatValue refuses complex texts";
    EXPECT_EQ(real.GetValue(), 3.0);
    ComplexValue complex(Units::kNoUnits);
    EXPECT_EQ(io::DoDataExchange(text, true, "Complex", complex), io::kNoError);
    EXPECT_EQ(complex.GetComplexValue(), std::complex<double>(1, 2));
    EXPECT_THROW(io::DoDataExchange(text, true, "Missing", real, io::kExcRequired), io::ReadError);
}

TEST(ValueExchange, FunctionArgumentsAndLists)
{
    io::CBlock block("b");
    std::vector<FloatValue> list{FloatValue(1e9, Units::kGHz), FloatValue(2.5e9, Units::kGHz)};
    EXPECT_EQ(io::DoDataExchange(block, false, "Values", list, Units::kNoUnits), io::kNoError);
    io::CBlock_func& f = block.AddFunc("Args");
    Value named(3e-3, Units::kMm);
    EXPECT_EQ(io::DoDataExchange(f, false, "Len", named), io::kNoError);

    io::CBlock text;
    ASSERT_TRUE(io::CBlock::FromText(block.ToText(), text));
    std::vector<FloatValue> back;
    EXPECT_EQ(io::DoDataExchange(text, true, "Values", back, Units::kNoUnits), io::kNoError);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].GetValue(), 2.5e9);
    EXPECT_EQ(back[1].GetValueText(), "2.5GHz");
    EXPECT_EQ(io::DoDataExchange(text, true, "Nothing", back, Units::kNoUnits), io::kMissing);
    EXPECT_EQ(back.size(), 2u);
    Value readNamed(Units::kMm);
    EXPECT_EQ(io::DoDataExchange(*text.FindFunc("Args"), true, "len", readNamed), io::kNoError);
    EXPECT_DOUBLE_EQ(readNamed.GetValue(), 3e-3);
}

} // namespace
