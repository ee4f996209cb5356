// ctest-label: sanitize
// The network solution container: frequency lookup, adding and removing points, the solution
// block with port selection, and the solution factory.

#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CInterpolateVisitor.h"
#include "sparamlib/CNetworkModalSolution.h"

#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using sparam::Complex;
using sparam::ComplexMatrix;

namespace
{
std::vector<AString> PortNames(int n)
{
    std::vector<AString> names;
    for (int i = 0; i < n; ++i)
        names.push_back(AString("P") + AString(std::to_string(i + 1)));
    return names;
}

CNetworkModalSolution MakeSolution(int ports)
{
    return CNetworkModalSolution(PortNames(ports), std::vector<int>(static_cast<size_t>(ports), 1));
}

// A point of sol at f whose S(i, j) = (f + i, j) and port impedances 50 + i.
CNetworkData* AddPoint(CNetworkModalSolution& sol, double f)
{
    auto* p = static_cast<CNetworkModalData*>(sol.GetOrCreateData(f));
    const int n = static_cast<int>(sol.GetMatrixSize());
    for (int i = 0; i < n; ++i)
    {
        p->SetPortImpedance(i, Complex(50.0 + i, 0.0));
        for (int j = 0; j < n; ++j)
            p->SetSElement(i, j, Complex(f * 1e-9 + i, j));
    }
    return p;
}

// Fills every point it is given with a copy of the lowest solved point and counts the visits.
class CopyVisitor : public CInterpolateVisitor
{
public:
    bool VisitModalData(CNetworkModalSolution& sol, CNetworkModalData* p) override
    {
        ++visits;
        p->SetSMatrix(sol.FrequencyMapBegin()->second->GetSMatrix(false), true);
        return true;
    }
    int visits = 0;
};

class InterpolatingSolution : public CNetworkModalSolution
{
public:
    using CNetworkModalSolution::CNetworkModalSolution;
    CopyVisitor* last = nullptr;

protected:
    std::unique_ptr<CInterpolateVisitor> CreateLookupVisitor(int) const override
    {
        auto v = std::make_unique<CopyVisitor>();
        const_cast<InterpolatingSolution*>(this)->last = v.get();
        return v;
    }
};
} // namespace

TEST(NetworkDataSolution, FrequencyWindowLookup)
{
    CNetworkModalSolution sol = MakeSolution(1);
    EXPECT_EQ(sol.GetPostprocessedData(1e9, 0.0, false, true), nullptr); // no solved point
    CNetworkData* p = AddPoint(sol, 1e9);

    struct Case
    {
        double f, tol;
        bool found;
    } cases[] = {{1e9, 0.0, true},        {1e9 + 1e-3, 0.0, false}, {1e9 + 1e-3, 1e-6, true},
                 {1e9 + 0.9, 1e-6, true}, {1e9 + 1.1, 1e-6, false}, {1e9 + 1.1, 2.0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(sol.GetPostprocessedData(c.f, c.tol, false, true) == p, c.found) << c.f << " tol " << c.tol;

    // The lowest key in the window wins, not the nearest one.
    CNetworkModalSolution two = MakeSolution(1);
    CNetworkData* low = AddPoint(two, 1e9 - 0.5);
    AddPoint(two, 1e9 + 0.1);
    EXPECT_EQ(two.GetPostprocessedData(1e9, 1.0, false, true), low);
}

TEST(NetworkDataSolution, AddDataKeepsSolvedAndReplacesInterpolatedTwin)
{
    InterpolatingSolution sol(PortNames(1), {1});
    sol.SetSolutionType(CNetworkDataSolution::kInterpolateNeville);
    CNetworkData* a = AddPoint(sol, 1e9);
    AddPoint(sol, 3e9);

    // Between the samples a point is interpolated once and then served from the cache.
    CNetworkData* mid = sol.GetPostprocessedData(2e9, 1e-6, true, true);
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->GetDataType(), CNetworkData::kInterpolated);
    ASSERT_NE(sol.last, nullptr);
    sol.last = nullptr;
    EXPECT_EQ(sol.GetPostprocessedData(2e9, 1e-6, true, true), mid);
    EXPECT_EQ(sol.last, nullptr); // no second interpolation
    // The modal solution leaves the range to its visitor.
    EXPECT_NE(sol.GetPostprocessedData(4e9, 1e-6, true, true), nullptr);
    EXPECT_TRUE(sol.RemoveData(4e9)); // an interpolated point

    // A model is dropped by a new solved point, which also replaces the interpolated twin.
    sol.SetStateSpaceModel(CStateSpaceModel());
    EXPECT_EQ(sol.GetNumFrequencies(), 2); // setting a model emptied the cache
    EXPECT_NE(sol.GetPostprocessedData(2e9, 1e-6, true, true), nullptr);
    CNetworkModalData probe(nullptr, 2e9);
    CNetworkData* added = sol.AddData(&probe);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetSolution(), &sol);
    EXPECT_EQ(sol.GetStateSpaceModel(), nullptr);
    std::vector<double> interp;
    EXPECT_EQ(sol.GetInterpolatedFrequencies(interp), 0u);

    // At a solved frequency AddData answers the stored point and changes nothing.
    CNetworkModalData other(nullptr, 1e9);
    EXPECT_EQ(sol.AddData(&other), a);
    EXPECT_EQ(sol.GetNumSolvedFrequencies(), 3u);

    EXPECT_TRUE(sol.RemoveData(2e9));
    EXPECT_FALSE(sol.RemoveData(2e9));
    EXPECT_EQ(sol.AddData(nullptr), nullptr);
}

