#include "basekit/value/Value.h"
#include "basekit/msg/RecordingMessageManager.h"
#include "basekit/value/DatasetManager.h"
#include "basekit/value/Variable.h"
#include "basekit/value/VariableNameSpace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr double kPi = 3.14159265358979323846;

// Collects posted evaluation errors for the duration of a test.
class ErrorCollector
{
public:
    ErrorCollector()
    {
        m_Previous = Value::SetErrorReceiver([this](const AString& text, const AString& reason)
                                             { errors.push_back(text + ": " + reason); });
    }
    ~ErrorCollector() { Value::SetErrorReceiver(m_Previous); }
    std::vector<AString> errors;

private:
    Value::ErrorReceiver m_Previous;
};

// A name space with a few design variables and a dataset, in force for each test.
class ValueFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Units::ResetDefaultUnits();
        m_Datasets.AddDataset("ds1", {{1e9, 1.0}, {2e9, 3.0}});
        m_NameSpace = std::make_unique<VariableNameSpace>();
        m_NameSpace->AddDatasetServer(&m_Datasets);
        m_NameSpace->AddVariable(Variable::Create("$w", "3mm", Units::kNoUnits));
        m_NameSpace->AddVariable(Variable::Create("n", "4", Units::kNoUnits));
        Value::SetIntrinsicValue(Value::GetIntrinsicSlot(val::kIntrinsicFreq), 1.5e9);
    }
    void TearDown() override
    {
        m_NameSpace.reset();
        Value::SetIntrinsicValue(Value::GetIntrinsicSlot(val::kIntrinsicFreq), 0.0);
    }

    DatasetManager m_Datasets{"Datasets"};
    std::unique_ptr<VariableNameSpace> m_NameSpace;
    ErrorCollector m_Errors;
};

struct TextCase
{
    const char* text;
    Units::FullUnitType defaultUnits;
    double re;
    double im;
    bool constant;
    Units::UnitType kind;
    val::ParameterType type;
};

