// A complete adaptive sweep of one range (propose, solve analytically, add, estimate) for
// n = 2, 4 and 8 ports, and the evaluation of the interpolated S matrix afterwards.
// Counter: points (samples the sweep needed). Time per iteration is one whole sweep, or one
// interpolated n x n matrix.
#include "sparamlib/CQuexAdaptiveInterp.h"

#include <benchmark/benchmark.h>

#include <cmath>

using sparam::Complex;
using sparam::ComplexMatrix;

namespace
{
// n ports coupled through two resonances and a delay; entry (i, j) is shifted per pair.
ComplexMatrix Response(double f, int n)
{
    ComplexMatrix S(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            const double f1 = (1.5 + 0.05 * i) * 1e9, f2 = (2.4 + 0.03 * j) * 1e9;
            const Complex s1(0.0, f / f1), s2(0.0, f / f2);
            const Complex r1 = Complex(0.9) / (Complex(1.0) + (s1 + Complex(1.0) / s1) * 12.0);
            const Complex r2 = Complex(0.9) / (Complex(1.0) + (s2 + Complex(1.0) / s2) * 18.0);
            const double ph = (1.5 + 0.1 * (i + j)) * f / 1e9;
            S[i][j] =
                (i == j ? Complex(1.0) - r1 * r2 : r1 * r2) * Complex(std::cos(ph), -std::sin(ph)) * 0.7;
        }
    return S;
}

int RunSweep(CQuexAdaptiveInterp& a, int n)
{
    double f = 0, spacing = 0;
    int code = a.getNextFrequency(f, spacing, false);
    while (code == 2)
    {
        const ComplexMatrix S = Response(f, n);
        a.addMatrixData(kSMatrix, f, &S);
        a.candidateFreq = f / a.freqScale;
        code = a.getNextFrequency(f, spacing, false);
    }
    return code;
}
} // namespace

static void BM_AdaptiveSweep(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    int points = 0;
    for (auto _ : state)
    {
        CQuexAdaptiveInterp a(1e9, 3e9, n, 1e-3, 60, 0, false, nullptr, 1);
        benchmark::DoNotOptimize(RunSweep(a, n));
        points = a.getNumFrequencies();
    }
    state.counters["points"] = points;
}
BENCHMARK(BM_AdaptiveSweep)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

static void BM_InterpolatedEvaluation(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CQuexAdaptiveInterp a(1e9, 3e9, n, 1e-3, 60, 0, false, nullptr, 1);
    RunSweep(a, n);
    double f = 1e9;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a.getInterpolatedData(kSMatrix, f).matrix);
        f = f < 3e9 ? f + 1.7e6 : 1e9;
    }
    state.counters["points"] = a.getNumFrequencies();
}
BENCHMARK(BM_InterpolatedEvaluation)->Arg(2)->Arg(4)->Arg(8);
