#include "designdata/boundaries/CInfiniteGroundPlaneSupport.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/geometry/CEntityIDList.h"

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
    if (!helper.IsPlanarAssignment(entities))
    {
        if (boundary)
        {
            boundary->AddBoundaryMessage(kErrorMessage, ddmsg::kInfiniteGroundPlaneNotPlanar, true);
        }
        return false;
    }
    return true;
}
