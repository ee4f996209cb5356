// The mesher against Gmsh called directly: tetrahedra per second of the initial mesh of the
// same geometry (a WR-90 section with a dielectric post, the cylinder of the post curved) at
// several sizes; the difference is our overhead (reading the identifiers, physical groups,
// checks, writing the mesh file through a temporary file).

#include "olwen/olwen.h"
#include "qx3d/QxGmshMesh.h"

#include <benchmark/benchmark.h>
#include <gmsh.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
constexpr double kA = 22.86e-3, kB = 10.16e-3, kL = 40e-3;

const std::string& Dir()
{
    static const std::string dir = []
    {
        const auto d = std::filesystem::temp_directory_path() / ("olwen_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        qx3d::EnsureGmshInitialized();
        gmsh::clear();
        gmsh::model::add("guide");
        const int box = gmsh::model::occ::addBox(0, 0, 0, kA, kB, kL);
        const int post = gmsh::model::occ::addCylinder(kA / 2, 0, kL / 2, 0, kB, 0, 2e-3);
        gmsh::vectorpair out;
        std::vector<gmsh::vectorpair> map;
        gmsh::model::occ::fragment({{3, box}}, {{3, post}}, out, map);
        gmsh::model::occ::synchronize();
        gmsh::write((d / "G.brep").string());
        gmsh::clear();
        gmsh::model::occ::importShapes((d / "G.brep").string(), out, false, "brep");
        gmsh::model::occ::synchronize();
        gmsh::vectorpair vols, surfs;
        gmsh::model::getEntities(vols, 3);
        gmsh::model::getEntities(surfs, 2);
        std::ofstream gid(d / "G.gid");
        for (size_t i = 0; i < vols.size(); ++i)
            gid << "body " << i + 1 << " " << i + 1 << " Body" << i + 1 << "\n";
        for (size_t i = 0; i < surfs.size(); ++i)
            gid << "face " << i + 1 << " " << 101 + i << " Face" << 101 + i << "\n";
        gmsh::clear();
        return d.string();
    }();
    return dir;
}

void BM_GmshDirect(benchmark::State& state)
{
    const double size = static_cast<double>(state.range(0)) * 1e-6;
    size_t tets = 0;
    for (auto _ : state)
    {
        gmsh::clear();
        gmsh::vectorpair out;
        gmsh::model::occ::importShapes(Dir() + "/G.brep", out, false, "brep");
        gmsh::model::occ::synchronize();
        gmsh::option::setNumber("Mesh.MeshSizeMax", size);
        gmsh::option::setNumber("Mesh.MeshSizeMin", 0.0);
        gmsh::option::setNumber("Mesh.MeshSizeFromPoints", 0);
        gmsh::option::setNumber("Mesh.MeshSizeFromCurvature", 16);
        gmsh::model::mesh::generate(3);
        std::vector<int> types;
        std::vector<std::vector<std::size_t>> tags, nodes;
        gmsh::model::mesh::getElements(types, tags, nodes, 3);
        tets = 0;
        for (const auto& t : tags)
            tets += t.size();
    }
    state.counters["tets"] = static_cast<double>(tets);
    state.counters["tetsPerSecond"] = benchmark::Counter(
        static_cast<double>(tets) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GmshDirect)->Arg(4000)->Arg(2000)->Arg(1200)->Unit(benchmark::kMillisecond);

void BM_OlwenInit(benchmark::State& state)
{
    olwen::COlwenSetup setup;
    if (!setup.Read(Dir(), "G").Ok())
        state.SkipWithError("setup");
    setup.initialSize = static_cast<double>(state.range(0)) * 1e-6;
    olwen::COlwenMesher mesher(setup);
    for (auto _ : state)
        if (!mesher.Init("G").Ok())
            state.SkipWithError("init failed");
    state.counters["tets"] = static_cast<double>(mesher.Stats().tetsAfter);
    state.counters["tetsPerSecond"] = benchmark::Counter(static_cast<double>(mesher.Stats().tetsAfter) *
                                                             static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OlwenInit)->Arg(4000)->Arg(2000)->Arg(1200)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