TEST(NetworkDataSolution, StateSpaceFitWithoutModel)
{
    InterpolatingSolution sol(PortNames(1), {1});
    sol.SetSolutionType(CNetworkDataSolution::kStateSpaceFit);
    CNetworkData* p = AddPoint(sol, 1e9);
    EXPECT_EQ(sol.GetPostprocessedData(1e9, 0.0, true, true), nullptr);
    EXPECT_EQ(sol.GetPostprocessedData(1e9, 0.0, false, true), p);
}

TEST(NetworkDataSolution, UniformSweepGrid)
{
    struct Case
    {
        int points;
        double jitter;
        bool uniform;
    } cases[] = {{500, 0.0, true}, {499, 0.0, false}, {500, 2e-5, false}};
    for (const Case& c : cases)
    {
        CNetworkModalSolution sol = MakeSolution(1);
        sol.SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
        for (int i = 0; i < c.points; ++i)
            AddPoint(sol, i * 1e7 + (i == 250 ? c.jitter : 0.0));
        EXPECT_EQ(sol.HasUniformSweepGrid(), c.uniform) << c.points << " " << c.jitter;
        EXPECT_TRUE(sol.HasDiscreteSweepData());
    }
}

TEST(NetworkDataSolution, BulkOperationsAndEntries)
{
    CNetworkModalSolution sol = MakeSolution(2);
    AddPoint(sol, 1e9);
    TNT::Vector<double> one(1, 0.1), two(2, 1.0);
    EXPECT_FALSE(sol.DeembedLengths(one, two, false));
    EXPECT_TRUE(sol.ApplyPortDelays(two, false));
    EXPECT_EQ(sol.FindMatrixEntry("p2"), sol.GetMatrixEntry(1));
    EXPECT_EQ(sol.FindMatchingEntry("P1"), sol.GetMatrixEntry(0));
    EXPECT_EQ(sol.FindMatrixEntry("P3"), nullptr);
    diag::AssertionCapture capture;
    EXPECT_EQ(sol.GetMatrixEntryName(7), "");
    EXPECT_EQ(capture.Failures().size(), 1u);
}

