#pragma once
// CGlobalBoundData: the design-wide boundary settings, block "GlobalBoundData" inside the
// boundary manager's block. The core record has no keys of its own; the product's global data
// derives from it.

#include "basekit/io/Streamio.h"

#include <vector>

class Value;

class CGlobalBoundData : public io::CStreamio_block_object
{
public:
    ~CGlobalBoundData() override = default;
    AString GetItemName() const override { return "GlobalBoundData"; }
    io::ReadError DoDataExchange(io::CBlock&, bool) override { return io::kNoError; }
    // Appends pointers to the record's Values. Core: none.
    virtual void GetValues(std::vector<Value*>&) {}
};
