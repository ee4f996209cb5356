// Terminal port data interpolation, the DC values of a terminal solution and the rational
// kernels that complete the families.
#include "NetworkLocalFunctions.h"
#include "NetworkInterpolationKernels.h"
#include "NetworkTestHelpers.h"
#include "sparamlib/CNetworkTerminalSolution.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_helpers;

namespace
{
// One port of two terminals and one of one: blocks 2 x 2 and 1 x 1.
TerminalBlockStructurePtr Structure(const CNetworkTerminalSolution& s)
{
    return const_cast<CNetworkTerminalSolution&>(s).GetTerminalPortMatrix();
}

CNetworkTerminalSolution MakeSolution3()
{
    return CNetworkTerminalSolution(std::vector<AString>{"A", "B"}, std::vector<int>{2, 1},
                                    std::vector<AString>{});
}

// Every in-block element set to v(i, j) (elements across the blocks are refused).
template <class F> CTerminalPortMatrix Filled(const TerminalBlockStructurePtr& st, F v)
{
    CTerminalPortMatrix m(st);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(m.SetElement(v(i, j), i, j), st->GetBlockOf(i) == st->GetBlockOf(j));
    return m;
}

struct Samples
{
    std::vector<CTerminalPortMatrix> g, z;
    sparam::PortMatrixSamples gp, zp;
    TNT::Vector<double> f;
    void Finish()
    {
        const int n = static_cast<int>(f.dim());
        gp = sparam::PortMatrixSamples(n);
        zp = sparam::PortMatrixSamples(n);
        for (int i = 0; i < n; ++i)
        {
            gp[i] = &g[static_cast<size_t>(i)];
            zp[i] = &z[static_cast<size_t>(i)];
        }
    }
};

// Samples of z(f) = a + b f (element-wise offsets) and gamma = 2 z at the frequencies.
template <class F> Samples Make(const TerminalBlockStructurePtr& st, std::vector<double> freqs, F value)
{
    Samples s;
    s.f = TNT::Vector<double>(static_cast<int>(freqs.size()));
    for (size_t k = 0; k < freqs.size(); ++k)
    {
        s.f[static_cast<int>(k)] = freqs[k];
        s.z.push_back(Filled(st, [&](int i, int j) { return value(freqs[k], i, j); }));
        s.g.push_back(Filled(st, [&](int i, int j) { return value(freqs[k], i, j) * 2.0; }));
    }
    s.Finish();
    return s;
}
} // namespace

TEST(TerminalPortData, MethodsByCountExactHitsAndChangeFigure)
{
    const CNetworkTerminalSolution sol = MakeSolution3();
    const auto st = Structure(sol);
    auto linear = [](double f, int i, int j) { return Complex(10.0 * (i + 1) + f, 0.5 * j - f); };

    // One sample: copies and change 1.0.
    Samples one = Make(st, {2.0}, linear);
    CTerminalPortMatrix G(st), Z(st);
    double change = -1.0;
    ASSERT_TRUE(InterpolateTerminalPortData(7.0, G, Z, one.gp, one.zp, one.f, change));
    EXPECT_EQ(change, 1.0);
    EXPECT_EQ(Z.GetElement(0, 1), one.z[0].GetElement(0, 1));

    // Two samples, midway: the mean; change half the largest difference of the samples.
    Samples two = Make(st, {1.0, 3.0}, linear);
    ASSERT_TRUE(InterpolateTerminalPortData(2.0, G, Z, two.gp, two.zp, two.f, change));
    EXPECT_EQ(Z.GetElement(1, 0), linear(2.0, 1, 0));
    EXPECT_EQ(G.GetElement(2, 2), linear(2.0, 2, 2) * 2.0);
    EXPECT_NEAR(change, 0.5 * Complex(2.0, -2.0).Abs(), 1e-14);

    // Exact hits copy the sample and keep the change figure, whatever the method.
    for (const std::vector<double>& freqs :
         {std::vector<double>{1, 2}, std::vector<double>{1, 2, 4}, std::vector<double>{1, 2, 4, 8, 9}})
    {
        Samples s = Make(st, freqs, linear);
        change = 42.0;
        ASSERT_TRUE(InterpolateTerminalPortData(2.0, G, Z, s.gp, s.zp, s.f, change));
        EXPECT_EQ(change, 42.0);
        EXPECT_EQ(Z.GetElement(0, 0), s.z[1].GetElement(0, 0));
        EXPECT_EQ(G.GetElement(0, 1), s.g[1].GetElement(0, 1));
    }

    // Quadratic and cubic reproduce a straight line; the cubic of the second interval serves
    // the first (x = 1.5 of samples 1, 2, 4, 8).
    for (const std::vector<double>& freqs : {std::vector<double>{1, 2, 4}, std::vector<double>{1, 2, 4, 8}})
    {
        Samples s = Make(st, freqs, linear);
        for (double x : {1.5, 3.0, 7.0})
        {
            ASSERT_TRUE(InterpolateTerminalPortData(x, G, Z, s.gp, s.zp, s.f, change));
            EXPECT_LT((Z.GetElement(1, 1) - linear(x, 1, 1)).Abs(), 1e-12) << x;
            EXPECT_LT((G.GetElement(0, 1) - linear(x, 0, 1) * 2.0).Abs(), 1e-12) << x;
            EXPECT_LT(change, 1e-12);
        }
    }

    // Failures: counts that differ, a missing sample anywhere, a sample laid out differently.
    Samples s = Make(st, {1, 2, 4, 8}, linear);
    TNT::Vector<double> shorter(3);
    EXPECT_FALSE(InterpolateTerminalPortData(3.0, G, Z, s.gp, s.zp, shorter, change));
    s.zp[2] = nullptr;
    EXPECT_FALSE(InterpolateTerminalPortData(3.0, G, Z, s.gp, s.zp, s.f, change));
    s.zp[2] = &s.z[2];
    CTerminalPortMatrix other(std::make_shared<CTerminalBlockStructure>(3));
    s.gp[1] = &other;
    EXPECT_FALSE(InterpolateTerminalPortData(3.0, G, Z, s.gp, s.zp, s.f, change));
    EXPECT_FALSE(InterpolateTerminalPortData(3.0, G, Z, {}, {}, TNT::Vector<double>(), change));
}

