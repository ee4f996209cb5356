// Save, load and transfer of a network solution: a 64-port modal solution at 1,000
// frequencies written to and read from its "SolutionData" block, in memory and as text.
// Throughput counts the bytes of the text form (the file and transfer size); the raw matrix
// data is 1,000 x 64 x 64 x 16 bytes = 65.5 MB plus the port vectors.

#include "sparamlib/CNetworkModalSolution.h"

#include <benchmark/benchmark.h>

#include <random>

using sparam::Complex;

namespace
{
constexpr int kPorts = 64;
constexpr int kFrequencies = 1000;

const CNetworkModalSolution& Solution()
{
    static const CNetworkModalSolution sol = []
    {
        std::vector<AString> names;
        for (int i = 0; i < kPorts; ++i)
            names.push_back(AString("Port") + AString(std::to_string(i + 1)));
        CNetworkModalSolution s(names, std::vector<int>(kPorts, 1));
        s.SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
        std::mt19937_64 rng(1);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (int k = 0; k < kFrequencies; ++k)
        {
            auto* p = static_cast<CNetworkModalData*>(s.GetOrCreateData(1e8 + k * 1e7));
            sparam::ComplexMatrix S(kPorts, kPorts);
            for (int i = 0; i < kPorts; ++i)
            {
                p->SetPortImpedance(i, Complex(50.0 + u(rng), u(rng)));
                p->SetGamma(i, Complex(u(rng), 100.0 * u(rng)));
                for (int j = 0; j < kPorts; ++j)
                    S[i][j] = Complex(u(rng), u(rng));
            }
            p->SetSMatrix(&S, true);
        }
        return s;
    }();
    return sol;
}

const AString& Text()
{
    static const AString text = []
    {
        io::CBlock b("SolutionData");
        Solution().WriteData(b, false);
        return AString(b.ToText(io::DoubleFormat{0, 17}));
    }();
    return text;
}

void BM_WriteBlock(benchmark::State& state)
{
    const CNetworkModalSolution& sol = Solution();
    for (auto _ : state)
    {
        io::CBlock b("SolutionData");
        benchmark::DoNotOptimize(sol.WriteData(b, false));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Text().size()));
}
BENCHMARK(BM_WriteBlock)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteText(benchmark::State& state)
{
    const CNetworkModalSolution& sol = Solution();
    size_t bytes = 0;
    for (auto _ : state)
    {
        io::CBlock b("SolutionData");
        sol.WriteData(b, false);
        const AString text = b.ToText(io::DoubleFormat{0, 17});
        bytes += text.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["text_MB"] = static_cast<double>(Text().size()) / 1e6;
}
BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadBlock(benchmark::State& state)
{
    io::CBlock b;
    io::CBlock::FromText(Text(), b);
    for (auto _ : state)
    {
        CNetworkModalSolution sol;
        benchmark::DoNotOptimize(sol.Read(b));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Text().size()));
}
BENCHMARK(BM_ReadBlock)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadText(benchmark::State& state)
{
    const AString& text = Text();
    for (auto _ : state)
    {
        io::CBlock b;
        io::CBlock::FromText(text, b);
        std::unique_ptr<CNetworkDataSolution> sol = CreateNetworkSolution(b);
        benchmark::DoNotOptimize(sol.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
