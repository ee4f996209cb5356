#include "designdata/setups/CQuexGlobalSetupData.h"

CQuexGlobalSetupData::CQuexGlobalSetupData() : OrvaneIDServer(id::initialID, false, AString()) {}

CQuexGlobalSetupData::~CQuexGlobalSetupData() = default;

MUndoableObject* CQuexGlobalSetupData::Clone() const
{
    CQuexGlobalSetupData* copy = new CQuexGlobalSetupData();
    copy->CopyFrom(this);
    return copy;
}

void CQuexGlobalSetupData::CopyFrom(const CGlobalSetupData*) {}

io::ReadError CQuexGlobalSetupData::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    if (reading)
    {
        ResetNextUniqueID(block);
    }
    else
    {
        WriteNextUniqueID(block);
    }
    return GetReadStatus();
}
