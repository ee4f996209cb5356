#include "olwen/OlwenMesher.h"

#include "qx3d/QxFESpace.h"
#include "qx3d/QxGmshMesh.h"
#include "qx3d/QxPortModeSolver.h"
#include "qx3d/QxProblemReader.h"

#include "basekit/io/DoubleFormat.h"

#include <gmsh.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <unordered_map>

namespace olwen
{
namespace
{
constexpr int kGmshTet4 = 4;
constexpr int kGmshTet10 = 11;
constexpr int kGmshTri3 = 2;
constexpr int kGmshTri6 = 9;

OlwenStatus Bad(const std::string& text)
{
    return OlwenStatus::Error(OlwenCode::kBadInput, text);
}

std::string LastGmshError()
{
    std::string error;
    try
    {
        gmsh::logger::getLastError(error);
    }
    catch (...)
    {
    }
    return error;
}

using Vec = std::array<double, 3>;
double Dist(const Vec& a, const Vec& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

constexpr int kTetEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
} // namespace

struct COlwenMesher::OldMesh
{
    std::vector<Vec> nodes;
    struct Tet
    {
        std::array<int, 4> v{};
        std::size_t tag = 0;
        int body = 0;
    };
    std::vector<Tet> tets;
    struct Tri
    {
        std::array<int, 3> v{};
        int face = 0;
    };
    std::vector<Tri> tris;
    std::map<int, std::set<int>> faceNodes; // face id -> node indices
    bool secondOrder = false;
};

COlwenMesher::COlwenMesher(const COlwenSetup& setup) : m_Setup(setup)
{
    qx3d::EnsureGmshInitialized();
}

std::string COlwenMesher::FaceGroupName(const OlwenEntity& face) const
{
    // A name holds one group in Gmsh: faces sharing a name (one boundary) are "name#id".
    int uses = 0;
    for (const auto& f : m_Setup.faces)
        uses += f.name == face.name;
    return uses > 1 ? face.name + "#" + std::to_string(face.id) : face.name;
}

std::string COlwenMesher::MeshPath(const std::string& name) const
{
    std::filesystem::path p(name);
    if (p.extension() != ".msh")
        p += ".msh";
    return p.is_absolute() ? p.string() : (std::filesystem::path(m_Setup.directory) / p).string();
}

OlwenStatus COlwenMesher::LoadGeometry()
{
    m_BodyEntity.clear();
    m_FaceEntity.clear();
    if (!std::filesystem::exists(m_Setup.geometryPath))
        return Bad("the geometry file \"" + m_Setup.geometryPath + "\" is missing");
    gmsh::vectorpair vols, surfs;
    try
    {
        gmsh::model::add(m_Setup.setup);
        gmsh::vectorpair out;
        gmsh::model::occ::importShapes(m_Setup.geometryPath, out, false, "brep");
        gmsh::model::occ::synchronize();
        gmsh::model::getEntities(vols, 3);
        gmsh::model::getEntities(surfs, 2);
    }
    catch (...)
    {
        return Bad("the geometry file \"" + m_Setup.geometryPath + "\" cannot be read: " + LastGmshError());
    }
    if (vols.empty())
        return Bad("the geometry file \"" + m_Setup.geometryPath + "\" holds no solid");
    std::sort(vols.begin(), vols.end());
    std::sort(surfs.begin(), surfs.end());
    for (const auto& b : m_Setup.bodies)
    {
        if (b.index > static_cast<int>(vols.size()))
            return Bad("body \"" + b.name + "\" (identifier " + std::to_string(b.id) + ") is solid " +
                       std::to_string(b.index) + ", the geometry holds " + std::to_string(vols.size()));
        m_BodyEntity[b.id] = vols[static_cast<size_t>(b.index - 1)].second;
    }
    for (const auto& f : m_Setup.faces)
    {
        if (f.index > static_cast<int>(surfs.size()))
            return Bad("face " + std::to_string(f.id) + " (\"" + f.name + "\") is face " +
                       std::to_string(f.index) + ", the geometry holds " + std::to_string(surfs.size()));
        m_FaceEntity[f.id] = surfs[static_cast<size_t>(f.index - 1)].second;
    }
    try
    {
        for (const auto& b : m_Setup.bodies)
        {
            gmsh::model::addPhysicalGroup(3, {m_BodyEntity[b.id]}, b.id);
            gmsh::model::setPhysicalName(3, b.id, b.name);
        }
        for (const auto& f : m_Setup.faces)
        {
            gmsh::model::addPhysicalGroup(2, {m_FaceEntity[f.id]}, f.id);
            gmsh::model::setPhysicalName(2, f.id, FaceGroupName(f));
        }
    }
    catch (...)
    {
        return Bad("the identifiers cannot be attached to the geometry: " + LastGmshError());
    }
    return OlwenStatus::Success();
}

OlwenStatus COlwenMesher::Generate(const Seeds*)
{
    // Entities of the geometry by identifier, to name what failed.
    auto nameOf = [this](int dim, int tag)
    {
        for (const auto& [id, ent] : dim == 3 ? m_BodyEntity : m_FaceEntity)
            if (ent == tag)
            {
                const OlwenEntity* e = dim == 3 ? m_Setup.BodyById(id) : m_Setup.FaceById(id);
                return std::string(dim == 3 ? "body \"" : "face \"") + e->name + "\" (identifier " +
                       std::to_string(id) + ")";
            }
        return std::string(dim == 3 ? "solid " : "face ") + std::to_string(tag) + " of the geometry";
    };
    try
    {
        gmsh::logger::start();
        gmsh::model::mesh::generate(3);
        if (m_Setup.geometryOrder == 2)
            gmsh::model::mesh::setOrder(2);
        gmsh::logger::stop();
    }
    catch (...)
    {
        std::vector<std::string> log;
        gmsh::logger::get(log);
        gmsh::logger::stop();
        std::string text = LastGmshError();
        // Name the body or face the mesher's message is about.
        std::smatch m;
        const std::string all = text + "\n" +
                                [&log]
        {
            std::string s;
            for (const auto& l : log)
                s += l + "\n";
            return s;
        }();
        int faceId = -1;
        if (std::regex_search(all, m, std::regex("(urface|olume) (\\d+)")))
        {
            const int dim = m[1] == "urface" ? 2 : 3, tag = std::stoi(m[2]);
            text = nameOf(dim, tag) + ": " + text;
            for (const auto& [id, ent] : m_FaceEntity)
                if (dim == 2 && ent == tag)
                    faceId = id;
        }
        OlwenStatus st = OlwenStatus::Error(OlwenCode::kMeshFailure, "meshing failed: " + text);
        st.faceId = faceId;
        return st;
    }
    for (const auto& [id, ent] : m_BodyEntity)
    {
        std::vector<int> types;
        std::vector<std::vector<std::size_t>> tags, nodes;
        gmsh::model::mesh::getElements(types, tags, nodes, 3, ent);
        if (types.empty() || tags[0].empty())
            return OlwenStatus::Error(OlwenCode::kMeshFailure,
                                      "meshing failed: " + nameOf(3, ent) + " has no tetrahedra");
    }
    for (const auto& [id, ent] : m_FaceEntity)
    {
        std::vector<int> types;
        std::vector<std::vector<std::size_t>> tags, nodes;
        gmsh::model::mesh::getElements(types, tags, nodes, 2, ent);
        if (types.empty() || tags[0].empty())
        {
            OlwenStatus st = OlwenStatus::Error(OlwenCode::kMeshFailure,
                                                "meshing failed: " + nameOf(2, ent) + " has no triangles");
            st.faceId = id;
            return st;
        }
    }
    return OlwenStatus::Success();
}

size_t COlwenMesher::TetCount() const
{
    size_t n = 0;
    for (const auto& [id, ent] : m_BodyEntity)
    {
        std::vector<int> types;
        std::vector<std::vector<std::size_t>> tags, nodes;
        gmsh::model::mesh::getElements(types, tags, nodes, 3, ent);
        for (const auto& t : tags)
            n += t.size();
    }
    return n;
}

OlwenStatus COlwenMesher::Write(const std::string& output)
{
    const std::string path = MeshPath(output);
    const std::string tmp = path + ".part.msh";
    try
    {
        gmsh::option::setNumber("Mesh.MshFileVersion", 4.1);
        gmsh::option::setNumber("Mesh.Binary", 0);
        gmsh::option::setNumber("Mesh.SaveAll", 0);
        gmsh::write(tmp);
    }
    catch (...)
    {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        return OlwenStatus::Error(OlwenCode::kFileError, "cannot write \"" + tmp + "\": " + LastGmshError());
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec)
    {
        std::filesystem::remove(tmp, ec);
        return OlwenStatus::Error(OlwenCode::kFileError, "cannot write \"" + path + "\": " + ec.message());
    }
    return OlwenStatus::Success();
}

OlwenStatus COlwenMesher::Init(const std::string& output, const std::string& macro)
{
    const auto t0 = std::chrono::steady_clock::now();
    m_Stats = {};
    gmsh::clear();
    OlwenStatus st = LoadGeometry();
    if (!st.Ok())
        return st;
    double size = m_Setup.initialSize;
    if (!(size > 0.0))
    {
        double x0, y0, z0, x1, y1, z1;
        gmsh::model::getBoundingBox(-1, -1, x0, y0, z0, x1, y1, z1);
        size = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) + (z1 - z0) * (z1 - z0)) / 8.0;
    }
    gmsh::option::setNumber("Mesh.MeshSizeMax", size);
    gmsh::option::setNumber("Mesh.MeshSizeMin", 0.0);
    gmsh::option::setNumber("Mesh.MeshSizeFromPoints", 0); // imported points carry sizes of their own
    gmsh::option::setNumber("Mesh.MeshSizeExtendFromBoundary", 1);
    gmsh::option::setNumber("Mesh.MeshSizeFromCurvature", m_Setup.curvatureSegments);
    st = Generate(nullptr);
    if (!st.Ok())
        return st;
    m_Stats.tetsAfter = TetCount();
    m_Stats.attempts = 1;
    if (!macro.empty())
    {
        // Seeds of the macro refine the initial mesh before it is written.
        const std::string initial = MeshPath(output) + ".initial.msh";
        st = Write(initial);
        if (!st.Ok())
            return st;
        Seeds seeds;
        st = ReadMacro(macro, seeds);
        if (st.Ok())
            st = RefineToSeeds(initial, output, seeds);
        std::error_code ec;
        std::filesystem::remove(MeshPath(initial), ec);
        return st;
    }
    st = Write(output);
    m_Stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    Log("init: " + std::to_string(m_Stats.tetsAfter) + " tetrahedra");
    return st;
}

