// The same problem on the same Gmsh mesh and element order solved by GetDP (Debian `getdp`,
// run as a program) and by our layers, side by side: a parallel-plate line (perfect E plates)
// with resistive sheets along the line direction on both end faces, the first one driven.
// Both codes use edge elements with exact quadrature, so the discrete problems are the same:
// the port voltages (face averages of E_y times the height) must agree to rounding.
// Counters: wall seconds of each code (GetDP's includes its start and mesh reading; ours
// includes assembly, factorisation and the solve but not the mesh generation) and the largest
// relative difference of the two port voltages.

#include "qx3d/QxAssembler.h"
#include "qx3d/QxDirectSolver.h"
#include "qx3d/QxFESpace.h"
#include "qx3d/QxGmshMesh.h"

#include <benchmark/benchmark.h>
#include <gmsh.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qx3d;

namespace
{
namespace fs = std::filesystem;
constexpr double kW = 4e-3, kH = 2e-3, kL = 20e-3, kF = 6e9;

std::string ProFile(int order)
{
    const char* basis2 = R"(
      { Name se2; NameOfCoef ee2; Function BF_Edge_2E; Support Dom; Entity EdgesOf[All]; }
      { Name se3a; NameOfCoef ee3a; Function BF_Edge_3F_a; Support Dom; Entity FacetsOf[All]; }
      { Name se3b; NameOfCoef ee3b; Function BF_Edge_3F_b; Support Dom; Entity FacetsOf[All]; })";
    const char* constraint2 = R"(
      { NameOfCoef ee2; EntityType EdgesOf; NameOfConstraint Ebc; }
      { NameOfCoef ee3a; EntityType FacetsOf; NameOfConstraint Ebc; }
      { NameOfCoef ee3b; EntityType FacetsOf; NameOfConstraint Ebc; })";
    std::ostringstream s;
    s << "Group { Omega = Region[{5}]; Plates = Region[{1}]; P1 = Region[{3}]; P2 = Region[{4}];\n"
         "  Ports = Region[{3, 4}]; Dom = Region[{Omega, Ports}]; }\n"
         "Function { freq = "
      << kF << "; c0 = 299792458; mu0 = 4e-7*Pi; eta0 = mu0*c0; k0 = 2*Pi*freq/c0;\n  h = " << kH
      << "; w = " << kW
      << "; Z = eta0*h/w;\n"
         "  beta[] = Complex[0, k0*eta0*h/(Z*w)]; src[] = Complex[0, k0*eta0*2*Sqrt[Z]/(Z*w)]; }\n"
         "Constraint { { Name Ebc; Case { { Region Plates; Value 0.; } } } }\n"
         "Jacobian { { Name JVol; Case { { Region Omega; Jacobian Vol; } } }\n"
         "  { Name JSur; Case { { Region All; Jacobian Sur; } } } }\n"
         "Integration { { Name I1; Case { { Type Gauss; Case {\n"
         "  { GeoElement Triangle; NumberOfPoints "
      << (order == 1 ? 3 : 6) << "; } { GeoElement Tetrahedron; NumberOfPoints " << (order == 1 ? 4 : 15)
      << "; } } } } } }\n"
         "FunctionSpace { { Name Hcurl_e; Type Form1; BasisFunction {\n"
         "  { Name se; NameOfCoef ee; Function BF_Edge; Support Dom; Entity EdgesOf[All]; }"
      << (order == 2 ? basis2 : "")
      << " }\n  Constraint { { NameOfCoef ee; EntityType EdgesOf; NameOfConstraint Ebc; }"
      << (order == 2 ? constraint2 : "")
      << " } } }\n"
         "Formulation { { Name E; Type FemEquation; Quantity { { Name e; Type Local; NameOfSpace Hcurl_e; } "
         "}\n"
         "  Equation {\n"
         "    Galerkin { [ Dof{d e}, {d e} ]; In Omega; Jacobian JVol; Integration I1; }\n"
         "    Galerkin { [ -k0^2 * Dof{e}, {e} ]; In Omega; Jacobian JVol; Integration I1; }\n"
         "    Galerkin { [ beta[] * (Dof{e} * Vector[0,1,0]) * Vector[0,1,0], {e} ]; In Ports; Jacobian "
         "JSur; "
         "Integration I1; }\n"
         "    Galerkin { [ -src[] * Vector[0,1,0], {e} ]; In P1; Jacobian JSur; Integration I1; } } } }\n"
         "Resolution { { Name R; System { { Name A; NameOfFormulation E; Type Complex; } }\n"
         "  Operation { Generate[A]; Solve[A]; SaveSolution[A]; } } }\n"
         "PostProcessing { { Name PP; NameOfFormulation E; Quantity {\n"
         "  { Name V1; Value { Integral { [ CompY[{e}] / w ]; In P1; Jacobian JSur; Integration I1; } } }\n"
         "  { Name V2; Value { Integral { [ CompY[{e}] / w ]; In P2; Jacobian JSur; Integration I1; } } } } "
         "} }\n"
         "PostOperation { { Name Po; NameOfPostProcessing PP; Operation {\n"
         "  Print[ V1[P1], OnGlobal, Format Table, File \"v1.txt\" ];\n"
         "  Print[ V2[P2], OnGlobal, Format Table, File \"v2.txt\" ]; } } }\n";
    return s.str();
}