TEST(NetworkSolutionBlock, PortSelectionWhileReading)
{
    CNetworkModalSolution stored = MakeSolution(3);
    AddPoint(stored, 1e9);
    io::CBlock block("SolutionData");
    ASSERT_TRUE(stored.WriteData(block, false));

    CNetworkModalSolution sol;
    sol.SetPortIndexMap({{0, 0}, {2, 1}});
    EXPECT_EQ(sol.Read(block), io::kNoError);
    EXPECT_EQ(sol.GetNumPortsRead(), 3);
    ASSERT_EQ(sol.GetMatrixSize(), 2u);
    EXPECT_EQ(sol.GetMatrixEntry(0)->m_PortName, "P1");
    EXPECT_EQ(sol.GetMatrixEntry(1)->m_PortName, "P3");
    EXPECT_EQ(sol.GetMatrixEntry(1)->GetMatrixIndex(), 1u);
    CNetworkData* p = sol.GetPostprocessedData(1e9, 0.0, false, true);
    ASSERT_NE(p, nullptr);
    const ComplexMatrix* S = p->GetSMatrix(false);
    ASSERT_NE(S, nullptr);
    ASSERT_EQ(S->num_rows(), 2);
    EXPECT_EQ((*S)[1][1], Complex(1.0 + 2, 2)); // stored element (2, 2)
    EXPECT_EQ((*S)[0][1], Complex(1.0 + 0, 2)); // stored element (0, 2)
}

TEST(NetworkSolutionBlock, DuplicatesOneBasedIndicesAndEmptySolutions)
{
    CNetworkModalSolution stored = MakeSolution(2);
    AddPoint(stored, 1e9);
    io::CBlock block("SolutionData");
    ASSERT_TRUE(stored.WriteData(block, false));
    // A second point of the same frequency: the first is kept and the read answers 1.
    io::CBlock* points = block.FindBlock("Frequencies");
    ASSERT_NE(points, nullptr);
    io::CBlock twin = *points->FindBlock("DataPoint");
    points->AddBlock(twin);
    // One-based matrix indices are converted with an assertion.
    io::CBlock* ports = block.FindBlock("Ports");
    for (io::CBlock_item& item : *ports)
    {
        io::CBlock_func* f = item.AsFunc();
        unsigned index = 0;
        f->Query("MatrixIndex", index);
        f->FindValue("MatrixIndex")->SetValue(index + 1);
    }
    CNetworkModalSolution sol;
    diag::AssertionCapture capture;
    EXPECT_EQ(sol.Read(block), io::kNotMade);
    EXPECT_EQ(capture.Failures().size(), 1u);
    EXPECT_EQ(sol.GetNumSolvedFrequencies(), 1u);
    EXPECT_EQ(sol.GetMatrixEntry(0)->GetMatrixIndex(), 0u);
    EXPECT_EQ(sol.GetMatrixEntry(1)->GetMatrixIndex(), 1u);

    // An empty solution writes neither points nor ports and reads back empty.
    CNetworkModalSolution empty;
    io::CBlock eb("SolutionData");
    ASSERT_TRUE(empty.WriteData(eb, false));
    EXPECT_FALSE(eb.Contains("Frequencies"));
    EXPECT_FALSE(eb.Contains("Ports"));
    CNetworkModalSolution back;
    EXPECT_EQ(back.Read(eb), io::kNoError);
    EXPECT_EQ(back.GetMatrixSize(), 0u);

    // Too many entries for a point's matrices to be allocated: refused before any point.
    io::CBlock huge("SolutionData");
    io::CBlock& hp = huge.AddBlock("Ports");
    for (int i = 0; i <= CNetworkDataSolution::kMaxMatrixEntries; ++i)
        hp.AddFunc("Port").Add("PortName", "P");
    EXPECT_EQ(back.Read(huge), io::kBadValue);
}