OlwenStatus COlwenMesher::ReadOldMesh(const std::string& input, OldMesh& mesh) const
{
    const std::string path = MeshPath(input);
    if (!std::filesystem::exists(path))
        return Bad("the mesh \"" + path + "\" is missing");
    mesh = OldMesh();
    try
    {
        gmsh::clear();
        gmsh::open(path);
        std::vector<std::size_t> tags;
        std::vector<double> coord, param;
        gmsh::model::mesh::getNodes(tags, coord, param, -1, -1, false, false);
        std::unordered_map<std::size_t, int> index;
        mesh.nodes.resize(tags.size());
        for (size_t i = 0; i < tags.size(); ++i)
        {
            index[tags[i]] = static_cast<int>(i);
            mesh.nodes[i] = {coord[3 * i], coord[3 * i + 1], coord[3 * i + 2]};
        }
        gmsh::vectorpair vols;
        gmsh::model::getEntities(vols, 3);
        for (const auto& [dim, ent] : vols)
        {
            std::vector<int> groups;
            gmsh::model::getPhysicalGroupsForEntity(3, ent, groups);
            std::vector<int> types;
            std::vector<std::vector<std::size_t>> elTags, elNodes;
            gmsh::model::mesh::getElements(types, elTags, elNodes, 3, ent);
            for (size_t k = 0; k < types.size(); ++k)
            {
                const size_t per = types[k] == kGmshTet4 ? 4 : types[k] == kGmshTet10 ? 10 : 0;
                if (per == 0)
                    return Bad("the mesh \"" + path + "\" holds volume elements that are not tetrahedra");
                mesh.secondOrder = mesh.secondOrder || per == 10;
                for (size_t e = 0; e < elTags[k].size(); ++e)
                {
                    OldMesh::Tet t;
                    t.tag = elTags[k][e];
                    t.body = groups.empty() ? 0 : groups[0];
                    for (size_t j = 0; j < 4; ++j)
                        t.v[j] = index.at(elNodes[k][e * per + j]);
                    mesh.tets.push_back(t);
                }
            }
        }
        gmsh::vectorpair groups;
        gmsh::model::getPhysicalGroups(groups, 2);
        for (const auto& [dim, id] : groups)
        {
            std::vector<std::size_t> nodeTags;
            std::vector<double> c;
            gmsh::model::mesh::getNodesForPhysicalGroup(2, id, nodeTags, c);
            for (std::size_t n : nodeTags)
                mesh.faceNodes[id].insert(index.at(n));
            std::vector<int> ents;
            gmsh::model::getEntitiesForPhysicalGroup(2, id, ents);
            for (int ent : ents)
            {
                std::vector<int> types;
                std::vector<std::vector<std::size_t>> elTags, elNodes;
                gmsh::model::mesh::getElements(types, elTags, elNodes, 2, ent);
                for (size_t k = 0; k < types.size(); ++k)
                {
                    const size_t per = types[k] == kGmshTri3 ? 3 : types[k] == kGmshTri6 ? 6 : 0;
                    for (size_t e = 0; per > 0 && e < elTags[k].size(); ++e)
                    {
                        OldMesh::Tri tr;
                        tr.face = id;
                        for (size_t j = 0; j < 3; ++j)
                            tr.v[j] = index.at(elNodes[k][e * per + j]);
                        mesh.tris.push_back(tr);
                    }
                }
            }
        }
    }
    catch (...)
    {
        return Bad("the mesh \"" + path + "\" cannot be read: " + LastGmshError());
    }
    if (mesh.tets.empty())
        return Bad("the mesh \"" + path + "\" holds no tetrahedra");
    return OlwenStatus::Success();
}

