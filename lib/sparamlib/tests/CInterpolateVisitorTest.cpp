// The visitors that fill a new point of a solution: rational interpolation over the solved
// points, the product's range interpolator and the state-space model; and the lookup's choice.
#include "sparamlib/CNevilleInterpolateVisitor.h"
#include "sparamlib/CQuexInterpolateVisitor.h"
#include "sparamlib/CStateSpaceVisitor.h"

#include "NetworkTestHelpers.h"
#include "basekit/diag/Assert.h"
#include "sparamlib/AdmittanceScatteringConversion.h"
#include "sparamlib/CQuexInterpolator.h"
#include "sparamlib/CQuexModalSolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <typeinfo>

using namespace testing_helpers;

namespace
{
constexpr double kGHz = 1e9;

// Admittance of a two-port: a rational function of frequency.
ComplexMatrix YAt(double f)
{
    const double x = f / kGHz;
    ComplexMatrix y(2, 2);
    y[0][0] = Complex(0.02, 0.001 * x) / Complex(1.0, 0.1 * x);
    y[1][1] = Complex(0.015, 0.002 * x) / Complex(1.0, 0.05 * x);
    y[0][1] = y[1][0] = Complex(-0.004, 0.0005 * x);
    return y;
}
ComplexVector ZoAt(double f)
{
    ComplexVector z(2);
    z[0] = Complex(50.0 + 0.5 * f / kGHz, 1.0);
    z[1] = Complex(45.0 - 0.25 * f / kGHz, -1.0);
    return z;
}
ComplexVector GammaAt(double f) // quadratic in frequency
{
    const double x = f / kGHz;
    ComplexVector g(2);
    g[0] = Complex(0.01 * x * x, 20.0 * x);
    g[1] = Complex(0.02 * x, 21.0 * x + 0.1 * x * x);
    return g;
}
ComplexMatrix TAt(double f)
{
    ComplexMatrix t = Identity(2);
    t[0][1] = t[1][0] = Complex(0.1 + 0.01 * f / kGHz, 0.0);
    return t;
}

template <class Point> void FillModal(Point& p, double f, bool withGamma = true)
{
    ComplexMatrix y = YAt(f);
    ComplexVector z = ZoAt(f), g = GammaAt(f);
    p.SetYMatrix(&y);
    p.SetPortImpedanceVector(&z);
    if (withGamma)
        p.SetGammaVector(&g);
}

std::unique_ptr<CNetworkModalSolution> ModalSolution(std::initializer_list<double> freqs,
                                                     bool withGamma = true)
{
    auto s = MakeSolution(2);
    for (double f : freqs)
    {
        CNetworkModalData p(s.get(), f * kGHz);
        FillModal(p, f * kGHz, withGamma);
        s->AddData(&p);
    }
    return s;
}

ComplexMatrix S50(const ComplexMatrix& y)
{
    ComplexMatrix s;
    EXPECT_EQ(ConvertYMatrixToSMatrix(y, s), 0);
    return s;
}

// The lookup's choice of visitor, reachable from a derived solution.
class LookupSolution : public CNetworkModalSolution
{
public:
    using CNetworkModalSolution::CNetworkModalSolution;
    std::unique_ptr<CInterpolateVisitor> Lookup(int type) const { return CreateLookupVisitor(type); }
};
} // namespace

// ---- rational interpolation over the solved points ---------------------------------------------
TEST(NevilleVisitor, SingleSolvedPointGivesItsScatteringFormAndErrorOne)
{
    auto s = ModalSolution({2.0});
    CNetworkModalData p(s.get(), 3 * kGHz);
    ASSERT_TRUE(CNevilleInterpolateVisitor().VisitData(*s, &p));
    ASSERT_NE(p.GetSMatrix(false), nullptr);
    EXPECT_LT(MaxRelDiff(*p.GetSMatrix(false), S50(YAt(2 * kGHz))), 1e-14);
    EXPECT_EQ(p.GetInterpolationMeasure(), 1.0);
}

