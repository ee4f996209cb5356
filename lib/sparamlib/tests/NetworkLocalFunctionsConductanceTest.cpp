// Equivalent nodal conductance matrices and their DC extrapolation.

#include "NetworkLocalFunctions.h"
#include "NetworkTestHelpers.h"
#include "sparamlib/AdmittanceScatteringConversion.h"
#include "sparamlib/EigenDecomposition.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
// A point of the solution holding Y, its Z and its 50-ohm S.
CNetworkData* PointOf(CNetworkDataSolution& s, double f, const ComplexMatrix& Y)
{
    CNetworkData* p = s.GetOrCreateData(f);
    ComplexMatrix y = Y, z = Inv(Y), S;
    EXPECT_EQ(ConvertYMatrixToSMatrix(Y, S), 0);
    p->SetYMatrix(&y, true);
    p->SetZMatrix(&z, true);
    p->SetSMatrix(&S, true);
    return p;
}

double Asymmetry(const ComplexMatrix& m)
{
    double d = 0.0;
    for (int i = 0; i < m.num_rows(); ++i)
        for (int j = 0; j < m.num_cols(); ++j)
            d = std::max(d, std::abs(m[i][j].re - m[j][i].re) + std::abs(m[i][j].im));
    return d;
}

double SmallestEigenvalueRealPart(const ComplexMatrix& m)
{
    ComplexVector values;
    ComplexMatrix vectors;
    EXPECT_TRUE(ComputeEigenDecomposition(m, values, vectors, false, true, false));
    double low = 1e300;
    for (int i = 0; i < values.dim(); ++i)
        low = std::min(low, values[i].re);
    return low;
}
} // namespace

TEST(ConductanceMatrix, PassiveClampOfAReciprocalNetworkIsSymmetricSemiDefinite)
{
    std::mt19937 rng(13);
    for (int trial = 0; trial < 5; ++trial)
    {
        // Symmetric admittance, some of it active, of a 4-port.
        ComplexMatrix M = RandomMatrix(4, 4, rng, 0.03);
        M = Scaled(M + Transpose(M), Complex(0.5));
        ComplexMatrix G;
        ASSERT_TRUE(ClampAdmittanceToPassive(M, G)) << trial;
        EXPECT_EQ(Asymmetry(G), 0.0) << trial;
        // Reflections clamped to 1 - 1e-9 give admittances up to ~4e7: rounding relative to it.
        EXPECT_GE(SmallestEigenvalueRealPart(G), -1e-14 * FrobeniusNorm(G)) << trial;
    }
    // I + 50 M singular: refused, the block untouched.
    ComplexMatrix G = Identity(2);
    EXPECT_FALSE(ClampAdmittanceToPassive(Scaled(Identity(2), Complex(-0.02)), G));
    EXPECT_EQ(MaxRelDiff(G, Identity(2)), 0.0);

    // A coupled reciprocal 3-port with unequal diagonal reactances goes through the clamp.
    auto s = MakeSolution(3);
    ComplexMatrix Y(3, 3);
    const double b[3] = {-0.01, -0.03, -0.06};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            Y[i][j] = i == j ? Complex(0.02, b[i]) : Complex(-0.004, 0.008);
    CNetworkData* p = PointOf(*s, 1e9, Y);
    sparam::PortGroups groups;
    GroupCoupledPorts(*p, groups);
    EXPECT_EQ(groups.size(), 1u);
    ASSERT_TRUE(ComputeEquivalentConductanceMatrix(p, G, false));
    EXPECT_EQ(Asymmetry(G), 0.0);
    EXPECT_GE(SmallestEigenvalueRealPart(G), -1e-14 * FrobeniusNorm(G));
}