TEST(TerminalPortData, MonotoneSamplesStayMonotone)
{
    const CNetworkTerminalSolution sol = MakeSolution3();
    const auto st = Structure(sol);
    // A step-like but monotone curve: PCHIP neither overshoots nor dips.
    const std::vector<double> freqs{0.5, 1.0, 2.0, 2.1, 2.2, 4.0, 6.0};
    auto step = [](double f, int, int)
    { return Complex(f < 2.05 ? 10.0 + f : 60.0 + f, -(f < 2.05 ? 1.0 : 5.0)); };
    Samples s = Make(st, freqs, step);
    CTerminalPortMatrix G(st), Z(st);
    double change = 0.0, last = -1e300, lastIm = 1e300;
    for (double x = 1.0; x <= 4.0; x += 0.01) // interior intervals (the end ones extrapolate)
    {
        ASSERT_TRUE(InterpolateTerminalPortData(x, G, Z, s.gp, s.zp, s.f, change));
        const Complex z = Z.GetElement(0, 0);
        EXPECT_GE(z.re, last - 1e-12) << x;
        EXPECT_LE(z.im, lastIm + 1e-12) << x;
        last = z.re;
        lastIm = z.im;
    }
}

TEST(TerminalPortData, ImpedanceOnlyScheme)
{
    const CNetworkTerminalSolution sol = MakeSolution3();
    const auto st = Structure(sol);
    auto curve = [](double f, int i, int j)
    { return Complex(50.0 + i - j, 0.0) / Complex(1.0 + 0.1 * f, 0.0); };
    Samples s = Make(st, {1, 2, 3, 4}, curve);
    CTerminalPortMatrix Z(st);
    // A rational function of this form is reproduced by the three-point scheme.
    ASSERT_TRUE(InterpolateTerminalPortMatrix(1.3, Z, s.zp, s.f));
    EXPECT_LT((Z.GetElement(0, 1) - curve(1.3, 0, 1)).Abs(), 1e-10);
    ASSERT_TRUE(InterpolateTerminalPortMatrix(3.0, Z, s.zp, s.f));
    EXPECT_EQ(Z.GetElement(2, 2), s.z[2].GetElement(2, 2));
    // An entry zero at two neighbouring samples stays zero.
    Samples zeros = Make(st, {1, 2, 3}, [](double f, int, int) { return Complex(f > 2.5 ? 1.0 : 0.0); });
    ASSERT_TRUE(InterpolateTerminalPortMatrix(1.5, Z, zeros.zp, zeros.f));
    EXPECT_EQ(Z.GetElement(0, 0), Complex(0.0));
    EXPECT_FALSE(InterpolateTerminalPortMatrix(1.5, Z, {}, TNT::Vector<double>()));
}