TEST_F(ValueFixture, TextsEvaluateToSINumbersWithKindAndKeepTheirText)
{
    const TextCase cases[] = {
        {"1GHz", Units::kNoUnits, 1e9, 0, true, Units::kFrequency, val::kDoubleParam},
        {"1 GHz", Units::kNoUnits, 1e9, 0, true, Units::kFrequency, val::kDoubleParam},
        {"-1mm", Units::kNoUnits, -1e-3, 0, true, Units::kLength, val::kDoubleParam},
        {"2mm+1mm", Units::kNoUnits, 3e-3, 0, true, Units::kLength, val::kDoubleParam},
        {"5", Units::kMm, 5e-3, 0, true, Units::kLength, val::kDoubleParam},
        {"2*3", Units::kMm, 6e-3, 0, true, Units::kLength, val::kDoubleParam},
        {"5", Units::kNoUnits, 5, 0, true, Units::kNoUnitType, val::kDoubleParam},
        {"$w*2", Units::kNoUnits, 6e-3, 0, false, Units::kLength, val::kDoubleParam},
        {"$W*2", Units::kMm, 6e-3, 0, false, Units::kLength, val::kDoubleParam},
        {"n+1", Units::kMm, 5e-3, 0, false, Units::kLength, val::kDoubleParam},
        {"if(1<2,3,4)", Units::kNoUnits, 3, 0, true, Units::kNoUnitType, val::kDoubleParam},
        {"if(n>10, 1, 0)", Units::kNoUnits, 0, 0, false, Units::kNoUnitType, val::kDoubleParam},
        {"50-10j", Units::kNoUnits, 50, -10, true, Units::kNoUnitType, val::kComplexParam},
        {"1+2i", Units::kNoUnits, 1, 2, true, Units::kNoUnitType, val::kComplexParam},
        {"Freq", Units::kNoUnits, 1.5e9, 0, false, Units::kFrequency, val::kDoubleParam},
        {"freq", Units::kNoUnits, 1.5e9, 0, false, Units::kFrequency, val::kDoubleParam},
        {"FREQ/2", Units::kNoUnits, 0.75e9, 0, false, Units::kFrequency, val::kDoubleParam},
        {"pwl(ds1, Freq)", Units::kNoUnits, 2.0, 0, false, Units::kNoUnitType, val::kDoubleParam},
        {"PWL(DS1, 5GHz)", Units::kNoUnits, 3.0, 0, false, Units::kNoUnitType, val::kDoubleParam},
        {"15deg", Units::kNoUnits, 15 * kPi / 180, 0, true, Units::kAngle, val::kDoubleParam},
        {"22cel", Units::kNoUnits, 295.15, 0, true, Units::kTemperature, val::kDoubleParam},
        {"32fah", Units::kNoUnits, 273.15, 0, true, Units::kTemperature, val::kDoubleParam},
        {"2^3^2", Units::kNoUnits, 512, 0, true, Units::kNoUnitType, val::kDoubleParam},
        {"-2^2", Units::kNoUnits, -4, 0, true, Units::kNoUnitType, val::kDoubleParam},
        {"2^-1", Units::kNoUnits, 0.5, 0, true, Units::kNoUnitType, val::kDoubleParam},
        {"7 % 4 + 10/4", Units::kNoUnits, 5.5, 0, true, Units::kNoUnitType, val::kDoubleParam},
        {"(1+2)mm", Units::kNoUnits, 3e-3, 0, true, Units::kLength, val::kDoubleParam},
        {"sqrt(-4)", Units::kNoUnits, 0, 2, true, Units::kNoUnitType, val::kComplexParam},
        {"pi", Units::kNoUnits, kPi, 0, true, Units::kNoUnitType, val::kDoubleParam},
        {"2*PI*c0/c0", Units::kNoUnits, 2 * kPi, 0, true, Units::kNoUnitType, val::kDoubleParam},
        {"max(1, 5, 3) + min(2, -1) + avg(2, 4)", Units::kNoUnits, 7, 0, true, Units::kNoUnitType,
         val::kDoubleParam},
        {"mag(3+4j) + re(1+2j) + im(1+2j)", Units::kNoUnits, 8, 0, true, Units::kNoUnitType,
         val::kDoubleParam},
        {"ang_deg(1j)", Units::kNoUnits, 90, 0, true, Units::kNoUnitType, val::kDoubleParam},
        {"dB(10) + dB10(10)", Units::kNoUnits, 30, 0, true, Units::kNoUnitType, val::kDoubleParam},
        {"nint(2.5) + int(-2.7) + floor(-0.5) + ceil(0.2)", Units::kNoUnits, 1, 0, true, Units::kNoUnitType,
         val::kDoubleParam},
        {"even(4) + odd(4) + sgn(-3)", Units::kNoUnits, 0, 0, true, Units::kNoUnitType, val::kDoubleParam},
        {"1 && 0 || !0", Units::kNoUnits, 1, 0, true, Units::kNoUnitType, val::kDoubleParam},
        {"conjg(cmplx(1, 2))", Units::kNoUnits, 1, -2, true, Units::kNoUnitType, val::kComplexParam},
        {"\"vacuum\"", Units::kNoUnits, 0, 0, true, Units::kNoUnitType, val::kTextStringParam},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        Value v(c.defaultUnits);
        ASSERT_TRUE(v.SetValueText(c.text, c.defaultUnits)) << v.GetLastParseError();
        std::complex<double> z = v.GetComplexValue();
        EXPECT_NEAR(z.real(), c.re, 1e-12 * std::max(1.0, std::fabs(c.re)));
        EXPECT_NEAR(z.imag(), c.im, 1e-12 * std::max(1.0, std::fabs(c.im)));
        EXPECT_EQ(v.IsConstant(), c.constant);
        EXPECT_EQ(v.GetUnitType(), c.kind);
        EXPECT_EQ(v.GetParameterType(), c.type);
        EXPECT_EQ(v.GetValueText(), c.text);
        EXPECT_TRUE(v.IsValid());
    }
    EXPECT_TRUE(m_Errors.errors.empty());
}

