// libFuzzer target for network solution blocks read from result files and for the field
// solver's result stream: any text must read into a solution or be refused, never crash or
// hang; what reads must write, copy and answer lookups (interpolation and extrapolation
// included) safely.

#include "basekit/io/CBlock.h"
#include "basekit/io/TokenStream.h"
#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CQuexModalSolution.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    io::CBlockParseLimits limits;
    limits.maxStringLength = 1u << 16;
    {
        // The same text as a result stream ("Soln" then "freq" blocks).
        io::CToken_istring stream(text);
        stream.SetParseLimits(limits.maxDepth, limits.maxStringLength);
        CQuexModalSolution streamed;
        if (streamed.ReadFromStream(stream, 0x1FF, nullptr, nullptr, nullptr, false, true) == 0)
            streamed.GetPostprocessedData(streamed.GetLastSolvedFreq() * 0.5, 1e-5, true, false);
    }
    io::CBlock block;
    AString err;
    if (!io::CBlock::FromText(text, block, &err, limits))
        return 0;

    std::unique_ptr<CNetworkDataSolution> solution = CreateNetworkSolution(block);
    if (!solution)
        return 0;
    io::CBlock written("SolutionData");
    solution->WriteData(written, true);
    std::unique_ptr<CNetworkDataSolution> copy(solution->Clone());

    std::vector<double> frequencies;
    solution->GetFrequencies(frequencies, true);
    double low = 0.0, high = 0.0;
    solution->GetFrequencyRange(low, high);
    std::vector<double> probes = {0.0, low, (low + high) / 2, high, high * 1.5};
    for (size_t i = 0; i < frequencies.size() && i < 4; ++i)
        probes.push_back(frequencies[i]);
    for (double f : probes)
    {
        solution->GetPostprocessedData(f, 1e-5, true, false);
        copy->GetTerminalData(f, 1e-5, true);
    }
    if (auto* quex = dynamic_cast<CQuexModalSolution*>(copy.get()))
    {
        TNT::Vector<double> distances(static_cast<int>(quex->GetMatrixSize()), 0.01);
        quex->Deembed(distances, false, false);
    }
    return 0;
}
