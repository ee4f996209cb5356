// Expression evaluation against a peer: a table of small expressions over the intrinsic
// variables X, Y and Z (arithmetic, functions, conditionals, units, complex), each evaluated by
// our values and, written in the peer's syntax with the same result, by the peer. X, Y and Z
// change before every evaluation. "ns_ours" and "ns_peer" are nanoseconds per evaluation,
// "ratio" ours / peer (below 1.0: faster than the peer); BM_GeometricMean gives the geometric
// mean of the ratios over the whole table.

#include "basekit/value/Value.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#ifdef QX_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace
{

struct Expression
{
    const char* ours;
    const char* peer; // the same computation in the peer's syntax
};

const Expression kTable[] = {
    {"sqrt(X*X+Y*Y+Z*Z)", "sqrt(X*X+Y*Y+Z*Z)"},
    {"X*Y + Y*Z + Z*X - 2.5", "X*Y + Y*Z + Z*X - 2.5"},
    {"(X+1)/(Y+2) - Z/3", "(X+1)/(Y+2) - Z/3"},
    {"X^3 - 2*X^2 + X - 1", "X^3 - 2*X^2 + X - 1"},
    {"sin(X)*cos(Y) + exp(-Z)", "sin(X)*cos(Y) + exp(-Z)"},
    {"pow(X, 2) + atan2(Y, Z+2)", "X^2 + atan2(Y, Z+2)"},
    {"if(X > 0.5, Y, Z)", "X > 0.5 ? Y : Z"},
    {"if(X < Y && Y < Z, 1, 0) + ln(X+2)", "(X < Y && Y < Z ? 1 : 0) + ln(X+2)"},
    {"X*2mm + Y*1um - Z*3cm", "X*0.002 + Y*1e-6 - Z*0.03"},
    {"mag(X + 1j*Y)", "sqrt(X*X+Y*Y)"},
    {"re((X + 1j*Y)*(Y - 1j*X))", "2*X*Y"},
};
constexpr int kTableSize = static_cast<int>(sizeof kTable / sizeof kTable[0]);

// Evaluates the table entry count times through both; answers (ours, peer) seconds.
struct Timing
{
    double ours = 0;
    double peer = 0;
};

class Evaluator
{
public:
    explicit Evaluator(const Expression& e)
        : m_Value(e.ours, Units::kNoUnits), m_X(Value::GetIntrinsicSlot(val::kIntrinsicX)),
          m_Y(Value::GetIntrinsicSlot(val::kIntrinsicY)), m_Z(Value::GetIntrinsicSlot(val::kIntrinsicZ))
    {
#ifdef QX_HAVE_MUPARSER
        m_Parser.DefineVar("X", &m_PX);
        m_Parser.DefineVar("Y", &m_PY);
        m_Parser.DefineVar("Z", &m_PZ);
        m_Parser.SetExpr(e.peer);
#endif
        // Both agree before anything is timed.
        Set(0.3, 0.7, 1.1);
        const double a = m_Value.GetValue();
        const double b = Peer();
        if (!(std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(a))))
        {
            std::fprintf(stderr, "'%s' = %.17g but '%s' = %.17g\n", e.ours, a, e.peer, b);
            throw std::runtime_error("the table's expressions disagree");
        }
    }

    void Set(double x, double y, double z)
    {
        Value::SetIntrinsicValue(m_X, x);
        Value::SetIntrinsicValue(m_Y, y);
        Value::SetIntrinsicValue(m_Z, z);
        m_PX = x;
        m_PY = y;
        m_PZ = z;
    }
    double Ours() const
    {
        return m_Value.GetValue();
    }
    double Peer() const
    {
#ifdef QX_HAVE_MUPARSER
        return m_Parser.Eval();
#else
        return m_Value.GetValue();
#endif
    }

    Timing Run(int count)
    {
        using Clock = std::chrono::steady_clock;
        double sum = 0;
        const auto t0 = Clock::now();
        for (int i = 0; i < count; ++i)
        {
            Value::SetIntrinsicValue(m_X, i * 1e-6);
            Value::SetIntrinsicValue(m_Y, 1.0 - i * 1e-6);
            Value::SetIntrinsicValue(m_Z, (i & 1) ? 0.25 : 0.75);
            sum += Ours();
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < count; ++i)
        {
            m_PX = i * 1e-6;
            m_PY = 1.0 - i * 1e-6;
            m_PZ = (i & 1) ? 0.25 : 0.75;
            sum += Peer();
        }
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(sum);
        return {std::chrono::duration<double>(t1 - t0).count(),
                std::chrono::duration<double>(t2 - t1).count()};
    }

private:
    Value m_Value;
    int m_X;
    int m_Y;
    int m_Z;
    double m_PX = 0;
    double m_PY = 0;
    double m_PZ = 0;
#ifdef QX_HAVE_MUPARSER
    mu::Parser m_Parser;
#endif
};

constexpr int kEvaluations = 200000;

void BM_Expression(benchmark::State& state)
{
    const Expression& e = kTable[state.range(0)];
    Evaluator evaluator(e);
    Timing total;
    for (auto _ : state)
    {
        const Timing t = evaluator.Run(kEvaluations);
        total.ours += t.ours;
        total.peer += t.peer;
    }
    const double n = static_cast<double>(state.iterations()) * kEvaluations;
    state.counters["ns_ours"] = total.ours / n * 1e9;
    state.counters["ns_peer"] = total.peer / n * 1e9;
    state.counters["ratio"] = total.ours / total.peer;
    state.SetLabel(e.ours);
}
BENCHMARK(BM_Expression)->DenseRange(0, kTableSize - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GeometricMean(benchmark::State& state)
{
    double logSum = 0;
    int count = 0;
    for (auto _ : state)
    {
        for (const Expression& e : kTable)
        {
            Evaluator evaluator(e);
            const Timing t = evaluator.Run(kEvaluations);
            logSum += std::log(t.ours / t.peer);
            ++count;
        }
    }
    state.counters["ratio"] = std::exp(logSum / count);
}
BENCHMARK(BM_GeometricMean)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
