// libFuzzer target for the design road as qxsimdata runs it: a design file is parsed, read into
// the simulation-data managers, validated and written back through them; the written design is
// read into fresh managers and written again. Any input must be refused or take this road
// without a crash, a hang or an assertion, and both writes must be identical.
// Seeds: the bundled examples (examples/).

#include "basekit/diag/Assert.h"
#include "basekit/io/CBlock.h"
#include "basekit/msg/RecordingMessageManager.h"
#include "designdata/design/CSimDataSession.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

AString WriteThroughManagers(const io::CBlock& design, bool validate)
{
    CSimDataSession session;
    const io::ReadError read = session.Read(design);
    if (validate && read != io::kMissing)
    {
        const bool valid = session.Validate();
        static_cast<void>(valid); // findings are the road's output; only crashes matter here
    }
    return session.Write().ToText();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    io::CBlockParseLimits limits;
    limits.maxStringLength = 1u << 16;
    limits.maxDepth = 64;
    io::CBlock design;
    if (!io::CBlock::FromText(text, design, nullptr, limits) || !design.FindBlock("SimData"))
        return 0;

    RecordingMessageManager messages;
    MessageManagerScope scope(messages);
    diag::AssertionCapture asserts;
    const AString first = WriteThroughManagers(design, true);
    io::CBlock again;
    Check(io::CBlock::FromText(first, again, nullptr, limits));
    const AString second = WriteThroughManagers(again, false);
    Check(first == second);
    // An assertion is never the answer to outside input.
    Check(asserts.Empty());
    return 0;
}