TEST_F(ValueFixture, BadTextsAreRefusedAndLeaveTheValueUnchanged)
{
    const char* bad[] = {"",       "1 +",       "(1",      "1)",           "2xyz", "nosuchvar*2",
                         "foo(1)", "sin(1, 2)", "\"open",  "pwl(nods, 1)", "1 2",  "s2y(1)",
                         "$w $w",  "3..4",      "if(1,2)", "1e",           "()",   "a=1"};
    for (const char* text : bad)
    {
        SCOPED_TRACE(text);
        Value v(1e9, Units::kGHz);
        EXPECT_FALSE(v.SetValueText(text, Units::kNoUnits));
        EXPECT_FALSE(v.GetLastParseError().empty());
        EXPECT_EQ(v.GetValue(), 1e9);
        EXPECT_EQ(v.GetValueText(), "1GHz");
    }
    Value unsupported;
    unsupported.SetValueText("s2y(1)", Units::kNoUnits);
    EXPECT_NE(unsupported.GetLastParseError().find("not supported here"), std::string::npos);
    // Bytes outside ASCII are reported by their code.
    Value binary;
    EXPECT_FALSE(binary.SetValueText("x\x9b", Units::kNoUnits));
    EXPECT_FALSE(binary.SetValueText("1\x9b", Units::kNoUnits));
    EXPECT_NE(binary.GetLastParseError().find("0x9B"), std::string::npos) << binary.GetLastParseError();
}

TEST_F(ValueFixture, ValuesBuiltFromNumbersWriteTheNumberInTheirUnit)
{
    EXPECT_EQ(Value(1e9, Units::kGHz).GetValueText(), "1GHz");
    EXPECT_EQ(Value(15 * kPi / 180, Units::kDeg).GetValueText(), "15deg");
    EXPECT_EQ(Value(295.15, Units::kCel).GetValueText(), "22cel");
    EXPECT_EQ(Value(2e9, Units::kDefaultFrequency).GetValueText(), "2GHz");
    EXPECT_EQ(Value(0.25, Units::kNoUnits).GetValueText(), "0.25");
    EXPECT_EQ(Value(std::complex<double>(50, -10), Units::kNoUnits).GetValueText(), "50-10j");
    EXPECT_EQ(Value(std::complex<double>(50, 10), Units::kOhm).GetValueText(), "(50+10j)ohm");
    {
        MustWriteUnitsScope noUnits(false);
        EXPECT_EQ(Value(1e9, Units::kGHz).GetValueText(), "1");
    }
    {
        DefaultDoubleFormatScope format("%.3e");
        EXPECT_EQ(Value(1.5e9, Units::kGHz).GetValueText(), "1.500e+00GHz");
    }
    // Texts of numbers read back to the same value.
    for (double si : {1e-3, 0.1 + 0.2, -7.25e-11, 1.0 / 3.0})
    {
        Value made(si, Units::kMm);
        Value read(Units::kMm);
        ASSERT_TRUE(read.SetValueText(made.GetValueText()));
        EXPECT_NEAR(read.GetValue(), si, 1e-14 * std::fabs(si));
    }
}

TEST_F(ValueFixture, ExplicitUnitsAndTextWithoutUnits)
{
    Value constant("5mm", Units::kNoUnits);
    EXPECT_EQ(constant.GetExplicitUnits(), Units::kMm);
    EXPECT_EQ(constant.GetUnits(), Units::kMm);
    EXPECT_EQ(constant.GetValueTextWithoutUnits(), "5");
    Value negative("-2.5 GHz", Units::kNoUnits);
    EXPECT_EQ(negative.GetValueTextWithoutUnits(), "-2.5");
    EXPECT_EQ(negative.GetExplicitUnits(), Units::kGHz);
    Value bare("5", Units::kCm);
    EXPECT_EQ(bare.GetExplicitUnits(), Units::kCm);
    Value expression("$w*2", Units::kNoUnits);
    EXPECT_EQ(expression.GetExplicitUnits(), Units::kNoUnits);
    EXPECT_EQ(expression.GetUnits(), Units::kMm) << "the display unit follows $w='3mm'";
    EXPECT_EQ(expression.GetValueTextWithoutUnits(), "$w*2");
    Value withUnit("2mm*n", Units::kNoUnits);
    EXPECT_EQ(withUnit.GetUnits(), Units::kMm);
    EXPECT_EQ(Value(1e9, Units::kGHz).GetValueTextWithoutUnits(), "1");
}

