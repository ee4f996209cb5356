// ctest-label: sanitize
#include "basekit/value/Value.h"
#include "basekit/value/ValueTextGenerator.h"
#include "basekit/value/Variable.h"
#include "basekit/value/VariableNameSpace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

AString Regenerate(const Value& v, IValueTextGeneratorStrategy& strategy)
{
    return ValueTextGenerator(v, strategy).GetNewValueText();
}

// Renames functions and names, writes numbers in SI, and records what it saw.
class RenamingStrategy : public SimpleValueTextGeneratorStrategy
{
public:
    RenamingStrategy() : SimpleValueTextGeneratorStrategy(false, true) {}

    bool LabelValueToString(AString& text, const val::Label& value) override
    {
        if (val::CompareNoCase(value.GetName(), "_t") == 0)
        {
            text = "t";
            return true;
        }
        return SimpleValueTextGeneratorStrategy::LabelValueToString(text, value);
    }
    bool FunctionValueToString(AString& text, const val::Function& function, const std::vector<AString>& args,
                               bool reversed) override
    {
        if (function.GetFunctionId() == val::FunctionId::kAsin)
            return SimpleValueTextGeneratorStrategy::FunctionValueToString(text, "arcsin", args, reversed);
        if (function.GetFunctionId() == val::FunctionId::kLog10)
        {
            std::vector<AString> withBase = args;
            withBase.push_back("10");
            return SimpleValueTextGeneratorStrategy::FunctionValueToString(text, "log", withBase, reversed);
        }
        if (function.GetFunctionId() == val::FunctionId::kMag)
            unsupported.push_back(function.GetName());
        return SimpleValueTextGeneratorStrategy::FunctionValueToString(text, function, args, reversed);
    }
    bool ComplexValueToString(AString& text, const val::ComplexConst& value) override
    {
        sawComplex = true;
        return SimpleValueTextGeneratorStrategy::ComplexValueToString(text, value);
    }
    bool UnaryMinusHasHigherPrecedenceThanExponentiation() const override { return true; }
    Units::FullUnitType GetDefaultFullUnitTypeForFormatting(const ValueBase&) const override
    {
        return Units::kNoUnits;
    }

    std::vector<AString> unsupported;
    bool sawComplex = false;
};

