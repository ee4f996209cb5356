// ctest-label: heavy
// A quarter of a coaxial line (the cut planes are natural symmetry planes of the TEM wave)
// between coaxial lumped ports: the characteristic impedance and the propagation constant
// from the section's S against 60 / sqrt(eps_r) ln(b / a) and k.

#include "QxTestMeshes.h"

#include "qx3d/QxDrivenSolver.h"

#include <gtest/gtest.h>

namespace qx3d
{
namespace
{
constexpr double kA = 1e-3, kB = 2.3e-3, kL = 5e-3, kEpsr = 2.2, kF = 3e9;

CQxMesh QuarterCoax(double size, int perCircle, int geometryOrder)
{
    EnsureGmshInitialized();
    gmsh::clear();
    const int outer = gmsh::model::occ::addCylinder(0, 0, 0, 0, 0, kL, kB);
    const int inner = gmsh::model::occ::addCylinder(0, 0, 0, 0, 0, kL, kA);
    gmsh::vectorpair tube, quarter;
    std::vector<gmsh::vectorpair> map;
    gmsh::model::occ::cut({{3, outer}}, {{3, inner}}, tube, map);
    const int box = gmsh::model::occ::addBox(0, 0, 0, kB * 1.5, kB * 1.5, kL);
    gmsh::model::occ::intersect(tube, {{3, box}}, quarter, map);
    gmsh::model::occ::synchronize();
    const double e = 1e-6;
    auto inBox = [e](double x0, double y0, double z0, double x1, double y1, double z1)
    {
        gmsh::vectorpair found;
        gmsh::model::getEntitiesInBoundingBox(x0 - e, y0 - e, z0 - e, x1 + e, y1 + e, z1 + e, found, 2);
        std::vector<int> tags;
        for (const auto& [d, t] : found)
            tags.push_back(t);
        return tags;
    };
    const std::vector<int> p1 = inBox(0, 0, 0, kB, kB, 0), p2 = inBox(0, 0, kL, kB, kB, kL);
    const std::vector<int> cutX = inBox(0, 0, 0, 0, kB, kL), cutY = inBox(0, 0, 0, kB, 0, kL);
    const std::vector<int> innerWall = inBox(0, 0, 0, kA, kA, kL);
    gmsh::vectorpair all;
    gmsh::model::getBoundary(quarter, all, false, false, false);
    std::vector<int> conductors = innerWall;
    for (const auto& [d, t] : all)
    {
        const int tag = std::abs(t);
        auto in = [tag](const std::vector<int>& v) { return std::find(v.begin(), v.end(), tag) != v.end(); };
        if (!in(p1) && !in(p2) && !in(cutX) && !in(cutY) && !in(innerWall))
            conductors.push_back(tag);
    }
    gmsh::model::setPhysicalName(2, gmsh::model::addPhysicalGroup(2, conductors), "Conductors");
    gmsh::model::setPhysicalName(2, gmsh::model::addPhysicalGroup(2, p1), "P1");
    gmsh::model::setPhysicalName(2, gmsh::model::addPhysicalGroup(2, p2), "P2");
    gmsh::model::setPhysicalName(3, gmsh::model::addPhysicalGroup(3, {quarter.at(0).second}), "Body");
    gmsh::option::setNumber("Mesh.MeshSizeMax", size);
    gmsh::option::setNumber("Mesh.MeshSizeMin", 0.0);
    gmsh::option::setNumber("Mesh.MeshSizeFromCurvature", perCircle);
    gmsh::model::mesh::generate(3);
    if (geometryOrder == 2)
        gmsh::model::mesh::setOrder(2);
    gmsh::option::setNumber("Mesh.MeshSizeFromCurvature", 0);
    CQxMesh mesh;
    const QxStatus st = MeshFromGmshModel(mesh);
    if (!st.Ok())
        throw std::runtime_error(st.message);
    return mesh;
}

struct CoaxResult
{
    double z0Error;
    double betaError;
    int unknowns;
};

CoaxResult SolveCoax(const CQxMesh& mesh)
{
    QxProblem p;
    p.frequency = kF;
    p.order = QxBasisOrder::kSecond;
    QxMaterial m;
    m.epsr = {kEpsr, kEpsr, kEpsr};
    p.materials["Body"] = m;
    p.boundaries.push_back({"Conductors", QxBoundaryKind::kPerfectE});
    const Complex zport = 200.0;
    p.ports.push_back({"P1", "P1", {kA, 0, 0}, {kB, 0, 0}, zport, QxPortShape::kCoaxial});
    p.ports.push_back({"P2", "P2", {kA, 0, kL}, {kB, 0, kL}, zport, QxPortShape::kCoaxial});
    CQxDrivenSolver solver(mesh, p);
    QxDrivenResult r;
    const QxStatus st = solver.Solve({}, r);
    EXPECT_TRUE(st.Ok()) << st.message;
    if (!st.Ok())
        return {1.0, 1.0, 0};
    // ABCD of the section: cosh(gamma L) = A, Zc = sqrt(B / C); the quarter carries a quarter
    // of the current, so its impedance is four times the line's.
    const auto& S = r.S;
    const Complex s11 = S[0][0], s12 = S[0][1], s21 = S[1][0], s22 = S[1][1];
    const Complex b = zport * ((1.0 + s11) * (1.0 + s22) - s12 * s21) / (2.0 * s21);
    const Complex c = ((1.0 - s11) * (1.0 - s22) - s12 * s21) / (2.0 * s21 * zport);
    const Complex a = ((1.0 + s11) * (1.0 - s22) + s12 * s21) / (2.0 * s21);
    const double z0 = std::sqrt(b / c).real() / 4.0;
    const double expected = kEta0 / (2 * kPi * std::sqrt(kEpsr)) * std::log(kB / kA);
    const double beta = std::abs(std::acosh(a).imag()) / kL;
    const double k = 2 * kPi * kF / kC0 * std::sqrt(kEpsr);
    std::printf(
        "coax: Z0 %.5f ohm (closed form %.5f, relative error %.2e), beta %.4f (k %.4f), %d unknowns\n", z0,
        expected, z0 / expected - 1, beta, k, r.unknowns);
    EXPECT_LT(r.balance[0].relativeError, 1e-6);
    EXPECT_LT(std::abs(S[0][1] - S[1][0]), 1e-8);
    return {std::abs(z0 / expected - 1), std::abs(beta / k - 1), r.unknowns};
}

TEST(QxCoax, CurvedElementsGiveTheImpedanceOnACoarseMesh)
{
    // Second-order geometry follows the round conductors; 24 segments per circle.
    const CoaxResult r = SolveCoax(QuarterCoax(1e-3, 24, 2));
    EXPECT_LT(r.z0Error, 0.01);
    EXPECT_LT(r.betaError, 0.01);
}

TEST(QxCoax, StraightElementsNeedFineCircles)
{
    // Straight-sided elements make the conductors polygons, whose impedance error falls as the
    // square of the segments per circle (24: 1.5 %, 40: 0.8 %, 48: 0.6 %).
    const CoaxResult r = SolveCoax(QuarterCoax(1e-3, 48, 1));
    EXPECT_LT(r.z0Error, 0.01);
    EXPECT_LT(r.betaError, 0.01);
}
} // namespace
} // namespace qx3d
