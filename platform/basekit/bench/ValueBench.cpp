// Evaluation speed of values: the per-node expression of field post-processing, evaluated with
// changing intrinsic variables.

#include "basekit/value/Value.h"
#include "basekit/value/Variable.h"
#include "basekit/value/VariableNameSpace.h"
#include "basekit/value/VariableValues.h"

#include <benchmark/benchmark.h>

namespace
{

const char* const kExpression = "sqrt(X*X+Y*Y)*2mm + if(Freq>1GHz, 1, 0)";

// A million evaluations per benchmark iteration, X, Y and Freq changing before each one.
void BM_EvaluateMillionWithChangingIntrinsics(benchmark::State& state)
{
    Value v(kExpression, Units::kNoUnits);
    const int x = Value::GetIntrinsicSlot(val::kIntrinsicX);
    const int y = Value::GetIntrinsicSlot(val::kIntrinsicY);
    const int f = Value::GetIntrinsicSlot(val::kIntrinsicFreq);
    constexpr int kCount = 1000000;
    double sum = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            Value::SetIntrinsicValue(x, i * 1e-6);
            Value::SetIntrinsicValue(y, 1.0 - i * 1e-6);
            Value::SetIntrinsicValue(f, (i & 1) ? 2e9 : 0.5e9);
            sum += v.GetValue();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["ns_per_eval"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EvaluateMillionWithChangingIntrinsics)->Unit(benchmark::kMillisecond);

// One evaluation per iteration through the intrinsic variables' own setter.
void BM_EvaluateThroughVariableSetter(benchmark::State& state)
{
    Value v(kExpression, Units::kNoUnits);
    Variable* x = Value::GetIntrinsicVariable(val::kIntrinsicX);
    double i = 0.0;
    for (auto _ : state)
    {
        x->SetValueBase(Value(i * 1e-6, Units::kNoUnits));
        benchmark::DoNotOptimize(v.GetValue());
        i += 1.0;
    }
}
BENCHMARK(BM_EvaluateThroughVariableSetter);

// The same expression with a variation context in force (design variables looked up by name).
void BM_EvaluateWithVariableValuesContext(benchmark::State& state)
{
    VariableNameSpace ns;
    auto r = Variable::Create("r0", "1mm", Units::kNoUnits);
    ns.AddVariable(r);
    Value v("sqrt(X*X+Y*Y)*r0 + if(Freq>1GHz, 1, 0)", Units::kNoUnits);
    VariableValues variation;
    variation.AddVariableValue(r.get(), Value("2mm", Units::kNoUnits));
    VariableValuesContext ctx(variation);
    for (auto _ : state)
        benchmark::DoNotOptimize(v.GetValue());
}
BENCHMARK(BM_EvaluateWithVariableValuesContext);

void BM_Parse(benchmark::State& state)
{
    for (auto _ : state)
    {
        Value v(kExpression, Units::kNoUnits);
        benchmark::DoNotOptimize(v.IsConstant());
    }
}
BENCHMARK(BM_Parse);

} // namespace
