// S <-> Y <-> Z conversions, renormalisation and de-embedding of modal data points at
// n = 4, 16, 64, 256 ports over many frequencies (1000; 50 at n = 256, figures are per point).
// Counters: us_per_point (time per frequency point) and GFLOPs (nominal flops of the dense
// kernel: 32/3 n^3 real flops for an LU solve with n right-hand sides).
#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CNetworkModalData.h"
#include "sparamlib/Lapack.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
int Frequencies(int n)
{
    return n >= 256 ? 50 : 1000;
}

double SolveFlops(int n)
{
    return 32.0 / 3.0 * double(n) * n * n;
}

struct Data
{
    std::unique_ptr<CNetworkModalSolution> solution;
    std::vector<std::unique_ptr<CNetworkModalData>> points;
    ComplexVector newZ;
    TNT::Vector<double> distances;
};

Data Make(int n)
{
    Data d;
    std::vector<AString> names;
    for (int i = 0; i < n; ++i)
        names.push_back(AString("P") + AString(std::to_string(i)));
    d.solution = std::make_unique<CNetworkModalSolution>(names, std::vector<int>(static_cast<size_t>(n), 1));
    std::mt19937 rng(n);
    std::uniform_real_distribution<double> u(-1.0, 1.0), re(20.0, 80.0);
    for (int k = 0; k < Frequencies(n); ++k)
    {
        auto p = std::make_unique<CNetworkModalData>(d.solution.get(), 1e9 + 1e6 * k);
        ComplexMatrix s(n, n);
        double norm = 0;
        for (auto& e : s)
        {
            e = Complex(u(rng), u(rng));
            norm += e.Norm();
        }
        for (auto& e : s)
            e = e * (0.6 / std::sqrt(norm));
        ComplexVector zo(n), g(n);
        for (int i = 0; i < n; ++i)
        {
            zo[i] = Complex(re(rng), 10.0 * u(rng));
            g[i] = Complex(0.01, 1.0 + 0.1 * u(rng));
        }
        p->SetSMatrix(&s, true);
        p->SetPortImpedanceVector(&zo, true);
        p->SetGammaVector(&g, true);
        d.points.push_back(std::move(p));
    }
    d.newZ = ComplexVector(n, Complex(50.0));
    d.distances = TNT::Vector<double>(n, 0.01);
    return d;
}

Data& Cached(int n)
{
    static std::map<int, Data> cache;
    auto it = cache.find(n);
    if (it == cache.end())
        it = cache.emplace(n, Make(n)).first;
    return it->second;
}

void Report(benchmark::State& state, int n, double flopsPerPoint)
{
    const double points = double(state.iterations()) * Frequencies(n);
    state.counters["us_per_point"] =
        benchmark::Counter(points * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (flopsPerPoint > 0)
        state.counters["GFLOPs"] =
            benchmark::Counter(points * flopsPerPoint * 1e-9, benchmark::Counter::kIsRate);
}

void BM_SToY(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Data& d = Cached(n);
    for (auto _ : state)
        for (auto& p : d.points)
        {
            p->SetYMatrix(nullptr);
            benchmark::DoNotOptimize(p->GetYMatrix(true));
        }
    Report(state, n, SolveFlops(n));
}

void BM_SToZ(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Data& d = Cached(n);
    for (auto _ : state)
        for (auto& p : d.points)
        {
            p->SetZMatrix(nullptr);
            benchmark::DoNotOptimize(p->GetZMatrix(true));
        }
    Report(state, n, SolveFlops(n));
}

void BM_YToS(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Data& d = Cached(n);
    std::vector<std::unique_ptr<CNetworkModalData>> pts;
    for (auto& p : d.points)
    {
        auto q = std::make_unique<CNetworkModalData>(*p);
        q->GetYMatrix(true);
        q->SetSMatrix(nullptr);
        pts.push_back(std::move(q));
    }
    for (auto _ : state)
        for (auto& p : pts)
        {
            p->SetSMatrix(nullptr);
            benchmark::DoNotOptimize(p->GetSMatrix(true));
        }
    Report(state, n, SolveFlops(n));
}

void BM_ZToY(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Data& d = Cached(n);
    std::vector<std::unique_ptr<CNetworkModalData>> pts;
    for (auto& p : d.points)
    {
        auto q = std::make_unique<CNetworkModalData>(*p);
        q->GetZMatrix(true);
        q->SetSMatrix(nullptr);
        pts.push_back(std::move(q));
    }
    for (auto _ : state)
        for (auto& p : pts)
        {
            p->SetYMatrix(nullptr);
            benchmark::DoNotOptimize(p->GetYMatrix(true));
        }
    Report(state, n, SolveFlops(n));
}

// S -> Y (old references) -> S (new references): two solves.
void BM_Renormalize(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Data& d = Cached(n);
    for (auto _ : state)
        for (auto& p : d.points)
        {
            p->SetYMatrix(nullptr);
            benchmark::DoNotOptimize(p->Renormalize(d.newZ));
        }
    Report(state, n, 2 * SolveFlops(n));
}

// Points holding S only: an O(n^2) scaling.
void BM_DeembedS(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Data& d = Cached(n);
    for (auto& p : d.points)
    {
        p->SetYMatrix(nullptr);
        p->SetZMatrix(nullptr);
    }
    for (auto _ : state)
        for (auto& p : d.points)
            benchmark::DoNotOptimize(p->Deembed(d.distances, true, true));
    Report(state, n, 0);
}

// Points holding S, Y and Z: the scaling plus two recomputing solves.
void BM_DeembedSYZ(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Data& d = Cached(n);
    for (auto& p : d.points)
    {
        p->GetYMatrix(true);
        p->GetZMatrix(true);
    }
    for (auto _ : state)
        for (auto& p : d.points)
            benchmark::DoNotOptimize(p->Deembed(d.distances, true, true));
    for (auto& p : d.points)
    {
        p->SetYMatrix(nullptr);
        p->SetZMatrix(nullptr);
    }
    Report(state, n, 2 * SolveFlops(n));
}

// The LAPACK limit: zgetrf + zgetrs with n right-hand sides on ready column-major copies.
void BM_LapackSolveLimit(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Data& d = Cached(n);
    const size_t nn = size_t(n) * n;
    std::vector<sparam::lapack::cplx> a(nn), b(nn);
    std::vector<int> ipiv;
    for (auto _ : state)
        for (auto& p : d.points)
        {
            const auto* s = reinterpret_cast<const sparam::lapack::cplx*>(p->GetSMatrix()->data());
            std::memcpy(static_cast<void*>(a.data()), s, nn * sizeof(a[0]));
            std::memcpy(static_cast<void*>(b.data()), s, nn * sizeof(b[0]));
            for (int i = 0; i < n; ++i)
                a[size_t(i) * n + i] += 1.0;
            sparam::lapack::getrf(n, a.data(), ipiv);
            sparam::lapack::getrs('N', n, n, a.data(), ipiv, b.data());
            benchmark::DoNotOptimize(b.data());
        }
    Report(state, n, SolveFlops(n));
}

#define SIZES ->Arg(4)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_LapackSolveLimit) SIZES;
BENCHMARK(BM_SToY) SIZES;
BENCHMARK(BM_YToS) SIZES;
BENCHMARK(BM_SToZ) SIZES;
BENCHMARK(BM_ZToY) SIZES;
BENCHMARK(BM_Renormalize) SIZES;
BENCHMARK(BM_DeembedS) SIZES;
BENCHMARK(BM_DeembedSYZ) SIZES;
} // namespace
