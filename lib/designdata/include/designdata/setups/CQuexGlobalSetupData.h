#pragma once
// The product's global setup data: one persistent ID counter, in the block "QuexGlobalData".
// A clone starts with a fresh counter (CopyFrom copies nothing).

#include "basekit/id/IDServer.h"
#include "setupregistry/CGlobalSetupData.h"

class CQuexGlobalSetupData : public CGlobalSetupData, public OrvaneIDServer
{
public:
    CQuexGlobalSetupData();
    ~CQuexGlobalSetupData() override;

    MUndoableObject* Clone() const override;
    void CopyFrom(const CGlobalSetupData* other) override;
    bool WriteToBlock() const override { return true; }
    bool ReadFromBlock() const override { return true; }
    AString GetBlockName() const override { return "QuexGlobalData"; }
    AString GetItemName() const override { return "QuexGlobalData"; }
    // Reading sets the counter from the block, writing appends it; answers 0.
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
};
