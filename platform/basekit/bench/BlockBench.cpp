// Block text speed: reads and writes a ~50 MB block text (nested blocks, many numbers).

#include "basekit/io/CBlock.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{

// A project-like block: geometry parts with names, ids, flags, positions (function items),
// face lists (vector items) and meshes of doubles, until the text reaches targetBytes.
const io::CBlock& BigBlock(size_t targetBytes = 50u << 20)
{
    static const io::CBlock block = [&]
    {
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> real(-1e3, 1e3);
        io::CBlock top("Project");
        top.Add("Version", "2024.1");
        size_t bytes = 0;
        for (int part = 0; bytes < targetBytes; ++part)
        {
            io::CBlock& p = top.AddBlock("Part" + std::to_string(part));
            p.Add("ID", part);
            p.Add("Name", "Part name " + std::to_string(part));
            p.Add("Visible", (part % 2) == 0);
            p.Add("Transparency", real(rng));
            io::CBlock& geom = p.AddBlock("Geometry");
            for (int i = 0; i < 20; ++i)
                geom.AddFunc("Pos") << real(rng) << real(rng) << real(rng);
            io::CBlock_vec& faces = geom.AddVec("Faces");
            for (int i = 0; i < 50; ++i)
                faces << part * 100 + i;
            io::CBlock_vec& mesh = geom.AddVec("Mesh");
            for (int i = 0; i < 200; ++i)
                mesh << real(rng);
            io::CBlock_func& e = geom.AddFunc("Entry");
            e << part << "edge";
            e.Add("weight", real(rng));
            e.AddFunc("Nested") << 1 << 2 << 3;
            bytes += p.BinarySize();
        }
        return top;
    }();
    return block;
}

void BM_BlockWrite(benchmark::State& state)
{
    const io::CBlock& block = BigBlock();
    size_t bytes = 0;
    for (auto _ : state)
    {
        std::string text;
        text.reserve(64u << 20);
        io::WriteBlockText(text, block);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_BlockRead(benchmark::State& state)
{
    const AString text = BigBlock().ToText();
    for (auto _ : state)
    {
        io::CBlock block;
        AString err;
        if (!io::CBlock::FromText(text, block, &err))
            state.SkipWithError(err.c_str());
        benchmark::DoNotOptimize(block.Size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_BlockPackExact(benchmark::State& state)
{
    const io::CBlock& block = BigBlock();
    size_t bytes = 0;
    for (auto _ : state)
    {
        const AString text = block.Pack(io::kScientificFlag, 16);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

} // namespace

BENCHMARK(BM_BlockWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlockRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlockPackExact)->Unit(benchmark::kMillisecond)->UseRealTime();
