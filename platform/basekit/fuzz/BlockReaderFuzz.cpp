// libFuzzer target for the block reader: any input must parse or fail with a message, never
// crash or hang; whatever parses must write and read back stably, and every finite number it
// holds must read back finite and within the written precision.

#include "basekit/io/CBlock.h"
#include "basekit/io/TokenStream.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Every number of the tree in order (integers and doubles), as double.
void CollectNumbers(const io::CScalar& s, std::vector<double>& out)
{
    double d = 0;
    if (s.IsNumber() && s.ToDouble(d))
        out.push_back(d);
}

void CollectNumbers(const io::CBlock_item& item, std::vector<double>& out)
{
    if (const io::CBlock_value* v = item.AsValue())
        CollectNumbers(v->GetValue(), out);
    else if (const io::CBlock_vec* vec = item.AsVec())
    {
        for (const io::CScalar& s : vec->GetValues())
            CollectNumbers(s, out);
    }
    else if (const io::CBlock_func* f = item.AsFunc())
    {
        for (const io::CBlock_item& a : *f)
            CollectNumbers(a, out);
    }
    else if (const io::CBlock* b = item.AsBlock())
    {
        for (const io::CBlock_item& i : *b)
            CollectNumbers(i, out);
    }
}

// Written with 15 significant digits and read back: finite stays finite, and the value moves
// by at most one unit of the last digit.
void CheckWithinPrecision(const io::CBlock& written, const io::CBlock& read)
{
    std::vector<double> a;
    std::vector<double> b;
    CollectNumbers(written, a);
    CollectNumbers(read, b);
    Check(a.size() == b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (!std::isfinite(a[i]))
            continue;
        Check(std::isfinite(b[i]));
        Check(std::fabs(b[i] - a[i]) <= std::fabs(a[i]) * 1e-14 + std::numeric_limits<double>::denorm_min());
    }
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
        CheckWithinPrecision(block, b3);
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