TEST_F(ValueFixture, EqualityComparesSINumberAndKind)
{
    EXPECT_TRUE(Value("1GHz", Units::kNoUnits) == Value("1000 MHz", Units::kNoUnits));
    EXPECT_TRUE(Value(1e9, Units::kGHz) == Value("1e9", Units::kNoUnits)) << "a number without kind matches";
    EXPECT_FALSE(Value("1mm", Units::kNoUnits) == Value("1ms", Units::kNoUnits)) << "different numbers";
    EXPECT_FALSE(Value("1meter", Units::kNoUnits) == Value("1s", Units::kNoUnits))
        << "same number, other kind";
    EXPECT_TRUE(FloatValue(0.0, Units::kGHz) == FloatValue(0.0, Units::kNoUnits));
    EXPECT_TRUE(Value("\"a\"", Units::kNoUnits) == Value("\"a\"", Units::kNoUnits));
    EXPECT_FALSE(Value("\"a\"", Units::kNoUnits) == Value("0", Units::kNoUnits));
}

TEST_F(ValueFixture, IntegerAndTextValues)
{
    Value i;
    i.SetIntValue(42);
    EXPECT_EQ(i.GetParameterType(), val::kIntParam);
    EXPECT_EQ(i.GetIntValue(), 42);
    EXPECT_EQ(i.GetValueText(), "42");
    Value s;
    s.SetStringValueText("C:/dir/model.sat");
    EXPECT_EQ(s.GetParameterType(), val::kTextStringParam);
    EXPECT_EQ(s.GetStringValue(), "C:/dir/model.sat");
    EXPECT_EQ(s.GetValueText(), "C:/dir/model.sat");
    EXPECT_EQ(s.GetValue(), 0.0);
    Value quoted("\"vacuum\"", Units::kNoUnits);
    EXPECT_EQ(quoted.GetStringValue(), "vacuum");
    EXPECT_EQ(Value("-7.9", Units::kNoUnits).GetIntValue(), -7);
    EXPECT_TRUE(m_Errors.errors.empty());
}

TEST_F(ValueFixture, FloatAndComplexValuesRefuseOtherKinds)
{
    FloatValue f(2e9, Units::kGHz);
    EXPECT_FALSE(f.SetValueText("1+2j", Units::kGHz));
    EXPECT_FALSE(f.SetValueText("\"text\"", Units::kGHz));
    EXPECT_EQ(f.GetValue(), 2e9);
    EXPECT_TRUE(f.SetValueText("3", Units::kGHz));
    EXPECT_EQ(f.GetValue(), 3e9);
    f.Reset(5e6, Units::kMHz);
    EXPECT_EQ(f.GetValueText(), "5MHz");
    f = 2e6;
    EXPECT_EQ(f.GetValueText(), "2MHz");

    ComplexValue c(Units::kOhm);
    EXPECT_TRUE(c.SetValueText("50-10j", Units::kOhm));
    EXPECT_EQ(c.GetComplexValue(), std::complex<double>(50, -10));
    EXPECT_FALSE(c.SetValueText("\"x\"", Units::kOhm));
    c.Reset(1, 2, Units::kNoUnits);
    EXPECT_EQ(c.GetValueText(), "1+2j");
}

TEST_F(ValueFixture, FailedEvaluationGivesZeroAndPostsUnlessDisabled)
{
    auto a = Variable::Create("a", "1", Units::kNoUnits);
    m_NameSpace->AddVariable(a);
    auto b = Variable::Create("b", "a*2", Units::kNoUnits);
    m_NameSpace->AddVariable(b);
    ASSERT_TRUE(a->SetValueText("b+1")); // a = b+1, b = a*2: a cycle
    Value v("b", Units::kNoUnits);
    EXPECT_EQ(v.GetValue(), 0.0);
    EXPECT_FALSE(v.IsValid());
    ASSERT_EQ(m_Errors.errors.size(), 1u);
    EXPECT_NE(m_Errors.errors[0].find("in terms of itself"), std::string::npos) << m_Errors.errors[0];
    {
        ValueErrorPostingDisabler quiet;
        EXPECT_EQ(v.GetValue(), 0.0);
    }
    EXPECT_EQ(m_Errors.errors.size(), 1u);
    ASSERT_TRUE(a->SetValueText("1"));
    EXPECT_EQ(v.GetValue(), 2.0);
    EXPECT_TRUE(v.IsValid());

    Value text("\"vacuum\"+1", Units::kNoUnits);
    EXPECT_EQ(text.GetValue(), 0.0);
    EXPECT_EQ(m_Errors.errors.size(), 2u);
}