TEST(TerminalDCValues, LosslessLineModelGivesItsDCImpedanceAndPropagation)
{
    // A line with R(f) = R0 + k f^2 and constant L, G, C: Re(gamma z) = R and Re(gamma / z) = G.
    const double R0 = 0.8, k = 1e-19, L = 3e-7, Gs = 2e-4, C = 1.2e-10;
    auto s = std::make_unique<CNetworkTerminalSolution>(std::vector<AString>{"A"});
    for (double f : {0.0, 1e9, 2e9, 3e9})
    {
        auto* p = static_cast<CNetworkTerminalData*>(s->GetOrCreateData(f));
        const std::complex<double> w(0.0, 2.0 * M_PI * f);
        const std::complex<double> series = R0 + k * f * f + w * L, shunt = Gs + w * C;
        const std::complex<double> g = std::sqrt(series * shunt), z = std::sqrt(series / shunt);
        EXPECT_TRUE(p->SetGammaElement(0, 0, Complex(g)));
        EXPECT_TRUE(p->SetPortImpedanceElement(0, 0, Complex(z)));
    }
    ComplexMatrix Z(1, 1), G(1, 1);
    ASSERT_TRUE(s->ExtrapolateTerminalDataToDC(Z, G));
    EXPECT_NEAR(Z[0][0].re, std::sqrt(R0 / Gs), 1e-9 * std::sqrt(R0 / Gs));
    EXPECT_NEAR(G[0][0].re, std::sqrt(R0 * Gs), 1e-9 * std::sqrt(R0 * Gs));
    EXPECT_EQ(Z[0][0].im, 0.0);

    // With {0, c, d} only (the zero point skipped), no values and the outputs untouched.
    s->RemoveData(3e9);
    Z[0][0] = Complex(7.0);
    EXPECT_FALSE(s->ExtrapolateTerminalDataToDC(Z, G));
    EXPECT_EQ(Z[0][0], Complex(7.0));

    // A negative extrapolated resistance is floored before the roots.
    auto neg = std::make_unique<CNetworkTerminalSolution>(std::vector<AString>{"A"});
    for (double f : {1e9, 2e9, 3e9})
    {
        auto* p = static_cast<CNetworkTerminalData*>(neg->GetOrCreateData(f));
        EXPECT_TRUE(p->SetPortImpedanceElement(0, 0, Complex(50.0)));
        EXPECT_TRUE(
            p->SetGammaElement(0, 0, Complex(f < 1.5e9 ? 1e-6 : 1.0, 1.0) / Complex(50.0))); // R rises fast
    }
    ASSERT_TRUE(neg->ExtrapolateTerminalDataToDC(Z, G));
    EXPECT_NEAR(G[0][0].re, std::sqrt(2.5e-4 * 1e-7), 1e-15);
}

TEST(TerminalDCValues, SmallHelpers)
{
    TNT::Vector<double> f(3);
    f[0] = 0.0;
    f[1] = 2.0;
    f[2] = 4.0;
    EXPECT_EQ(ComputeDCBlendWeight(0.5, f), 0.75);
    EXPECT_EQ(ComputeDCBlendWeight(3.0, f), 0.0);
    ComplexMatrix A(2, 2), B(2, 2);
    A[1][1] = Complex(5.0, 1.0);
    ApplyDCDiagonalFloors(10.0, A, B);
    EXPECT_EQ(A[0][0], Complex(0.01));
    EXPECT_EQ(A[1][1], Complex(5.0, 1.0));
    EXPECT_EQ(B[1][1], Complex(1e-6));
}

TEST(RationalKernels, VectorTableauAndMatrixThreePoint)
{
    // The vector tableau reproduces a rational function through all samples.
    auto r = [](double x) { return Complex(1.0 + x, 0.5) / Complex(2.0 + 0.3 * x, 0.0); };
    std::vector<ComplexVector> v;
    TNT::Vector<double> f(5);
    for (int k = 0; k < 5; ++k)
    {
        f[k] = 1.0 + k;
        v.emplace_back(2, r(f[k]));
    }
    sparam::VectorSamples vs(5);
    for (int k = 0; k < 5; ++k)
        vs[k] = &v[static_cast<size_t>(k)];
    ComplexVector value, error;
    ASSERT_TRUE(InterpolateVectorRational(2.7, value, vs, f, error));
    EXPECT_LT((value[1] - r(2.7)).Abs(), 1e-12);
    ASSERT_TRUE(InterpolateVectorRational(3.0 + 1e-7, value, vs, f, error)); // within 1e-6: exact
    EXPECT_EQ(value[0], v[2][0]);
    EXPECT_EQ(error[0], Complex(0.0));

    // The matrix three-point kernel: an exact hit copies, and the formula agrees with the
    // vector kernel element by element.
    std::vector<ComplexMatrix> m;
    for (int k = 0; k < 5; ++k)
        m.emplace_back(1, 2, v[static_cast<size_t>(k)].data());
    sparam::MatrixSamples ms(5);
    for (int k = 0; k < 5; ++k)
        ms[k] = &m[static_cast<size_t>(k)];
    ComplexMatrix out(1, 2);
    ASSERT_TRUE(InterpolateMatrixRational3(4.0, out, ms, f));
    EXPECT_EQ(out[0][0], m[3][0][0]);
    ComplexVector vout(2);
    ASSERT_TRUE(InterpolateMatrixRational3(2.4, out, ms, f));
    ASSERT_TRUE(InterpolateVectorRational3(2.4, vout, vs, f));
    EXPECT_EQ(out[0][1], vout[1]);
    sparam::MatrixSamples two(2);
    two[0] = ms[0];
    two[1] = ms[1];
    TNT::Vector<double> f2(2);
    EXPECT_FALSE(InterpolateMatrixRational3(2.4, out, two, f2));
}
