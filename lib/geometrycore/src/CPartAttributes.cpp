#include "geometrycore/CPartAttributes.h"

#include "ColorText.h"

#include "basekit/io/DataExchange.h"

#include <cstdio>

namespace
{

constexpr struct
{
    std::uint32_t bit;
    const char* name;
} kFlagNames[] = {
    {CPartAttributes::kNonModel, "NonModel"},
    {CPartAttributes::kWireframe, "Wireframe"},
    {CPartAttributes::kReadOnly, "ReadOnly"},
    {CPartAttributes::kPostprocessingGeometry, "PostprocessingGeometry"},
    {CPartAttributes::kInvisible, "Invisible"},
    {CPartAttributes::kShowDirection, "ShowDirection"},
};

// The material as written: a quoted text.
AString Quote(const AString& text)
{
    return "\"" + text + "\"";
}

AString Unquote(const AString& text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

} // namespace

AString CPartAttributes::FlagsToText(std::uint32_t flags)
{
    AString text;
    for (const auto& flag : kFlagNames)
    {
        if (flags & flag.bit)
        {
            text += flag.name;
            text += '#';
        }
    }
    return text;
}

bool CPartAttributes::FlagsFromText(const AString& text, std::uint32_t& flags)
{
    flags = 0;
    bool known = true;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('#', start);
        if (end == AString::npos)
        {
            end = text.size();
        }
        AString name = text.substr(start, end - start);
        bool found = name.empty();
        for (const auto& flag : kFlagNames)
        {
            if (name == flag.name)
            {
                flags |= flag.bit;
                found = true;
            }
        }
        known = known && found;
        start = end + 1;
    }
    return known;
}

io::ReadError CPartAttributes::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    result += io::DoDataExchange(block, reading, "Name", m_Name);
    AString flags = FlagsToText(m_Flags);
    io::ReadError flagsRead = io::DoDataExchange(block, reading, "Flags", flags);
    result += flagsRead;
    if (reading && flagsRead == io::kNoError && !FlagsFromText(flags, m_Flags))
    {
        result += io::kBadValue;
    }
    int red = 0, green = 0, blue = 0;
    GetColor(red, green, blue);
    AString colorText = geomio::ColorText(red, green, blue);
    io::ReadError colorRead = io::DoDataExchange(block, reading, "Color", colorText);
    result += colorRead;
    if (reading && colorRead == io::kNoError)
    {
        if (geomio::ParseColorText(colorText, red, green, blue))
        {
            SetColor(red, green, blue);
        }
        else
        {
            result += io::kBadEnum;
        }
    }
    result += io::DoDataExchange(block, reading, "Transparency", m_Transparency);
    AString material = Quote(m_MaterialName);
    io::ReadError materialRead = io::DoDataExchange(block, reading, "MaterialValue", material);
    if (reading && materialRead == io::kMissing)
    {
        materialRead = io::DoDataExchange(block, reading, "MaterialName", material);
    }
    result += materialRead;
    if (reading && materialRead == io::kNoError)
    {
        m_MaterialName = Unquote(material);
    }
    result += io::DoDataExchange(block, reading, "SolveInside", m_SolveInside);
    result += io::DoDataExchange(block, reading, "PartCoordinateSystem", m_PartCoordinateSystem);
    result += io::DoDataExchange(block, reading, "UDMId", m_UDMId);
    return result;
}
