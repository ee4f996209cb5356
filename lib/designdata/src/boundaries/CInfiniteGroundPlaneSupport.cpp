#include "designdata/boundaries/CInfiniteGroundPlaneSupport.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/geometry/CEntityIDList.h"
#include "designdata/geometry/CGeomHelper.h"
#include "designdata/geometry/IGeometryManager.h"

#include <vector>

bool CQuexBndValidateHelper::IsFaceValidForGroundPlane(id::ID faceID) const
{
    return !m_pGeometry || id::IsValid(m_pGeometry->GetBodyOfFace(faceID));
}

io::ReadError CInfiniteGroundPlaneSupport::DoGroundPlaneExchange(io::CBlock& block, bool reading)
{
    return io::DoDataExchange(block, reading, "InfGroundPlane", m_InfGroundPlane);
}

void CInfiniteGroundPlaneSupport::CopyGroundPlaneFrom(const CInfiniteGroundPlaneSupport* other)
{
    if (!BK_ASSERT_MSG(other != nullptr, "0"))
    {
        return;
    }
    m_InfGroundPlane = other->m_InfGroundPlane;
}

bool CInfiniteGroundPlaneSupport::ValidateGroundPlaneAssignment(const CEntityIDList& entities,
                                                                const CBoundary* boundary,
                                                                const CQuexBndValidateHelper& helper) const
{
    if (!m_InfGroundPlane)
    {
        return true;
    }
    std::vector<id::ID> faces;
    CGeomHelper(helper.GetGeometry(), helper.GetVariation()).CollectFaceIDs(faces, entities);
    for (id::ID face : faces)
    {
        if (!helper.IsFaceValidForGroundPlane(face))
        {
            if (boundary)
            {
                boundary->AddBoundaryMessage(kErrorMessage, ddmsg::kInfiniteGroundPlaneNotPlanar, true);
            }
            return false;
        }
    }
    return true;
}
