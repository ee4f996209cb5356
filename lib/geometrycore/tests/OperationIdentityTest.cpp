// Operation identities: draw order, applying IDs to rebuilt bodies, reading and validation.

#include "support/GeometryTestSupport.h"

#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometry3DIDMap.h"
#include "geometrycore/COperationIdentity.h"

#include "basekit/diag/Assert.h"
#include "basekit/id/IDServer.h"

#include <gtest/gtest.h>

namespace
{

// An identity that names two faces.
class TwoNamedFaces : public COperationIdentity
{
public:
    using COperationIdentity::COperationIdentity;
    void GetNamedFaceNames(std::set<AString>& names) const override { names = {"A", "B"}; }
};

class OperationIdentityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Server.InitializeIDRanges({{0, {100, 100000}}}, false);
        m_Kernel = m_Manager->GetMainInstance()->GetNativeKernel();
    }
    IEditableBody* NamedBox(size_t first, size_t second)
    {
        IEditableBody* body = m_Kernel->CreateBox(1, 2, 3, halvex::kCurrentVersion);
        std::vector<IEditableFace*> faces;
        body->GetEditableFaces(faces);
        faces[first]->SetName("A");
        faces[second]->SetName("B");
        for (IEditableFace* f : faces)
        {
            f->Release();
        }
        return body;
    }
    static std::vector<id::ID> FaceIDs(const IBody& body)
    {
        std::vector<IFace*> faces;
        body.GetFaces(faces);
        std::vector<id::ID> ids;
        for (IFace* f : faces)
        {
            ids.push_back(f->GetID());
            f->Release();
        }
        return ids;
    }

    ManagerPtr m_Manager = MakeManager();
    INativeKernel* m_Kernel = nullptr;
    OrvaneRangedIDServerManager m_Server;
};

} // namespace

TEST_F(OperationIdentityTest, DrawOrderAndNamedFacesThroughAReorderedBody)
{
    IEditableBody* body = NamedBox(4, 1);
    TwoNamedFaces identity(&m_Server);
    identity.RecordBody(*body);
    identity.DrawNewIDs();
    EXPECT_EQ(identity.GetBodyID(), 100);
    EXPECT_EQ(identity.GetNamedFaces(), (COperationIdentity::NameMap{{"A", 101}, {"B", 102}}));
    EXPECT_EQ(identity.GetStartUnnamedFaceID(), 103);
    EXPECT_EQ(identity.GetNumOfUnnamedFaces(), 4);
    EXPECT_EQ(identity.GetStartUnnamedEdgeID(), 107);
    ASSERT_TRUE(identity.ApplyIDsAndClearNames(*body));
    EXPECT_EQ(FaceIDs(*body), (std::vector<id::ID>{103, 102, 104, 105, 101, 106}));
    halvex::DisposeBody(body);

    // The same faces named elsewhere in a rebuilt body keep their IDs.
    IEditableBody* rebuilt = NamedBox(0, 5);
    ASSERT_TRUE(identity.ApplyIDs(*rebuilt));
    EXPECT_EQ(FaceIDs(*rebuilt), (std::vector<id::ID>{101, 103, 104, 105, 106, 102}));
    halvex::DisposeBody(rebuilt);

    // A block drawn from another server starts at its first ID.
    OrvaneRangedIDServerManager other;
    other.InitializeIDRanges({{0, {5000, 9000}}}, false);
    identity.DrawUnnamedIDsFrom(other);
    EXPECT_EQ(identity.GetStartUnnamedFaceID(), 5000);
    EXPECT_EQ(identity.GetStartUnnamedEdgeID(), 5004);
    EXPECT_TRUE(identity.OwnsID(5003));
    EXPECT_FALSE(identity.OwnsID(5003 + 12 + 8 + 1));
}

TEST_F(OperationIdentityTest, ReadingAndValidation)
{
    const id::ID partID = AddBox(*m_Manager, "B1", CPos3D(0, 0, 0), CVec3D(1, 1, 1));
    CGeometryOperation* operation = m_Manager->GetOperationsManager()->FindOperation(partID);
    ASSERT_NE(operation, nullptr);
    const COperationIdentity& stored = *operation->GetIdentity();
    EXPECT_TRUE(stored.ValidateIDs(operation));
    io::CBlock written("OperationIdentity");
    ASSERT_EQ(const_cast<COperationIdentity&>(stored).DoDataExchange(written, false), io::kNoError);

    {
        COperationIdentity identity(&m_Server);
        io::CBlock noTopology("OperationIdentity");
        noTopology.Add("BodyID", 5);
        EXPECT_EQ(identity.DoDataExchange(noTopology, true), io::kBadValue);
    }
    const id::ID startEdge = stored.GetStartUnnamedEdgeID();
    struct Case
    {
        const char* what;
        std::function<void(io::CBlock&)> edit;
        bool valid;
    };
    const Case cases[] = {
        {"as written", [](io::CBlock&) {}, true},
        {"a named face shares an unnamed edge's ID",
         [&](io::CBlock& b)
         {
             b.Set("NumNewFaces", 5);
             b.FindFunc("FaceNameAndIDMap")->Add("A", static_cast<long>(startEdge));
         },
         false},
        {"a negative ID", [](io::CBlock& b) { b.Set("StartFaceID", -7); }, false},
        {"unnamed blocks overlap",
         [&](io::CBlock& b) { b.Set("StartEdgeID", static_cast<long>(startEdge - 1)); }, false},
    };
    for (const Case& c : cases)
    {
        io::CBlock block = written;
        c.edit(block);
        COperationIdentity identity(&m_Server);
        EXPECT_EQ(identity.DoDataExchange(block, true), io::kNoError) << c.what;
        EXPECT_EQ(identity.ValidateIDs(operation), c.valid) << c.what;
    }
    // Without the counts they come from the topology.
    io::CBlock noCounts("OperationIdentity");
    for (size_t i = 0; i < written.Size(); ++i)
    {
        const io::CBlock_item& item = written.GetItem(i);
        if (item.GetName() != "NumNewFaces")
        {
            noCounts.Append(item);
        }
    }
    COperationIdentity identity(&m_Server);
    (void)identity.DoDataExchange(noCounts, true);
    EXPECT_EQ(identity.GetNumOfUnnamedFaces(), 6);
}