TEST(NetworkSolutionBlock, ThousandPointsRoundTripBitExact)
{
    CNetworkModalSolution sol = MakeSolution(3);
    sol.SetName("Sweep");
    sol.SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
    sol.SetAdaptivePass(4);
    sol.SetEnergyError(0.1 / 3.0);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int k = 0; k < 1000; ++k)
    {
        auto* p = static_cast<CNetworkModalData*>(sol.GetOrCreateData(1e9 + k * 1e6 / 3.0));
        for (int i = 0; i < 3; ++i)
        {
            p->SetPortImpedance(i, Complex(50.0 + u(rng), u(rng)));
            p->SetGamma(i, Complex(u(rng) * 1e-3, u(rng) * 100.0));
            for (int j = 0; j < 3; ++j)
                p->SetSElement(i, j, Complex(u(rng), u(rng) * 1e-300));
        }
    }
    io::CBlock block("SolutionData");
    ASSERT_TRUE(sol.WriteData(block, false));
    // Through the text form at round-trip precision.
    io::CBlock parsed;
    AString err;
    ASSERT_TRUE(io::CBlock::FromText(block.ToText(io::DoubleFormat{0, 17}), parsed, &err)) << err;

    for (const io::CBlock* b : {&block, &parsed})
    {
        std::unique_ptr<CNetworkDataSolution> back = CreateNetworkSolution(*b);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetName(), "Sweep");
        EXPECT_EQ(back->GetAdaptivePass(), 4);
        EXPECT_EQ(back->GetEnergyError(), 0.1 / 3.0);
        EXPECT_EQ(back->GetSolutionType(), CNetworkDataSolution::kDiscreteSweep);
        ASSERT_EQ(back->GetNumSolvedFrequencies(), 1000u);
        auto it = back->FrequencyMapBegin();
        for (auto jt = sol.FrequencyMapBegin(); jt != sol.FrequencyMapEnd(); ++jt, ++it)
        {
            ASSERT_EQ(it->first, jt->first);
            auto* x = static_cast<CNetworkModalData*>(it->second.get());
            auto* y = static_cast<CNetworkModalData*>(jt->second.get());
            ASSERT_NE(x->GetSMatrix(false), nullptr);
            ASSERT_NE(x->GetPortImpedance(), nullptr);
            ASSERT_NE(x->GetGammaVector(), nullptr);
            EXPECT_EQ(
                std::memcmp(x->GetSMatrix(false)->data(), y->GetSMatrix(false)->data(), 9 * sizeof(Complex)),
                0);
            EXPECT_EQ(std::memcmp(x->GetPortImpedance()->begin(), y->GetPortImpedance()->begin(),
                                  3 * sizeof(Complex)),
                      0);
            EXPECT_EQ(
                std::memcmp(x->GetGammaVector()->begin(), y->GetGammaVector()->begin(), 3 * sizeof(Complex)),
                0);
        }
    }

    // The factory makes no class it does not know.
    io::CBlock unknown("SolutionData");
    unknown.Add("ObjectType", "QuexTerminal");
    EXPECT_EQ(CreateNetworkSolution(unknown), nullptr);
    io::CBlock bad("SolutionData");
    bad.Add("ObjectType", "Bogus");
    EXPECT_EQ(CreateNetworkSolution(bad), nullptr);
}

TEST(NetworkDataSolution, CopyKeepsPointsEntriesAndModel)
{
    CNetworkModalSolution sol = MakeSolution(2);
    AddPoint(sol, 1e9)->SetInterpolationMeasure(0.5);
    AddPoint(sol, 2e9);
    sol.SetStateSpaceModel(CStateSpaceModel());
    sol.CreateNoiseSolution();
    std::unique_ptr<CNetworkDataSolution> copy(sol.Clone());
    EXPECT_EQ(copy->GetNumSolvedFrequencies(), 2u);
    EXPECT_EQ(copy->GetMatrixSize(), 2u);
    EXPECT_NE(copy->GetStateSpaceModel(), nullptr);
    EXPECT_NE(copy->GetNoiseSolution(), nullptr);
    CNetworkData* p = copy->GetPostprocessedData(1e9, 0.0, false, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetSolution(), copy.get());
    EXPECT_EQ(p->GetInterpolationMeasure(), 0.0);
    EXPECT_NE(p, sol.GetPostprocessedData(1e9, 0.0, false, true));
}
