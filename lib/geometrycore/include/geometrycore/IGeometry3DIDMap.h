#pragma once
// IGeometry3DIDMap: the old-to-new table of IDs and names handed to every history object when
// parts are copied, duplicated or renumbered. Entity types: 0 face, 1 edge, 2 vertex.

#include "basekit/AString.h"
#include "basekit/geom/CTransf3D.h"
#include "basekit/id/ID.h"

#include <vector>

class IGeometry3DIDMap
{
public:
    static constexpr int kFaceEntity = 0;
    static constexpr int kEdgeEntity = 1;
    static constexpr int kVertexEntity = 2;

    virtual void CopyFrom(const IGeometry3DIDMap& other) = 0;
    virtual void MergeFrom(const IGeometry3DIDMap& other) = 0;
    virtual id::ID GetNewPartID(id::ID oldID) const = 0;
    virtual id::ID GetNewFaceID(id::ID oldID) const = 0;
    virtual id::ID GetNewEdgeID(id::ID oldID) const = 0;
    virtual id::ID GetNewVertexID(id::ID oldID) const = 0;
    virtual id::ID GetNewOperationID(id::ID oldID) const = 0;
    virtual id::ID GetNewUserDefinedModelID(id::ID oldID) const = 0;
    virtual id::ID GetNewEntityID(id::ID oldID, int entityType) const = 0;
    virtual AString GetNewPartName(const AString& oldName) const = 0;
    virtual AString GetNewCoordinateSystemName(const AString& oldName) const = 0;
    virtual CTransf3D GetLocalCSTransform(id::ID newPartID) = 0;
    virtual bool HasOne2ManyIDs(int entityType) const = 0;
    virtual bool GetNewEdgeIDs(std::vector<id::ID>& newIDs, id::ID oldID) const = 0;

protected:
    ~IGeometry3DIDMap() = default;
};