TEST(NevilleVisitor, InterpolatesAdmittanceWithRelativeError)
{
    auto s = ModalSolution({1.0, 2.0, 3.5, 5.0, 7.0, 9.0});
    struct Case
    {
        const char* what;
        double f;
        double tolerance; // on Y
        bool exact;
    } cases[] = {
        {"between samples", 4.2 * kGHz, 1e-7, false},
        {"within 1e-6 Hz of a sample", 3.5 * kGHz + 5e-7, 1e-15, true},
    };
    for (const Case& c : cases)
    {
        CNetworkModalData p(s.get(), c.f);
        ASSERT_TRUE(CNevilleInterpolateVisitor().VisitData(*s, &p)) << c.what;
        ASSERT_NE(p.GetYMatrix(false), nullptr) << c.what;
        const double ref = c.exact ? 3.5 * kGHz : c.f;
        EXPECT_LT(MaxRelDiff(*p.GetYMatrix(false), YAt(ref)), c.tolerance) << c.what;
        if (c.exact)
            EXPECT_EQ(p.GetInterpolationMeasure(), 0.0);
        else
            EXPECT_LT(p.GetInterpolationMeasure(), 1e-4);
    }
}

TEST(NevilleVisitor, FailuresAndTheZeroScatteringCase)
{
    CNevilleInterpolateVisitor v;
    auto empty = MakeSolution(2);
    CNetworkModalData p(empty.get(), kGHz);
    EXPECT_FALSE(v.VisitData(*empty, &p));
    auto s = ModalSolution({1.0, 2.0});
    EXPECT_FALSE(v.VisitData(*s, nullptr));

    // A first solved point with neither S nor Y.
    auto bare = MakeSolution(2);
    CNetworkModalData b(bare.get(), kGHz);
    bare->AddData(&b);
    EXPECT_FALSE(v.VisitData(*bare, &p));

    // Matched 50-ohm points asked at a solved frequency: S and its corrections are zero, so the
    // relative error is 0/0.
    auto matched = MakeSolution(2);
    for (double f : {1.0, 2.0, 3.0})
    {
        CNetworkModalData q(matched.get(), f * kGHz);
        ComplexMatrix y = Identity(2);
        for (auto& e : y)
            e = e * 0.02;
        q.SetYMatrix(&y);
        matched->AddData(&q);
    }
    CNetworkModalData m(matched.get(), 2 * kGHz + 1e-7);
    ASSERT_TRUE(v.VisitData(*matched, &m));
    EXPECT_FALSE(std::isfinite(m.GetInterpolationMeasure()));
    ASSERT_NE(m.GetYMatrix(false), nullptr);
    EXPECT_LT(MaxRelDiff(*m.GetYMatrix(false), Identity(2) * Complex(0.02)), 1e-15);
}

TEST(NevilleVisitor, ModalVisitInterpolatesImpedancesGammaAndTransform)
{
    auto s = MakeSolution(2);
    for (double f : {1.0, 2.0, 3.0, 4.0})
    {
        CNetworkModalData p(s.get(), f * kGHz);
        FillModal(p, f * kGHz);
        p.SetTerminalTransform(TAt(f * kGHz));
        s->AddData(&p);
    }
    const double f = 2.6 * kGHz;
    CNetworkModalData p(s.get(), f);
    ASSERT_TRUE(CNevilleInterpolateVisitor().VisitModalData(*s, &p));
    ASSERT_TRUE(p.GetPortImpedance() && p.GetGammaVector() && p.GetTerminalTransform() &&
                p.GetSMatrix(false));
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_LT(((*p.GetPortImpedance())[i] - ZoAt(f)[i]).Abs(), 1e-4);
        EXPECT_LT(((*p.GetGammaVector())[i] - GammaAt(f)[i]).Abs(), 1e-9);
    }
    EXPECT_LT(MaxRelDiff(*p.GetTerminalTransform(), TAt(f)), 1e-12);
    // S rebuilt from the interpolated Y with the new port impedances.
    ComplexMatrix expected;
    ASSERT_TRUE(sparam::ConvertYToS(*p.GetYMatrix(false), *p.GetPortImpedance(), expected));
    EXPECT_LT(MaxRelDiff(*p.GetSMatrix(false), expected), 1e-12);

    // Without propagation constants on every point there is no gamma; with two points the
    // impedance interpolation fails.
    auto noGamma = ModalSolution({1.0, 2.0, 3.0}, false);
    CNetworkModalData q(noGamma.get(), f);
    ASSERT_TRUE(CNevilleInterpolateVisitor().VisitModalData(*noGamma, &q));
    EXPECT_EQ(q.GetGammaVector(), nullptr);
    auto two = ModalSolution({1.0, 2.0});
    CNetworkModalData r(two.get(), 1.5 * kGHz);
    EXPECT_FALSE(CNevilleInterpolateVisitor().VisitModalData(*two, &r));
}

