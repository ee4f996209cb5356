#pragma once
// The mesh from Gmsh: reading an MSH file (4.1, ASCII or binary) and taking the mesh of the
// model currently held by the Gmsh library (tests build their meshes that way). Tetrahedra of
// order 1 and 2 and triangles of order 1 and 2 are taken; physical groups become the body
// (3-D) and face (2-D) groups, their names the group names; groups of one name are one group,
// and a name "<name>#<digits>" is the group "<name>" (the mesher names the faces of a boundary
// of several faces so). The result is validated.

#include "qx3d/QxMesh.h"

#include <string>

namespace qx3d
{
// Initialises the Gmsh library once per process (quiet, errors as exceptions). Gmsh sets the
// OpenMP thread count to its own setting; the functions here put the solver's count back.
void EnsureGmshInitialized();

QxStatus ReadGmshMeshFile(const std::string& path, CQxMesh& mesh);
QxStatus MeshFromGmshModel(CQxMesh& mesh);
} // namespace qx3d
