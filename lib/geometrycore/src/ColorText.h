#pragma once
// The text form of a colour in the blocks: "(red green blue)". Parsing needs the three numbers
// and the closing parenthesis; the components are taken as read (the owner clamps them).

#include "basekit/AString.h"

#include <cstdio>

namespace geomio
{

inline AString ColorText(int red, int green, int blue)
{
    return AString::Fmt("(%d %d %d)", red, green, blue);
}

inline bool ParseColorText(const AString& text, int& red, int& green, int& blue)
{
    int r = 0, g = 0, b = 0;
    char close = 0;
    if (std::sscanf(text.c_str(), " (%d %d %d %c", &r, &g, &b, &close) != 4 || close != ')')
    {
        return false;
    }
    red = r;
    green = g;
    blue = b;
    return true;
}

} // namespace geomio
