#pragma once
// The tetrahedral volume mesh with its boundary triangles: nodes, tetrahedra (first-order
// vertices, plus the six edge nodes of second-order geometry), the triangles of the face
// groups, and the names of the body (volume) and face (surface) groups. Validate refuses
// inverted, degenerate and duplicated tetrahedra and face triangles that lie on no
// tetrahedron, naming the element.

#include "qx3d/QxTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qx3d
{
class CQxMesh
{
public:
    struct Tet
    {
        std::array<int, 4> v{};                         // vertex node indices (0-based into nodes)
        std::array<int, 6> mid{-1, -1, -1, -1, -1, -1}; // edge nodes of second-order geometry
        int body = 0;                                   // body group tag
        std::int64_t tag = 0;                           // element tag in the source file
    };
    struct Tri
    {
        std::array<int, 3> v{};
        int group = 0; // face group tag
        std::int64_t tag = 0;
    };

    std::vector<Vec3> nodes;
    std::vector<Tet> tets;
    std::vector<Tri> tris;
    int geometryOrder = 1;
    std::map<int, std::string> bodyNames; // body tag -> name
    std::map<int, std::string> faceNames; // face tag -> name

    // Signed volume of tetrahedron t from its vertices (positive for the right-handed order).
    double SignedVolume(int t) const;
    // The tag of a named body or face group; -1 when there is none.
    int BodyTag(const std::string& name) const;
    int FaceTag(const std::string& name) const;

    // Second-order geometry: the Jacobian of tetrahedron t is positive at its vertices, edge
    // midpoints and centroid.
    bool CurvedJacobianPositive(int t) const;
    // Checks the elements; the first fault found is answered, naming the element.
    QxStatus Validate() const;
};
} // namespace qx3d
