// Throughput of the solver layers on a parallel-plate line (perfect E plates, two lumped
// ports) meshed at several sizes: assembly (unknowns per second), the whole driven solve, and
// the factorisation and solution of the same matrix by MUMPS called directly, which bounds
// what the solver adds around it. Counters: unknowns, nonzeros, solver memory per unknown.

#include "qx3d/QxAssembler.h"
#include "qx3d/QxDrivenSolver.h"
#include "qx3d/QxFESpace.h"
#include "qx3d/QxGmshMesh.h"
#include "qx3d/QxSparseMatrix.h"

#include <benchmark/benchmark.h>
#include <gmsh.h>
#include <zmumps_c.h>

#include <map>

using namespace qx3d;

namespace
{
constexpr double kW = 10e-3, kH = 5e-3, kL = 40e-3;

const CQxMesh& LineMesh(int sizeMicrons)
{
    static std::map<int, CQxMesh> cache;
    auto it = cache.find(sizeMicrons);
    if (it != cache.end())
        return it->second;
    EnsureGmshInitialized();
    gmsh::clear();
    const int box = gmsh::model::occ::addBox(0, 0, 0, kW, kH, kL);
    gmsh::model::occ::synchronize();
    auto side = [](double x0, double y0, double z0, double x1, double y1, double z1)
    {
        gmsh::vectorpair f;
        gmsh::model::getEntitiesInBoundingBox(x0 - 1e-6, y0 - 1e-6, z0 - 1e-6, x1 + 1e-6, y1 + 1e-6,
                                              z1 + 1e-6, f, 2);
        return f.at(0).second;
    };
    gmsh::model::setPhysicalName(
        2, gmsh::model::addPhysicalGroup(2, {side(0, 0, 0, kW, 0, kL), side(0, kH, 0, kW, kH, kL)}),
        "Plates");
    gmsh::model::setPhysicalName(2, gmsh::model::addPhysicalGroup(2, {side(0, 0, 0, kW, kH, 0)}), "P1");
    gmsh::model::setPhysicalName(2, gmsh::model::addPhysicalGroup(2, {side(0, 0, kL, kW, kH, kL)}), "P2");
    gmsh::model::setPhysicalName(3, gmsh::model::addPhysicalGroup(3, {box}), "Body");
    gmsh::option::setNumber("Mesh.MeshSizeMax", sizeMicrons * 1e-6);
    gmsh::model::mesh::generate(3);
    CQxMesh mesh;
    if (!MeshFromGmshModel(mesh).Ok())
        std::abort();
    gmsh::clear();
    return cache.emplace(sizeMicrons, std::move(mesh)).first->second;
}

QxProblem LineProblem(int order)
{
    QxProblem p;
    p.frequency = 5e9;
    p.order = order == 2 ? QxBasisOrder::kSecond : QxBasisOrder::kFirst;
    QxMaterial m;
    m.epsr = {2.2, 2.2, 2.2};
    m.dielectricLossTangent = 1e-3;
    p.materials["Body"] = m;
    p.boundaries.push_back({"Plates", QxBoundaryKind::kPerfectE});
    p.ports.push_back({"P1", "P1", {kW / 2, 0, 0}, {kW / 2, kH, 0}, 50.0});
    p.ports.push_back({"P2", "P2", {kW / 2, 0, kL}, {kW / 2, kH, kL}, 50.0});
    return p;
}

// args: order, mesh size (micrometres)
void BM_Assembly(benchmark::State& state)
{
    const int order = static_cast<int>(state.range(0));
    const CQxMesh& mesh = LineMesh(static_cast<int>(state.range(1)));
    const CQxFESpace space(mesh, order, {1});
    const double k0 = 2 * kPi * 5e9 / kC0;
    std::vector<CVec3> eps(mesh.tets.size(), CVec3{2.2, 2.2, 2.2}),
        mu(mesh.tets.size(), CVec3{1.0, 1.0, 1.0});
    const CQxAssembler forms(space, k0, eps, mu);
    CQxSparseMatrix A;
    for (auto _ : state)
    {
        forms.Assemble({}, {}, A);
        benchmark::DoNotOptimize(A.Values().data());
    }
    state.counters["unknowns"] = space.UnknownCount();
    state.counters["nonzeros"] = static_cast<double>(A.NonZeros());
    state.counters["unknowns/s"] = benchmark::Counter(static_cast<double>(space.UnknownCount()),
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DrivenSolve(benchmark::State& state)
{
    const int order = static_cast<int>(state.range(0));
    const CQxMesh& mesh = LineMesh(static_cast<int>(state.range(1)));
    QxDrivenResult r;
    for (auto _ : state)
    {
        CQxDrivenSolver solver(mesh, LineProblem(order));
        if (!solver.Solve({}, r).Ok())
            state.SkipWithError("solve failed");
    }
    state.counters["unknowns"] = r.unknowns;
    state.counters["assembly_s"] = r.assemblySeconds;
    state.counters["factor_s"] = r.factorSeconds;
    state.counters["solve_s"] = r.solveSeconds;
    state.counters["kB/unknown"] = r.solverKBytes / r.unknowns;
}

// MUMPS alone on the matrix and right-hand sides of the driven solve: analysis,
// factorisation and the two-column solve, with the same controls.
void BM_MumpsAlone(benchmark::State& state)
{
    const int order = static_cast<int>(state.range(0));
    const CQxMesh& mesh = LineMesh(static_cast<int>(state.range(1)));
    CQxDrivenSolver solver(mesh, LineProblem(order));
    solver.SetKeepSystem(true);
    QxDrivenResult r;
    if (!solver.Solve({}, r).Ok())
    {
        state.SkipWithError("solve failed");
        return;
    }
    const CQxSparseMatrix& A = *solver.System();
    std::vector<MUMPS_INT> irn(static_cast<size_t>(A.NonZeros())), jcn(irn.size());
    std::vector<mumps_double_complex> a(irn.size());
    for (int row = 0; row < A.Rows(); ++row)
        for (std::int64_t k = A.RowStart()[static_cast<size_t>(row)];
             k < A.RowStart()[static_cast<size_t>(row) + 1]; ++k)
        {
            irn[static_cast<size_t>(k)] = row + 1;
            jcn[static_cast<size_t>(k)] = A.Columns()[static_cast<size_t>(k)] + 1;
            a[static_cast<size_t>(k)] = {A.Values()[static_cast<size_t>(k)].real(),
                                         A.Values()[static_cast<size_t>(k)].imag()};
        }
    for (auto _ : state)
    {
        std::vector<Complex> rhs = solver.Loads();
        ZMUMPS_STRUC_C id{};
        id.par = 1;
        id.sym = 2;
        id.comm_fortran = -987654;
        id.job = -1;
        zmumps_c(&id);
        id.icntl[0] = id.icntl[1] = id.icntl[2] = -1;
        id.icntl[3] = 0;
        id.icntl[6] = 7;
        id.icntl[13] = 40;
        id.icntl[23] = 1;
        id.n = A.Rows();
        id.nnz = static_cast<MUMPS_INT8>(irn.size());
        id.irn = irn.data();
        id.jcn = jcn.data();
        id.a = a.data();
        id.rhs = reinterpret_cast<mumps_double_complex*>(rhs.data());
        id.nrhs = 2;
        id.lrhs = id.n;
        id.job = 6; // analysis, factorisation, solution
        zmumps_c(&id);
        if (id.infog[0] < 0)
            state.SkipWithError("MUMPS failed");
        id.job = -2;
        zmumps_c(&id);
        benchmark::DoNotOptimize(rhs.data());
    }
    state.counters["unknowns"] = A.Rows();
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int order : {1, 2})
        for (int size : {2000, 1000, 600})
            b->Args({order, size});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
} // namespace

BENCHMARK(BM_Assembly)->Apply(Sizes);
BENCHMARK(BM_DrivenSolve)->Apply(Sizes);
BENCHMARK(BM_MumpsAlone)->Apply(Sizes);
