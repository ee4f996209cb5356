#pragma once
// Test meshes made with the Gmsh API: boxes with named faces.

#include "qx3d/QxGmshMesh.h"

#include <gmsh.h>

#include <stdexcept>
#include <string>
#include <vector>

// Gmsh's tetrahedral mesher keeps a small allocation to the end of the process; it is not ours.
extern "C" __attribute__((used)) inline const char* __lsan_default_suppressions()
{
    return "leak:libgmsh.so\n";
}

namespace qx3d::test
{
// Face of the box [0,a]x[0,b]x[0,c] by side: "x0", "x1", "y0", "y1", "z0", "z1".
struct NamedFaces
{
    std::string name;
    std::vector<std::string> sides;
};

inline int BoxSurface(const std::string& side, double a, double b, double c)
{
    const double e = 1e-6 + 1e-4 * (a + b + c); // OCC boxes carry a tolerance
    double lo[3] = {-e, -e, -e}, hi[3] = {a + e, b + e, c + e};
    const int axis = side[0] - 'x';
    const double v = side[1] == '0' ? 0.0 : (axis == 0 ? a : axis == 1 ? b : c);
    lo[axis] = v - e;
    hi[axis] = v + e;
    gmsh::vectorpair found;
    gmsh::model::getEntitiesInBoundingBox(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], found, 2);
    if (found.size() != 1)
        throw std::runtime_error("box side " + side + " not found");
    return found[0].second;
}

// Meshes the box with the given face groups and body "Body"; refinements splits every
// tetrahedron into eight that many times (nested meshes). Leaves the model in Gmsh.
inline void MakeBoxModel(double a, double b, double c, double size, const std::vector<NamedFaces>& faces,
                         int refinements = 0, int geometryOrder = 1)
{
    EnsureGmshInitialized();
    gmsh::clear();
    gmsh::model::add("box");
    const int vol = gmsh::model::occ::addBox(0, 0, 0, a, b, c);
    gmsh::model::occ::synchronize();
    for (const auto& nf : faces)
    {
        std::vector<int> tags;
        for (const auto& s : nf.sides)
            tags.push_back(BoxSurface(s, a, b, c));
        const int pg = gmsh::model::addPhysicalGroup(2, tags);
        gmsh::model::setPhysicalName(2, pg, nf.name);
    }
    const int body = gmsh::model::addPhysicalGroup(3, {vol});
    gmsh::model::setPhysicalName(3, body, "Body");
    gmsh::option::setNumber("Mesh.MeshSizeMax", size);
    gmsh::option::setNumber("Mesh.MeshSizeMin", size * 0.5);
    gmsh::model::mesh::generate(3);
    for (int r = 0; r < refinements; ++r)
        gmsh::model::mesh::refine();
    if (geometryOrder == 2)
        gmsh::model::mesh::setOrder(2);
}

inline CQxMesh BoxMesh(double a, double b, double c, double size, const std::vector<NamedFaces>& faces,
                       int refinements = 0)
{
    MakeBoxModel(a, b, c, size, faces, refinements);
    CQxMesh mesh;
    const QxStatus st = MeshFromGmshModel(mesh);
    if (!st.Ok())
        throw std::runtime_error(st.message);
    return mesh;
}
} // namespace qx3d::test
