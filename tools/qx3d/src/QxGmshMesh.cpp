#include "qx3d/QxGmshMesh.h"

#include <gmsh.h>

#include <omp.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <unordered_map>

namespace qx3d
{
namespace
{
constexpr int kGmshTri3 = 2;
constexpr int kGmshTet4 = 4;
constexpr int kGmshTri6 = 9;
constexpr int kGmshTet10 = 11;

QxStatus Fail(const std::string& text)
{
    return QxStatus::Error(QxStatusCode::kBadMesh, text);
}
} // namespace

namespace
{
// Gmsh sets the OpenMP thread count to its own "General.NumThreads" (1 by default) when it
// starts and when it meshes; the solver's count is put back after every Gmsh call of ours.
int s_SolverThreads = 0;

void RestoreSolverThreads()
{
    if (s_SolverThreads > 0)
        omp_set_num_threads(s_SolverThreads);
}
} // namespace

void EnsureGmshInitialized()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       s_SolverThreads = omp_get_max_threads();
                       gmsh::initialize(0, nullptr, false);
                       gmsh::option::setNumber("General.Terminal", 0);
                       gmsh::option::setNumber("General.Verbosity", 1);
                       // Meshing on one thread: the same mesh whatever the machine (Gmsh's threaded meshing
                       // is not reproducible).
                       gmsh::option::setNumber("General.NumThreads", 1);
                       gmsh::option::setNumber("Mesh.MaxNumThreads1D", 1);
                       gmsh::option::setNumber("Mesh.MaxNumThreads2D", 1);
                       gmsh::option::setNumber("Mesh.MaxNumThreads3D", 1);
                       RestoreSolverThreads();
                   });
}

