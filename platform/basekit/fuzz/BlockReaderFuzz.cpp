// libFuzzer target for the block reader: any input must parse or fail with a message, never
// crash or hang; whatever parses must write and read back stably.

#include "basekit/io/CBlock.h"
#include "basekit/io/TokenStream.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    io::CBlockParseLimits limits;
    limits.maxStringLength = 1u << 20;

    io::CBlock block;
    AString err;
    if (!io::CBlock::FromText(text, block, &err, limits))
    {
        Check(!err.empty() && err.rfind("line ", 0) == 0 && block.Error());
    }
    else
    {
        // Exact form: reads back equal (kinds and bits) and writes the same text again.
        const io::DoubleFormat exact{io::kScientificFlag, 16};
        const AString t1 = block.ToText(exact);
        io::CBlock b2;
        Check(io::CBlock::FromText(t1, b2, &err, limits));
        Check(b2.IsEqual(block));
        Check(b2.ToText(exact) == t1);

        // Default form (%.15g): stable after one round.
        const AString d1 = block.ToText();
        io::CBlock b3;
        Check(io::CBlock::FromText(d1, b3, &err, limits));
        Check(b3.ToText() == d1);
        Check(b3.SizeOf(true).Sum() == block.SizeOf(true).Sum());
    }

    // The token reader over the same bytes.
    io::CDelimiter_grammar grammar;
    grammar.CommentCharSet("!#");
    io::CToken_istring in(text, grammar);
    AString token;
    double d = 0;
    for (int n = 0; n < 256 && !in.AtEof(); ++n)
    {
        if (in.AtNumber())
            in >> d;
        else
            in >> token;
        if (in.fail())
        {
            in.clear();
            in.NewLine();
        }
    }
    return 0;
}
