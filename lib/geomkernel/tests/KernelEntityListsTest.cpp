#include "geomkernel/KernelEntityLists.h"

#include <gtest/gtest.h>

namespace
{

// Counts the releases of the faces it makes; one kind of face is editable, the other not.
struct Releases
{
    int count = 0;
};

class PlainFace : public IFace
{
public:
    id::ID GetID() const override { return 1; }
    id::ID GetBodyID() const override { return 0; }
    bool GetName(AString&) const override { return false; }
    bool GetAttributeValue(const AString&, AString&) const override { return false; }
    void Release() override { ADD_FAILURE() << "a face without the editable interface was released"; }
    IFace* Clone() const override { return nullptr; }
    bool IsSameEntity(const IFace*) const override { return false; }
    void GetEdges(std::vector<IEdge*>&) const override {}
    void GetVertices(std::vector<IVertex*>&) const override {}
    int GetLoopCount() const override { return 0; }
    void GetLoopEdges(std::vector<std::vector<IEdge*>>&) const override {}
    void GetDisplayPolylines(std::vector<std::vector<CPos3D>>&, double) const override {}
    bool GetAreaProperties(double&, CPos3D&) const override { return false; }
    double GetPerimeter() const override { return 0; }
    bool IsPlanar(CPos3D&, CVec3D&) const override { return false; }
    bool GetCenter(CPos3D&) const override { return false; }
    bool EvaluateAt(double, double, CPos3D&, CVec3D&) const override { return false; }
    bool GetParametersAtPoint(const CPos3D&, double&, double&) const override { return false; }
    int ClassifyPoint(const CPos3D&, double) const override { return 0; }
    bool IsAtFaceCenter(const CPos3D&, double) const override { return false; }
};

class EditableFace : public IEditableFace
{
public:
    explicit EditableFace(Releases& releases) : m_Releases(releases) {}
    id::ID GetID() const override { return 2; }
    id::ID GetBodyID() const override { return 0; }
    bool GetName(AString&) const override { return false; }
    bool GetAttributeValue(const AString&, AString&) const override { return false; }
    void Release() override
    {
        ++m_Releases.count;
        delete this;
    }
    void SetID(id::ID) override {}
    void SetName(const AString&) override {}
    void ClearName() override {}
    void SetAttributeValue(const AString&, const AString&) override {}
    IFace* Clone() const override { return nullptr; }
    bool IsSameEntity(const IFace*) const override { return false; }
    void GetEdges(std::vector<IEdge*>&) const override {}
    void GetVertices(std::vector<IVertex*>&) const override {}
    int GetLoopCount() const override { return 0; }
    void GetLoopEdges(std::vector<std::vector<IEdge*>>&) const override {}
    void GetDisplayPolylines(std::vector<std::vector<CPos3D>>&, double) const override {}
    bool GetAreaProperties(double&, CPos3D&) const override { return false; }
    double GetPerimeter() const override { return 0; }
    bool IsPlanar(CPos3D&, CVec3D&) const override { return false; }
    bool GetCenter(CPos3D&) const override { return false; }
    bool EvaluateAt(double, double, CPos3D&, CVec3D&) const override { return false; }
    bool GetParametersAtPoint(const CPos3D&, double&, double&) const override { return false; }
    int ClassifyPoint(const CPos3D&, double) const override { return 0; }
    bool IsAtFaceCenter(const CPos3D&, double) const override { return false; }

private:
    Releases& m_Releases;
};

} // namespace

TEST(KernelEntityListsTest, DestroyingAListReleasesItsEditableElementsOnly)
{
    Releases releases;
    PlainFace plain;
    {
        CFaceList empty;
        EXPECT_TRUE(empty.empty());
    }
    {
        CFaceList list;
        list.push_back(new EditableFace(releases));
        list.push_back(&plain);
        list.insert(0, new EditableFace(releases));
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[0]->GetID(), 2);
        EXPECT_EQ(list[2]->GetID(), 1);
    }
    EXPECT_EQ(releases.count, 2);
}