TEST_F(ValueFixture, LongChainsOfVariablesEndInAnErrorNotACrash)
{
    std::vector<std::shared_ptr<Variable>> chain;
    chain.push_back(Variable::Create("v0", "1", Units::kNoUnits));
    m_NameSpace->AddVariable(chain.back());
    for (int i = 1; i < 100; ++i)
    {
        AString name = AString("v") + AString(std::to_string(i));
        AString text = AString("v") + AString(std::to_string(i - 1)) + "+1";
        chain.push_back(Variable::Create(name, text, Units::kNoUnits));
        ASSERT_TRUE(chain.back()->GetValue().IsValid() || i >= val::kMaxVariableDepth);
        m_NameSpace->AddVariable(chain.back());
    }
    Value ok("v20", Units::kNoUnits);
    EXPECT_EQ(ok.GetValue(), 21.0);
    Value deep("v99", Units::kNoUnits);
    EXPECT_EQ(deep.GetValue(), 0.0);
    ASSERT_FALSE(m_Errors.errors.empty());
    EXPECT_NE(m_Errors.errors.back().find("too deeply"), std::string::npos);

    // A few variables whose trees are each deep add up to a bounded evaluation depth too.
    std::string signs(200, '-');
    chain.push_back(Variable::Create("w0", "1", Units::kNoUnits));
    m_NameSpace->AddVariable(chain.back());
    for (int i = 1; i < 8; ++i)
    {
        AString text = AString(signs) + "w" + AString(std::to_string(i - 1));
        chain.push_back(Variable::Create(AString("w") + AString(std::to_string(i)), text, Units::kNoUnits));
        ASSERT_TRUE(chain.back()->GetStoredValue()->GetValueBase() != nullptr);
        m_NameSpace->AddVariable(chain.back());
    }
    EXPECT_EQ(Value("w3", Units::kNoUnits).GetValue(), 1.0);
    size_t before = m_Errors.errors.size();
    EXPECT_EQ(Value("w7", Units::kNoUnits).GetValue(), 0.0);
    ASSERT_EQ(m_Errors.errors.size(), before + 1);
    EXPECT_NE(m_Errors.errors.back().find("too deeply"), std::string::npos);
}

TEST_F(ValueFixture, DeeplyNestedAndHugeTextsAreRefused)
{
    std::string deep(5000, '(');
    deep += "1";
    deep += std::string(5000, ')');
    Value v;
    EXPECT_FALSE(v.SetValueText(deep, Units::kNoUnits));
    EXPECT_NE(v.GetLastParseError().find("nested too deeply"), std::string::npos);
    // Real nesting is refused however it is written ...
    std::string nestedSum;
    for (int i = 0; i < 1000; ++i)
        nestedSum += "1+(";
    nestedSum += "1" + std::string(1000, ')');
    EXPECT_FALSE(v.SetValueText(nestedSum, Units::kNoUnits));
    EXPECT_NE(v.GetLastParseError().find("nested too deeply"), std::string::npos);
    std::string minus(3000, '-');
    EXPECT_FALSE(v.SetValueText(minus + "1", Units::kNoUnits));
    std::string huge(val::kMaxTextLength + 1, '1');
    EXPECT_FALSE(v.SetValueText(huge, Units::kNoUnits));
    std::string moderate = "1";
    for (int i = 0; i < 100; ++i)
        moderate += "+1";
    EXPECT_TRUE(v.SetValueText(moderate, Units::kNoUnits));
    EXPECT_EQ(v.GetValue(), 101.0);
}

