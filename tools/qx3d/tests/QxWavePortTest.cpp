// Driven solves fed by wave ports: a straight WR-90 section against exp(-j beta L), the
// network point, and the sign of a reversed integration line.

#include "QxTestMeshes.h"

#include "qx3d/QxDrivenSolver.h"

#include "sparamlib/CQuexModalData.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qx3d
{
namespace
{
constexpr double kA = 22.86e-3, kB = 10.16e-3, kL = 20e-3, kF = 10e9;

const CQxMesh& Guide()
{
    static const CQxMesh mesh = test::BoxMesh(
        kA, kB, kL, 4e-3, {{"Walls", {"x0", "x1", "y0", "y1"}}, {"P1", {"z0"}}, {"P2", {"z1"}}});
    return mesh;
}

QxProblem GuideProblem(bool reverseSecondLine = false, int modes = 1)
{
    QxProblem p;
    p.frequency = kF;
    p.order = QxBasisOrder::kSecond;
    p.materials["Body"] = QxMaterial();
    p.boundaries.push_back({"Walls", QxBoundaryKind::kPerfectE});
    p.wavePorts.push_back({"P1", "P1", {kA / 2, 0, 0}, {kA / 2, kB, 0}, modes});
    if (reverseSecondLine)
        p.wavePorts.push_back({"P2", "P2", {kA / 2, kB, kL}, {kA / 2, 0, kL}, modes});
    else
        p.wavePorts.push_back({"P2", "P2", {kA / 2, 0, kL}, {kA / 2, kB, kL}, modes});
    return p;
}

QxDrivenResult SolveGuide(const QxProblem& p)
{
    CQxDrivenSolver solver(Guide(), p);
    QxDrivenResult r;
    const QxStatus st = solver.Solve({}, r);
    EXPECT_TRUE(st.Ok()) << st.message;
    return r;
}

double Beta()
{
    const double k0 = 2 * kPi * kF / kC0;
    return std::sqrt(k0 * k0 - (kPi / kA) * (kPi / kA));
}

TEST(QxWavePort, StraightGuideSection)
{
    const QxDrivenResult r = SolveGuide(GuideProblem());
    ASSERT_EQ(r.S.size(), 2u);
    const double s11dB = 20 * std::log10(std::abs(r.S[0][0]));
    const double phase = std::arg(r.S[1][0] / std::polar(1.0, -Beta() * kL)) * 180 / kPi;
    std::printf("S11 %.1f dB, S21 phase error %.4f deg, |S21| - 1 = %.2e, port share %.3f\n", s11dB, phase,
                std::abs(r.S[1][0]) - 1.0,
                r.portModeSeconds /
                    (r.portModeSeconds + r.assemblySeconds + r.factorSeconds + r.solveSeconds));
    EXPECT_LT(s11dB, -40.0);
    EXPECT_LT(20 * std::log10(std::abs(r.S[1][1])), -40.0);
    EXPECT_LT(std::abs(phase), 0.3);
    EXPECT_NEAR(std::abs(r.S[1][0]), 1.0, 1e-3);
    EXPECT_LT(std::abs(r.S[0][1] - r.S[1][0]), 1e-8);
    for (const auto& b : r.balance)
        EXPECT_LT(b.relativeError, 1e-6);
    // The impedances and gamma of the mode on the point.
    EXPECT_NEAR(r.gamma[0].imag(), Beta(), 5e-4 * Beta());
    const auto point = r.MakeNetworkPoint();
    const auto* modal = dynamic_cast<const CQuexModalData*>(point.get());
    ASSERT_NE(modal, nullptr);
    ASSERT_NE(modal->GetGammaVector(), nullptr);
    EXPECT_NEAR((*modal->GetGammaVector())[1].Imag(), r.gamma[1].imag(), 1e-9);
    ASSERT_NE(modal->GetZpv(), nullptr);
    EXPECT_NEAR((*modal->GetZpv())[0].Real(), r.zpv[0].real(), 1e-9);
}

TEST(QxWavePort, CopperWallsAttenuateTheSection)
{
    // Copper walls: the port modes carry the wall loss (complex gamma), so the section stays
    // matched and |S21| = exp(-alpha L) with the closed-form TE10 conductor attenuation.
    QxProblem p = GuideProblem();
    QxBoundary copper{"Walls", QxBoundaryKind::kFiniteConductivity};
    copper.conductivity = 5.8e7;
    p.boundaries = {copper};
    const QxDrivenResult r = SolveGuide(p);
    ASSERT_EQ(r.S.size(), 2u);
    const double k0 = 2 * kPi * kF / kC0, beta = Beta();
    const double rs = std::sqrt(2 * kPi * kF * kMu0 / (2 * copper.conductivity));
    const double alpha =
        rs / (kA * kA * kA * kB * beta * k0 * kEta0) * (2 * kB * kPi * kPi + kA * kA * kA * k0 * k0);
    EXPECT_LT(std::abs(r.gamma[0].real() / alpha - 1.0), 0.01) << r.gamma[0] << " vs " << alpha;
    const double loss = 1.0 - std::abs(r.S[1][0]);
    std::printf("copper section: 1 - |S21| %.5e (closed form %.5e), S11 %.1f dB\n", loss,
                1.0 - std::exp(-alpha * kL), 20 * std::log10(std::abs(r.S[0][0])));
    EXPECT_LT(std::abs(loss / (1.0 - std::exp(-alpha * kL)) - 1.0), 0.02);
    EXPECT_LT(20 * std::log10(std::abs(r.S[0][0])), -40.0);
    for (const auto& b : r.balance)
    {
        EXPECT_GT(b.wallLoss, 0.0);
        EXPECT_LT(b.relativeError, 1e-6);
    }
}

TEST(QxWavePort, ReversedLineChangesTheSignOfS21Only)
{
    const QxDrivenResult a = SolveGuide(GuideProblem());
    const QxDrivenResult b = SolveGuide(GuideProblem(true));
    ASSERT_EQ(b.S.size(), 2u);
    EXPECT_LT(std::abs(a.S[1][0] + b.S[1][0]), 1e-9);
    EXPECT_LT(std::abs(a.S[0][1] + b.S[0][1]), 1e-9);
    EXPECT_LT(std::abs(a.S[0][0] - b.S[0][0]), 1e-9);
    EXPECT_LT(std::abs(a.S[1][1] - b.S[1][1]), 1e-9);
    EXPECT_LT(std::abs(a.zpv[1] - b.zpv[1]), 1e-9 * std::abs(a.zpv[1]));
}

TEST(QxWavePort, BadInput)
{
    struct Case
    {
        const char* what;
        QxProblem problem;
        const char* message;
    };
    std::vector<Case> cases;
    {
        QxProblem p = GuideProblem();
        p.wavePorts[0].group = "Nowhere";
        cases.push_back({"unknown group", p, "not on the mesh"});
    }
    {
        QxProblem p = GuideProblem();
        p.wavePorts[0].group = "Walls";
        p.boundaries.clear();
        cases.push_back({"not planar", p, "not planar"});
    }
    {
        QxProblem p = GuideProblem();
        p.wavePorts[1].modes = 0;
        cases.push_back({"no mode", p, "at least one mode"});
    }
    {
        QxProblem p = GuideProblem();
        p.wavePorts[1].modes = 100000;
        cases.push_back({"more modes than the port holds", p, "asked"});
    }
    for (const Case& c : cases)
    {
        CQxDrivenSolver solver(Guide(), c.problem);
        QxDrivenResult r;
        const QxStatus st = solver.Solve({}, r);
        EXPECT_FALSE(st.Ok()) << c.what;
        EXPECT_NE(st.message.find(c.message), std::string::npos) << c.what << ": " << st.message;
        EXPECT_TRUE(r.S.empty()) << c.what;
    }
}
} // namespace
} // namespace qx3d

