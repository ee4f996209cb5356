#pragma once
// CDesignDataMgr: the base of a design's data manager. It holds (does not own) the design
// settings, reads its "DesignDataManager" block in two phases around the geometry manager's
// read, and answers which of two overlapping objects keeps its material.
//
// IGeometryManagerOwner: what the geometry asks its owner when two objects intersect: true
// with the object whose material fills the overlap, false when the intersection stays an
// error.

#include "basekit/id/ID.h"
#include "basekit/io/Streamio.h"

#include <vector>

class CDesignSettingsData;
class IGeometryManager;
class IOrvaneCommand;
class IProgressMonitor;
class OrvaneCommandInfo;
class Value;
class VariableValues;

class IGeometryManagerOwner
{
public:
    virtual ~IGeometryManagerOwner() = default;
    virtual bool ResolveOverlapMaterial(id::ID& overlapAreaMaterial, id::ID partID1, id::ID partID2) = 0;
};

class CDesignDataMgr : public io::CStreamio_block_object, public IGeometryManagerOwner
{
public:
    CDesignDataMgr() = default;
    ~CDesignDataMgr() override = default;

    AString GetItemName() const override { return "DesignDataMgr"; }
    // No longer used: asserts and answers 0 without touching the block.
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    // The settings exchange themselves into block; true without settings.
    virtual bool WriteSettings(io::CBlock& block) const;
    void Write(io::CBlock& block) const override { WriteSettings(block); }

    // First phase (before the geometry): base reads nothing.
    virtual io::ReadError ReadBeforeGeometry(const io::CBlock& block, IGeometryManager* geometry);
    // Second phase: the design settings read themselves; 0 without settings.
    virtual io::ReadError ReadAfterGeometry(const io::CBlock& block);
    virtual bool DoesValidate() const { return false; }
    virtual bool Validate(const VariableValues* values, IProgressMonitor* progress, int flags);
    virtual bool UpdateForCommand(IOrvaneCommand* command, const VariableValues* values, int flags);
    virtual bool IsObjectConductor(id::ID objectID) const;
    virtual bool GetDefaultFlag() const { return true; }

    bool ResolveOverlapMaterial(id::ID& overlapAreaMaterial, id::ID partID1, id::ID partID2) override;

    CDesignSettingsData* GetDesignSettings() const { return m_pDesignSettings; }

protected:
    CDesignSettingsData* m_pDesignSettings = nullptr;
};

// Whether the command's design-dataset edits touch a dataset that one of values references.
bool AreValuesAffectedByDatasetEdit(const std::vector<const Value*>& values, IOrvaneCommand* command);
