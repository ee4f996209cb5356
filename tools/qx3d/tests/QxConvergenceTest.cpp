// ctest-label: heavy
// Convergence on three nested meshes (each tetrahedron split into eight): the error of the
// propagation constant of a parallel-plate line falls as h^2 for order 1 and h^4 for order 2.

#include "QxTestMeshes.h"

#include "qx3d/QxDrivenSolver.h"

#include <gtest/gtest.h>

namespace qx3d
{
namespace
{
constexpr double kW = 4e-3, kH = 2e-3, kL = 20e-3, kF = 6e9;

double BetaError(const CQxMesh& mesh, QxBasisOrder order)
{
    const double z = kEta0 * kH / kW;
    QxProblem p;
    p.frequency = kF;
    p.order = order;
    p.materials["Body"] = QxMaterial();
    p.boundaries.push_back({"Plates", QxBoundaryKind::kPerfectE});
    p.ports.push_back({"P1", "P1", {kW / 2, 0, 0}, {kW / 2, kH, 0}, z});
    p.ports.push_back({"P2", "P2", {kW / 2, 0, kL}, {kW / 2, kH, kL}, z});
    CQxDrivenSolver solver(mesh, p);
    QxDrivenResult r;
    const QxStatus st = solver.Solve({}, r);
    EXPECT_TRUE(st.Ok()) << st.message;
    // Matched and lossless: S21 = exp(-j beta L), beta L below pi here.
    const double beta = -std::arg(r.S[1][0]) / kL;
    const double k = 2 * kPi * kF / kC0;
    return std::abs(beta / k - 1.0);
}

TEST(QxConvergence, PropagationConstantConvergesAtTheRateOfTheOrder)
{
    std::vector<CQxMesh> meshes;
    for (int level = 0; level < 3; ++level)
        meshes.push_back(test::BoxMesh(kW, kH, kL, 2e-3,
                                       {{"Plates", {"y0", "y1"}}, {"P1", {"z0"}}, {"P2", {"z1"}}}, level));
    for (QxBasisOrder order : {QxBasisOrder::kFirst, QxBasisOrder::kSecond})
    {
        std::vector<double> err;
        for (const CQxMesh& m : meshes)
            err.push_back(BetaError(m, order));
        const double rate1 = std::log2(err[0] / err[1]), rate2 = std::log2(err[1] / err[2]);
        std::printf("order %d: beta errors %.3e %.3e %.3e, rates %.2f %.2f\n", static_cast<int>(order),
                    err[0], err[1], err[2], rate1, rate2);
        const double expected = order == QxBasisOrder::kFirst ? 2.0 : 4.0;
        EXPECT_GT(rate2, expected - 0.4);
        EXPECT_LT(rate2, expected + 0.6);
    }
}
} // namespace
} // namespace qx3d
