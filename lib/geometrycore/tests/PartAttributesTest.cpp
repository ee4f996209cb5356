// The part attributes' colour.

#include "geometrycore/CPartAttributes.h"

#include <gtest/gtest.h>

TEST(PartAttributesTest, ColourIsClampedAndAShortTextKeepsIt)
{
    CPartAttributes attributes;
    attributes.SetColor(-5, 300, 128);
    int r = 0, g = 0, b = 0;
    attributes.GetColor(r, g, b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 128);
    const std::pair<const char*, io::ReadError> texts[] = {{"(10 20)", io::kBadEnum},
                                                           {"(10 20 x)", io::kBadEnum},
                                                           {"(1 2 3", io::kBadEnum},
                                                           {"(400 2 3)", io::kNoError}};
    for (const auto& [text, expected] : texts)
    {
        attributes.SetColor(1, 2, 3);
        io::CBlock block("Attributes");
        block.Add("Color", AString(text));
        const io::ReadError read = attributes.DoDataExchange(block, true);
        if (expected != io::kNoError)
        {
            EXPECT_EQ(read, expected) << text;
        }
        attributes.GetColor(r, g, b);
        EXPECT_EQ(r, expected == io::kNoError ? 255 : 1) << text;
    }
}