TEST(ValueTextGenerator, PlainStrategyRegeneratesEquivalentTexts)
{
    VariableNameSpace ns;
    ns.AddVariable(Variable::Create("a", "2", Units::kNoUnits));
    ns.AddVariable(Variable::Create("$len", "3mm", Units::kNoUnits));
    const char* texts[] = {
        "2mm+1mm",
        "1 GHz",
        "a-(a-1)",
        "a/(a*2)",
        "-a^2",
        "(-a)^2",
        "2^3^2",
        "(2^3)^2",
        "2^-a",
        "-(-a)",
        "a*-a",
        "if(a>1, $len, 0)",
        "sin(a)+cos(a)*tan(a)",
        "50-10j",
        "(a+1)mm",
        "1<2 && 3>=a || !a",
        "\"text\"",
        "-5cel",
        "max(1, a, 3)",
        "a%3+7%a",
        "-(a+1)*2",
        "a-(-1)",
        "-2mm",
        "--a",
        "sqrt(a*a+a*a)*2mm",
        "a-a-1+a",
        "a/2/a*3%2",
        "1<a<3",
        "a&&1&&0||1||a",
        "(a+1+2)*(a-1-2)",
        "a-(1-a-1)",
        "2^a^2+a+a",
        "-a-a-a",
        "a*(-a)*a",
    };
    SimpleValueTextGeneratorStrategy plain;
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        Value original(text, Units::kNoUnits);
        ASSERT_TRUE(original.IsValid()) << original.GetLastParseError();
        AString regenerated = Regenerate(original, plain);
        Value reread(regenerated, Units::kNoUnits);
        ASSERT_TRUE(reread.IsValid()) << regenerated.c_str() << ": " << reread.GetLastParseError();
        EXPECT_EQ(reread.GetComplexValue(), original.GetComplexValue()) << regenerated.c_str();
        EXPECT_EQ(reread.GetUnitType(), original.GetUnitType()) << regenerated.c_str();
        // Writing the regenerated text again changes nothing more.
        EXPECT_EQ(Regenerate(reread, plain), regenerated);
    }
    EXPECT_EQ(Regenerate(Value("2mm + 1mm", Units::kNoUnits), plain), "2mm+1mm");
    EXPECT_EQ(Regenerate(Value("((a))*(2)", Units::kNoUnits), plain), "a*2");
    EXPECT_EQ(Regenerate(Value("a - (a - 1)", Units::kNoUnits), plain), "a-(a-1)");
    EXPECT_EQ(Regenerate(Value("5", Units::kMm), plain), "(5)mm");
    EXPECT_EQ(Regenerate(Value(1e9, Units::kGHz), plain), "1GHz");
    EXPECT_EQ(Regenerate(Value("a - (a - 1) - (2 + a + 1)", Units::kNoUnits), plain), "a-(a-1)-(2+a+1)");
    EXPECT_EQ(Regenerate(Value("(a * 2 * a) / (a / 2 / 3)", Units::kNoUnits), plain), "a*2*a/(a/2/3)");

    // A flat chain of 10,000 terms regenerates into the same text.
    std::string sum = "a";
    for (int i = 1; i < 10000; ++i)
        sum += i % 2 ? "-a" : "+1";
    Value longSum(sum, Units::kNoUnits);
    ASSERT_TRUE(longSum.IsValid()) << longSum.GetLastParseError();
    EXPECT_EQ(std::string(Regenerate(longSum, plain)), sum);

    // Any text within the depth limit regenerates into a text that parses, although the
    // regenerated one adds parentheses ("-(-(-a))").
    std::string signs(val::kMaxTreeDepth - 2, '-');
    Value deep(signs + "a", Units::kNoUnits);
    ASSERT_TRUE(deep.IsValid()) << deep.GetLastParseError();
    Value again(Regenerate(deep, plain), Units::kNoUnits);
    EXPECT_TRUE(again.IsValid()) << again.GetLastParseError();
    EXPECT_EQ(again.GetValue(), deep.GetValue());
}

TEST(ValueTextGenerator, StrategyRenamesFunctionsAndWritesSINumbers)
{
    RenamingStrategy strategy;
    EXPECT_EQ(Regenerate(Value("ASIN(_t)", Units::kNoUnits), strategy), "arcsin(t)");
    EXPECT_EQ(Regenerate(Value("log10(_T)", Units::kNoUnits), strategy), "log(t, 10)");
    EXPECT_EQ(Regenerate(Value("2mm*_t + 1", Units::kNoUnits), strategy), "0.002*t+1");
    EXPECT_EQ(Regenerate(Value("-_t^2", Units::kNoUnits), strategy), "-(t^2)");
    EXPECT_EQ(Regenerate(Value("mag(_t)", Units::kNoUnits), strategy), "mag(t)");
    ASSERT_EQ(strategy.unsupported.size(), 1u);
    EXPECT_EQ(strategy.unsupported[0], "mag");
    EXPECT_FALSE(strategy.sawComplex);
    Regenerate(Value("_t+2j", Units::kNoUnits), strategy);
    EXPECT_TRUE(strategy.sawComplex);
    EXPECT_EQ(Regenerate(Value(3e-3, Units::kMm), strategy), "0.003");
}

TEST(ValueTextGenerator, FormatAllNumbersUsesTheDefaultDoubleFormat)
{
    SimpleValueTextGeneratorStrategy formatted(true, true);
    DefaultDoubleFormatScope format("%.3g");
    EXPECT_EQ(Regenerate(Value("1.23456mm+2", Units::kNoUnits), formatted), "1.23mm+2");
}

} // namespace
