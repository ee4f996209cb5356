#pragma once
// The exchange of a position or direction as a named sub-block of a coordinate-system record:
// writing adds the sub-block (a failed write adds -2); reading a missing sub-block gives 2 and
// tells the caller to stop (false).

#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"

namespace geomio
{

template <class SubRecord>
bool ExchangeSubRecord(io::CBlock& block, bool reading, const char* key, SubRecord& record,
                       io::CReadError& result)
{
    if (!reading)
    {
        io::CBlock sub(key);
        if (record.DoDataExchange(sub, false) != io::kNoError)
        {
            result += io::kBadEnum;
        }
        block.AddBlock(std::move(sub));
        return true;
    }
    io::CBlock* sub = block.FindBlock(key);
    if (!sub)
    {
        result += io::kMissing;
        return false;
    }
    result += record.DoDataExchange(*sub, true);
    return true;
}

} // namespace geomio
