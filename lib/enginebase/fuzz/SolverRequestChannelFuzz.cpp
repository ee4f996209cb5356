// Feeds arbitrary bytes, in pieces, to the request channel's line splitter and checks every line
// as the channel does with what a solver program writes.
#include "enginebase/SolverRequestChannel.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t step = 1 + data[0] % 61; // the first byte chooses the piece size
    ++data;
    --size;
    SolverRequestChannel channel;
    std::vector<AString> lines;
    for (size_t at = 0; at < size; at += step)
    {
        const size_t n = size - at < step ? size - at : step;
        channel.Feed(reinterpret_cast<const char*>(data + at), n, lines);
    }
    for (const AString& line : lines)
    {
        char kind = 0;
        AString body;
        if (SolverRequestChannel::SplitLine(line, kind, body) && kind != '?' && kind != '!')
            __builtin_trap();
    }
    return 0;
}