namespace
{
// Per node, the mean length of the mesh edges there.
std::vector<double> NodeSizes(const std::vector<Vec>& nodes, const std::vector<std::array<int, 4>>& tets)
{
    std::vector<double> sum(nodes.size(), 0.0);
    std::vector<int> count(nodes.size(), 0);
    for (const auto& v : tets)
        for (const auto& e : kTetEdges)
        {
            const int a = v[static_cast<size_t>(e[0])], b = v[static_cast<size_t>(e[1])];
            const double l = Dist(nodes[static_cast<size_t>(a)], nodes[static_cast<size_t>(b)]);
            sum[static_cast<size_t>(a)] += l;
            sum[static_cast<size_t>(b)] += l;
            ++count[static_cast<size_t>(a)];
            ++count[static_cast<size_t>(b)];
        }
    for (size_t i = 0; i < sum.size(); ++i)
        if (count[i] > 0)
            sum[i] /= count[i];
    return sum;
}

} // namespace

OlwenStatus COlwenMesher::Remesh(const OldMesh& old, const std::vector<double>& nodeSize, double scale,
                                 size_t& tets)
{
    tets = 0;
    gmsh::clear();
    std::vector<double> data;
    data.reserve(old.tets.size() * 16);
    for (const auto& t : old.tets)
    {
        for (size_t d = 0; d < 3; ++d)
            for (int v : t.v)
                data.push_back(old.nodes[static_cast<size_t>(v)][d]);
        for (int v : t.v)
            data.push_back(scale * nodeSize[static_cast<size_t>(v)]);
    }
    int view = 0;
    try
    {
        view = gmsh::view::add("olwen size field");
        gmsh::view::addListData(view, "SS", static_cast<int>(old.tets.size()), data);
    }
    catch (...)
    {
        return OlwenStatus::Error(OlwenCode::kMeshFailure,
                                  "the size field cannot be made: " + LastGmshError());
    }
    OlwenStatus st = LoadGeometry();
    if (!st.Ok())
        return st;
    try
    {
        const int field = gmsh::model::mesh::field::add("PostView");
        gmsh::model::mesh::field::setNumber(field, "ViewTag", view);
        gmsh::model::mesh::field::setAsBackgroundMesh(field);
        gmsh::option::setNumber("Mesh.MeshSizeMax", 1e22);
        gmsh::option::setNumber("Mesh.MeshSizeMin", 0.0);
        gmsh::option::setNumber("Mesh.MeshSizeFromPoints", 0);
        gmsh::option::setNumber("Mesh.MeshSizeExtendFromBoundary", 0);
        gmsh::option::setNumber("Mesh.MeshSizeFromCurvature", m_Setup.curvatureSegments);
    }
    catch (...)
    {
        return OlwenStatus::Error(OlwenCode::kMeshFailure,
                                  "the size field cannot be used: " + LastGmshError());
    }
    st = Generate(nullptr);
    if (!st.Ok())
        return st;
    tets = TetCount();
    return OlwenStatus::Success();
}

