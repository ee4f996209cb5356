// Wave ports and eigenmodes: the time of the port-mode solves against the whole driven solve
// of a WR-90 section (counter "portShare"), and the eigenmode solve of a copper cavity split
// into factorisation and the Arnoldi iterations (counters in seconds), at several mesh sizes.

#include "qx3d/QxDrivenSolver.h"
#include "qx3d/QxEigenSolver.h"
#include "qx3d/QxGmshMesh.h"

#include <benchmark/benchmark.h>
#include <gmsh.h>

#include <map>

using namespace qx3d;

namespace
{
constexpr double kA = 22.86e-3, kB = 10.16e-3;

// Box a x b x c, its four sides "Walls" and the ends "P1" (z = 0) and "P2" (z = c).
const CQxMesh& BoxMesh(double c, int sizeMicrons, bool closed)
{
    static std::map<std::pair<int, bool>, CQxMesh> cache;
    const std::pair<int, bool> key{sizeMicrons * 1000 + static_cast<int>(c * 1e3), closed};
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    EnsureGmshInitialized();
    gmsh::clear();
    const int box = gmsh::model::occ::addBox(0, 0, 0, kA, kB, c);
    gmsh::model::occ::synchronize();
    auto side = [](double x0, double y0, double z0, double x1, double y1, double z1)
    {
        gmsh::vectorpair f;
        gmsh::model::getEntitiesInBoundingBox(x0 - 1e-6, y0 - 1e-6, z0 - 1e-6, x1 + 1e-6, y1 + 1e-6,
                                              z1 + 1e-6, f, 2);
        return f.at(0).second;
    };
    std::vector<int> walls{side(0, 0, 0, kA, 0, c), side(0, kB, 0, kA, kB, c), side(0, 0, 0, 0, kB, c),
                           side(kA, 0, 0, kA, kB, c)};
    const int p1 = side(0, 0, 0, kA, kB, 0), p2 = side(0, 0, c, kA, kB, c);
    if (closed)
    {
        walls.push_back(p1);
        walls.push_back(p2);
    }
    gmsh::model::setPhysicalName(2, gmsh::model::addPhysicalGroup(2, walls), "Walls");
    if (!closed)
    {
        gmsh::model::setPhysicalName(2, gmsh::model::addPhysicalGroup(2, {p1}), "P1");
        gmsh::model::setPhysicalName(2, gmsh::model::addPhysicalGroup(2, {p2}), "P2");
    }
    gmsh::model::setPhysicalName(3, gmsh::model::addPhysicalGroup(3, {box}), "Body");
    gmsh::option::setNumber("Mesh.MeshSizeMax", sizeMicrons * 1e-6);
    gmsh::model::mesh::generate(3);
    CQxMesh mesh;
    if (!MeshFromGmshModel(mesh).Ok())
        std::abort();
    gmsh::clear();
    return cache.emplace(key, std::move(mesh)).first->second;
}

void BM_WavePortSection(benchmark::State& state)
{
    const CQxMesh& mesh = BoxMesh(0.1, static_cast<int>(state.range(0)), false);
    QxProblem p;
    p.frequency = 10e9;
    p.order = QxBasisOrder::kSecond;
    p.materials["Body"] = QxMaterial();
    p.boundaries.push_back({"Walls", QxBoundaryKind::kPerfectE});
    p.wavePorts.push_back({"P1", "P1", {kA / 2, 0, 0}, {kA / 2, kB, 0}, 2});
    p.wavePorts.push_back({"P2", "P2", {kA / 2, 0, 0.1}, {kA / 2, kB, 0.1}, 2});
    QxDrivenResult r;
    for (auto _ : state)
    {
        CQxDrivenSolver solver(mesh, p);
        if (!solver.Solve({}, r).Ok())
            state.SkipWithError("solve failed");
    }
    const double total = r.portModeSeconds + r.assemblySeconds + r.factorSeconds + r.solveSeconds;
    state.counters["unknowns"] = r.unknowns;
    state.counters["portSeconds"] = r.portModeSeconds;
    state.counters["portShare"] = r.portModeSeconds / total;
}
BENCHMARK(BM_WavePortSection)->Arg(6000)->Arg(4000)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EigenCavity(benchmark::State& state)
{
    const CQxMesh& mesh = BoxMesh(25e-3, static_cast<int>(state.range(0)), true);
    QxProblem p;
    p.order = QxBasisOrder::kSecond;
    p.materials["Body"] = QxMaterial();
    QxBoundary b{"Walls", QxBoundaryKind::kFiniteConductivity};
    b.conductivity = 5.8e7;
    p.boundaries.push_back(b);
    QxEigenResult r;
    for (auto _ : state)
    {
        CQxEigenSolver solver(mesh, p);
        if (!solver.Solve(4, 5e9, {}, r).Ok())
            state.SkipWithError("eigen solve failed");
    }
    state.counters["unknowns"] = r.unknowns;
    state.counters["factorSeconds"] = r.factorSeconds;
    state.counters["arnoldiSeconds"] = r.arnoldiSeconds;
    state.counters["applications"] = r.operatorApplications;
}
BENCHMARK(BM_EigenCavity)->Arg(5000)->Arg(3000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

BENCHMARK_MAIN();