TEST_F(OperationIdentityTest, AnotherTopologyDrawsWhatIsMissingWithoutRenumbering)
{
    IEditableBody* box = NamedBox(0, 1);
    TwoNamedFaces identity(&m_Server);
    identity.RecordBody(*box);
    identity.DrawNewIDs();
    ASSERT_TRUE(identity.ApplyIDsAndClearNames(*box));
    halvex::DisposeBody(box);

    IEditableBody* cylinder = m_Kernel->MakeCylinder(1, 2, halvex::kCurrentVersion);
    ASSERT_NE(cylinder, nullptr);
    std::vector<IEditableFace*> faces;
    cylinder->GetEditableFaces(faces);
    faces[0]->SetName("A");
    faces[1]->SetName("B");
    for (IEditableFace* f : faces)
    {
        f->Release();
    }
    EXPECT_FALSE(identity.ApplyIDs(*cylinder));
    identity.AdoptBody(*cylinder);
    EXPECT_EQ(identity.GetBodyID(), 100);
    EXPECT_EQ(identity.GetNamedFaces(), (COperationIdentity::NameMap{{"A", 101}, {"B", 102}}));
    EXPECT_EQ(cylinder->GetID(), 100);
    const std::vector<id::ID> ids = FaceIDs(*cylinder);
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids[0], 101);
    EXPECT_EQ(ids[1], 102);
    // The unnamed face takes a new block after everything drawn so far.
    EXPECT_GT(ids[2], 100 + 2 + 4 + 12 + 8);
    halvex::DisposeBody(cylinder);
}

TEST_F(OperationIdentityTest, ReassignAndAssignFromBodyMapEveryOldIDToANewOne)
{
    CGeomOperationsManager* operations = m_Manager->GetOperationsManager();
    IEditableBody* body = NamedBox(4, 1);
    TwoNamedFaces identity(&m_Server);
    identity.RecordBody(*body);
    identity.DrawNewIDs();                 // body 100, A 101, B 102, faces 103.., edges 107.., vertices 119..
    ASSERT_TRUE(identity.ApplyIDs(*body)); // names kept for AssignIDsFromBody below

    const id::ID first = operations->GetIDServer().FetchNextUniqueID(0) + 1;
    CGeometry3DIDMap renumbered(false);
    identity.ReassignIDs(renumbered, *operations);
    EXPECT_EQ(renumbered.GetNewPartID(100), first);
    EXPECT_EQ(renumbered.GetNewFaceID(101), first + 1); // A
    EXPECT_EQ(renumbered.GetNewFaceID(102), first + 2); // B
    EXPECT_EQ(renumbered.GetNewFaceID(103), first + 3);
    EXPECT_EQ(renumbered.GetNewFaceID(106), first + 6);
    EXPECT_EQ(renumbered.GetNewEdgeID(107), first + 7);
    EXPECT_EQ(renumbered.GetNewVertexID(126), first + 26);
    EXPECT_EQ(identity.GetNamedFaces(), (COperationIdentity::NameMap{{"A", first + 1}, {"B", first + 2}}));
    EXPECT_EQ(identity.GetStartUnnamedFaceID(), first + 3);
    // The identity now draws from the manager's server.
    identity.DrawMissingIDs();
    EXPECT_EQ(identity.GetStartUnnamedFaceID(), first + 27);

    // A body with IDs of another model: named faces by name, the rest in the body's order.
    TwoNamedFaces fresh(&m_Server);
    CGeometry3DIDMap assigned(false);
    fresh.AssignIDsFromBody(assigned, *operations, *body);
    const id::ID next = first + 51; // after the 27 reassigned and the 24 drawn again
    EXPECT_EQ(assigned.GetNewPartID(100), next);
    EXPECT_EQ(fresh.GetNamedFaces(), (COperationIdentity::NameMap{{"A", next + 1}, {"B", next + 2}}));
    EXPECT_EQ(assigned.GetNewFaceID(101), next + 1);
    EXPECT_EQ(assigned.GetNewFaceID(103), next + 3);
    EXPECT_EQ(fresh.GetNumOfUnnamedFaces(), 4);
    EXPECT_EQ(fresh.GetNumOfUnnamedEdges(), 12);
    EXPECT_EQ(assigned.GetNewVertexID(126), next + 26);

    // An identity that holds IDs already is left alone.
    CGeometry3DIDMap again(false);
    {
        diag::AssertionCapture capture;
        fresh.AssignIDsFromBody(again, *operations, *body);
        EXPECT_TRUE(capture.Contains("m_bodyID == id::invalidID"));
    }
    EXPECT_EQ(again.GetNewPartID(100), id::invalidID);
    halvex::DisposeBody(body);
}
