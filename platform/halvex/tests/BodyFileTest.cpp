#include "halvex/BodyFile.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace
{

BodyFileHeader SampleHeader()
{
    BodyFileHeader header;
    header.unitName = "mm";
    header.unitFactor = 0.001;
    BodyRecord body;
    body.id = 12;
    body.name = "WR 90 'guide'";
    body.color[0] = 65535;
    body.color[2] = 7;
    body.flags = 5;
    body.material = "vacuum";
    body.attributes = {{"Kind", "a=b%c\nline"}, {"", ""}};
    body.faces = {{13, false, "", {}}, {14, true, "Port 1", {{"k", "v"}}}};
    body.edges = {{id::invalidID, false, "", {}}};
    body.vertices = {};
    header.bodies = {body, BodyRecord()};
    return header;
}

} // namespace

TEST(BodyFileTest, RoundTripKeepsEveryTableAndTheShapeSection)
{
    const std::string shapes = "shape text\nwith lines\n";
    std::string text = WriteBodyFile(SampleHeader(), shapes);
    BodyFileHeader read;
    std::string_view section;
    AString error;
    ASSERT_TRUE(ReadBodyFile(text, read, section, error)) << error;
    EXPECT_EQ(read, SampleHeader());
    EXPECT_EQ(section, shapes);
}

TEST(BodyFileTest, DamagedFilesAreRefusedWithAReason)
{
    const std::string good = WriteBodyFile(SampleHeader(), "shape text\n");
    struct Case
    {
        const char* what;
        std::string text;
    };
    std::string flipped = good;
    flipped[flipped.size() - 3] ^= 0x01;
    std::string flippedHeader = good;
    flippedHeader[good.find("vacuum")] ^= 0x02;
    std::string revision = good;
    revision.replace(revision.find(" 1\n"), 3, " 9\n");
    std::string hugeCount = good;
    hugeCount.replace(hugeCount.find("faces 2"), 7, "faces 99999999999");
    const Case cases[] = {
        {"empty", ""},
        {"bad magic", "QXBODIEZ" + good.substr(8)},
        {"truncated shapes", good.substr(0, good.size() - 1)},
        {"truncated header", good.substr(0, good.find("edges"))},
        {"bytes appended", good + "x"},
        {"bit flip in the shapes", flipped},
        {"bit flip in the header", flippedHeader},
        {"unknown revision", revision},
        {"count beyond the file", hugeCount},
    };
    for (const Case& c : cases)
    {
        BodyFileHeader read;
        std::string_view section;
        AString error;
        EXPECT_FALSE(ReadBodyFile(c.text, read, section, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(read.bodies.empty()) << c.what;
    }
}
