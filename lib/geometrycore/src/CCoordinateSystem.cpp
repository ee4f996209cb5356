#include "geometrycore/CCoordinateSystem.h"

#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometry3DIDMap.h"
#include "geometrycore/CGeometryManager.h"
#include "geometrycore/CRelativeCSParameters.h"

#include "basekit/io/DataExchange.h"

std::unique_ptr<COperationParameter> CCoordinateSystem::CreateParameters() const
{
    if (!GetOperationsManager())
    {
        return nullptr;
    }
    const CGeometryManager* manager = GetOperationsManager()->GetGeometryManager();
    if (GetOperationType() == kCreateGlobalCoordinateSystem)
    {
        return std::make_unique<CGlobalCSParameters>(manager);
    }
    if (GetOperationType() != kCreateRelativeCoordinateSystem)
    {
        return nullptr;
    }
    return std::make_unique<CRelativeCSParameters>(manager, manager ? manager->GetModelUnits() : Units::kMm);
}

bool CCoordinateSystem::UpdateTransform()
{
    const auto* record = dynamic_cast<const CRelativeCSParameters*>(GetParameters());
    CTransf3D local;
    if (!record || !record->GetTransform(local))
    {
        return false;
    }
    const CCoordinateSystem* reference = GetCoordinateSystem();
    m_Transform = reference && reference != this ? local * reference->GetTransform() : local;
    return true;
}

void CCoordinateSystem::MapIDs(IGeometry3DIDMap& map)
{
    CGeometryDependencyObject::MapIDs(map);
    if (m_XYPlaneID > id::invalidID)
    {
        m_XYPlaneID = map.GetNewOperationID(m_XYPlaneID);
    }
}

void CCoordinateSystem::RenumberIDs(IGeometry3DIDMap& map)
{
    CGeometryDependencyObject::RenumberIDs(map);
    auto* table = dynamic_cast<CGeometry3DIDMap*>(&map);
    if (!GetOperationsManager() || !table || m_XYPlaneID <= id::invalidID)
    {
        return;
    }
    const id::ID first = GetOperationsManager()->FetchNextObjectID();
    GetOperationsManager()->FetchNextObjectID();
    GetOperationsManager()->FetchNextObjectID();
    for (int i = 0; i < 3; ++i)
    {
        table->SetNewOperationID(m_XYPlaneID + i, first + i);
    }
    m_XYPlaneID = first;
}

io::ReadError CCoordinateSystem::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    result += CGeometryDependencyObject::DoDataExchange(block, reading);
    if (reading)
    {
        if (io::CBlock* attributes = block.FindBlock("Attributes"))
        {
            result += io::DoDataExchange(*attributes, true, "Name", m_Name);
        }
        else
        {
            result += io::kMissing;
        }
        long planeID = 0;
        if (block.Query("XYPlaneID", planeID) && planeID > id::invalidID && planeID < id::maxID - 2)
        {
            m_XYPlaneID = static_cast<id::ID>(planeID);
        }
        else if (block.FindValue("XYPlaneID"))
        {
            result += io::kBadValue;
        }
        else
        {
            m_XYPlaneID = GetID() + 1;
        }
        return result;
    }
    io::CBlock attributes("Attributes");
    attributes.Add("Name", m_Name);
    block.AddBlock(std::move(attributes));
    block.Add("XYPlaneID", static_cast<long>(m_XYPlaneID));
    return result;
}