Complex ReadGetDPValue(const fs::path& file)
{
    std::ifstream in(file);
    double t = 0, re = 0, im = 0;
    in >> t >> re >> im;
    return {re, im};
}

void BM_GetDPSideBySide(benchmark::State& state)
{
    const int order = static_cast<int>(state.range(0));
    const double size = static_cast<double>(state.range(1)) * 1e-6;
    const fs::path dir = fs::temp_directory_path() / ("qx3d_getdp_" + std::to_string(::getpid()));
    fs::create_directories(dir);

    // The mesh: one Gmsh model written in the format each code reads.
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
    gmsh::model::addPhysicalGroup(2, {side(0, 0, 0, kW, 0, kL), side(0, kH, 0, kW, kH, kL)}, 1);
    gmsh::model::addPhysicalGroup(2, {side(0, 0, 0, kW, kH, 0)}, 3);
    gmsh::model::addPhysicalGroup(2, {side(0, 0, kL, kW, kH, kL)}, 4);
    gmsh::model::addPhysicalGroup(3, {box}, 5);
    gmsh::option::setNumber("Mesh.MeshSizeMax", size);
    gmsh::model::mesh::generate(3);
    gmsh::option::setNumber("Mesh.MshFileVersion", 2.2);
    gmsh::write((dir / "line22.msh").string());
    gmsh::option::setNumber("Mesh.MshFileVersion", 4.1);
    gmsh::write((dir / "line41.msh").string());
    gmsh::clear();
    std::ofstream(dir / "line.pro") << ProFile(order);

    double getdpSeconds = 0, oursSeconds = 0, diff = 0;
    int unknowns = 0;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        const std::string cmd = "cd " + dir.string() +
                                " && getdp line.pro -msh line22.msh -solve R -pos Po -v 0 > getdp.log 2>&1";
        if (std::system(cmd.c_str()) != 0)
        {
            state.SkipWithError("getdp failed");
            break;
        }
        getdpSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const Complex g1 = ReadGetDPValue(dir / "v1.txt"), g2 = ReadGetDPValue(dir / "v2.txt");

        CQxMesh mesh;
        if (!ReadGmshMeshFile((dir / "line41.msh").string(), mesh).Ok())
        {
            state.SkipWithError("mesh not read");
            break;
        }
        t0 = std::chrono::steady_clock::now();
        const double k0 = 2 * kPi * kF / kC0;
        const double z = kEta0 * kH / kW;
        const CQxFESpace space(mesh, order, {1});
        unknowns = space.UnknownCount();
        const CQxAssembler forms(space, k0, std::vector<CVec3>(mesh.tets.size(), CVec3{1.0, 1.0, 1.0}),
                                 std::vector<CVec3>(mesh.tets.size(), CVec3{1.0, 1.0, 1.0}));
        std::vector<int> p1, p2;
        for (const auto& tr : mesh.tris)
            if (tr.group == 3 || tr.group == 4)
                (tr.group == 3 ? p1 : p2).push_back(space.FindFace(tr.v));
        const Vec3 ey{0, 1, 0};
        const Complex beta(0, k0 * kEta0 * kH / (z * kW));
        std::vector<QxFaceTerm> terms;
        for (int f : p1)
            terms.push_back({f, beta, true, ey});
        for (int f : p2)
            terms.push_back({f, beta, true, ey});
        CQxSparseMatrix A;
        forms.Assemble(terms, {}, A);
        std::vector<Complex> rhs, f2;
        forms.LineLoad(p1, ey, rhs);
        forms.LineLoad(p2, ey, f2);
        const std::vector<Complex> f1 = rhs;
        const Complex src(0, k0 * kEta0 * 2 * std::sqrt(z) / (z * kW));
        for (Complex& v : rhs)
            v *= src;
        CQxDirectSolver solver;
        std::string warning;
        if (!solver.Factor(A, {}, warning).Ok() || !solver.Solve(rhs, 1).Ok())
        {
            state.SkipWithError("our solve failed");
            break;
        }
        Complex v1{}, v2{};
        for (size_t k = 0; k < rhs.size(); ++k)
        {
            v1 += f1[k] * rhs[k] / kW;
            v2 += f2[k] * rhs[k] / kW;
        }
        oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        diff = std::max(std::abs(v1 - g1) / std::abs(g1), std::abs(v2 - g2) / std::abs(g2));
    }
    fs::remove_all(dir);
    state.counters["unknowns"] = unknowns;
    state.counters["getdp_s"] = getdpSeconds;
    state.counters["ours_s"] = oursSeconds;
    state.counters["max_rel_diff"] = diff;
}
} // namespace

BENCHMARK(BM_GetDPSideBySide)
    ->Args({1, 1000})
    ->Args({1, 500})
    ->Args({2, 1000})
    ->Args({2, 700})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