TEST(ConductanceMatrix, GroupsAndNodalJoin)
{
    // |S(m, c)| above 0.1 / N couples; exactly 0.1 / N does not.
    auto s = MakeSolution(2);
    CNetworkData* p = s->GetOrCreateData(1e9);
    const struct
    {
        const char* what;
        double s01;
        size_t groups;
    } cases[] = {{"uncoupled", 0.0, 2}, {"at the threshold", 0.05, 2}, {"above it", 0.0500001, 1}};
    for (const auto& c : cases)
    {
        ComplexMatrix S = Scaled(Identity(2), Complex(0.3));
        S[0][1] = S[1][0] = Complex(c.s01);
        p->SetSMatrix(&S, true);
        sparam::PortGroups groups;
        GroupCoupledPorts(*p, groups);
        EXPECT_EQ(groups.size(), c.groups) << c.what;
    }

    // Two uncoupled inductive ports joined by Re Y(0, 1): a small coupling conductance stays;
    // a large positive one makes the joined matrix indefinite and the output block-diagonal.
    for (double c : {-0.001, 0.5})
    {
        auto two = MakeSolution(2);
        CNetworkData* q = two->GetOrCreateData(1e9);
        ComplexMatrix Z(2, 2), Y(2, 2), S(2, 2);
        Z[0][0] = Complex(50.0, 20.0);
        Z[1][1] = Complex(40.0, 30.0);
        Y[0][0] = Complex(1.0) / Z[0][0];
        Y[1][1] = Complex(1.0) / Z[1][1];
        Y[0][1] = Y[1][0] = Complex(c);
        S[0][0] = S[1][1] = Complex(0.2);
        q->SetZMatrix(&Z, true);
        q->SetYMatrix(&Y, true);
        q->SetSMatrix(&S, true);
        ComplexMatrix G;
        ASSERT_TRUE(ComputeEquivalentConductanceMatrix(q, G, false)) << c;
        EXPECT_NEAR(G[0][1].re, c < 0.0 ? c : 0.0, 1e-15) << c;
        EXPECT_GE(SmallestEigenvalueRealPart(G), 0.0) << c;
        // The decouple flag always leaves the couplings out.
        ASSERT_TRUE(ComputeEquivalentConductanceMatrix(q, G, true)) << c;
        EXPECT_EQ(G[0][1], Complex(0.0)) << c;
    }

    // JoinNodalBlocks: C's row sums come off A's diagonal, its column sums off B's.
    ComplexMatrix J;
    ComplexMatrix C(1, 2);
    C[0][0] = Complex(1.0);
    C[0][1] = Complex(2.0);
    JoinNodalBlocks(Scaled(Identity(1), Complex(10.0)), Scaled(Identity(2), Complex(20.0)), C, Transpose(C),
                    J);
    EXPECT_EQ(J[0][0], Complex(7.0));
    EXPECT_EQ(J[1][1], Complex(19.0));
    EXPECT_EQ(J[2][2], Complex(18.0));
    EXPECT_EQ(J[2][0], Complex(2.0));
}

TEST(ConductanceMatrix, DCExtrapolation)
{
    // An inductive one-port whose conductance 1 / R(f) is exactly a + b f: both fits give a.
    auto s = MakeSolution(1);
    std::vector<CNetworkData*> points;
    const double a = 0.01, b = 2e-12;
    for (double f : {1e9, 2e9, 3e9})
    {
        ComplexMatrix Z(1, 1);
        Z[0][0] = Complex(1.0 / (a + b * f), 2e-9 * f);
        points.push_back(PointOf(*s, f, Inv(Z)));
    }
    ComplexMatrix G;
    sparam::DCConductanceFit fit = sparam::DCConductanceFit::kNone;
    const double disagreement =
        ExtrapolateConductanceMatrixToDC(points[0], points[1], points[2], G, false, &fit);
    EXPECT_LT(disagreement, 1e-9);
    EXPECT_EQ(fit, sparam::DCConductanceFit::kRational);
    ASSERT_EQ(G.num_rows(), 1);
    EXPECT_NEAR(G[0][0].re, a, 1e-12);

    // A point without Z: 0.0, nothing written, no fit.
    auto bare = MakeSolution(1);
    CNetworkData* empty = bare->GetOrCreateData(1e9);
    ComplexMatrix kept = Identity(1);
    EXPECT_EQ(ExtrapolateConductanceMatrixToDC(empty, points[1], points[2], kept, false, &fit), 0.0);
    EXPECT_EQ(fit, sparam::DCConductanceFit::kNone);
    EXPECT_EQ(kept[0][0], Complex(1.0));
    EXPECT_FALSE(ComputeEquivalentConductanceMatrix(nullptr, kept, false));
}
