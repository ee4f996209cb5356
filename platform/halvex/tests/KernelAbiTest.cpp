// The solid kernel's packaged headers match the layout compiled into its libraries: a
// meshed sphere read back through the triangulation (whose node array is the aliased
// array of the headers) has every node on the sphere and every triangle index in range.

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Tool.hxx>
#include <NCollection_AliasedArray.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

TEST(KernelAbiTest, MeshedSphereNodesLieOnTheSphere)
{
    static_assert(sizeof(NCollection_AliasedArray<16>) == 24);
    TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(2.0).Shape();
    BRepMesh_IncrementalMesh mesh(sphere, 0.01);
    ASSERT_TRUE(mesh.IsDone());
    int triangles = 0;
    for (TopExp_Explorer it(sphere, TopAbs_FACE); it.More(); it.Next())
    {
        TopLoc_Location location;
        Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location);
        ASSERT_FALSE(tri.IsNull());
        for (int i = 1; i <= tri->NbNodes(); ++i)
        {
            EXPECT_NEAR(tri->Node(i).Transformed(location.Transformation()).Distance(gp_Pnt(0, 0, 0)), 2.0,
                        1e-9);
        }
        for (int i = 1; i <= tri->NbTriangles(); ++i)
        {
            int a, b, c;
            tri->Triangle(i).Get(a, b, c);
            for (int n : {a, b, c})
            {
                EXPECT_TRUE(n >= 1 && n <= tri->NbNodes());
            }
        }
        triangles += tri->NbTriangles();
    }
    EXPECT_GT(triangles, 100);
}