OlwenStatus COlwenMesher::RefineToSeeds(const std::string& input, const std::string& output,
                                        const Seeds& seeds)
{
    const auto t0 = std::chrono::steady_clock::now();
    OldMesh old;
    OlwenStatus st = ReadOldMesh(input, old);
    if (!st.Ok())
        return st;
    m_Stats = {};
    m_Stats.tetsBefore = old.tets.size();
    for (const auto& [id, len] : seeds.body)
        if (!m_Setup.BodyById(id))
            return Bad("the refinement names body " + std::to_string(id) + ", which the setup does not hold");
    for (const auto& [id, len] : seeds.face)
        if (!m_Setup.FaceById(id))
            return Bad("the refinement names face " + std::to_string(id) + ", which the setup does not hold");
    std::vector<std::array<int, 4>> corners;
    for (const auto& t : old.tets)
        corners.push_back(t.v);
    const std::vector<double> base = NodeSizes(old.nodes, corners);
    // Gmsh's edges reach about 1.4 times the field: start below the targets, tighten where a
    // body or face still holds a longer edge.
    std::map<int, double> bodyFactor, faceFactor;
    for (const auto& [id, len] : seeds.body)
        bodyFactor[id] = 0.7;
    for (const auto& [id, len] : seeds.face)
        faceFactor[id] = 0.7;
    for (int attempt = 1; attempt <= 8; ++attempt)
    {
        std::vector<double> size = base;
        for (const auto& t : old.tets)
        {
            const auto it = seeds.body.find(t.body);
            if (it != seeds.body.end())
                for (int v : t.v)
                    size[static_cast<size_t>(v)] =
                        std::min(size[static_cast<size_t>(v)], it->second * bodyFactor[t.body]);
        }
        for (const auto& [id, len] : seeds.face)
        {
            const auto nodes = old.faceNodes.find(id);
            if (nodes != old.faceNodes.end())
                for (int v : nodes->second)
                    size[static_cast<size_t>(v)] =
                        std::min(size[static_cast<size_t>(v)], len * faceFactor[id]);
        }
        size_t tets = 0;
        st = Remesh(old, size, 1.0, tets);
        if (!st.Ok())
            return st;
        m_Stats.attempts = attempt;
        m_Stats.tetsAfter = tets;
        // Longest edge per seeded body and face of the new mesh.
        bool met = true;
        std::unordered_map<std::size_t, Vec> coords;
        {
            std::vector<std::size_t> tags;
            std::vector<double> c, pc;
            gmsh::model::mesh::getNodes(tags, c, pc, -1, -1, false, false);
            for (size_t i = 0; i < tags.size(); ++i)
                coords[tags[i]] = {c[3 * i], c[3 * i + 1], c[3 * i + 2]};
        }
        auto longest = [&coords](int dim, int ent)
        {
            std::vector<int> types;
            std::vector<std::vector<std::size_t>> tags, nodes;
            gmsh::model::mesh::getElements(types, tags, nodes, dim, ent);
            double h = 0.0;
            for (size_t k = 0; k < types.size(); ++k)
            {
                const size_t per = types[k] == kGmshTet4    ? 4
                                   : types[k] == kGmshTet10 ? 10
                                   : types[k] == kGmshTri3  ? 3
                                   : types[k] == kGmshTri6  ? 6
                                                            : 0;
                const size_t corners = dim == 3 ? 4 : 3;
                for (size_t e = 0; per > 0 && e < tags[k].size(); ++e)
                {
                    std::array<Vec, 4> p{};
                    for (size_t j = 0; j < corners; ++j)
                        p[j] = coords.at(nodes[k][e * per + j]);
                    for (size_t i = 0; i < corners; ++i)
                        for (size_t j = i + 1; j < corners; ++j)
                            h = std::max(h, Dist(p[i], p[j]));
                }
            }
            return h;
        };
        for (const auto& [id, len] : seeds.body)
        {
            const double h = longest(3, m_BodyEntity.at(id));
            if (h > len * (1.0 + 1e-9))
            {
                met = false;
                bodyFactor[id] *= std::min(0.9, len / h);
            }
        }
        for (const auto& [id, len] : seeds.face)
        {
            const double h = longest(2, m_FaceEntity.at(id));
            if (h > len * (1.0 + 1e-9))
            {
                met = false;
                faceFactor[id] *= std::min(0.9, len / h);
            }
        }
        if (met)
        {
            st = Write(output);
            m_Stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            Log("refined to the target lengths: " + std::to_string(m_Stats.tetsBefore) + " -> " +
                std::to_string(m_Stats.tetsAfter) + " tetrahedra in " + std::to_string(attempt) +
                " meshing runs");
            return st;
        }
    }
    return OlwenStatus::Error(OlwenCode::kMeshFailure,
                              "the target lengths were not met after 8 meshing runs");
}

OlwenStatus COlwenMesher::LambdaRefine(const std::string& input, const std::string& output)
{
    const std::string path = (std::filesystem::path(m_Setup.directory) / (m_Setup.setup + ".lrd")).string();
    std::ifstream in(path);
    if (!in)
        return Bad("cannot read the lambda refinement file \"" + path + "\"");
    Seeds seeds;
    std::string line;
    bool begun = false, ended = false;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        std::istringstream ls(line);
        std::string first;
        if (!(ls >> first))
            continue;
        if (first == "begin" || first == "end")
        {
            std::string what;
            ls >> what;
            if (what != "mtl_dep_lambda")
                return Bad(path + ", line " + std::to_string(number) + ": \"" + line +
                           "\" is not a bracket line");
            (first == "begin" ? begun : ended) = true;
            continue;
        }
        double len = 0.0;
        char* endp = nullptr;
        const long id = std::strtol(first.c_str(), &endp, 10);
        if (!begun || ended || *endp != '\0' || !(ls >> len) || !std::isfinite(len))
            return Bad(path + ", line " + std::to_string(number) +
                       ": \"<body identifier> <length>\" expected");
        if (len > 0.0)
            seeds.body[static_cast<int>(id)] = len;
    }
    if (!begun || !ended)
        return Bad(path + ": \"begin mtl_dep_lambda\" ... \"end mtl_dep_lambda\" expected");
    return RefineToSeeds(input, output, seeds);
}

OlwenStatus COlwenMesher::ReadMacro(const std::string& file, Seeds& seeds) const
{
    const std::string path = std::filesystem::path(file).is_absolute()
                                 ? file
                                 : (std::filesystem::path(m_Setup.directory) / file).string();
    std::ifstream in(path);
    if (!in)
        return Bad("cannot read the seeding macro \"" + path + "\"");
    // Continuation lines end in a backslash.
    std::vector<std::string> commands;
    std::string line, pending;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\\')
        {
            pending += line.substr(0, line.size() - 1) + " ";
            continue;
        }
        commands.push_back(pending + line);
        pending.clear();
    }
    if (!pending.empty())
        commands.push_back(pending);
    std::set<int> faces, bodies;
    std::set<std::string> ignored;
    for (const std::string& command : commands)
    {
        std::string text = command;
        std::replace_if(
            text.begin(), text.end(), [](char c) { return c == ',' || c == '"' || c == '{' || c == '}'; },
            ' ');
        std::istringstream ls(text);
        std::string word;
        if (!(ls >> word))
            continue;
        if (word == "DeSelect")
        {
            faces.clear();
            bodies.clear();
        }
        else if (word == "SelectOneFace")
        {
            int id = 0;
            if (!(ls >> id) || !m_Setup.FaceById(id))
                return Bad(path + ": \"" + command + "\" names no face of the setup");
            faces.insert(id);
        }
        else if (word == "Select")
        {
            std::string name;
            while (ls >> name)
            {
                if (!name.empty() && name[0] == '+')
                    name.erase(0, 1);
                const OlwenEntity* b = m_Setup.BodyByName(name);
                if (!b)
                    return Bad(path + ": the selection names body \"" + name +
                               "\", which the setup does not hold");
                bodies.insert(b->id);
            }
        }
        else if (word == "SeedRefineCommandToKernel")
        {
            std::vector<double> v;
            double x = 0.0;
            while (ls >> x)
                v.push_back(x);
            if (v.size() < 4)
                return Bad(path + ": \"" + command + "\" has too few values");
            if (!(v[3] > 0.0))
                continue; // no length restriction
            const double len = std::sqrt(v[3]);
            if (v[0] == 8.0 || v[0] == 6.0)
            {
                for (int id : bodies)
                    seeds.body[id] = std::min(seeds.body.count(id) ? seeds.body[id] : len, len);
                for (int id : faces)
                    seeds.face[id] = std::min(seeds.face.count(id) ? seeds.face[id] : len, len);
            }
            else
                ignored.insert("SeedRefineCommandToKernel " + std::to_string(static_cast<int>(v[0])));
        }
        else if (word != "if" && word != "end")
            ignored.insert(word);
    }
    for (const auto& w : ignored)
        Log("seeding macro: \"" + w + "\" is not applied");
    return OlwenStatus::Success();
}

