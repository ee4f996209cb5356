// Numerically singular and non-finite network data. Every inversion (the getters of the modal
// and terminal points, the free conversions, renormalisation, de-embedding) refuses a system
// whose reciprocal condition estimate is below kMinReciprocalCondition or that holds a NaN or
// an infinity, and still converts ill-conditioned valid networks (condition numbers 1e6 and
// 1e10) to the accuracy their condition allows.
#include "FactorCheckingCondition.h"
#include "NetworkTestHelpers.h"
#include "sparamlib/AdmittanceScatteringConversion.h"
#include "sparamlib/CNetworkTerminalData.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>

using namespace testing_helpers;

namespace
{
constexpr double kZ0 = 50.0;
constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kPi = 3.14159265358979323846;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

ComplexMatrix Make2(Complex a, Complex b, Complex c, Complex d)
{
    ComplexMatrix m(2, 2);
    m[0][0] = a, m[0][1] = b, m[1][0] = c, m[1][1] = d;
    return m;
}

// The elements' S at 50 ohm, computed in doubles as solved or measured data would be.
ComplexMatrix ShuntElementS(Complex zs) // zs from the common line of both ports to ground
{
    const Complex d = zs * 2.0 + kZ0;
    const Complex s11 = Complex(-kZ0) / d, s21 = zs * 2.0 / d;
    return Make2(s11, s21, s21, s11);
}

ComplexMatrix SeriesElementS(Complex zs) // zs in series between the two ports
{
    const Complex d = zs + 2.0 * kZ0;
    const Complex s11 = zs / d, s21 = Complex(2.0 * kZ0) / d;
    return Make2(s11, s21, s21, s11);
}

// The shunt element's Z as computed from its S (Zs [[1,1],[1,1]] up to rounding).
ComplexMatrix ShuntElementZ(Complex zs)
{
    ComplexMatrix z;
    EXPECT_TRUE(sparam::ConvertSToZ(ShuntElementS(zs), ComplexVector(2, Complex(kZ0)), z));
    return z;
}

// Two inductors of 3 nH and 7 nH with coupling 1 at 1 GHz: Z = j w L, det L = 0.
ComplexMatrix CoupledInductorsZ()
{
    const double w = 2 * kPi * 1e9, l1 = 3e-9, l2 = 7e-9, m = std::sqrt(l1 * l2);
    return Make2(Complex(0, w * l1), Complex(0, w * m), Complex(0, w * m), Complex(0, w * l2));
}

// A rank-one 3-port: Z = 50 v v^T.
ComplexMatrix RankOneZ()
{
    const Complex v[3] = {Complex(1.0), Complex(0.7, 0.2), Complex(0.0, -0.4)};
    ComplexMatrix z(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            z[i][j] = v[i] * v[j] * kZ0;
    return z;
}

double NormwiseError(const ComplexMatrix& got, const ComplexMatrix& want)
{
    double d = 0, w = 0;
    for (int k = 0; k < want.size(); ++k)
    {
        d += (got.data()[k] - want.data()[k]).Norm();
        w += want.data()[k].Norm();
    }
    return std::sqrt(d / w);
}

// f(z) for z = R diag(a, b) R^T with the real rotation R by 0.6 rad: R diag(f(a), f(b)) R^T.
template <class F> ComplexMatrix ModeFunction(Complex a, Complex b, F f)
{
    const double c = std::cos(0.6), s = std::sin(0.6);
    const Complex fa = f(a), fb = f(b);
    return Make2(fa * (c * c) + fb * (s * s), (fa - fb) * (c * s), (fa - fb) * (c * s),
                 fa * (s * s) + fb * (c * c));
}

Complex Ident(Complex x)
{
    return x;
}
Complex ZToS(Complex z)
{
    return (z - 1.0) / (z + 1.0);
}
Complex Reciprocal(Complex x)
{
    return Complex(1.0) / x;
}

std::unique_ptr<CNetworkModalData> ModalPoint(CNetworkDataSolution* sol, NetworkQuantityKind kind,
                                              const ComplexMatrix& m)
{
    auto p = std::make_unique<CNetworkModalData>(sol, 1e9);
    ComplexVector zo(m.num_rows(), Complex(kZ0));
    p->SetPortImpedanceVector(&zo, true);
    ComplexMatrix copy(m);
    if (kind == kQuantityS)
        p->SetSMatrix(&copy, true);
    else if (kind == kQuantityY)
        p->SetYMatrix(&copy, true);
    else
        p->SetZMatrix(&copy, true);
    return p;
}

// The terminal point has no port impedance here: it works on matrices normalised to 50 ohm.
std::unique_ptr<CNetworkTerminalData> TerminalPoint(CNetworkDataSolution* sol, NetworkQuantityKind kind,
                                                    const ComplexMatrix& m)
{
    auto p = std::make_unique<CNetworkTerminalData>(sol, 1e9);
    if (kind == kQuantityS)
        p->SetSMatrix(new ComplexMatrix(m), false);
    else if (kind == kQuantityY)
        p->SetYMatrix(new ComplexMatrix(Scaled(m, kZ0)), false);
    else
        p->SetZMatrix(new ComplexMatrix(Scaled(m, 1.0 / kZ0)), false);
    return p;
}

ComplexMatrix* Get(CNetworkData& p, NetworkQuantityKind kind, bool compute)
{
    return kind == kQuantityS   ? p.GetSMatrix(compute)
           : kind == kQuantityY ? p.GetYMatrix(compute)
                                : p.GetZMatrix(compute);
}

// The free conversion of the modal point for (from, to); InvertImmittance for Z <-> Y.
bool Convert(NetworkQuantityKind from, NetworkQuantityKind to, const ComplexMatrix& m, ComplexMatrix& out)
{
    const ComplexVector zo(m.num_rows(), Complex(kZ0));
    if (from == kQuantityS)
        return to == kQuantityY ? sparam::ConvertSToY(m, zo, out) : sparam::ConvertSToZ(m, zo, out);
    if (to == kQuantityS)
        return from == kQuantityY ? sparam::ConvertYToS(m, zo, out) : sparam::ConvertZToS(m, zo, out);
    return sparam::InvertImmittance(m, out);
}

// The matrix the conversion factors (up to scaling by the reference impedance).
ComplexMatrix SystemOf(NetworkQuantityKind from, NetworkQuantityKind to, const ComplexMatrix& m)
{
    if (from != kQuantityS)
        return m;
    return AffineComplexMatrix(1.0, to == kQuantityY ? 1.0 : -1.0, m);
}

struct Row
{
    const char* name;
    NetworkQuantityKind from, to;
    ComplexMatrix input;
};

std::vector<Row> SingularRows()
{
    const Complex zs(30.0, 20.0);
    return {
        {"shunt element, Z -> Y", kQuantityZ, kQuantityY, ShuntElementZ(zs)},
        {"shunt element, S -> Y", kQuantityS, kQuantityY, ShuntElementS(zs)},
        {"coupled inductors with coupling 1, Z -> Y", kQuantityZ, kQuantityY, CoupledInductorsZ()},
        {"rank-1 3-port, Z -> Y", kQuantityZ, kQuantityY, RankOneZ()},
        {"series element, S -> Z", kQuantityS, kQuantityZ, SeriesElementS(Complex(40.0, -15.0))},
        {"short mode, S -> Y", kQuantityS, kQuantityY, ModeFunction(0.0, Complex(2.0, 1.0), ZToS)},
    };
}

void ExpectRefusedEverywhere(const Row& r)
{
    SCOPED_TRACE(r.name);
    auto sol = MakeSolution(r.input.num_rows());
    // The modal point: null, nothing cached, the element reads 0.
    auto modal = ModalPoint(sol.get(), r.from, r.input);
    EXPECT_EQ(Get(*modal, r.to, true), nullptr);
    EXPECT_EQ(Get(*modal, r.to, false), nullptr);
    EXPECT_EQ(modal->GetElement(r.to, 0, 0), Complex(0.0));
    // The terminal point likewise.
    auto terminal = TerminalPoint(sol.get(), r.from, r.input);
    EXPECT_EQ(Get(*terminal, r.to, true), nullptr);
    EXPECT_EQ(Get(*terminal, r.to, false), nullptr);
    // The free conversion: false, the output unchanged.
    ComplexMatrix out = Identity(r.input.num_rows());
    EXPECT_FALSE(Convert(r.from, r.to, r.input, out));
    EXPECT_EQ(MaxRelDiff(out, Identity(r.input.num_rows())), 0.0);
    // The matrix functions: singular, a zero result.
    ComplexMatrix inv;
    EXPECT_EQ(InvertComplexMatrix(SystemOf(r.from, r.to, r.input), inv), 1);
    EXPECT_EQ(FrobeniusNorm(inv), 0.0);
}
} // namespace

TEST(NearSingularConversion, SingularInExactArithmeticIsRefused)
{
    for (const Row& r : SingularRows())
    {
        const double rcond = sparam::EstimateReciprocalCondition(SystemOf(r.from, r.to, r.input));
        EXPECT_LT(rcond, sparam::kMinReciprocalCondition) << r.name;
        ExpectRefusedEverywhere(r);
    }
    // The 50-ohm conversion of S to Y answers the zero matrix.
    ComplexMatrix y;
    EXPECT_NE(ConvertSMatrixToYMatrix(ShuntElementS(Complex(30.0, 20.0)), y), 0);
    EXPECT_EQ(FrobeniusNorm(y), 0.0);
}

TEST(NearSingularConversion, NonFiniteDataIsRefused)
{
    const NetworkQuantityKind kinds[] = {kQuantityS, kQuantityY, kQuantityZ};
    for (double bad : {kNaN, kInf, -kInf})
        for (NetworkQuantityKind from : kinds)
            for (NetworkQuantityKind to : kinds)
            {
                if (from == to)
                    continue;
                ComplexMatrix m = from == kQuantityS ? Scaled(Identity(2), 0.2)
                                                     : Scaled(Identity(2), from == kQuantityY ? 0.01 : 75.0);
                m[1][0] = Complex(0.0, bad);
                ExpectRefusedEverywhere({"non-finite element", from, to, m});
            }
    // A non-finite right-hand side or result is refused by the solve as well.
    ComplexMatrix X;
    ComplexMatrix b = Identity(2);
    b[0][1] = Complex(kNaN, 0.0);
    EXPECT_EQ(SolveComplexMatrixSystem(Identity(2), b, X), 1);
    ComplexMatrix huge = Scaled(Identity(2), 1e-300);
    EXPECT_EQ(SolveComplexMatrixSystem(huge, Scaled(Identity(2), 1e300), X), 1);
}

// Valid networks with condition numbers 1e6 and 1e10 convert, to about cond * eps.
TEST(NearSingularConversion, IllConditionedValidNetworksConvertAccurately)
{
    for (double cond : {1e6, 1e10})
    {
        SCOPED_TRACE(cond);
        const Complex other(0.8, 0.3);
        struct Case
        {
            const char* name;
            NetworkQuantityKind from, to;
            Complex a, b; // normalised mode impedances
        } cases[] = {
            {"Z -> Y, a near-short mode", kQuantityZ, kQuantityY, Complex(1.0 / cond), other},
            {"S -> Z, a near-open mode", kQuantityS, kQuantityZ, Complex(cond), other},
            {"S -> Y, a near-short mode", kQuantityS, kQuantityY, Complex(1.0 / cond), other},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const ComplexMatrix in = c.from == kQuantityS ? ModeFunction(c.a, c.b, ZToS)
                                                          : Scaled(ModeFunction(c.a, c.b, Ident), kZ0);
            const ComplexMatrix want = c.to == kQuantityZ
                                           ? Scaled(ModeFunction(c.a, c.b, Ident), kZ0)
                                           : Scaled(ModeFunction(c.a, c.b, Reciprocal), 1.0 / kZ0);
            const double rcond = sparam::EstimateReciprocalCondition(SystemOf(c.from, c.to, in));
            EXPECT_GT(rcond, 0.1 / cond);
            EXPECT_LT(rcond, 10.0 / cond);
            const double tol = 4.0 * cond * kEps;

            auto sol = MakeSolution(2);
            auto modal = ModalPoint(sol.get(), c.from, in);
            ASSERT_NE(Get(*modal, c.to, true), nullptr);
            EXPECT_LT(NormwiseError(*Get(*modal, c.to, false), want), tol);

            auto terminal = TerminalPoint(sol.get(), c.from, in);
            ASSERT_NE(Get(*terminal, c.to, true), nullptr);
            const double back = c.to == kQuantityZ ? kZ0 : 1.0 / kZ0;
            EXPECT_LT(NormwiseError(Scaled(*Get(*terminal, c.to, false), back), want), tol);

            ComplexMatrix out;
            ASSERT_TRUE(Convert(c.from, c.to, in, out));
            EXPECT_LT(NormwiseError(out, want), tol);
        }
    }
}

// Scaling is no ill-conditioning: an almost open port beside an almost shorted one, weakly
// coupled (Z = [[1e8, 1], [1, 1e-6]] ohm, a condition number of 1e14 before equilibration),
// inverts to every element's accuracy.
TEST(NearSingularConversion, BadlyScaledValidNetworkInverts)
{
    const ComplexMatrix Z = Make2(Complex(1e8), Complex(1.0), Complex(1.0), Complex(1e-6));
    const double det = 1e8 * 1e-6 - 1.0;
    const ComplexMatrix want =
        Make2(Complex(1e-6 / det), Complex(-1.0 / det), Complex(-1.0 / det), Complex(1e8 / det));
    auto elementwise = [](const ComplexMatrix& got, const ComplexMatrix& w)
    {
        double e = 0.0;
        for (int k = 0; k < w.size(); ++k)
            e = std::max(e, (got.data()[k] - w.data()[k]).Abs() / w.data()[k].Abs());
        return e;
    };
    auto sol = MakeSolution(2);
    auto modal = ModalPoint(sol.get(), kQuantityZ, Z);
    ASSERT_NE(modal->GetYMatrix(true), nullptr);
    EXPECT_LT(elementwise(*modal->GetYMatrix(), want), 1e-13);
    auto terminal = TerminalPoint(sol.get(), kQuantityZ, Z);
    ASSERT_NE(terminal->GetYMatrix(true), nullptr);
    EXPECT_LT(elementwise(Scaled(*terminal->GetYMatrix(), 1.0 / kZ0), want), 1e-13);
    ComplexMatrix inv;
    ASSERT_EQ(InvertComplexMatrix(Z, inv), 0);
    EXPECT_LT(elementwise(inv, want), 1e-13);
    EXPECT_GT(sparam::EstimateReciprocalCondition(Z), 0.1);
}

// S renormalised from 50 ohm: through Y, which the shunt element lacks.
TEST(NearSingularConversion, Renormalisation)
{
    auto sol = MakeSolution(2);
    ComplexVector to(2);
    to[0] = Complex(25.0), to[1] = Complex(75.0, 10.0);

    const ComplexMatrix shunt = ShuntElementS(Complex(30.0, 20.0));
    auto refused = ModalPoint(sol.get(), kQuantityS, shunt);
    EXPECT_FALSE(refused->Renormalize(to));
    EXPECT_EQ(MaxRelDiff(*refused->GetSMatrix(), shunt), 0.0);
    EXPECT_EQ((*refused->GetPortImpedance())[1], Complex(kZ0));
    EXPECT_EQ(refused->GetYMatrix(), nullptr);

    for (double cond : {1e6, 1e10})
    {
        SCOPED_TRACE(cond);
        // Y = R diag(1/a, 1/b) R^T / 50 with a near-short mode; the renormalised S in long double.
        const Complex a(1.0 / cond), b(0.8, 0.3);
        auto p = ModalPoint(sol.get(), kQuantityS, ModeFunction(a, b, ZToS));
        ASSERT_TRUE(p->Renormalize(to));
        const ComplexMatrix Y = Scaled(ModeFunction(a, b, Reciprocal), 1.0 / kZ0);
        using LC = std::complex<long double>;
        LC y[2][2], r[2];
        for (int i = 0; i < 2; ++i)
            r[i] = std::sqrt(LC(to[i].re, to[i].im));
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                y[i][j] = r[i] * LC(Y[i][j].re, Y[i][j].im) * r[j];
        // S = (I + y)^-1 (I - y) for 2 x 2.
        const LC p00 = 1.0L + y[0][0], p11 = 1.0L + y[1][1], det = p00 * p11 - y[0][1] * y[1][0];
        const LC inv[2][2] = {{p11 / det, -y[0][1] / det}, {-y[1][0] / det, p00 / det}};
        const LC m[2][2] = {{1.0L - y[0][0], -y[0][1]}, {-y[1][0], 1.0L - y[1][1]}};
        ComplexMatrix want(2, 2);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
            {
                const LC s = inv[i][0] * m[0][j] + inv[i][1] * m[1][j];
                want[i][j] = Complex(static_cast<double>(s.real()), static_cast<double>(s.imag()));
            }
        EXPECT_LT(NormwiseError(*p->GetSMatrix(), want), 4.0 * cond * kEps);
    }
}

// De-embedding by a line of phase phi on both ports: S' = e^{2 i phi} S. Present Y and Z are
// recomputed from S'; one that S' no longer has is dropped, never answered with garbage.
TEST(NearSingularConversion, Deembedding)
{
    const double phi = 0.4;
    const Complex b(0.8, 0.3);
    for (double cond : {1e6, 1e10, 0.0}) // 0: an exact short mode after de-embedding
    {
        SCOPED_TRACE(cond);
        const Complex a(cond == 0.0 ? 0.0 : 1.0 / cond);
        const Complex back = polar(1.0, -2 * phi);
        auto sol = MakeSolution(2);
        auto p = ModalPoint(sol.get(), kQuantityS, Make2(0, 0, 0, 0));
        const ComplexMatrix target = ModeFunction(a, b, ZToS);
        ComplexMatrix s0 = target;
        for (auto& e : s0)
            e = e * back;
        p->SetSMatrix(&s0, true);
        ComplexVector gamma(2, Complex(0.0, 1.0));
        p->SetGammaVector(&gamma, true);
        ASSERT_NE(p->GetYMatrix(true), nullptr);
        ASSERT_NE(p->GetZMatrix(true), nullptr);
        TNT::Vector<double> d(2, phi);
        ASSERT_TRUE(p->Deembed(d, true, false));
        EXPECT_LT(MaxRelDiff(*p->GetSMatrix(), target), 1e-14);
        ASSERT_NE(p->GetZMatrix(), nullptr);
        EXPECT_LT(NormwiseError(*p->GetZMatrix(), Scaled(ModeFunction(a, b, Ident), kZ0)), 1e-13);
        if (cond == 0.0)
            EXPECT_EQ(p->GetYMatrix(), nullptr);
        else
        {
            ASSERT_NE(p->GetYMatrix(), nullptr);
            EXPECT_LT(NormwiseError(*p->GetYMatrix(), Scaled(ModeFunction(a, b, Reciprocal), 1.0 / kZ0)),
                      4.0 * cond * kEps);
        }
    }
}
