#pragma once
// IDs are 32-bit in memory and exchanged as long: a value read outside the 32-bit range is
// refused (-1, the member unchanged, an error noted on the block).

#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/DataExchange.h"
#include "basekit/io/ReadError.h"

#include <cstdint>
#include <limits>

namespace geomio
{

inline io::ReadError ExchangeID(io::CBlock& block, bool reading, const char* key, id::ID& value)
{
    long wide = value;
    io::ReadError result = io::DoDataExchange(block, reading, key, wide);
    if (reading && result == io::kNoError)
    {
        if (wide < std::numeric_limits<std::int32_t>::min() ||
            wide > std::numeric_limits<std::int32_t>::max())
        {
            block.AddError(AString(key) + " out of range");
            return io::kBadValue;
        }
        value = static_cast<id::ID>(wide);
    }
    return result;
}

} // namespace geomio