// ... while a flat chain of one binding strength is one level high: 10,000 terms parse,
// evaluate left to right, copy and regenerate.
TEST_F(ValueFixture, LongFlatChainsAreNotNesting)
{
    const int terms = 10000;
    struct Case
    {
        std::string first, link;
        double expect;
        Units::UnitType kind;
    } cases[] = {
        {"1", "+1", terms, Units::kNoUnitType},       // folded: constant
        {"n", "+n", 4.0 * terms, Units::kNoUnitType}, // evaluated on every request
        {"1mm", "-n", 1e-3 - 4.0 * (terms - 1), Units::kLength},
        {"n", "/n*n", 4.0, Units::kNoUnitType}, // 2 * (terms - 1) + 1 operands
        {"n", "&&n", 1.0, Units::kNoUnitType},
        {"0", "||0", 0.0, Units::kNoUnitType},
    };
    for (const Case& c : cases)
    {
        std::string text = c.first;
        for (int i = 1; i < terms; ++i)
            text += c.link;
        SCOPED_TRACE(c.first + c.link);
        Value v;
        ASSERT_TRUE(v.SetValueText(text, Units::kNoUnits)) << v.GetLastParseError();
        EXPECT_LE(v.GetTreeHeight(), 3);
        EXPECT_NEAR(v.GetValue(), c.expect, 1e-9 * std::max(1.0, std::fabs(c.expect)));
        EXPECT_EQ(v.GetUnitType(), c.kind);
        Value copy(v);
        EXPECT_EQ(copy.GetValue(), v.GetValue());
    }
    // Left to right as the nested expressions: 2-1-1 is 0, 2/2/2 is 0.5, 1<2<3 compares 1 with 3.
    for (auto [text, expect] : {std::pair{"2-1-1", 0.0},
                                {"2/2/2", 0.5},
                                {"8%5%2", 1.0},
                                {"3>2>1", 0.0},
                                {"1<2<3", 1.0},
                                {"1==1==1", 1.0},
                                {"0&&n&&1||1", 1.0},
                                {"n-n+n-n+1", 1.0}})
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(Value(text, Units::kNoUnits).GetValue(), expect);
    }
    // A failure in any operand fails the chain.
    Value failing("n+n+\"text\"+n", Units::kNoUnits);
    val::EvalContext ctx;
    failing.EvaluateNumber(ctx);
    EXPECT_TRUE(ctx.failed);
}

// A sign written on a number in an affine unit belongs to the number, with or without
// parentheses around it; subtracting from zero negates the absolute temperature.
TEST_F(ValueFixture, NegativeTemperatures)
{
    for (auto [text, kelvin] : {std::pair{"-5cel", 268.15},
                                {"-(5cel)", 268.15},
                                {"- 5cel", 268.15},
                                {"0-5cel", -278.15},
                                {"-(5cel+0)", -278.15},
                                {"-5fah", 252.59444444444443}})
    {
        SCOPED_TRACE(text);
        Value v(text, Units::kNoUnits);
        ASSERT_TRUE(v.IsValid()) << v.GetLastParseError();
        EXPECT_NEAR(v.GetValue(), kelvin, 1e-9);
        EXPECT_EQ(v.GetUnitType(), Units::kTemperature);
    }
}

