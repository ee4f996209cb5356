#include "designdata/design/CDesignSettingsData.h"
#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/cmd/OrvaneCommandInfo.h"
#include "designdata/boundaries/CQuexBoundaryMgr.h"
#include "designdata/design/CQuexDesignDataMgr.h"
#include "designdata/design/CQuexDomainMgr.h"

#include "BoundaryTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class Command : public IOrvaneCommand
{
public:
    ~Command() override
    {
        for (auto& [k, v] : infos)
            delete v;
    }
    OrvaneCommandInfo* GetInfo(int kind) const override
    {
        auto it = infos.find(kind);
        return it == infos.end() ? nullptr : it->second;
    }
    void AddInfo(int kind, OrvaneCommandInfo* info) override { infos[kind] = info; }
    bool AddObjectToUndo(MUndoableObject* object) override
    {
        undo.push_back(object);
        return true;
    }
    void AddDeltaState(OrvaneDeltaState*) override {}
    std::map<int, OrvaneCommandInfo*> infos;
    std::vector<MUndoableObject*> undo;
};

struct Design
{
    explicit Design(int solutionType)
    {
        design.SetSolutionType(solutionType);
        boundaries.SetDesignDataMgr(&design);
        settings().SetContext(&model, &boundaries, nullptr, &domains);
    }
    CQuexDesignSettingsData& settings() { return design.GetQuexDesignSettings(); }
    bndtest::BoxModel model;
    CQuexDesignDataMgr design;
    CQuexBoundaryMgr boundaries;
    CQuexDomainMgr domains;
};
} // namespace

TEST(DesignSettingsData, AbsentLossyKeyReadsFalseAndSettingsRoundTrip)
{
    Design d(0);
    EXPECT_TRUE(d.settings().m_CalculateLossyDielectrics);
    io::CBlock empty("Design Settings Data");
    EXPECT_EQ(d.settings().DoDataExchange(empty, true), io::kNoError);
    EXPECT_FALSE(d.settings().m_CalculateLossyDielectrics);

    d.settings().m_AllowMaterialOverride = true;
    d.settings().GetTemperatureSettings()->m_Temperatures[7] = Value(AString("40cel"), Units::kNoUnits);
    io::CBlock block("Design Settings Data");
    d.settings().DoDataExchange(block, false);
    Design e(0);
    EXPECT_EQ(e.settings().DoDataExchange(block, true), io::kNoError);
    EXPECT_TRUE(e.settings().IsEqual(&d.settings()));

    io::CBlock bad("Design Settings Data");
    bad.Add("Allow Material Override", "perhaps");
    EXPECT_EQ(e.settings().DoDataExchange(bad, true), io::kBadValue);
}

TEST(DesignSettingsData, GeometryCommandKeepsTemperaturesInStepWithParts)
{
    for (bool include : {true, false})
    {
        Design d(0);
        CTemperatureSettings* t = d.settings().GetTemperatureSettings();
        ASSERT_NE(t, nullptr);
        t->m_IncludeTemperatureDependence = include;
        t->m_Temperatures[7] = Value(AString("50cel"), Units::kNoUnits);
        t->m_Temperatures[8] = Value(AString("60cel"), Units::kNoUnits);
        Command cmd;
        auto* geometry = new OrvaneCommandInfo(1, 0);
        geometry->AddDeletedElement(7);
        geometry->AddNewElement(9);
        cmd.AddInfo(10, geometry);
        EXPECT_TRUE(d.settings().Update(&cmd));
        EXPECT_EQ(t->m_Temperatures.count(7), 0u);
        ASSERT_EQ(t->m_Temperatures.count(9), 1u);
        EXPECT_EQ(t->m_Temperatures[9].GetValueText(), "22cel");
        EXPECT_EQ(t->m_Temperatures[8].GetValueText(), "60cel");
        EXPECT_EQ(cmd.undo.size(), 1u);
    }
}

TEST(DesignSettingsData, FeedbackLinkNameIgnoresCaseAndTransientHasNoTemperatures)
{
    Design d(0);
    d.settings().EnableThermalFeedback();
    for (const char* name : {"vedraThermal", "VEDRATHERMAL", "vedrathermal"})
        EXPECT_TRUE(d.settings().IsThermalFeedbackEnabled(name)) << name;
    EXPECT_FALSE(d.settings().IsThermalFeedbackEnabled("otherLink"));

    Design t(4);
    EXPECT_EQ(t.settings().GetTemperatureSettings(), nullptr);
    io::CBlock block("Design Settings Data");
    t.settings().m_SolveDifferentialOnly = true;
    t.settings().DoDataExchange(block, false);
    EXPECT_TRUE(block.Contains("Solve Differential Only"));
    EXPECT_FALSE(block.Contains("TemperatureSettings"));
}

TEST(DesignSettingsData, OverlapNeedsOverrideAndSameMaterial)
{
    Design d(0);
    d.model.AddBody(1, CPos3D(0, 0, 0), CPos3D(2, 2, 2));
    d.model.AddBody(2, CPos3D(0, 0, 0), CPos3D(1, 1, 1));
    id::ID winner = id::invalidID;
    EXPECT_FALSE(d.design.ResolveOverlapMaterial(winner, 1, 2));
    d.settings().m_AllowMaterialOverride = true;
    EXPECT_TRUE(d.design.ResolveOverlapMaterial(winner, 1, 2));
    EXPECT_EQ(winner, 2);
    EXPECT_TRUE(d.design.ResolveOverlapMaterial(winner, 2, 1));
    EXPECT_EQ(winner, 2);
}
