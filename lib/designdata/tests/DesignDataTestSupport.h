#pragma once
// Small helpers shared by the design-data tests: parsing block text and listing the text IDs
// of recorded messages.

#include "basekit/io/CBlock.h"
#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace designdata_test
{
// The block of text; a parse failure fails the test with the reader's message.
inline io::CBlock Parse(const AString& text)
{
    io::CBlock block;
    AString err;
    EXPECT_TRUE(io::CBlock::FromText(text, block, &err)) << err;
    return block;
}

// The text IDs of the recorded messages, in order.
inline std::vector<int> TextIds(const RecordingMessageManager& rec)
{
    std::vector<int> ids;
    for (const MessageRecord& r : rec.Records())
        ids.push_back(r.textId);
    return ids;
}

inline bool Has(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
} // namespace designdata_test
