#include "geometrycore/CPlane3DDefinition.h"

#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometryManager.h"
#include "geometrycore/CGeometryOrvaneCommandInfo.h"

#include "basekit/cmd/IOrvaneCommand.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace
{

const std::vector<AString> kPlaneTypeNames = {"XY", "YZ", "ZX", "Dummy"};

} // namespace

void CPlane3DDefinition::RecordAttributesForUndo()
{
    const CGeometryManager* geometry = m_pManager ? m_pManager->GetGeometryManager() : nullptr;
    IOrvaneCommand* undo = geometry ? geometry->GetUndoMgr() : nullptr;
    if (BK_ASSERT_MSG(undo != nullptr, "m_undoMgr"))
    {
        undo->AddObjectToUndo(&m_Attributes);
    }
    if (CGeometryOrvaneCommandInfo* info = geometry ? geometry->GetCommandInfo() : nullptr)
    {
        if (!info->IsEditedPlane(m_ID))
        {
            info->AddEditedPlane(m_ID);
        }
        info->AddInfoType(OrvaneCommandInfo::kDoesNotAffectSolution);
    }
}

bool CPlane3DDefinition::SetName(const AString& name)
{
    const AString old = m_Attributes.m_Name;
    RecordAttributesForUndo();
    m_Attributes.m_Name = name;
    if (m_pManager)
    {
        m_pManager->PushNameDeltaState(old, name);
    }
    return true;
}

void CPlane3DDefinition::GetColor(int& red, int& green, int& blue) const
{
    m_Attributes.GetColor(red, green, blue);
}

int CPlane3DDefinition::SetColor(int color)
{
    RecordAttributesForUndo();
    const int previous = m_Attributes.m_Color;
    m_Attributes.m_Color = color & 0xFFFFFF;
    return previous;
}

bool CPlane3DDefinition::SetColor(int red, int green, int blue)
{
    RecordAttributesForUndo();
    m_Attributes.SetColor(red, green, blue);
    return true;
}

io::ReadError CPlane3DDefinition::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    long planeID = m_ID;
    result += io::DoDataExchange(block, reading, "ID", planeID);
    if (reading)
    {
        if (planeID < std::numeric_limits<std::int32_t>::min() ||
            planeID > std::numeric_limits<std::int32_t>::max())
        {
            return io::kBadValue;
        }
        m_ID = static_cast<id::ID>(planeID);
        io::CBlock* attributes = block.FindBlock(CPlaneAttributes::GetItemName());
        if (!attributes)
        {
            result += io::kMissing;
            return result;
        }
        result += m_Attributes.DoDataExchange(*attributes, true);
        return result;
    }
    io::CBlock attributes(CPlaneAttributes::GetItemName());
    result += m_Attributes.DoDataExchange(attributes, false);
    block.AddBlock(std::move(attributes));
    return result;
}

AString CCSPlane3DDefinition::GetName() const
{
    const CGeomOperationsManager* manager = GetOperationsManager();
    const CCoordinateSystem* cs = manager ? manager->FindCoordinateSystem(m_CSID) : nullptr;
    static const char* const kShown[] = {"XY", "YZ", "XZ"};
    const AString type =
        m_PlaneType >= 0 && m_PlaneType < 3 ? AString(kShown[m_PlaneType]) : AString("Dummy");
    return (cs ? cs->GetName() : AString()) + ":" + type;
}

bool CCSPlane3DDefinition::SetName(const AString&)
{
    BK_ASSERT_MSG(false, "0");
    return false;
}

int CCSPlane3DDefinition::SetColor(int)
{
    BK_ASSERT_MSG(false, "0");
    return -1;
}

bool CCSPlane3DDefinition::SetColor(int, int, int)
{
    BK_ASSERT_MSG(false, "0");
    return false;
}

io::ReadError CCSPlane3DDefinition::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    long planeID = m_ID;
    result += io::DoDataExchange(block, reading, "ID", planeID);
    int type = reading ? -1 : m_PlaneType;
    result += io::DoDataExchangeEnum(block, reading, "PlaneType", type, kPlaneTypeNames);
    long csID = m_CSID;
    result += io::DoDataExchange(block, reading, "RefCSID", csID);
    if (!reading)
    {
        return result;
    }
    if (planeID < std::numeric_limits<std::int32_t>::min() ||
        planeID > std::numeric_limits<std::int32_t>::max())
    {
        return io::kBadValue;
    }
    m_ID = static_cast<id::ID>(planeID);
    m_PlaneType = type;
    CGeomOperationsManager* manager = GetOperationsManager();
    const bool known = manager && csID >= std::numeric_limits<std::int32_t>::min() &&
                       csID <= std::numeric_limits<std::int32_t>::max() &&
                       manager->FindCoordinateSystem(static_cast<id::ID>(csID)) != nullptr;
    m_CSID = known ? static_cast<id::ID>(csID) : (manager ? manager->GetGlobalCSID() : id::invalidID);
    BK_ASSERT_MSG(m_CSID != id::invalidID, "m_pParentCS");
    return result;
}
