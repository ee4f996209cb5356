#pragma once
// Test meshes made with the Gmsh API: boxes with named faces.

#include "qx3d/QxGmshMesh.h"

#include <gmsh.h>

#include <algorithm>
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

// A quarter of a coaxial line along z (inner radius a, outer b, length len) in x, y >= 0: the
// conductors "Conductors", the ends "P1" (z = 0) and "P2" (z = len), the cut planes left
// natural (symmetry planes of the TEM wave), the body "Body". perCircle segments per full
// circle on the round conductors; geometryOrder 2 puts the edge nodes on them.
inline CQxMesh QuarterCoaxMesh(double a, double b, double len, double size, int perCircle, int geometryOrder)
{
    EnsureGmshInitialized();
    gmsh::clear();
    const int outer = gmsh::model::occ::addCylinder(0, 0, 0, 0, 0, len, b);
    const int inner = gmsh::model::occ::addCylinder(0, 0, 0, 0, 0, len, a);
    gmsh::vectorpair tube, quarter;
    std::vector<gmsh::vectorpair> map;
    gmsh::model::occ::cut({{3, outer}}, {{3, inner}}, tube, map);
    const int box = gmsh::model::occ::addBox(0, 0, 0, b * 1.5, b * 1.5, len);
    gmsh::model::occ::intersect(tube, {{3, box}}, quarter, map);
    gmsh::model::occ::synchronize();
    const double e = 1e-3 * b; // OCC boxes carry a tolerance
    auto inBox = [e](double x0, double y0, double z0, double x1, double y1, double z1)
    {
        gmsh::vectorpair found;
        gmsh::model::getEntitiesInBoundingBox(x0 - e, y0 - e, z0 - e, x1 + e, y1 + e, z1 + e, found, 2);
        std::vector<int> tags;
        for (const auto& [d, t] : found)
            tags.push_back(t);
        return tags;
    };
    const std::vector<int> p1 = inBox(0, 0, 0, b, b, 0), p2 = inBox(0, 0, len, b, b, len);
    const std::vector<int> cutX = inBox(0, 0, 0, 0, b, len), cutY = inBox(0, 0, 0, b, 0, len);
    const std::vector<int> innerWall = inBox(0, 0, 0, a, a, len);
    gmsh::vectorpair all;
    gmsh::model::getBoundary(quarter, all, false, false, false);
    std::vector<int> conductors = innerWall;
    for (const auto& [d, t] : all)
    {
        const int tag = std::abs(t);
        auto in = [tag](const std::vector<int>& v) { return std::find(v.begin(), v.end(), tag) != v.end(); };
        if (!in(p1) && !in(p2) && !in(cutX) && !in(cutY) && !in(innerWall))
            conductors.push_back(tag);
    }
    gmsh::model::setPhysicalName(2, gmsh::model::addPhysicalGroup(2, conductors), "Conductors");
    gmsh::model::setPhysicalName(2, gmsh::model::addPhysicalGroup(2, p1), "P1");
    gmsh::model::setPhysicalName(2, gmsh::model::addPhysicalGroup(2, p2), "P2");
    gmsh::model::setPhysicalName(3, gmsh::model::addPhysicalGroup(3, {quarter.at(0).second}), "Body");
    gmsh::option::setNumber("Mesh.MeshSizeMax", size);
    gmsh::option::setNumber("Mesh.MeshSizeMin", 0.0);
    gmsh::option::setNumber("Mesh.MeshSizeFromCurvature", perCircle);
    gmsh::model::mesh::generate(3);
    if (geometryOrder == 2)
        gmsh::model::mesh::setOrder(2);
    gmsh::option::setNumber("Mesh.MeshSizeFromCurvature", 0);
    CQxMesh mesh;
    const QxStatus st = MeshFromGmshModel(mesh);
    if (!st.Ok())
        throw std::runtime_error(st.message);
    return mesh;
}
} // namespace qx3d::test