// The design language's functions with a plain mathematical meaning, against closed forms.
TEST_F(ValueFixture, DesignFunctionsAgainstClosedForms)
{
    const double j0_1 = 0.76519768655796655, j1_1 = 0.44005058574493352, j2_3 = 0.48609126058589108;
    const double y0_1 = 0.088256964215676958, y1_1 = -0.78121282130028872, y2_3 = -0.16040039348492375;
    struct Case
    {
        const char* text;
        double re, im;
        Units::UnitType kind;
    } cases[] = {
        {"log20(400)", 2.0, 0.0, Units::kNoUnitType},
        {"LOG20(20^-3)", -3.0, 0.0, Units::kNoUnitType},
        {"log20(cmplx(-20, 0))", 1.0, kPi / std::log(20.0), Units::kNoUnitType},
        {"log10(1000) + log20(8000)", 3.0 + std::log(8000.0) / std::log(20.0), 0.0, Units::kNoUnitType},
        {"rem(7, 4)", -1.0, 0.0, Units::kNoUnitType},
        {"rem(-7, 4) + 10*mod(-7, 4)", 1.0 - 30.0, 0.0, Units::kNoUnitType},
        {"rem(5mm, 2mm)", 1e-3, 0.0, Units::kLength},
        {"min2(3, -2) + 10*max2(3, -2)", 28.0, 0.0, Units::kNoUnitType},
        {"max2(2, 1mm)", 2.0, 0.0, Units::kLength},
        {"min2(1+2j, 2)", 1.0, 2.0, Units::kNoUnitType},
        {"dBm(1)", 30.0, 0.0, Units::kNoUnitType},
        {"dBm(1e-3)", 0.0, 0.0, Units::kNoUnitType},
        {"dBW(100)", 20.0, 0.0, Units::kNoUnitType},
        {"dBW(-3+4j)", 10.0 * std::log10(5.0), 0.0, Units::kNoUnitType},
        {"j0(0) + j1(0)", 1.0, 0.0, Units::kNoUnitType},
        {"j0(1)", j0_1, 0.0, Units::kNoUnitType},
        {"j1(1)", j1_1, 0.0, Units::kNoUnitType},
        {"j1(-1)", -j1_1, 0.0, Units::kNoUnitType},
        {"jn(2, 3)", j2_3, 0.0, Units::kNoUnitType},
        {"jn(-1, 1)", -j1_1, 0.0, Units::kNoUnitType},
        {"jn(2, -3)", j2_3, 0.0, Units::kNoUnitType},
        {"jn(0, 2.4048255576957728)", 0.0, 0.0, Units::kNoUnitType},
        {"y0(1)", y0_1, 0.0, Units::kNoUnitType},
        {"y1(1)", y1_1, 0.0, Units::kNoUnitType},
        {"yn(2, 3)", y2_3, 0.0, Units::kNoUnitType},
        {"yn(-1, 1)", -y1_1, 0.0, Units::kNoUnitType},
        {"cang_deg(-1j)", -90.0, 0.0, Units::kNoUnitType},
        {"cang_deg(-1-1j) - ang_deg(-1-1j)", 0.0, 0.0, Units::kNoUnitType},
        {"cang_rad(cmplx(-1, 0))", kPi, 0.0, Units::kAngle},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Value v(c.text, Units::kNoUnits);
        ASSERT_TRUE(v.IsValid()) << v.GetLastParseError();
        const std::complex<double> z = v.GetComplexValue();
        EXPECT_NEAR(z.real(), c.re, 1e-13 * std::max(1.0, std::fabs(c.re)));
        EXPECT_NEAR(z.imag(), c.im, 1e-13);
        EXPECT_EQ(v.GetUnitType(), c.kind);
    }
    // Outside their domains: a clear evaluation failure.
    for (const char* text : {"y0(0)", "y1(-1)", "yn(1, 0)", "jn(1.5, 1)", "yn(0.5, 2)"})
    {
        SCOPED_TRACE(text);
        Value v(text, Units::kNoUnits);
        val::EvalContext ctx;
        v.EvaluateNumber(ctx);
        EXPECT_TRUE(ctx.failed);
        EXPECT_FALSE(ctx.message.empty());
    }
    // Names that need a report's context stay refused with their own message.
    for (const char* text : {"s2y(1)", "deriv(n)", "rms(n)", "pk2pk(n)", "mean(n)"})
    {
        SCOPED_TRACE(text);
        Value v;
        EXPECT_FALSE(v.SetValueText(text, Units::kNoUnits));
        EXPECT_NE(v.GetLastParseError().find("not supported here"), std::string::npos);
    }
}

