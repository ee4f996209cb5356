#pragma once
// Reader internals shared by the block text functions and the token streams.

#include "basekit/io/CBlock.h"

#include <string_view>

namespace io::detail
{

// ParseBlockText that also requires the block's name to equal expectedName (ignoring case)
// when expectedName is not empty.
bool ParseBlockTextExpect(std::string_view text, size_t& pos, CBlock& out, const CBlockParseLimits& limits,
                          std::string_view expectedName);

// 1-based line of text[pos].
size_t LineOf(std::string_view text, size_t pos);

} // namespace io::detail
