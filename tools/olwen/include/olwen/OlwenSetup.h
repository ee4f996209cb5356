#pragma once
// What the mesher knows of a setup, from two files of the simulation directory:
//
// "<setup>.gid", the table of geometry identifiers the engine writes beside the problem
// geometry: one entry a line,
//     geometry <file>            the OpenCASCADE BRep file (default "<setup>.brep")
//     order 1|2                  geometry order of the mesh (2: curved elements)
//     curvature_segments <n>     segments per full circle on curved faces (default 16)
//     initial_size <metres>      longest edge of the initial mesh (default: model size / 8)
//     body <index> <id> <name>   the index-th solid of the BRep file (1-based, file order)
//     face <index> <id> <name>   the index-th face of the BRep file
//     problem <file>             the field solver's problem file ("QxProblem" block): its wave
//                                ports, materials and perfect-E boundaries drive wave_adapt
//     frequency <hertz>          the frequency the port modes of wave_adapt are solved at
// ("#" starts a comment line). Every body and face becomes a physical group whose tag is the
// identifier, named by the table; faces sharing a name are one boundary for the field solver,
// their groups named "<name>#<identifier>" (Gmsh keeps a name for one group only).
//
// "<setup>.sat", the problem file (optional): "adapt_percen <accuracy> <p>" gives the
// refinement fraction of an adaptive pass as 6 p percent (the engine writes the percentage
// divided by 6, at least 1), "tet_adapt_limit <n>" caps the tetrahedra an adaptive pass adds.

#include "olwen/OlwenStatus.h"

#include <string>
#include <vector>

namespace olwen
{
struct OlwenEntity
{
    int index = 0; // 1-based position in the geometry file
    int id = 0;    // identifier: the physical group's tag
    std::string name;
};

class COlwenSetup
{
public:
    OlwenStatus Read(const std::string& directory, const std::string& setup);
    // The two files' texts (the problem file's may be empty); source names the table in messages.
    OlwenStatus ReadText(const std::string& gidText, const std::string& satText, const std::string& source);

    std::string directory;
    std::string setup;
    std::string geometryPath;
    int geometryOrder = 1;
    int curvatureSegments = 16;
    double initialSize = 0.0;
    double refinePercent = 30.0;
    long maxTetIncrease = 0; // 0: none
    std::string problemPath; // empty: none
    double frequency = 0.0;  // Hz, 0: none
    std::vector<OlwenEntity> bodies;
    std::vector<OlwenEntity> faces;

    const OlwenEntity* BodyById(int id) const;
    const OlwenEntity* FaceById(int id) const;
    // The body of a name (a seeding selection names bodies).
    const OlwenEntity* BodyByName(const std::string& name) const;
};
} // namespace olwen
