// Fuzz target of the value parser, evaluator and text generator: any text must give a value or a
// clear error, never a crash, hang or unbounded recursion; texts that parse must regenerate into
// texts that parse again; the compiled program of a value computes what its tree computes.

#include "basekit/value/DatasetManager.h"
#include "basekit/value/Value.h"
#include "basekit/value/ValueTextGenerator.h"
#include "basekit/value/Variable.h"
#include "basekit/value/VariableNameSpace.h"
#include "basekit/value/VariableValues.h"
#include "value/ValueProgram.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{

struct Environment
{
    Environment() : nameSpace(std::make_unique<VariableNameSpace>())
    {
        Value::DisablePostingErrorMessages(true);
        Value::SetErrorReceiver([](const AString&, const AString&) {});
        datasets.AddDataset("ds1", {{0, 1}, {1, 2}, {2, 0}});
        nameSpace->AddDatasetServer(&datasets);
        a = Variable::Create("a", "2mm", Units::kNoUnits);
        nameSpace->AddVariable(a);
        b = Variable::Create("$b", "a*3+Freq", Units::kNoUnits);
        nameSpace->AddVariable(b);
        // A cycle among the variables: a = $b + 1 once $b exists.
        c = Variable::Create("c", "1", Units::kNoUnits);
        nameSpace->AddVariable(c);
        d = Variable::Create("d", "c+1", Units::kNoUnits);
        nameSpace->AddVariable(d);
        c->SetValueText("d*2");
    }
    DatasetManager datasets{"fuzz"};
    std::unique_ptr<VariableNameSpace> nameSpace;
    std::shared_ptr<Variable> a, b, c, d;
};

bool SameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The program and the tree agree: the same failure, or bit-equal numbers (NaN alike).
void CheckProgram(const Value& v)
{
    const std::shared_ptr<const ValueBase> root(std::shared_ptr<const ValueBase>(), v.GetValueBase());
    const auto program = val::detail::ValueProgram::Compile(root);
    if (!program)
        return;
    val::EvalContext byProgram;
    val::EvalContext byTree;
    const val::Number p = program->Run(byProgram);
    const val::Number t = root->Evaluate(byTree);
    if (byProgram.failed != byTree.failed)
        std::abort();
    if (!byTree.failed && (!SameNumber(p.re, t.re) || !SameNumber(p.im, t.im)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Environment env;
    AString text(reinterpret_cast<const char*>(data), size);
    Value v(Units::kNoUnits);
    if (v.SetValueText(text, size % 2 ? Units::kMm : Units::kNoUnits))
    {
        (void)v.GetComplexValue();
        CheckProgram(v);
        (void)v.IsConstant();
        (void)v.GetUnitType();
        (void)v.GetParameterType();
        std::vector<Variable*> vars;
        v.GetReferencedVariables(vars, true);
        DatasetReferenceMap ds;
        v.GetReferencedDatasets(ds);
        SimpleValueTextGeneratorStrategy plain;
        AString regenerated = ValueTextGenerator(v, plain).GetNewValueText();
        Value again(Units::kNoUnits);
        if (!again.SetValueText(regenerated, Units::kNoUnits))
            std::abort(); // a regenerated text must parse
        (void)again.GetComplexValue();
    }
    VariableValues values;
    VariableValues::ResolveVariationKey(values, text, nullptr, true);
    (void)values.GetVariationKey();
    return 0;
}
