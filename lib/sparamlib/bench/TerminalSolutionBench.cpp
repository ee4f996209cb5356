// Terminal point conversions (S -> Y, Y -> S, S -> Z with coupled 4-terminal port blocks, the
// block functions computed afresh for every point as for a point just read) at n = 16, 64, 256,
// and interpolated requests of a solution of 50 solved points at n = 64 through the Neville
// visitor, modal and terminal. BM_Scattering50Forms is the conversion of the 50 solved points
// that every request repeated before the solution kept those forms.
#include "sparamlib/AdmittanceScatteringConversion.h"
#include "sparamlib/CNetworkModalSolution.h"
#include "sparamlib/CNetworkTerminalSolution.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
ComplexMatrix SmallS(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ComplexMatrix m(n, n);
    const double scale = 0.5 / n;
    for (auto& e : m)
        e = Complex(scale * u(rng), scale * u(rng));
    for (int i = 0; i < n; ++i)
        m[i][i] += Complex(0.2, 0.1);
    return m;
}

std::vector<AString> PortNames(int ports)
{
    std::vector<AString> names;
    for (int i = 0; i < ports; ++i)
        names.push_back(AString("P") + AString(std::to_string(i)));
    return names;
}

// Ports of 4 terminals; ~50-ohm blocks with couplings, propagation blocks.
std::unique_ptr<CNetworkTerminalSolution> TerminalSolution(int n)
{
    return std::make_unique<CNetworkTerminalSolution>(PortNames(n / 4), std::vector<int>(n / 4, 4),
                                                      std::vector<AString>{});
}

bool FillPortData(CNetworkTerminalData& p, int n, double scale)
{
    bool ok = true;
    for (int b = 0; b < n / 4; ++b)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                const int r = 4 * b + i, c = 4 * b + j;
                ok = p.SetPortImpedanceElement(r, c,
                                               i == j ? Complex(50.0 * scale, 1.0) : Complex(5.0, 0.2)) &&
                     ok;
                ok = p.SetGammaElement(r, c, i == j ? Complex(0.1, 20.0 * scale) : Complex(0.01, 1.0)) && ok;
            }
    return ok;
}

template <class Convert> void ConvertPoint(benchmark::State& state, bool fromY, Convert convert)
{
    const int n = static_cast<int>(state.range(0));
    auto sol = TerminalSolution(n);
    std::mt19937 rng(1);
    CNetworkTerminalData base(sol.get(), 1e9);
    ComplexMatrix S = SmallS(n, rng);
    base.SetSMatrix(&S, true);
    if (!FillPortData(base, n, 1.0))
    {
        state.SkipWithError("port data not stored");
        return;
    }
    if (fromY)
    {
        ComplexMatrix Y = *base.GetYMatrix(true);
        base.SetSMatrix(nullptr);
        base.SetYMatrix(&Y, true);
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        CNetworkTerminalData p(base); // block functions not cached in the copy
        state.ResumeTiming();
        benchmark::DoNotOptimize(convert(p));
    }
}

void BM_TerminalSToY(benchmark::State& state)
{
    ConvertPoint(state, false, [](CNetworkTerminalData& p) { return p.GetYMatrix(true); });
}
void BM_TerminalYToS(benchmark::State& state)
{
    ConvertPoint(state, true, [](CNetworkTerminalData& p) { return p.GetSMatrix(true); });
}
void BM_TerminalSToZ(benchmark::State& state)
{
    ConvertPoint(state, false, [](CNetworkTerminalData& p) { return p.GetZMatrix(true); });
}

constexpr int kSolved = 50;
constexpr int kRequestSize = 64;

bool FillSolution(CNetworkDataSolution& s, bool terminal)
{
    std::mt19937 rng(2);
    for (int k = 0; k < kSolved; ++k)
    {
        const double f = 1e9 + 1e8 * k;
        CNetworkData* p = s.GetOrCreateData(f);
        ComplexMatrix S = SmallS(kRequestSize, rng);
        p->SetSMatrix(&S, true);
        if (terminal)
        {
            if (!FillPortData(static_cast<CNetworkTerminalData&>(*p), kRequestSize, 1.0 + 0.01 * k))
                return false;
        }
        else
        {
            auto& m = static_cast<CNetworkModalData&>(*p);
            ComplexVector zo(kRequestSize, Complex(50.0 + 0.1 * k, 1.0)),
                g(kRequestSize, Complex(0.1, 20.0 + k));
            m.SetPortImpedanceVector(&zo, true);
            m.SetGammaVector(&g, true);
        }
        p->GetYMatrix(true);
    }
    s.SetSolutionType(CNetworkDataSolution::kInterpolateNeville);
    return true;
}

// One new interpolated point per iteration (the kept points are dropped, untimed).
void Requests(benchmark::State& state, CNetworkDataSolution& s)
{
    int i = 0;
    for (auto _ : state)
    {
        const double f = 1.05e9 + 1e6 * (i++ % 4000);
        benchmark::DoNotOptimize(s.GetPostprocessedData(f, 0.0, true, true));
        state.PauseTiming();
        s.ClearInterpolatedData();
        state.ResumeTiming();
    }
}

void BM_NevilleRequestModal(benchmark::State& state)
{
    auto s =
        std::make_unique<CNetworkModalSolution>(PortNames(kRequestSize), std::vector<int>(kRequestSize, 1));
    if (!FillSolution(*s, false))
        return state.SkipWithError("solution not filled");
    Requests(state, *s);
}

void BM_NevilleRequestTerminal(benchmark::State& state)
{
    auto s = TerminalSolution(kRequestSize);
    if (!FillSolution(*s, true))
        return state.SkipWithError("solution not filled");
    Requests(state, *s);
}

void BM_Scattering50Forms(benchmark::State& state)
{
    auto s = TerminalSolution(kRequestSize);
    if (!FillSolution(*s, true))
        return state.SkipWithError("solution not filled");
    std::vector<ComplexMatrix> ys;
    for (auto it = s->FrequencyMapBegin(); it != s->FrequencyMapEnd(); ++it)
        ys.push_back(*it->second->GetYMatrix(false));
    ComplexMatrix out;
    for (auto _ : state)
        for (const ComplexMatrix& y : ys)
        {
            if (ConvertYMatrixToSMatrix(y, out) != 0)
                return state.SkipWithError("conversion failed");
            benchmark::DoNotOptimize(out.data());
        }
}
} // namespace

BENCHMARK(BM_TerminalSToY)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerminalYToS)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerminalSToZ)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NevilleRequestModal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NevilleRequestTerminal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scattering50Forms)->Unit(benchmark::kMillisecond);