QxStatus MeshFromGmshModel(CQxMesh& mesh)
{
    mesh = CQxMesh();
    try
    {
        std::vector<std::size_t> nodeTags;
        std::vector<double> coord, param;
        gmsh::model::mesh::getNodes(nodeTags, coord, param, -1, -1, false, false);
        std::unordered_map<std::size_t, int> index;
        index.reserve(nodeTags.size());
        mesh.nodes.resize(nodeTags.size());
        for (size_t i = 0; i < nodeTags.size(); ++i)
        {
            index[nodeTags[i]] = static_cast<int>(i);
            mesh.nodes[i] = {coord[3 * i], coord[3 * i + 1], coord[3 * i + 2]};
        }
        auto node = [&](std::size_t tag) -> int
        {
            auto it = index.find(tag);
            return it == index.end() ? -1 : it->second;
        };

        gmsh::vectorpair groups;
        gmsh::model::getPhysicalGroups(groups);
        std::map<int, int> bodyOfVolume; // volume entity -> body tag
        bool any2ndOrder = false, any1stOrder = false;
        for (const auto& [dim, groupTag] : groups)
        {
            if (dim != 2 && dim != 3)
                continue;
            std::string name;
            gmsh::model::getPhysicalName(dim, groupTag, name);
            if (name.empty())
                name = std::to_string(groupTag);
            // "name#id": one face of a boundary of several faces, each its own group.
            if (const size_t hash = name.rfind('#');
                hash != std::string::npos && hash > 0 && hash + 1 < name.size() &&
                name.find_first_not_of("0123456789", hash + 1) == std::string::npos)
                name.erase(hash);
            // Groups of one name (the faces of one boundary, each its own group in the file)
            // are one group, under the first tag of the name.
            auto& names = dim == 3 ? mesh.bodyNames : mesh.faceNames;
            const auto same = std::find_if(names.begin(), names.end(),
                                           [&name](const auto& entry) { return entry.second == name; });
            const int tag = same == names.end() ? groupTag : same->first;
            names[tag] = name;
            std::vector<int> entities;
            gmsh::model::getEntitiesForPhysicalGroup(dim, groupTag, entities);
            for (int ent : entities)
            {
                if (dim == 3)
                {
                    auto [it, fresh] = bodyOfVolume.emplace(ent, tag);
                    if (!fresh && it->second != tag)
                        return Fail("volume " + std::to_string(ent) + " belongs to two body groups (\"" +
                                    mesh.bodyNames[it->second] + "\" and \"" + name + "\")");
                    continue;
                }
                std::vector<int> types;
                std::vector<std::vector<std::size_t>> elTags, elNodes;
                gmsh::model::mesh::getElements(types, elTags, elNodes, 2, ent);
                for (size_t k = 0; k < types.size(); ++k)
                {
                    const int per = types[k] == kGmshTri3 ? 3 : types[k] == kGmshTri6 ? 6 : 0;
                    if (per == 0)
                        return Fail("face group \"" + name + "\" holds elements that are not triangles");
                    for (size_t e = 0; e < elTags[k].size(); ++e)
                    {
                        CQxMesh::Tri tr;
                        tr.group = tag;
                        tr.tag = static_cast<std::int64_t>(elTags[k][e]);
                        for (int j = 0; j < 3; ++j)
                            tr.v[static_cast<size_t>(j)] =
                                node(elNodes[k][e * static_cast<size_t>(per) + static_cast<size_t>(j)]);
                        mesh.tris.push_back(tr);
                    }
                }
            }
        }

        gmsh::vectorpair volumes;
        gmsh::model::getEntities(volumes, 3);
        for (const auto& [dim, ent] : volumes)
        {
            std::vector<int> types;
            std::vector<std::vector<std::size_t>> elTags, elNodes;
            gmsh::model::mesh::getElements(types, elTags, elNodes, 3, ent);
            if (types.empty())
                continue;
            auto body = bodyOfVolume.find(ent);
            if (body == bodyOfVolume.end())
                return Fail("volume " + std::to_string(ent) + " has elements but belongs to no body group");
            for (size_t k = 0; k < types.size(); ++k)
            {
                const int per = types[k] == kGmshTet4 ? 4 : types[k] == kGmshTet10 ? 10 : 0;
                if (per == 0)
                    return Fail("volume " + std::to_string(ent) + " holds elements that are not tetrahedra");
                (per == 10 ? any2ndOrder : any1stOrder) = true;
                for (size_t e = 0; e < elTags[k].size(); ++e)
                {
                    CQxMesh::Tet t;
                    t.body = body->second;
                    t.tag = static_cast<std::int64_t>(elTags[k][e]);
                    const std::size_t* n = &elNodes[k][e * static_cast<size_t>(per)];
                    for (int j = 0; j < 4; ++j)
                        t.v[static_cast<size_t>(j)] = node(n[j]);
                    if (per == 10)
                        for (int j = 0; j < 6; ++j)
                            t.mid[static_cast<size_t>(j)] = node(n[4 + j]);
                    mesh.tets.push_back(t);
                }
            }
        }
        if (any1stOrder && any2ndOrder)
            return Fail("the mesh mixes first- and second-order tetrahedra");
        mesh.geometryOrder = any2ndOrder ? 2 : 1;
    }
    catch (...)
    {
        RestoreSolverThreads();
        std::string err;
        gmsh::logger::getLastError(err);
        return Fail("the mesh could not be taken from Gmsh" + (err.empty() ? std::string() : ": " + err));
    }
    RestoreSolverThreads();
    return mesh.Validate();
}

QxStatus ReadGmshMeshFile(const std::string& path, CQxMesh& mesh)
{
    {
        std::ifstream probe(path, std::ios::binary);
        if (!probe)
            return QxStatus::Error(QxStatusCode::kIoError, "cannot open mesh file \"" + path + "\"");
        std::string head;
        std::getline(probe, head);
        if (head.rfind("$MeshFormat", 0) != 0)
            return Fail("\"" + path + "\" is not a Gmsh mesh file");
        std::string version;
        probe >> version;
        if (version.rfind("4.1", 0) != 0)
            return Fail("\"" + path + "\" has mesh format " + version + "; format 4.1 is expected");
    }
    EnsureGmshInitialized();
    try
    {
        gmsh::clear();
        gmsh::open(path);
    }
    catch (...)
    {
        RestoreSolverThreads();
        std::string err;
        gmsh::logger::getLastError(err);
        return Fail("cannot read mesh file \"" + path + "\"" + (err.empty() ? std::string() : ": " + err));
    }
    QxStatus st = MeshFromGmshModel(mesh);
    gmsh::clear();
    return st;
}
} // namespace qx3d