OlwenStatus COlwenMesher::SeedRefine(const std::string& input, const std::string& output,
                                     const std::string& macro)
{
    Seeds seeds;
    OlwenStatus st = ReadMacro(macro, seeds);
    if (!st.Ok())
        return st;
    if (seeds.body.empty() && seeds.face.empty())
    {
        Log("seeding macro \"" + macro + "\": no length seed; the mesh is kept");
        if (MeshPath(input) == MeshPath(output))
            return OlwenStatus::Success();
        std::error_code ec;
        std::filesystem::copy_file(MeshPath(input), MeshPath(output),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        return ec ? OlwenStatus::Error(OlwenCode::kFileError, "cannot write \"" + MeshPath(output) + "\"")
                  : OlwenStatus::Success();
    }
    return RefineToSeeds(input, output, seeds);
}

OlwenStatus COlwenMesher::WaveAdapt(const std::string& input, const std::string& output)
{
    const std::string path = std::filesystem::path(MeshPath(input)).replace_extension(".adp").string();
    Seeds seeds;
    std::ifstream in(path);
    if (!in && m_Setup.problemPath.empty())
        return Bad("cannot read the port refinement file \"" + path + "\"");
    std::string line;
    while (in && std::getline(in, line))
    {
        std::istringstream ls(line);
        std::string key;
        int id = 0;
        double len = 0.0;
        if (ls >> key && key == "port_face")
        {
            if (!(ls >> id >> len) || !(len > 0.0))
                return Bad(path + ": \"port_face <face identifier> <length>\" expected, not \"" + line +
                           "\"");
            seeds.face[id] = len;
        }
    }
    if (!m_Setup.problemPath.empty())
        return ConvergePortModes(input, output, std::move(seeds));
    if (seeds.face.empty())
        return Bad(path + " names no port face");
    return RefineToSeeds(input, output, seeds);
}

namespace
{
// The modes every wave port of the problem asks, solved on the mesh file at the frequency;
// gamma receives their propagation constants, port after port. faceOfPort: the face
// identifier a failure of each port names.
OlwenStatus SolvePortModes(const std::string& path, const qx3d::QxProblem& problem, double frequency,
                           const std::vector<int>& faceOfPort, std::vector<std::complex<double>>& gamma)
{
    gamma.clear();
    qx3d::CQxMesh mesh;
    const qx3d::QxStatus read = qx3d::ReadGmshMeshFile(path, mesh);
    if (!read.Ok())
        return OlwenStatus::Error(OlwenCode::kMeshFailure, "the mesh of the port faces: " + read.message);
    std::set<int> pec;
    for (const qx3d::QxBoundary& b : problem.boundaries)
        if (b.kind == qx3d::QxBoundaryKind::kPerfectE || b.kind == qx3d::QxBoundaryKind::kSymmetryE)
        {
            const int tag = mesh.FaceTag(b.group);
            if (tag >= 0)
                pec.insert(tag);
        }
    const double omega = 2.0 * qx3d::kPi * frequency;
    std::map<int, qx3d::CVec3> epsOf, muOf;
    for (const auto& [tag, name] : mesh.bodyNames)
    {
        const auto m = problem.materials.find(name);
        if (m == problem.materials.end())
            return Bad("the problem file gives no material for body \"" + name + "\"");
        epsOf[tag] = m->second.EffectivePermittivity(omega);
        muOf[tag] = m->second.EffectivePermeability();
    }
    std::vector<qx3d::CVec3> eps, mu;
    for (const auto& t : mesh.tets)
    {
        if (!epsOf.count(t.body))
            return Bad("the problem file gives no material for body " + std::to_string(t.body));
        eps.push_back(epsOf[t.body]);
        mu.push_back(muOf[t.body]);
    }
    const qx3d::CQxFESpace space(mesh, 1, pec);
    for (size_t i = 0; i < problem.wavePorts.size(); ++i)
    {
        const qx3d::QxWavePort& port = problem.wavePorts[i];
        auto fail = [&](const std::string& why)
        {
            OlwenStatus st =
                OlwenStatus::Error(OlwenCode::kMeshFailure, "wave port \"" + port.name + "\" (face " +
                                                                std::to_string(faceOfPort[i]) + "): " + why);
            st.faceId = faceOfPort[i];
            return st;
        };
        const int tag = mesh.FaceTag(port.group);
        if (tag < 0)
            return fail("the mesh holds no face group \"" + port.group + "\"");
        qx3d::CQxPortModeSolver solver(space, tag, pec);
        const qx3d::QxStatus st =
            solver.Solve(omega / qx3d::kC0, eps, mu, port.lineStart, port.lineEnd, port.modes);
        if (!st.Ok())
            return fail("the port modes cannot be solved: " + st.message);
        if (solver.Modes().size() < static_cast<size_t>(port.modes))
            return fail("fewer port modes found than asked");
        for (int m = 0; m < port.modes; ++m)
            gamma.push_back(solver.Modes()[static_cast<size_t>(m)].gamma);
    }
    return OlwenStatus::Success();
}
} // namespace

OlwenStatus COlwenMesher::ConvergePortModes(const std::string& input, const std::string& output, Seeds seeds)
{
    const auto t0 = std::chrono::steady_clock::now();
    qx3d::QxProblem problem;
    std::string meshFile;
    const qx3d::QxStatus read = qx3d::ReadProblemFile(m_Setup.problemPath, problem, meshFile);
    if (!read.Ok())
        return Bad("the problem file \"" + m_Setup.problemPath + "\": " + read.message);
    if (problem.wavePorts.empty())
    {
        if (seeds.face.empty())
            return Bad("neither the problem file nor a port refinement file names a port face");
        return RefineToSeeds(input, output, seeds);
    }
    if (!(m_Setup.frequency > 0.0))
        return Bad("the setup's wave ports need \"frequency <hertz>\" in its identifier table");
    // The faces of each port: the setup's faces of the port's group name.
    std::vector<int> faceOfPort;
    std::set<int> portFaces;
    for (const qx3d::QxWavePort& port : problem.wavePorts)
    {
        int first = -1;
        for (const auto& f : m_Setup.faces)
            if (f.name == port.group)
            {
                portFaces.insert(f.id);
                if (first < 0)
                    first = f.id;
            }
        if (first < 0)
            return Bad("wave port \"" + port.name + "\" lies on face group \"" + port.group +
                       "\", which the setup does not list");
        faceOfPort.push_back(first);
    }
    // Start at the longest edge the port faces have (or their refinement length, when shorter).
    OldMesh old;
    OlwenStatus st = ReadOldMesh(input, old);
    if (!st.Ok())
        return st;
    std::map<int, double> size;
    for (const auto& tr : old.tris)
        if (portFaces.count(tr.face))
            for (size_t i = 0; i < 3; ++i)
                size[tr.face] =
                    std::max(size[tr.face], Dist(old.nodes[static_cast<size_t>(tr.v[i])],
                                                 old.nodes[static_cast<size_t>(tr.v[(i + 1) % 3])]));
    for (int id : portFaces)
    {
        if (!(size[id] > 0.0))
            return Bad("the mesh \"" + MeshPath(input) + "\" holds no triangle of port face " +
                       std::to_string(id));
        const auto given = seeds.face.find(id);
        if (given != seeds.face.end())
            size[id] = std::min(size[id], given->second);
    }

    const std::string trial = MeshPath(output) + ".wave.msh";
    auto discard = [&trial]
    {
        std::error_code ec;
        std::filesystem::remove(trial, ec);
    };
    std::vector<std::complex<double>> gamma, previous;
    double change = 0.0;
    int meshing = 1;
    for (;; ++meshing)
    {
        for (const auto& [id, h] : size)
            seeds.face[id] = h;
        st = RefineToSeeds(input, trial, seeds);
        if (st.Ok())
            st = SolvePortModes(trial, problem, m_Setup.frequency, faceOfPort, gamma);
        if (!st.Ok())
        {
            discard();
            return st;
        }
        std::ostringstream text;
        text << "wave_adapt: meshing " << meshing << ", port face size " << size.begin()->second << " m, "
             << m_Stats.tetsAfter << " tetrahedra; gamma";
        for (const auto& g : gamma)
            text << " " << g.real() << (g.imag() < 0 ? "-j" : "+j") << std::abs(g.imag());
        change = 0.0;
        for (size_t i = 0; i < gamma.size() && !previous.empty(); ++i)
            change =
                std::max(change, std::abs(gamma[i] - previous[i]) / std::max(std::abs(previous[i]), 1e-300));
        if (!previous.empty())
            text << " 1/m; largest relative change " << change;
        Log(text.str());
        if ((!previous.empty() && change < kPortTolerance) || meshing == kMaxPortMeshings)
            break;
        previous = gamma;
        for (auto& [id, h] : size)
            h *= 0.5;
    }
    if (change >= kPortTolerance)
        Log("wave_adapt: the port modes have not converged in " + std::to_string(kMaxPortMeshings) +
            " meshings; the finest mesh is written");
    std::error_code ec;
    std::filesystem::rename(trial, MeshPath(output), ec);
    if (ec)
    {
        discard();
        return OlwenStatus::Error(OlwenCode::kFileError,
                                  "cannot write \"" + MeshPath(output) + "\": " + ec.message());
    }
    m_Stats.tetsBefore = old.tets.size();
    m_Stats.portMeshings = meshing;
    m_Stats.portGamma = gamma;
    m_Stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return OlwenStatus::Success();
}

OlwenStatus COlwenMesher::Adapt(const std::string& input, const std::string& output)
{
    const auto t0 = std::chrono::steady_clock::now();
    OldMesh old;
    OlwenStatus st = ReadOldMesh(input, old);
    if (!st.Ok())
        return st;
    const std::string path = std::filesystem::path(MeshPath(input)).replace_extension(".adp").string();
    std::ifstream in(path);
    if (!in)
        return Bad("cannot read the error indicator \"" + path + "\"");
    std::unordered_map<std::size_t, double> indicator;
    {
        std::string line;
        std::getline(in, line);
        if (line.rfind("adaptive_refinement", 0) != 0)
            return Bad(path + ": not an adaptive refinement file");
        while (std::getline(in, line))
        {
            std::istringstream ls(line);
            std::string first;
            if (!(ls >> first) || first == "elements" || first == "end_adaptive_refinement")
                continue;
            char* endp = nullptr;
            const unsigned long long tag = std::strtoull(first.c_str(), &endp, 10);
            double value = 0.0;
            if (*endp != '\0' || !(ls >> value) || !std::isfinite(value) || value < 0.0)
                return Bad(path + ": \"<element> <indicator>\" expected, not \"" + line + "\"");
            indicator[static_cast<std::size_t>(tag)] = value;
        }
    }
    std::vector<std::pair<double, size_t>> order;
    for (size_t t = 0; t < old.tets.size(); ++t)
    {
        const auto it = indicator.find(old.tets[t].tag);
        if (it == indicator.end())
            return Bad(path + " does not match the mesh (no value for element " +
                       std::to_string(old.tets[t].tag) + ")");
        order.push_back({it->second, t});
    }
    const size_t n0 = old.tets.size();
    double p = m_Setup.refinePercent / 100.0;
    if (m_Setup.maxTetIncrease > 0)
        p = std::min(p, static_cast<double>(m_Setup.maxTetIncrease) / static_cast<double>(n0));
    const size_t marked = std::max<size_t>(1, static_cast<size_t>(std::ceil(p * static_cast<double>(n0))));
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(std::min(marked, n0)),
                      order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (!old.secondOrder)
    {
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        m_Stats = {};
        m_Stats.tetsBefore = n0;
        st = Bisect(old, order, static_cast<size_t>(std::ceil(static_cast<double>(n0) * (1.0 + p))), output);
        m_Stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (st.Ok())
            Log("adapt: bisection, " + std::to_string(n0) + " -> " + std::to_string(m_Stats.tetsAfter) +
                " tetrahedra");
        return st;
    }
    std::vector<bool> refine(n0, false);
    for (size_t i = 0; i < marked && i < n0; ++i)
        refine[order[i].second] = true;

    // Per tetrahedron its mean edge, split (in volume) into two for a marked one; per node the
    // least of its tetrahedra.
    const double shrink = std::cbrt(0.5);
    std::vector<double> size(old.nodes.size(), 1e300);
    for (size_t t = 0; t < n0; ++t)
    {
        const auto& v = old.tets[t].v;
        double h = 0.0;
        for (const auto& e : kTetEdges)
            h += Dist(old.nodes[static_cast<size_t>(v[static_cast<size_t>(e[0])])],
                      old.nodes[static_cast<size_t>(v[static_cast<size_t>(e[1])])]) /
                 6.0;
        if (refine[t])
            h *= shrink;
        for (int k : v)
            size[static_cast<size_t>(k)] = std::min(size[static_cast<size_t>(k)], h);
    }
    // Scale the whole field until the count has grown by p (within 7 % of p).
    const double target = static_cast<double>(n0) * (1.0 + p);
    double scale = 1.0, bestScale = 1.0, bestError = 1e300;
    size_t tets = 0, bestTets = 0;
    m_Stats = {};
    m_Stats.tetsBefore = n0;
    for (int attempt = 1; attempt <= 10; ++attempt)
    {
        st = Remesh(old, size, scale, tets);
        if (!st.Ok())
            return st;
        m_Stats.attempts = attempt;
        const double growth = static_cast<double>(tets) / static_cast<double>(n0) - 1.0;
        const double error = std::abs(growth - p);
        Log("adapt: meshing run " + std::to_string(attempt) + " with field scale " + std::to_string(scale) +
            ": " + std::to_string(tets) + " tetrahedra");
        if (error < bestError)
        {
            bestError = error;
            bestScale = scale;
            bestTets = tets;
        }
        if (error <= 0.07 * p)
            break;
        scale *= std::cbrt(static_cast<double>(tets) / target);
    }
    if (bestScale != scale)
    {
        st = Remesh(old, size, bestScale, tets);
        if (!st.Ok())
            return st;
        bestTets = tets;
    }
    m_Stats.tetsAfter = bestTets;
    st = Write(output);
    m_Stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    Log("adapt: " + std::to_string(marked) + " of " + std::to_string(n0) + " tetrahedra marked, " +
        std::to_string(n0) + " -> " + std::to_string(bestTets) + " tetrahedra");
    return st;
}

OlwenStatus COlwenMesher::Bisect(const OldMesh& old, const std::vector<std::pair<double, size_t>>& order,
                                 size_t target, const std::string& output)
{
    // The CAD surfaces take the new nodes of the faces.
    gmsh::clear();
    OlwenStatus st = LoadGeometry();
    if (!st.Ok())
        return st;
    std::vector<Vec> nodes = old.nodes;
    struct Tet
    {
        std::array<int, 4> v;
        int body;
        bool alive;
    };
    struct Tri
    {
        std::array<int, 3> v;
        int face;
        bool alive;
    };
    std::vector<Tet> tets;
    std::vector<Tri> tris;
    for (const auto& t : old.tets)
        tets.push_back({t.v, t.body, true});
    for (const auto& t : old.tris)
        tris.push_back({t.v, t.face, true});
    auto key = [](int a, int b)
    {
        if (a > b)
            std::swap(a, b);
        return (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b);
    };
    std::unordered_map<std::uint64_t, std::vector<int>> edgeTets, edgeTris;
    auto link = [&](auto& map, int a, int b, int e, bool add)
    {
        auto& list = map[key(a, b)];
        if (add)
            list.push_back(e);
        else
            list.erase(std::remove(list.begin(), list.end(), e), list.end());
    };
    auto linkTet = [&](int t, bool add)
    {
        for (const auto& e : kTetEdges)
            link(edgeTets, tets[static_cast<size_t>(t)].v[static_cast<size_t>(e[0])],
                 tets[static_cast<size_t>(t)].v[static_cast<size_t>(e[1])], t, add);
    };
    auto linkTri = [&](int t, bool add)
    {
        for (size_t i = 0; i < 3; ++i)
            link(edgeTris, tris[static_cast<size_t>(t)].v[i], tris[static_cast<size_t>(t)].v[(i + 1) % 3], t,
                 add);
    };
    for (size_t t = 0; t < tets.size(); ++t)
        linkTet(static_cast<int>(t), true);
    for (size_t t = 0; t < tris.size(); ++t)
        linkTri(static_cast<int>(t), true);
    size_t alive = tets.size();
    auto len = [&nodes](int a, int b)
    { return Dist(nodes[static_cast<size_t>(a)], nodes[static_cast<size_t>(b)]); };
    auto longest = [&](int t)
    {
        const auto& v = tets[static_cast<size_t>(t)].v;
        std::pair<int, int> best{-1, -1};
        double bl = -1.0;
        for (const auto& e : kTetEdges)
        {
            const int a = v[static_cast<size_t>(e[0])], b = v[static_cast<size_t>(e[1])];
            const double l = len(a, b);
            if (l > bl * (1 + 1e-12) || (l >= bl * (1 - 1e-12) && key(a, b) < key(best.first, best.second)))
            {
                bl = l;
                best = {a, b};
            }
        }
        return best;
    };
    auto split = [&](int a, int b)
    {
        Vec m{};
        for (size_t d = 0; d < 3; ++d)
            m[d] = 0.5 * (nodes[static_cast<size_t>(a)][d] + nodes[static_cast<size_t>(b)][d]);
        // A new node inside one face goes onto its surface.
        const auto onFaces = edgeTris.find(key(a, b));
        if (onFaces != edgeTris.end() && !onFaces->second.empty())
        {
            // On an edge between two faces, alternate between their surfaces (onto the curve).
            std::set<int> faces;
            for (int t : onFaces->second)
                faces.insert(tris[static_cast<size_t>(t)].face);
            for (int round = 0; round < (faces.size() > 1 ? 8 : 1); ++round)
                for (int face : faces)
                {
                    const auto ent = m_FaceEntity.find(face);
                    if (ent == m_FaceEntity.end())
                        continue;
                    std::vector<double> closest, param;
                    gmsh::model::getClosestPoint(2, ent->second, {m[0], m[1], m[2]}, closest, param);
                    if (closest.size() == 3)
                        m = {closest[0], closest[1], closest[2]};
                }
        }
        const int mi = static_cast<int>(nodes.size());
        nodes.push_back(m);
        const std::vector<int> around = edgeTets[key(a, b)];
        for (int t : around)
        {
            linkTet(t, false);
            tets[static_cast<size_t>(t)].alive = false;
            Tet t1 = tets[static_cast<size_t>(t)], t2 = t1;
            std::replace(t1.v.begin(), t1.v.end(), b, mi);
            std::replace(t2.v.begin(), t2.v.end(), a, mi);
            t1.alive = t2.alive = true;
            tets.push_back(t1);
            linkTet(static_cast<int>(tets.size() - 1), true);
            tets.push_back(t2);
            linkTet(static_cast<int>(tets.size() - 1), true);
            ++alive;
        }
        const std::vector<int> faces = edgeTris[key(a, b)];
        for (int t : faces)
        {
            linkTri(t, false);
            tris[static_cast<size_t>(t)].alive = false;
            Tri t1 = tris[static_cast<size_t>(t)], t2 = t1;
            std::replace(t1.v.begin(), t1.v.end(), b, mi);
            std::replace(t2.v.begin(), t2.v.end(), a, mi);
            t1.alive = t2.alive = true;
            tris.push_back(t1);
            linkTri(static_cast<int>(tris.size() - 1), true);
            tris.push_back(t2);
            linkTri(static_cast<int>(tris.size() - 1), true);
        }
        edgeTets.erase(key(a, b));
        edgeTris.erase(key(a, b));
    };
    // Longest-edge propagation: a neighbour around the edge whose own longest edge is longer is
    // split first, which keeps the shapes of the elements.
    auto refine = [&](int t)
    {
        std::vector<int> stack{t};
        while (!stack.empty() && alive < target)
        {
            const int s = stack.back();
            if (!tets[static_cast<size_t>(s)].alive)
            {
                stack.pop_back();
                continue;
            }
            const auto [a, b] = longest(s);
            int first = -1;
            for (int u : edgeTets[key(a, b)])
            {
                const auto [c, d] = longest(u);
                if (key(c, d) != key(a, b) && len(c, d) > len(a, b) * (1 + 1e-12))
                {
                    first = u;
                    break;
                }
            }
            if (first >= 0 && stack.size() < 100000)
            {
                stack.push_back(first);
                continue;
            }
            split(a, b);
            stack.pop_back();
        }
    };
    try
    {
        for (const auto& [value, index] : order)
        {
            if (alive >= target)
                break;
            if (tets[index].alive)
                refine(static_cast<int>(index));
        }
    }
    catch (...)
    {
        return OlwenStatus::Error(OlwenCode::kMeshFailure, "bisection failed: " + LastGmshError());
    }
    m_Stats.tetsAfter = alive;
    m_Stats.attempts = 1;

    // MSH 4.1: one entity per body and per listed face (tag = identifier), nodes on the first body.
    const std::string path = MeshPath(output), tmp = path + ".part.msh";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out)
            return OlwenStatus::Error(OlwenCode::kFileError, "cannot write \"" + tmp + "\"");
        std::string line;
        // Coordinates as %.17g, written without the C locale so the reader always sees a decimal point.
        auto appendCoords = [&line](const double* x, size_t n)
        {
            for (size_t d = 0; d < n; ++d)
            {
                line += ' ';
                io::AppendDouble(line, x[d], io::DoubleFormat{0, 17});
            }
        };
        out << "$MeshFormat\n4.1 0 8\n$EndMeshFormat\n$PhysicalNames\n"
            << m_Setup.bodies.size() + m_Setup.faces.size() << "\n";
        for (const auto& b : m_Setup.bodies)
            out << "3 " << b.id << " \"" << b.name << "\"\n";
        for (const auto& f : m_Setup.faces)
            out << "2 " << f.id << " \"" << FaceGroupName(f) << "\"\n";
        out << "$EndPhysicalNames\n$Entities\n0 0 " << m_Setup.faces.size() << " " << m_Setup.bodies.size()
            << "\n";
        auto box = [&](auto& list, auto pick, int id)
        {
            Vec lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
            for (const auto& e : list)
                if (e.alive && pick(e) == id)
                    for (int v : e.v)
                        for (size_t d = 0; d < 3; ++d)
                        {
                            lo[d] = std::min(lo[d], nodes[static_cast<size_t>(v)][d]);
                            hi[d] = std::max(hi[d], nodes[static_cast<size_t>(v)][d]);
                        }
            if (lo[0] > hi[0])
                lo = hi = {0.0, 0.0, 0.0};
            line = std::to_string(id);
            appendCoords(lo.data(), 3);
            appendCoords(hi.data(), 3);
            line += " 1 " + std::to_string(id) + " 0\n";
            out << line;
        };
        for (const auto& f : m_Setup.faces)
            box(
                tris, [](const Tri& t) { return t.face; }, f.id);
        for (const auto& b : m_Setup.bodies)
            box(
                tets, [](const Tet& t) { return t.body; }, b.id);
        out << "$EndEntities\n$Nodes\n1 " << nodes.size() << " 1 " << nodes.size() << "\n3 "
            << m_Setup.bodies[0].id << " 0 " << nodes.size() << "\n";
        for (size_t i = 0; i < nodes.size(); ++i)
            out << i + 1 << "\n";
        for (const auto& x : nodes)
        {
            line.clear();
            appendCoords(x.data(), 3);
            line.erase(0, 1);
            line += '\n';
            out << line;
        }
        out << "$EndNodes\n";
        std::map<int, std::vector<const Tri*>> triBlocks;
        std::map<int, std::vector<const Tet*>> tetBlocks;
        size_t count = 0;
        for (const auto& t : tris)
            if (t.alive && m_Setup.FaceById(t.face))
            {
                triBlocks[t.face].push_back(&t);
                ++count;
            }
        for (const auto& t : tets)
            if (t.alive)
            {
                tetBlocks[t.body].push_back(&t);
                ++count;
            }
        out << "$Elements\n" << triBlocks.size() + tetBlocks.size() << " " << count << " 1 " << count << "\n";
        size_t tag = 0;
        for (const auto& [face, list] : triBlocks)
        {
            out << "2 " << face << " " << kGmshTri3 << " " << list.size() << "\n";
            for (const Tri* t : list)
                out << ++tag << " " << t->v[0] + 1 << " " << t->v[1] + 1 << " " << t->v[2] + 1 << "\n";
        }
        for (const auto& [body, list] : tetBlocks)
        {
            out << "3 " << body << " " << kGmshTet4 << " " << list.size() << "\n";
            for (const Tet* t : list)
                out << ++tag << " " << t->v[0] + 1 << " " << t->v[1] + 1 << " " << t->v[2] + 1 << " "
                    << t->v[3] + 1 << "\n";
        }
        out << "$EndElements\n";
        if (!out.flush())
            return OlwenStatus::Error(OlwenCode::kFileError, "cannot write \"" + tmp + "\"");
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec)
    {
        std::filesystem::remove(tmp, ec);
        return OlwenStatus::Error(OlwenCode::kFileError, "cannot write \"" + path + "\": " + ec.message());
    }
    return OlwenStatus::Success();
}
} // namespace olwen