TEST(NevilleVisitor, ProductVisitAddsCharacteristicImpedancesAndTerminalMatrices)
{
    CQuexModalSolution s({"P1", "P2"}, {1, 1});
    for (double x : {1.0, 2.0, 3.0, 4.0, 5.0})
    {
        const double f = x * kGHz;
        CQuexModalData p(&s, f);
        FillModal(p, f);
        ComplexVector zpi = ZoAt(f), zpv = GammaAt(f);
        ComplexMatrix t = TAt(f), pm = TAt(2.0 * f);
        p.SetZpi(&zpi);
        p.SetZpv(&zpv);
        p.SetTerminalTMatrix(&t);
        p.SetTerminalPMatrix(&pm);
        s.AddData(&p);
    }
    const double f = 3.3 * kGHz;
    CQuexModalData p(&s, f);
    ASSERT_TRUE(CNevilleInterpolateVisitor().VisitQuexModalData(s, &p));
    ASSERT_TRUE(p.GetZpi() && p.GetZpv() && p.GetTerminalTMatrix() && p.GetTerminalPMatrix());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_LT(((*p.GetZpi())[i] - ZoAt(f)[i]).Abs(), 1e-9);
        EXPECT_LT(((*p.GetZpv())[i] - GammaAt(f)[i]).Abs(), 1e-9);
    }
    EXPECT_LT(MaxRelDiff(*p.GetTerminalTMatrix(), TAt(f)), 1e-9);
    EXPECT_LT(MaxRelDiff(*p.GetTerminalPMatrix(), TAt(2.0 * f)), 1e-9);
}

// ---- state-space model -------------------------------------------------------------------------
TEST(StateSpaceVisitor, EvaluatesTheModelAndSetsFiftyOhmPorts)
{
    auto s = ModalSolution({1.0, 2.0});
    CStateSpaceModel model;
    model.Resize(2);
    // S00 = 0.5 / (j w + 1e9) + 0.1, S10 = 0.2 (no states but D), others absent.
    model.SetEntry(0, 0, 1, {Complex(-1e9)}, {Complex(1.0)}, {Complex(0.5e9)}, Complex(0.1));
    model.SetEntry(1, 0, 0, {}, {}, {}, Complex(0.2));
    s->SetStateSpaceModel(model);

    const double f = 0.3 * kGHz;
    CNetworkModalData p(s.get(), f);
    ASSERT_TRUE(CStateSpaceVisitor().VisitModalData(*s, &p));
    ASSERT_NE(p.GetSMatrix(false), nullptr);
    const Complex jw(0.0, 2.0 * std::numbers::pi * f);
    const Complex expected = Complex(0.5e9) / (jw + 1e9) + 0.1;
    EXPECT_LT(((*p.GetSMatrix(false))[0][0] - expected).Abs(), 1e-12);
    EXPECT_EQ((*p.GetSMatrix(false))[0][1], model.Evaluate(0, 1, f));
    EXPECT_EQ((*p.GetSMatrix(false))[1][0], model.Evaluate(1, 0, f));
    ASSERT_NE(p.GetPortImpedance(), nullptr);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ((*p.GetPortImpedance())[i], Complex(50.0));

    // Through the solution's lookup with the state-space type.
    s->SetSolutionType(CNetworkDataSolution::kStateSpaceFit);
    CNetworkData* looked = s->GetPostprocessedData(0.3 * kGHz, 0.0, true, true);
    ASSERT_NE(looked, nullptr);
    EXPECT_LT(((*looked->GetSMatrix(false))[0][0] - expected).Abs(), 1e-12);

    // No model or no solved point: false.
    auto noModel = ModalSolution({1.0});
    CNetworkModalData q(noModel.get(), f);
    EXPECT_FALSE(CStateSpaceVisitor().VisitData(*noModel, &q));
    auto empty = MakeSolution(2);
    EXPECT_FALSE(CStateSpaceVisitor().VisitData(*empty, &q));
}

