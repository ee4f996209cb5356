// Feeds arbitrary bytes to the frame decoder in pieces and parses every complete payload as
// block text with the reader's limits, as a connection does with what a peer sends.
#include "rpcbridge/FrameCodec.h"

#include "basekit/io/CBlock.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the piece size, so that split headers and payloads are covered.
    const size_t step = 1 + data[0] % 97;
    ++data;
    --size;
    rpcbridge::FrameDecoder decoder(1u << 16);
    for (size_t at = 0; at < size; at += step)
    {
        if (decoder.Feed(data + at, std::min(step, size - at)) != rpcbridge::FrameStatus::kOk)
            break;
        while (decoder.HasFrame())
        {
            rpcbridge::Frame f = decoder.TakeFrame();
            if (f.payload.size() != f.header.payloadLength)
                __builtin_trap();
            io::CBlock block;
            (void)io::CBlock::FromText(f.payload, block, nullptr, io::CBlockParseLimits{});
        }
    }
    return 0;
}
