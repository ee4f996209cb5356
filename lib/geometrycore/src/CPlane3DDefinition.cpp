#include "geometrycore/CPlane3DDefinition.h"

#include "geometrycore/CGeomOperationsManager.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace
{

int Clamp(int component)
{
    return std::clamp(component, 0, 255);
}

const std::vector<AString> kPlaneTypeNames = {"XY", "YZ", "ZX", "Dummy"};

} // namespace

bool CPlane3DDefinition::SetName(const AString& name)
{
    const AString old = m_Name;
    m_Name = name;
    if (m_pManager)
    {
        m_pManager->PushNameDeltaState(old, name);
    }
    return true;
}

void CPlane3DDefinition::GetColor(int& red, int& green, int& blue) const
{
    red = (m_Color >> 16) & 0xFF;
    green = (m_Color >> 8) & 0xFF;
    blue = m_Color & 0xFF;
}

int CPlane3DDefinition::SetColor(int color)
{
    const int previous = m_Color;
    m_Color = color & 0xFFFFFF;
    return previous;
}

bool CPlane3DDefinition::SetColor(int red, int green, int blue)
{
    m_Color = (Clamp(red) << 16) | (Clamp(green) << 8) | Clamp(blue);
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
        io::CBlock* attributes = block.FindBlock("Attributes");
        if (!attributes)
        {
            result += io::kMissing;
            return result;
        }
        result += io::DoDataExchange(*attributes, true, "Name", m_Name);
        AString color;
        if (attributes->Query("Color", color))
        {
            int r = 0, g = 0, b = 0;
            char close = 0;
            if (std::sscanf(color.c_str(), " (%d %d %d %c", &r, &g, &b, &close) == 4 && close == ')')
            {
                SetColor(r, g, b);
            }
            else
            {
                result += io::kBadEnum;
            }
        }
        return result;
    }
    io::CBlock attributes("Attributes");
    attributes.Add("Name", m_Name);
    int r = 0, g = 0, b = 0;
    GetColor(r, g, b);
    attributes.Add("Color", AString::Fmt("(%d %d %d)", r, g, b));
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
