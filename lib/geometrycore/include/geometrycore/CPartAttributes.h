#pragma once
// CPartAttributes: name, flags, colour, transparency, material, solve-inside switch, part
// coordinate system and owning user-defined model of a part; block "Attributes".
// "Flags" is the text of the set flag names, each followed by '#' ("NonModel#Wireframe#");
// "Color" is "(r g b)" (a text without three numbers reads as -2 and keeps the colour;
// components outside 0..255 are clamped); "MaterialValue" a quoted text (read also from "MaterialName").

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"

#include <cstdint>

class CPartAttributes
{
public:
    static constexpr std::uint32_t kNonModel = 0x01;
    static constexpr std::uint32_t kWireframe = 0x02;
    static constexpr std::uint32_t kReadOnly = 0x04;
    static constexpr std::uint32_t kPostprocessingGeometry = 0x08;
    static constexpr std::uint32_t kInvisible = 0x10;
    static constexpr std::uint32_t kShowDirection = 0x20;

    AString m_Name = "part1";
    std::uint32_t m_Flags = 0;
    std::int32_t m_Color = 0xFF0000;
    double m_Transparency = 0.0;
    AString m_MaterialName;
    bool m_SolveInside = false;
    id::ID m_PartCoordinateSystem = id::invalidID;
    id::ID m_UDMId = id::invalidID;

    // Components are clamped to 0..255.
    void SetColor(int red, int green, int blue)
    {
        auto clamp = [](int c) { return c < 0 ? 0 : (c > 255 ? 255 : c); };
        m_Color = (clamp(red) << 16) | (clamp(green) << 8) | clamp(blue);
    }
    void GetColor(int& red, int& green, int& blue) const
    {
        red = (m_Color >> 16) & 0xFF;
        green = (m_Color >> 8) & 0xFF;
        blue = m_Color & 0xFF;
    }
    static AString GetItemName() { return "Attributes"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading);

    static AString FlagsToText(std::uint32_t flags);
    // False when a name is unknown (the known ones are still set).
    static bool FlagsFromText(const AString& text, std::uint32_t& flags);
};
