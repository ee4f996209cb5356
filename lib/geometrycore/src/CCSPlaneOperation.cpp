#include "geometrycore/CCSPlaneOperation.h"

#include "geometrycore/IGeometry3DIDMap.h"

#include "basekit/diag/Assert.h"

void CCSPlaneOperation::MapIDs(IGeometry3DIDMap& map)
{
    const id::ID planeID = GetID();
    if (planeID < id::invalidID)
    {
        return;
    }
    const id::ID newID = map.GetNewOperationID(planeID);
    BK_ASSERT_MSG(newID != id::invalidID, "newID != id::invalidID");
    SetObjectID(newID);
}
