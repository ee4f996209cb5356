// The compiled program of a value computes what its tree computes: the same numbers (bit for
// bit, complex results included) and the same failures, over both branches of conditionals,
// short-circuits, units, variables, datasets and results that leave the real numbers.
#include "value/ValueProgram.h"
#include "basekit/value/DatasetManager.h"
#include "basekit/value/Value.h"
#include "basekit/value/Variable.h"
#include "basekit/value/VariableNameSpace.h"
#include "basekit/value/VariableValues.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class ValueProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = Value::SetErrorReceiver([](const AString&, const AString&) {});
        m_Datasets.AddDataset("ds1", {{0.0, 1.0}, {1.0, 3.0}});
        m_NameSpace.AddDatasetServer(&m_Datasets);
        m_W = Variable::Create("w", "2mm", Units::kNoUnits);
        m_NameSpace.AddVariable(m_W);
        m_NameSpace.AddVariable(Variable::Create("zc", "1+2j", Units::kNoUnits));
    }
    void TearDown() override
    {
        for (const char* name : {val::kIntrinsicX, val::kIntrinsicY, val::kIntrinsicZ})
            Value::SetIntrinsicValue(Value::GetIntrinsicSlot(name), 0.0);
        Value::SetErrorReceiver(m_Previous);
    }

    static void SetXYZ(double x, double y, double z)
    {
        Value::SetIntrinsicValue(Value::GetIntrinsicSlot(val::kIntrinsicX), x);
        Value::SetIntrinsicValue(Value::GetIntrinsicSlot(val::kIntrinsicY), y);
        Value::SetIntrinsicValue(Value::GetIntrinsicSlot(val::kIntrinsicZ), z);
    }

    DatasetManager m_Datasets{"Datasets"};
    VariableNameSpace m_NameSpace;
    Value::ErrorReceiver m_Previous;
    std::shared_ptr<Variable> m_W;
};

void ExpectSame(double a, double b)
{
    if (std::isnan(a))
        EXPECT_TRUE(std::isnan(b));
    else
        EXPECT_EQ(a, b);
}

TEST_F(ValueProgramTest, AgreesWithTheTree)
{
    const char* texts[] = {
        "sqrt(X*X+Y*Y+Z*Z)",
        "X*Y + Y*Z + Z*X - 2.5",
        "(X+1)/(Y+2) - Z/3 % 2",
        "X^3 - 2*X^2 + X - 1",
        "(-X)^0.5 + (-8)^(1/3)", // complex powers
        "sqrt(-X) + ln(-Y) + asin(2*Y) + acosh(X)",
        "sin(X)*cos(Y) + exp(-Z) + atan2(Y, Z) + pow(X, Y)",
        "if(X > 0.5, Y, Z)*X", // a slot right after the jump target
        "if(X > 0.5, if(Y < Z, 1, 2), 3) + X*Y",
        "X < Y && Y < Z || !X",
        "(X > 0.5 && 1/0) + (0 || Z)",
        "X*2mm + Y*1um - Z*3cm",
        "(X+1)mm + 5cel",
        "mag(X + 1j*Y) + re((X + 1j*Y)*(Y - 1j*X)) + im(zc*X)",
        "w*X + w^2 + zc",
        "pwl(ds1, X) + min(X, Y, Z) + max(X, 2) + avg(Y, Z)",
        "X/0 - Y/0",
        "0/0*X",
        "db(X + 1j) + int(X*7.5) + nint(-Y*3.5) + sgn(Z - 1)",
    };
    const double points[][3] = {{0.7, 0.2, 1.1}, {0.3, 0.9, 0.6}, {0.0, 0.0, 0.0}, {2.5, -1.5, 0.5}};
    for (const char* text : texts)
    {
        Value v(text, Units::kNoUnits);
        ASSERT_TRUE(v.GetValueBase() != nullptr) << text << ": " << v.GetLastParseError();
        const std::shared_ptr<const ValueBase> root(std::shared_ptr<const ValueBase>(), v.GetValueBase());
        const auto program = val::detail::ValueProgram::Compile(root);
        ASSERT_TRUE(program) << text;
        for (const auto& p : points)
        {
            SetXYZ(p[0], p[1], p[2]);
            SCOPED_TRACE(::testing::Message() << text << " at X=" << p[0] << " Y=" << p[1] << " Z=" << p[2]);
            val::EvalContext byProgram;
            val::EvalContext byTree;
            const val::Number a = program->Run(byProgram);
            const val::Number b = root->Evaluate(byTree);
            ASSERT_EQ(byProgram.failed, byTree.failed);
            EXPECT_EQ(byProgram.message, byTree.message);
            if (!byTree.failed)
            {
                ExpectSame(a.re, b.re);
                ExpectSame(a.im, b.im);
            }
        }
    }
}

TEST_F(ValueProgramTest, ValuesEvaluateThroughTheirProgramWithoutAContext)
{
    Value v("if(X > 1, X*Y, sqrt(-Y))", Units::kNoUnits);
    SetXYZ(2.0, 3.0, 0.0);
    EXPECT_EQ(v.GetValue(), 6.0);
    SetXYZ(0.0, 4.0, 0.0);
    EXPECT_EQ(v.GetComplexValue(), std::complex<double>(0.0, 2.0));

    // Within a variable-values context the tree is evaluated (the context may give X a value).
    Value withVariable("w*X + 1", Units::kNoUnits);
    SetXYZ(3.0, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(withVariable.GetValue(), 0.006 + 1);
    VariableValues variation;
    variation.AddVariableValue(m_W.get(), Value("1mm", Units::kNoUnits));
    {
        VariableValuesContext ctx(variation);
        EXPECT_DOUBLE_EQ(withVariable.GetValue(), 0.003 + 1);
    }
    EXPECT_DOUBLE_EQ(withVariable.GetValue(), 0.006 + 1);
}

} // namespace
