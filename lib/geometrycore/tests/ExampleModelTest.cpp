// The examples' "GeometryCore" blocks: each is the modeller's own block of the WR90 section,
// reads and regenerates with its stored IDs, writes back unchanged but for "DataVersion", and
// the examples' boundaries sit on the faces they name (wave ports on the end faces, copper on
// the four side walls).

#include "support/GeometryTestSupport.h"

#include "geomkernel/IInterrogationManager.h"

#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace
{

const char* const kExamples[] = {"waveguide_driven.txt", "pulse_transient.txt"};

// Every block of that name, depth first.
void FindBlocks(io::CBlock& block, const char* name, std::vector<io::CBlock*>& found)
{
    for (size_t i = 0; i < block.Size(); ++i)
    {
        if (io::CBlock* sub = block.GetItem(i).AsBlock())
        {
            if (sub->GetName() == name)
            {
                found.push_back(sub);
            }
            FindBlocks(*sub, name, found);
        }
    }
}

std::vector<id::ID> FacesOf(io::CBlock& boundaries, const char* name)
{
    std::vector<id::ID> faces;
    io::CBlock* boundary = boundaries.FindBlock(name);
    const io::CBlock_vec* list = boundary ? boundary->FindVec("Faces") : nullptr;
    for (size_t i = 0; list && i < list->Size(); ++i)
    {
        long face = 0;
        if (list->Query(i, face))
        {
            faces.push_back(static_cast<id::ID>(face));
        }
    }
    return faces;
}

class ExampleModelTest : public ::testing::TestWithParam<const char*>
{
protected:
    io::CBlock Example()
    {
        std::ifstream in(std::string(QX_DATA_DIR) + "/../examples/" + GetParam());
        std::stringstream text;
        text << in.rdbuf();
        io::CBlock design;
        AString error;
        EXPECT_TRUE(io::CBlock::FromText(text.str(), design, &error)) << error;
        return design;
    }

    RecordingMessageManager m_Messages;
    MessageManagerScope m_Scope{m_Messages};
};

} // namespace

TEST_P(ExampleModelTest, TheModellersBlockWithTheBoundariesOnItsFaces)
{
    io::CBlock design = Example();
    std::vector<io::CBlock*> cores, boundaryBlocks;
    FindBlocks(design, "GeometryCore", cores);
    FindBlocks(design, "Boundaries", boundaryBlocks);
    ASSERT_EQ(cores.size(), 2u); // in "SimData" and beside it
    ASSERT_EQ(boundaryBlocks.size(), 2u);
    for (size_t copy = 0; copy < cores.size(); ++copy)
    {
        io::CBlock parent("GeometryManager");
        parent.AddBlock(*cores[copy]);
        ManagerPtr manager = MakeManager(Units::kCm);
        ASSERT_EQ(manager->ReadFromBlock(parent), io::kNoError);
        ASSERT_TRUE(manager->RegenerateMainInstance(nullptr)); // stored IDs checked too
        ASSERT_TRUE(manager->ValidateModel(nullptr, false, true));
        EXPECT_EQ(manager->GetModelUnits(), Units::kMm);

        // Written back: the same block, one data version on.
        io::CBlock written("GeometryManager");
        ASSERT_TRUE(manager->WriteToBlock(written));
        io::CBlock* again = written.FindBlock("GeometryCore");
        int before = 0, after = 0;
        ASSERT_TRUE(cores[copy]->Query("DataVersion", before));
        ASSERT_TRUE(again->Query("DataVersion", after));
        EXPECT_EQ(after, before + 1);
        again->FindValue("DataVersion")->SetValue(before);
        EXPECT_EQ(again->ToText(), cores[copy]->ToText());

        // One vacuum part of 22.86 x 10.16 x 50 mm from the origin.
        const id::ID part = manager->GetOperationsManager()->FindPartIDByName("WR90");
        ASSERT_NE(part, id::invalidID);
        EXPECT_EQ(manager->FindPart(part)->GetMaterialName(), "vacuum");
        CBox3D box;
        ASSERT_TRUE(manager->FindPart(part)->GetBodyBoundingBox(box));
        EXPECT_NEAR(box.GetMax().x - box.GetMin().x, 22.86, 1e-9);
        EXPECT_NEAR(box.GetMax().y - box.GetMin().y, 10.16, 1e-9);
        EXPECT_NEAR(box.GetMax().z - box.GetMin().z, 50.0, 1e-9);

        // The boundaries name faces of that part: ports at z = 0 and z = 50, copper elsewhere.
        IInterrogationManager* query = manager->GetInterrogationManager(nullptr);
        auto normalOf = [&](id::ID face)
        {
            double area = 0.0, perimeter = 0.0;
            bool planar = false;
            CVec3D normal;
            EXPECT_TRUE(query->FaceProperties(face, area, perimeter, planar, normal)) << face;
            EXPECT_EQ(query->GetBodyOfFace(face), part) << face;
            return normal;
        };
        io::CBlock& boundaries = *boundaryBlocks[copy];
        const std::vector<id::ID> port1 = FacesOf(boundaries, "WavePort1");
        const std::vector<id::ID> port2 = FacesOf(boundaries, "WavePort2");
        const std::vector<id::ID> walls = FacesOf(boundaries, "Copper1");
        ASSERT_EQ(port1.size(), 1u);
        ASSERT_EQ(port2.size(), 1u);
        ASSERT_EQ(walls.size(), 4u);
        EXPECT_NEAR(normalOf(port1[0]).z, -1.0, 1e-12);
        EXPECT_NEAR(normalOf(port2[0]).z, 1.0, 1e-12);
        for (id::ID wall : walls)
        {
            EXPECT_NEAR(std::abs(normalOf(wall).z), 0.0, 1e-12) << wall;
            // A side wall touches each end face along an edge.
            EXPECT_TRUE(query->AreFacesTouching(wall, port1[0])) << wall;
        }
    }
    EXPECT_TRUE(m_Messages.Empty());
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleModelTest, ::testing::ValuesIn(kExamples));