namespace qx3d
{
namespace
{
// WR-90 with a dielectric slab across the guide between z1 and z2 (bodies "Air" and "Slab").
CQxMesh SlabGuide(double z1, double z2, double size)
{
    EnsureGmshInitialized();
    gmsh::clear();
    gmsh::model::add("slab");
    const int a = gmsh::model::occ::addBox(0, 0, 0, kA, kB, z1);
    const int s = gmsh::model::occ::addBox(0, 0, z1, kA, kB, z2 - z1);
    const int c = gmsh::model::occ::addBox(0, 0, z2, kA, kB, kL - z2);
    gmsh::vectorpair out;
    std::vector<gmsh::vectorpair> map;
    gmsh::model::occ::fragment({{3, a}, {3, s}, {3, c}}, {}, out, map);
    gmsh::model::occ::synchronize();
    auto inBox = [](double x0, double y0, double zz0, double x1, double y1, double zz1)
    {
        const double e = 1e-6;
        gmsh::vectorpair found;
        gmsh::model::getEntitiesInBoundingBox(x0 - e, y0 - e, zz0 - e, x1 + e, y1 + e, zz1 + e, found, 2);
        std::vector<int> tags;
        for (const auto& f : found)
            tags.push_back(f.second);
        return tags;
    };
    std::vector<int> walls;
    for (const auto& t : {inBox(0, 0, 0, 0, kB, kL), inBox(kA, 0, 0, kA, kB, kL), inBox(0, 0, 0, kA, 0, kL),
                          inBox(0, kB, 0, kA, kB, kL)})
        walls.insert(walls.end(), t.begin(), t.end());
    gmsh::model::setPhysicalName(2, gmsh::model::addPhysicalGroup(2, walls), "Walls");
    gmsh::model::setPhysicalName(2, gmsh::model::addPhysicalGroup(2, inBox(0, 0, 0, kA, kB, 0)), "P1");
    gmsh::model::setPhysicalName(2, gmsh::model::addPhysicalGroup(2, inBox(0, 0, kL, kA, kB, kL)), "P2");
    gmsh::vectorpair vols;
    gmsh::model::getEntities(vols, 3);
    std::vector<int> air, slab;
    for (const auto& v : vols)
    {
        double x, y, z;
        gmsh::model::occ::getCenterOfMass(3, v.second, x, y, z);
        (z > z1 && z < z2 ? slab : air).push_back(v.second);
    }
    gmsh::model::setPhysicalName(3, gmsh::model::addPhysicalGroup(3, air), "Air");
    gmsh::model::setPhysicalName(3, gmsh::model::addPhysicalGroup(3, slab), "Slab");
    gmsh::option::setNumber("Mesh.MeshSizeMax", size);
    gmsh::option::setNumber("Mesh.MeshSizeMin", size * 0.5);
    gmsh::model::mesh::generate(3);
    CQxMesh mesh;
    const QxStatus st = MeshFromGmshModel(mesh);
    if (!st.Ok())
        throw std::runtime_error(st.message);
    return mesh;
}

TEST(QxWavePort, DielectricSlabAgainstTheClosedForm)
{
    const double z1 = 6e-3, z2 = 12e-3, epsr = 2.2;
    const CQxMesh mesh = SlabGuide(z1, z2, 4e-3);
    QxProblem p = GuideProblem();
    p.materials.clear();
    p.materials["Air"] = QxMaterial();
    QxMaterial slab;
    slab.epsr = {epsr, epsr, epsr};
    p.materials["Slab"] = slab;
    CQxDrivenSolver solver(mesh, p);
    QxDrivenResult r;
    const QxStatus st = solver.Solve({}, r);
    ASSERT_TRUE(st.Ok()) << st.message;

    const double k0 = 2 * kPi * kF / kC0, kc = kPi / kA;
    const double b1 = std::sqrt(k0 * k0 - kc * kc), b2 = std::sqrt(k0 * k0 * epsr - kc * kc);
    const double z1w = kEta0 * k0 / b1, z2w = kEta0 * k0 / b2, theta = b2 * (z2 - z1);
    const Complex j(0.0, 1.0);
    const Complex den = 2 * std::cos(theta) + j * (z2w / z1w + z1w / z2w) * std::sin(theta);
    const Complex s11 = j * (z2w / z1w - z1w / z2w) * std::sin(theta) / den * std::exp(-2.0 * j * b1 * z1);
    const Complex s21 = 2.0 / den * std::exp(-j * b1 * (z1 + kL - z2));
    std::printf("slab: |S11 - closed form| %.2e, |S21 - closed form| %.2e (|S11| %.3f)\n",
                std::abs(r.S[0][0] - s11), std::abs(r.S[1][0] - s21), std::abs(s11));
    EXPECT_LT(std::abs(r.S[0][0] - s11), 0.01 * std::max(std::abs(s11), 0.1));
    EXPECT_LT(std::abs(r.S[1][0] - s21), 0.01 * std::abs(s21));
    for (const auto& b : r.balance)
        EXPECT_LT(b.relativeError, 1e-6);
}
} // namespace
} // namespace qx3d