// ---- product range interpolation ---------------------------------------------------------------
TEST(QuexInterpolateVisitor, ServesOnlyProductSolutionsWithAnInterpolator)
{
    CQuexInterpolateVisitor v;
    auto modal = ModalSolution({1.0, 2.0, 3.0});
    CNetworkModalData p(modal.get(), 1.5 * kGHz);
    EXPECT_FALSE(v.VisitModalData(*modal, &p));
    EXPECT_FALSE(v.VisitData(*modal, &p));

    CQuexModalSolution s({"P1", "P2"}, {1, 1});
    CQuexModalData q(&s, 1.5 * kGHz);
    diag::AssertionCapture capture;
    EXPECT_FALSE(v.VisitData(s, &q));
    EXPECT_TRUE(capture.Contains("interp != 0"));
}

TEST(QuexInterpolateVisitor, FillsThePointFromTheInterpolator)
{
    CQuexModalSolution s({"P1", "P2"}, {1, 1});
    auto* interp =
        new CQuexInterpolator(2, 1e-3, 50, 11, 1 * kGHz, 5 * kGHz, 0, 1, 20, 0, true, false, 0.001, -1);
    for (double x : {1.0, 2.0, 3.0, 4.0, 5.0})
    {
        const double f = x * kGHz;
        CQuexModalData p(&s, f);
        ComplexMatrix y = YAt(f), sm;
        ComplexVector zpi = ZoAt(f), zpv = ZoAt(f), g = GammaAt(f);
        ASSERT_TRUE(sparam::ConvertYToS(y, zpi, sm));
        p.SetSMatrix(&sm);
        p.SetYMatrix(&y);
        p.SetZpi(&zpi);
        p.SetZpv(&zpv);
        p.SetGammaVector(&g);
        s.AddData(&p);
        ASSERT_TRUE(interp->AddDataPoint(&p, CQuexInterpolator::kAddAll, true, false));
    }
    s.SetInterpolator(interp);

    const double f = 2.5 * kGHz;
    CQuexModalData p(&s, f);
    ASSERT_TRUE(CQuexInterpolateVisitor().VisitData(s, &p));
    ASSERT_TRUE(p.GetSMatrix(false) && p.GetZpi() && p.GetGammaVector());
    EXPECT_LT(((*p.GetZpi())[0] - ZoAt(f)[0]).Abs(), 1e-2);
    // The solved points hold Y, so the new point computes its Y too.
    ASSERT_NE(p.GetYMatrix(false), nullptr);
    EXPECT_LT(MaxRelDiff(*p.GetYMatrix(false), YAt(f)), 1e-3);
}

// ---- the lookup's choice -----------------------------------------------------------------------
TEST(LookupVisitor, SolutionTypeChoosesTheVisitor)
{
    LookupSolution s({"P1"}, {1});
    struct Case
    {
        int type;
        const std::type_info* expected; // nullptr: no visitor
    } cases[] = {
        {CNetworkDataSolution::kStateSpaceFit, &typeid(CStateSpaceVisitor)},
        {CNetworkDataSolution::kInterpolateNeville, &typeid(CNevilleInterpolateVisitor)},
        {CNetworkDataSolution::kDiscreteSweep, &typeid(CNevilleInterpolateVisitor)},
        {CNetworkDataSolution::kQuexFastSweep, &typeid(CQuexInterpolateVisitor)},
        {CNetworkDataSolution::kQuexInterpolatingSweep, &typeid(CQuexInterpolateVisitor)},
        {CNetworkDataSolution::kAdaptive, nullptr},
        {CNetworkDataSolution::kCircuitData, nullptr},
        {CNetworkDataSolution::kSolutionNone, nullptr},
        {99, nullptr},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<CInterpolateVisitor> v = s.Lookup(c.type);
        if (!c.expected)
            EXPECT_EQ(v, nullptr) << c.type;
        else
        {
            ASSERT_NE(v, nullptr) << c.type;
            EXPECT_EQ(typeid(*v), *c.expected) << c.type;
        }
    }
}
