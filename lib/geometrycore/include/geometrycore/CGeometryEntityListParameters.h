#pragma once
// CGeometryEntityListParameters: the record of an entity list: the entity kind ("Face" 0,
// "Edge" 1, "Vertex" 2, "Object" 3, "Dummy" 4) and the listed IDs in the order added
// (duplicates stay; part IDs for "Object"). Block "GeometryEntityListParameters": "EntityType"
// by name (missing: "Dummy") and the function item "EntityList" with the IDs (missing: 2, the
// IDs kept). Unlike other records it exchanges no "KernelVersion", its Assign leaves the
// kernel version alone, and MapIDs leaves the IDs as they are. IDs outside 32 bits are refused.

#include "geometrycore/COperationParameter.h"

#include "basekit/id/ID.h"

#include <vector>

class CGeometryEntityListParameters : public COperationParameter
{
public:
    enum EntityType : int
    {
        kFace = 0,
        kEdge = 1,
        kVertex = 2,
        kObject = 3,
        kDummy = 4
    };

    CGeometryEntityListParameters(const IBasicGeometryManager* manager, int entityType);

    int GetEntityType() const { return m_EntityType; }
    void SetEntityType(int entityType) { m_EntityType = entityType; }
    void GetEntityIDs(std::vector<id::ID>& out) const { out = m_EntityIDs; }
    const std::vector<id::ID>& GetEntityIDs() const { return m_EntityIDs; }
    void AddEntityID(id::ID entityID) { m_EntityIDs.push_back(entityID); }
    void SetEntityIDs(const std::vector<id::ID>& ids) { m_EntityIDs = ids; }

    std::unique_ptr<COperationParameter> Duplicate() const override;
    void Assign(const MUndoableObject* other) override;
    bool IsEqualForUndo(const MUndoableObject* other) const override;
    [[nodiscard]] bool Validate() const override { return true; }
    AString GetItemName() const override { return "GeometryEntityListParameters"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

protected:
    io::ReadError DoDataExchangeOwn(io::CBlock&, bool) override { return io::kNoError; }

private:
    int m_EntityType;
    std::vector<id::ID> m_EntityIDs;
};
