// Conversion of unmatched terminal matrices (runs on every point of every solution read) and
// the terminal de-embedding transform, at n = 16, 64, 256 entries. Each iteration converts a
// fresh copy of an unmatched point (the copy is not timed). Time is per point.
#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CQuexModalData.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
struct Data
{
    std::unique_ptr<CNetworkModalSolution> solution;
    std::unique_ptr<CQuexModalData> point;
};

ComplexMatrix NearIdentity(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ComplexMatrix m(n, n);
    const double scale = 0.3 / std::sqrt(double(n));
    for (auto& e : m)
        e = Complex(scale * u(rng), scale * u(rng));
    for (int i = 0; i < n; ++i)
        m[i][i] += Complex(1.0);
    return m;
}

// Ports of 4 modes each (n / 4 ports), an unmatched point with S, Zo, Gamma, T and P.
Data Make(int n)
{
    Data d;
    std::vector<AString> names;
    for (int i = 0; i < n / 4; ++i)
        names.push_back(AString("P") + AString(std::to_string(i)));
    d.solution = std::make_unique<CNetworkModalSolution>(names, std::vector<int>(names.size(), 4));
    d.point = std::make_unique<CQuexModalData>(d.solution.get(), 1e9);
    std::mt19937 rng(42);
    ComplexMatrix S = NearIdentity(n, rng), T = NearIdentity(n, rng), P = NearIdentity(n, rng);
    for (auto& e : S)
        e = e * 0.3;
    ComplexVector zo(n), g(n);
    for (int i = 0; i < n; ++i)
    {
        zo[i] = Complex(50.0, 0.1 * i);
        g[i] = Complex(0.01 * i, 20.0 + i);
    }
    d.point->SetSMatrix(&S, true);
    d.point->SetPortImpedanceVector(&zo, true);
    d.point->SetGammaVector(&g, true);
    d.point->SetTerminalTMatrix(&T, true);
    d.point->SetTerminalPMatrix(&P, true);
    return d;
}

void BM_ConvertFromUnmatchedTerminalMatrices(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Data d = Make(n);
    for (auto _ : state)
    {
        state.PauseTiming();
        CQuexModalData p(*d.point);
        state.ResumeTiming();
        p.ConvertFromUnmatchedTerminalMatrices();
        benchmark::DoNotOptimize(p.GetTerminalGammaMatrix());
    }
}

void BM_TerminalDeembedTransform(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Data d = Make(n);
    d.point->ConvertFromUnmatchedTerminalMatrices();
    TNT::Vector<double> dist(n, 0.01);
    ComplexMatrix Q;
    for (auto _ : state)
    {
        d.point->ComputeDeembedTransform(dist, Q);
        benchmark::DoNotOptimize(Q.data());
    }
}
} // namespace

BENCHMARK(BM_ConvertFromUnmatchedTerminalMatrices)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerminalDeembedTransform)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
