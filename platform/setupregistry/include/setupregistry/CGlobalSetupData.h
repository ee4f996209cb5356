#pragma once
// CGlobalSetupData: design-wide data of the solve setups that belongs to no single setup
// (for example a counter shared by all setups). A setup manager holds at most one
// (CSolveSetupMgr::SetGlobalSetupData) and exchanges it with its own block as a sub-block
// named GetItemName().
//
// - WriteToBlock / ReadFromBlock: whether the manager writes it into, and reads it from,
//   the manager's block (both true here).
// - CopyFrom: copies the state of another record of the same class (nothing here); Assign
//   (undo) goes through it.
// - GetBlockName: the record's block name; GetItemName answers it.
// Derived records implement DoDataExchange (and Clone when they are to be undoable).

#include "basekit/AString.h"
#include "basekit/io/Streamio.h"
#include "basekit/undo/MUndoableObject.h"

class CGlobalSetupData : public MUndoableObject, public virtual io::CStreamio_block_object
{
public:
    CGlobalSetupData() = default;
    CGlobalSetupData(const CGlobalSetupData&) = default;
    CGlobalSetupData& operator=(const CGlobalSetupData&) = default;
    ~CGlobalSetupData() override = default;

    // MUndoableObject: CopyFrom when other is a CGlobalSetupData other than this one.
    void Assign(const MUndoableObject* other) override;

    virtual void CopyFrom(const CGlobalSetupData* /*other*/) {}
    virtual bool WriteToBlock() const { return true; }
    virtual bool ReadFromBlock() const { return true; }
    virtual AString GetBlockName() const { return "GlobalSetupData"; }

    AString GetItemName() const override { return GetBlockName(); }
};