TEST_F(ValueFixture, ReferencedVariablesAndDatasets)
{
    Value v("$w*n + pwl(ds1, Freq) + pi", Units::kNoUnits);
    std::vector<Variable*> vars;
    v.GetReferencedVariables(vars);
    ASSERT_EQ(vars.size(), 4u);
    EXPECT_EQ(vars[0]->GetName(), "$w");
    EXPECT_EQ(vars[1]->GetName(), "n");
    EXPECT_EQ(vars[2], Value::GetIntrinsicVariable("Freq"));
    EXPECT_EQ(vars[3], Value::GetConstantVariable("pi"));
    EXPECT_TRUE(v.UsesVariable(Value::GetIntrinsicVariable(val::kIntrinsicFreq)));
    EXPECT_FALSE(v.UsesVariable(Value::GetIntrinsicVariable(val::kIntrinsicTime)));
    EXPECT_TRUE(v.UsesIntrinsicOrPredefinedVariable());
    DatasetReferenceMap datasets;
    v.GetReferencedDatasets(datasets);
    ASSERT_EQ(datasets.size(), 1u);
    EXPECT_EQ(datasets.begin()->first, &m_Datasets);
    EXPECT_EQ(datasets.begin()->second, std::set<int32_t>{m_Datasets.FindDataset("ds1")});

    // Uses through another variable.
    m_NameSpace->AddVariable(Variable::Create("f2", "Freq*2", Units::kNoUnits));
    Value indirect("f2+1", Units::kNoUnits);
    EXPECT_TRUE(indirect.UsesVariable(Value::GetIntrinsicVariable("freq")));
    EXPECT_TRUE(indirect.UsesIntrinsicOrPredefinedVariable());
    EXPECT_FALSE(Value("$w+1", Units::kNoUnits).UsesIntrinsicOrPredefinedVariable());
}

TEST(ValueIntrinsics, AssigningAnIntrinsicChangesLaterEvaluations)
{
    Variable* freq = Value::GetIntrinsicVariable("FREQ");
    ASSERT_NE(freq, nullptr);
    EXPECT_EQ(freq->GetName(), val::kIntrinsicFreq);
    Value v("Freq*2 + X", Units::kNoUnits);
    ASSERT_TRUE(v.IsValid());
    EXPECT_TRUE(freq->SetValueBase(Value(3e9, Units::kGHz)));
    EXPECT_EQ(v.GetValue(), 6e9);
    Value::SetIntrinsicValue(Value::GetIntrinsicSlot("x"), 0.5);
    EXPECT_EQ(v.GetValue(), 6e9 + 0.5);
    EXPECT_EQ(freq->GetValue().GetValueText(), "3GHz");
    EXPECT_FALSE(Value::GetConstantVariable("pi")->SetValueBase(Value(3.0, Units::kNoUnits)));
    freq->SetValueBase(Value(0.0, Units::kNoUnits));
    Value::SetIntrinsicValue(Value::GetIntrinsicSlot("x"), 0.0);
    EXPECT_EQ(Value::GetIntrinsicVariables().front(), freq);
}

TEST(ValueMessages, FailedEvaluationsPostAnErrorToTheThreadsMessageManager)
{
    RecordingMessageManager recorder;
    MessageManagerScope scope(recorder);
    VariableNameSpace ns;
    auto a = Variable::Create("a", "1", Units::kNoUnits);
    ns.AddVariable(a);
    Value v("a*2", Units::kNoUnits);
    ASSERT_TRUE(a->SetValueText("v_missing_dataset_free + 1") == false);
    ASSERT_TRUE(a->SetValueText("a+1")); // a refers to itself
    EXPECT_EQ(v.GetValue(), 0.0);
    ASSERT_EQ(recorder.Count(), 1u);
    MessageRecord r = recorder.Records()[0];
    EXPECT_EQ(r.severity, kErrorMessage);
    EXPECT_EQ(r.group, 2);
    EXPECT_EQ(r.textId, 101);
    ASSERT_EQ(r.args.size(), 2u);
    EXPECT_EQ(r.args[0], "a*2");
    EXPECT_NE(r.args[1].find("'a'"), std::string::npos);
    {
        ValueErrorPostingDisabler quiet;
        v.GetValue();
        EXPECT_FALSE(v.IsValid());
    }
    EXPECT_EQ(recorder.Count(), 1u);
}

TEST(ValueFunctions, FunctionTableNames)
{
    EXPECT_EQ(Value::GetFunctionName(static_cast<int>(val::FunctionId::kDB)), "dB");
    EXPECT_EQ(Value::GetFunctionName(17), "im");
    EXPECT_EQ(Value::GetFunctionName(26), "re");
    EXPECT_EQ(Value::GetFunctionName(22), "mag");
    EXPECT_EQ(Value::GetFunctionName(0), "");
    EXPECT_EQ(Value::GetFunctionName(1000), "");
}

} // namespace
