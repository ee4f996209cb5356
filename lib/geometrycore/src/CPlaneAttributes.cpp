#include "geometrycore/CPlaneAttributes.h"

#include "ColorText.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"

#include <algorithm>

void CPlaneAttributes::Assign(const MUndoableObject* other)
{
    const auto* attributes = dynamic_cast<const CPlaneAttributes*>(other);
    if (!BK_ASSERT_MSG(attributes != nullptr, "attributes") || attributes == this)
    {
        return;
    }
    m_Name = attributes->m_Name;
    m_Color = attributes->m_Color;
}

bool CPlaneAttributes::IsEqualForUndo(const MUndoableObject* other) const
{
    const auto* attributes = dynamic_cast<const CPlaneAttributes*>(other);
    return attributes && attributes->m_Name == m_Name && attributes->m_Color == m_Color;
}

void CPlaneAttributes::GetColor(int& red, int& green, int& blue) const
{
    red = (m_Color >> 16) & 0xFF;
    green = (m_Color >> 8) & 0xFF;
    blue = m_Color & 0xFF;
}

void CPlaneAttributes::SetColor(int red, int green, int blue)
{
    auto clamp = [](int component) { return std::clamp(component, 0, 255); };
    m_Color = (clamp(red) << 16) | (clamp(green) << 8) | clamp(blue);
}

io::ReadError CPlaneAttributes::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    result += io::DoDataExchange(block, reading, "Name", m_Name);
    int red = 0, green = 0, blue = 0;
    GetColor(red, green, blue);
    AString text = geomio::ColorText(red, green, blue);
    const io::ReadError colorRead = io::DoDataExchange(block, reading, "Color", text);
    if (!reading)
    {
        return result;
    }
    if (colorRead == io::kNoError)
    {
        if (geomio::ParseColorText(text, red, green, blue))
        {
            SetColor(red, green, blue);
        }
        else
        {
            result += io::kBadEnum;
        }
    }
    return result;
}
