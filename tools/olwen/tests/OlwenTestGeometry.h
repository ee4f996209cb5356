#pragma once
// Test geometries: made with Gmsh's OpenCASCADE kernel, written as BRep files with their
// identifier table (".gid") into a fresh directory, the way the engine writes them.

#include "qx3d/QxGmshMesh.h"

#include <gmsh.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

// Gmsh's tetrahedral mesher keeps a small allocation to the end of the process; it is not ours.
extern "C" __attribute__((used)) inline const char* __lsan_default_suppressions()
{
    return "leak:libgmsh.so\n";
}

namespace olwen::test
{
inline std::string FreshDir(const std::string& name)
{
    const auto dir =
        std::filesystem::temp_directory_path() / ("olwen_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Names the faces and bodies of the model in Gmsh and writes "<dir>/<setup>.brep" and
// "<dir>/<setup>.gid". faceName(bbox) answers the name of a face from its bounding box (empty:
// not listed); bodyName(index) the name of a solid. Identifiers: bodies 1.., faces 101...
inline void WriteSetup(const std::string& dir, const std::string& setup,
                       const std::function<std::string(const std::array<double, 6>&)>& faceName,
                       const std::function<std::string(int)>& bodyName, const std::string& extra = "")
{
    const std::string brep = dir + "/" + setup + ".brep";
    gmsh::write(brep);
    // Read it back as the mesher will: entities in tag order.
    gmsh::clear();
    gmsh::vectorpair out, vols, surfs;
    gmsh::model::occ::importShapes(brep, out, false, "brep");
    gmsh::model::occ::synchronize();
    gmsh::model::getEntities(vols, 3);
    gmsh::model::getEntities(surfs, 2);
    std::sort(vols.begin(), vols.end());
    std::sort(surfs.begin(), surfs.end());
    std::ofstream gid(dir + "/" + setup + ".gid");
    gid << "# test geometry\n" << extra;
    for (size_t i = 0; i < vols.size(); ++i)
        gid << "body " << i + 1 << " " << i + 1 << " " << bodyName(static_cast<int>(i)) << "\n";
    for (size_t i = 0; i < surfs.size(); ++i)
    {
        std::array<double, 6> b{};
        gmsh::model::getBoundingBox(2, surfs[i].second, b[0], b[1], b[2], b[3], b[4], b[5]);
        const std::string name = faceName(b);
        if (!name.empty())
            gid << "face " << i + 1 << " " << 101 + i << " " << name << "\n";
    }
    gmsh::clear();
}

// A box [0,a]x[0,b]x[0,c]: the ends z = 0 and z = c "P1" and "P2", the sides "Walls".
inline void WriteBoxSetup(const std::string& dir, const std::string& setup, double a, double b, double c,
                          const std::string& extra = "")
{
    qx3d::EnsureGmshInitialized();
    gmsh::clear();
    gmsh::model::add("box");
    gmsh::model::occ::addBox(0, 0, 0, a, b, c);
    gmsh::model::occ::synchronize();
    const double e = 1e-3 * (a + b + c); // OCC boxes carry a tolerance
    WriteSetup(
        dir, setup,
        [=](const std::array<double, 6>& bb)
        {
            if (bb[5] < e)
                return std::string("P1");
            if (bb[2] > c - e)
                return std::string("P2");
            return std::string("Walls");
        },
        [](int) { return std::string("Body"); }, extra);
}

// The field solver's problem file "<dir>/<setup>.qxp" of a box made by WriteBoxSetup: the sides
// perfect E, an empty body, and the given wave ports.
inline void WriteGuideProblem(const std::string& dir, const std::string& setup, const std::string& ports)
{
    std::ofstream out(dir + "/" + setup + ".qxp");
    out << "$begin 'QxProblem'\n MeshFile='" << setup << ".msh'\n BasisOrder=1\n"
        << " Material('Body', Epsr(1, 1, 1), Mur(1, 1, 1))\n Boundary('Walls', Kind='PerfectE')\n"
        << ports << "$end 'QxProblem'\n";
}
} // namespace olwen::test
