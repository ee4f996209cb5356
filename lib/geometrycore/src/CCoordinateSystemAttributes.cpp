#include "geometrycore/CCoordinateSystemAttributes.h"

#include "IDExchange.h"
#include "geometrycore/IGeometry3DIDMap.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"

void CCoordinateSystemAttributes::Assign(const MUndoableObject* other)
{
    const auto* attributes = dynamic_cast<const CCoordinateSystemAttributes*>(other);
    if (!BK_ASSERT_MSG(attributes != nullptr, "csAttributes") || attributes == this)
    {
        return;
    }
    *this = *attributes;
}

bool CCoordinateSystemAttributes::IsEqualForUndo(const MUndoableObject* other) const
{
    const auto* attributes = dynamic_cast<const CCoordinateSystemAttributes*>(other);
    return attributes && attributes->m_Name == m_Name && attributes->m_UDMId == m_UDMId;
}

void CCoordinateSystemAttributes::MapIDs(IGeometry3DIDMap& map)
{
    m_UDMId = map.GetNewUserDefinedModelID(m_UDMId);
}

io::ReadError CCoordinateSystemAttributes::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    result += io::DoDataExchange(block, reading, "Name", m_Name);
    if (!BK_ASSERT_MSG(m_pBasicGeomManager != nullptr, "m_pBasicGeomManager"))
    {
        return result;
    }
    const bool found = block.Found();
    const io::ReadError model = geomio::ExchangeID(block, reading, "UDMId", m_UDMId);
    if (reading && model == io::kMissing)
    {
        block.ResetFound(found); // an older block without the owning model
    }
    else
    {
        result += model;
    }
    return result;
}
