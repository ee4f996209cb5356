// Port reordering of whole network solutions.

#include "NetworkLocalFunctions.h"
#include "NetworkTestHelpers.h"
#include "basekit/diag/Assert.h"
#include "sparamlib/CInterpolateVisitor.h"
#include "sparamlib/CNetworkTerminalData.h"
#include "sparamlib/CNetworkTerminalSolution.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
// Fills an interpolated point with a given S only.
class FixedSVisitor : public CInterpolateVisitor
{
public:
    explicit FixedSVisitor(ComplexMatrix s) : m_S(std::move(s)) {}
    bool VisitData(CNetworkDataSolution&, CNetworkData* p) override { return Fill(p); }
    bool VisitModalData(CNetworkModalSolution&, CNetworkModalData* p) override { return Fill(p); }
    bool VisitTerminalData(CNetworkTerminalSolution&, CNetworkTerminalData* p) override { return Fill(p); }

private:
    bool Fill(CNetworkData* p)
    {
        p->SetSMatrix(&m_S, true);
        return true;
    }
    ComplexMatrix m_S;
};

// Two solved points holding S and Y (no Z) and one interpolated point holding S alone.
void Populate(CNetworkDataSolution& s, int n, std::mt19937& rng)
{
    for (double f : {1e9, 3e9})
    {
        CNetworkData* p = s.GetOrCreateData(f);
        ComplexMatrix S = RandomS(n, rng), Y = RandomMatrix(n, n, rng);
        p->SetSMatrix(&S, true);
        p->SetYMatrix(&Y, true);
    }
    FixedSVisitor visitor(RandomS(n, rng));
    ASSERT_NE(s.Interpolate(2e9, visitor, false), nullptr);
}

std::vector<ComplexMatrix> Snapshot(const CNetworkDataSolution& s)
{
    std::vector<ComplexMatrix> out;
    for (auto it = s.FrequencyMapBegin(); it != s.FrequencyMapEnd(); ++it)
        out.push_back(*it->second->GetSMatrix(false));
    for (auto it = s.InterpolatedMapBegin(); it != s.InterpolatedMapEnd(); ++it)
        out.push_back(*it->second->GetSMatrix(false));
    return out;
}

std::vector<CNetworkMatrixEntry*> EntriesIn(const CNetworkDataSolution& s, const std::vector<int>& order,
                                            std::vector<CNetworkMatrixEntry>& storage)
{
    storage.clear();
    for (int k : order)
        storage.push_back(*s.GetMatrixEntry(static_cast<unsigned>(k)));
    std::vector<CNetworkMatrixEntry*> out;
    for (CNetworkMatrixEntry& e : storage)
        out.push_back(&e);
    return out;
}

void ExpectSwapped(const std::vector<ComplexMatrix>& before, const CNetworkDataSolution& s)
{
    const std::vector<ComplexMatrix> after = Snapshot(s);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); ++k)
    {
        EXPECT_EQ(after[k][0][0], before[k][1][1]) << k;
        EXPECT_EQ(after[k][1][1], before[k][0][0]) << k;
        EXPECT_EQ(after[k][0][1], before[k][1][0]) << k;
    }
    for (auto it = s.FrequencyMapBegin(); it != s.FrequencyMapEnd(); ++it)
        EXPECT_EQ(it->second->GetZMatrix(false), nullptr);
    for (auto it = s.InterpolatedMapBegin(); it != s.InterpolatedMapEnd(); ++it)
        EXPECT_EQ(it->second->GetYMatrix(false), nullptr);
}
} // namespace

TEST(ReorderSolutionPorts, SwapReachesSolvedAndInterpolatedPoints)
{
    std::mt19937 rng(3);
    auto modal = MakeSolution(2);
    Populate(*modal, 2, rng);
    const std::vector<ComplexMatrix> before = Snapshot(*modal);
    std::vector<CNetworkMatrixEntry> storage;
    const std::vector<int> swap{1, 0};
    ASSERT_TRUE(ReorderSolutionPorts(modal.get(), EntriesIn(*modal, swap, storage), swap));
    ExpectSwapped(before, *modal);
    EXPECT_EQ(modal->GetMatrixEntry(0)->m_PortName, AString("P2"));
    EXPECT_EQ(modal->GetMatrixEntry(0)->GetMatrixIndex(), 0u);

    // Terminal: ports A (two terminals) and B (one); swapping the two terminals of A.
    CNetworkTerminalSolution terminal(std::vector<AString>{"A", "B"}, std::vector<int>{2, 1},
                                      std::vector<AString>{});
    Populate(terminal, 3, rng);
    const std::vector<ComplexMatrix> tBefore = Snapshot(terminal);
    const TerminalBlockStructurePtr structure = terminal.GetTerminalPortMatrix();
    const int block0 = structure->GetBlockOf(0), index0 = structure->GetIndexInBlock(0);
    const int index1 = structure->GetIndexInBlock(1);
    const std::vector<int> order{1, 0, 2};
    ASSERT_TRUE(ReorderTerminalSolutionPorts(&terminal, EntriesIn(terminal, order, storage), order));
    ExpectSwapped(tBefore, terminal);
    EXPECT_EQ(structure->GetBlockOf(1), block0);
    EXPECT_EQ(structure->GetIndexInBlock(1), index0);
    EXPECT_EQ(structure->GetIndexInBlock(0), index1);
    EXPECT_EQ(structure->GetBlockIDs(block0)[static_cast<size_t>(index0)], 1);
}

TEST(ReorderSolutionPorts, InvalidRequestsChangeNothing)
{
    std::mt19937 rng(4);
    auto s = MakeSolution(3);
    Populate(*s, 3, rng);
    const std::vector<ComplexMatrix> before = Snapshot(*s);
    std::vector<CNetworkMatrixEntry> storage;
    const std::vector<CNetworkMatrixEntry*> entries = EntriesIn(*s, {2, 1, 0}, storage);
    const struct
    {
        const char* what;
        std::vector<int> indices;
        bool asserts;
    } cases[] = {
        {"empty", {}, false},
        {"repeated", {0, 0, 1}, false},
        {"out of range", {0, 1, 3}, false},
        {"negative", {0, -1, 2}, false},
        {"too short", {1, 0}, true},
        {"too long", {0, 1, 2, 3}, true},
    };
    for (const auto& c : cases)
    {
        diag::AssertionCapture capture;
        EXPECT_FALSE(ReorderSolutionPorts(s.get(), entries, c.indices)) << c.what;
        EXPECT_EQ(capture.Contains("Reordering indices size doesn't match the matrix size"), c.asserts)
            << c.what;
        const std::vector<ComplexMatrix> after = Snapshot(*s);
        for (size_t k = 0; k < after.size(); ++k)
            EXPECT_EQ(MaxRelDiff(after[k], before[k]), 0.0) << c.what;
        EXPECT_EQ(s->GetMatrixEntry(0)->m_PortName, AString("P1")) << c.what;
    }
    EXPECT_FALSE(ReorderSolutionPorts(nullptr, entries, {2, 1, 0}));
    // Entry records of the wrong count: refused too.
    EXPECT_FALSE(ReorderSolutionPorts(s.get(), {entries[0]}, {2, 1, 0}));
}
