#include "QuexBoundaryTestSupport.h"
#include "designdata/boundaries/BoundaryKinds.h"

#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/value/VariableValues.h"
#include "designdata/boundaries/CBoundaryCmdInfo.h"
#include "designdata/boundaries/CFiniteCondData.h"
#include "designdata/boundaries/CQxPortBase.h"

#include <gtest/gtest.h>

using namespace qxtest;

namespace
{

struct MaterialPart : IPart
{
    MaterialPart(AString material, bool model) : m_Material(std::move(material)), m_Model(model) {}
    id::ID GetID() const override { return 1; }
    AString GetName() const override { return "Part"; }
    bool IsModel() const override { return m_Model; }
    AString GetMaterialName() const override { return m_Material; }
    bool GetBodyBoundingBox(CBox3D&) const override { return false; }
    AString m_Material;
    bool m_Model;
};

class PortData : public CQxPortBase
{
public:
    int GetBoundaryType() const override { return boundarykind::kLumpedPort; }
    bool IsExcitation() const override { return true; }
    std::unique_ptr<CBoundData> Clone() const override { return std::make_unique<PortData>(); }
    void CopyFrom(const CBoundData&) override {}
    bool IsEqual(const CBoundData&) const override { return false; }
    void SetDefaults() override { SetPortDefaults(); }
};

// Records the ranges of the two searches and the frequency in force during them.
class SplitMgr : public TestQuexMgr
{
public:
    using TestQuexMgr::TestQuexMgr;
    bool LocateConductingSheets(IProgressMonitor*, int start, int end, const std::vector<const IPart*>&,
                                std::vector<const IPart*>&) override
    {
        sheets = {start, end};
        const Value* f = VariableValuesContext::FindInCurrent(val::kIntrinsicFreq);
        frequency = f ? f->GetValue() : 0.0;
        return !cancelSheets;
    }
    bool LocateConductingSolids(IProgressMonitor*, int start, int end, const std::vector<const IPart*>&,
                                std::vector<const IPart*>&) override
    {
        solids = {start, end};
        return true;
    }
    std::pair<int, int> sheets{-1, -1};
    std::pair<int, int> solids{-1, -1};
    double frequency = 0.0;
    bool cancelSheets = false;
};

class MgrBaseFixture : public ::testing::Test, public QuexFixtureBase
{
protected:
    id::ID AddPort(const AString& name) { return mgr.AddData(std::make_unique<PortData>(), name)->GetID(); }
    id::ID AddTerminal(const AString& name)
    {
        return mgr.AddData(std::make_unique<CTerminalDataBase>(), name)->GetID();
    }
};

TEST_F(MgrBaseFixture, IsPartConductor)
{
    const struct
    {
        const char* material;
        bool model;
        bool conductor;
    } cases[] = {
        {"copper", true, true},   {"\"copper\"", true, true}, {"copper", false, false},
        {"ferrite", true, false}, {"poor", true, false},      {"aniso", true, true},
        {"missing", true, false}, {"", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mgr.IsPartConductor(MaterialPart(c.material, c.model)), c.conductor)
            << c.material << c.model;
}

TEST_F(MgrBaseFixture, LocateConductorsSplitsTheRangeAtTenGigahertz)
{
    SplitMgr split(&model, &materials);
    std::vector<const IPart*> parts, solids, sheets;
    const struct
    {
        int start, end, mid;
    } cases[] = {{0, 30, 15}, {10, 13, 11}, {0, 1, 0}};
    for (const auto& c : cases)
    {
        EXPECT_TRUE(split.LocateConductors(nullptr, c.start, c.end, parts, solids, sheets));
        EXPECT_EQ(split.sheets, std::make_pair(c.start, c.mid));
        EXPECT_EQ(split.solids, std::make_pair(c.mid, c.end));
    }
    EXPECT_DOUBLE_EQ(split.frequency, 1e10);
    EXPECT_EQ(VariableValuesContext::FindInCurrent(val::kIntrinsicFreq), nullptr);

    split.cancelSheets = true;
    split.solids = {-1, -1};
    EXPECT_FALSE(split.LocateConductorsForPort(nullptr, 0, 30, parts, {7}, solids, sheets));
    EXPECT_EQ(split.solids, std::make_pair(-1, -1));
}

TEST_F(MgrBaseFixture, AttachTerminalsRecordsEditsAndChecksIdentifiers)
{
    const id::ID port = AddPort("P1");
    const id::ID t1 = AddTerminal("T1");
    const id::ID t2 = AddTerminal("T2");

    OrvaneCommand empty;
    EXPECT_TRUE(mgr.AttachTerminalsToPort(&empty, port, {}));
    EXPECT_EQ(empty.GetInfo(3), nullptr);

    OrvaneCommand cmd;
    EXPECT_TRUE(mgr.AttachTerminalsToPort(&cmd, port, {t1, t2}));
    auto* info = dynamic_cast<CBoundaryCmdInfo*>(cmd.GetInfo(3));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetEditedElements(), (std::vector<id::ID>{port, t1, t2}));
    EXPECT_TRUE(mgr.PortListsTerminal(port, t2));
    EXPECT_EQ(mgr.GetTerminalData(t1)->GetParentBndID(), port);
    EXPECT_EQ(mgr.GetSortName(mgr.GetBoundaryByID(t1)), "P1:T1");

    // Record index: rewrite the first record with a new terminal.
    const id::ID t3 = AddTerminal("T3");
    EXPECT_TRUE(mgr.AttachTerminalToPort(nullptr, port, t3, 0));
    EXPECT_TRUE(mgr.PortListsTerminal(port, t3));
    EXPECT_FALSE(mgr.PortListsTerminal(port, t1));

    // Identifiers that name nothing, a terminal given as port, an index past the records and
    // a list with one bad identifier change nothing.
    EXPECT_FALSE(mgr.AttachTerminalToPort(nullptr, 999, t1, -1));
    EXPECT_FALSE(mgr.AttachTerminalToPort(nullptr, t1, t2, -1));
    EXPECT_FALSE(mgr.AttachTerminalToPort(nullptr, port, t1, 5));
    EXPECT_FALSE(mgr.AttachTerminalsToPort(nullptr, port, {t1, 999}));
    EXPECT_EQ(mgr.GetPortData(port)->GetTerminalRecords().size(), 2u);

    // A terminal whose parent (from a block) is no port sorts by its own name.
    mgr.GetTerminalData(t1)->SetParentBndID(t2);
    EXPECT_EQ(mgr.GetSortName(mgr.GetBoundaryByID(t1)), "T1");
}

TEST_F(MgrBaseFixture, FaceBoxesMeetWithinTolerance)
{
    using FB = CQuexBoundaryMgrBase::FaceBox;
    const FB a{1, {1, 1, 1}, {0, 0, 0}};
    const struct
    {
        double gap;
        bool meet;
    } cases[] = {{0.0, true}, {0.5e-6, true}, {2e-6, false}, {-0.5, true}};
    for (const auto& c : cases)
    {
        const FB right{2, {2, 1, 1}, {1 + c.gap, 0, 0}};
        const FB above{3, {1, 1, 2}, {0, 0, 1 + c.gap}};
        EXPECT_EQ(CQuexBoundaryMgrBase::FaceBoxesMeet(a, right), c.meet) << c.gap;
        EXPECT_EQ(CQuexBoundaryMgrBase::FaceBoxesMeet(right, a), c.meet) << c.gap;
        EXPECT_EQ(CQuexBoundaryMgrBase::FaceBoxesMeet(above, a), c.meet) << c.gap;
    }
}

TEST_F(MgrBaseFixture, ReferenceConductorsInTheProductBlock)
{
    io::CBlock none("ProductSpecificData");
    mgr.DoProductDataExchange(none, false);
    EXPECT_EQ(none.Size(), 0u);

    mgr.SetReferenceConductors({5, 9});
    io::CBlock block("ProductSpecificData");
    mgr.DoProductDataExchange(block, false);
    TestQuexMgr other(&model, &materials);
    EXPECT_EQ(other.DoProductDataExchange(block, true), io::kNoError);
    EXPECT_EQ(other.GetReferenceConductors(), (std::vector<id::ID>{5, 9}));
    EXPECT_TRUE(other.HasReferenceConductors());

    io::CBlock bad("ProductSpecificData");
    bad.AddFunc("TerminalReferenceConductors").AddValue(AString("x"));
    EXPECT_EQ(other.DoProductDataExchange(bad, true), io::kBadValue);
    EXPECT_FALSE(other.HasReferenceConductors());
}

TEST_F(MgrBaseFixture, ConductingBoundaries)
{
    EXPECT_FALSE(mgr.IsConductingBoundary(12345));
    const id::ID port = AddPort("P1");
    EXPECT_FALSE(mgr.IsConductingBoundary(port));
    // Finite conductivity: at or above the threshold.
    for (const auto& [sigma, conducting] : {std::pair{20000.0, true}, std::pair{19999.0, false}})
    {
        auto data = std::make_unique<CFiniteCondData>();
        data->SetConductivity(Value(sigma, Units::kNoUnits));
        EXPECT_EQ(mgr.IsConductingBoundary(mgr.AddData(std::move(data), "FC")->GetID()), conducting) << sigma;
    }
}

} // namespace
