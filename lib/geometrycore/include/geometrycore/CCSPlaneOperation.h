#pragma once
// CCSPlaneOperation: a principal plane of a coordinate system as a plane operation. Its ID
// belongs to the system: renumbering leaves it to the system (which draws the three plane IDs
// together); MapIDs takes the map's operation table, except for the global system's planes
// (IDs below id::invalidID), which stay; an unmapped ID is reported ("newID != id::invalidID").

#include "geometrycore/CPlaneOperation.h"

class CCSPlaneOperation : public CPlaneOperation
{
public:
    using CPlaneOperation::CPlaneOperation;

    void RenumberIDs(IGeometry3DIDMap&) override {}
    void MapIDs(IGeometry3DIDMap& map) override;
};
