#include "enginebase/EngineSolveSetupHelper.h"
#include "designdata/design/EMDesignDataInfo.h"

#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

namespace
{

// The design side: output variables with fixed identifiers and contexts.
class FakeDesignHelper : public EMOutputVariableHelper
{
public:
    void GetOutputVariablesMap(OutputVariableMap& map, OutputVariableFilter filter) const override
    {
        for (const auto& entry : m_Map)
        {
            if (filter(this, entry.first))
            {
                map.insert(entry);
            }
        }
    }
    bool DoesOutputVarExpressionRequireContext(const AString& name) const override
    {
        auto it = m_Contexts.find(name);
        return it != m_Contexts.end() && !it->second.empty();
    }
    void GetContextsForOutputVariable(OutputVariableMap& contexts, const AString& name,
                                      OutputVariableFilter) const override
    {
        auto it = m_Contexts.find(name);
        if (it != m_Contexts.end())
        {
            contexts = it->second;
        }
    }
    bool IsOutputVariableOfReportType(int, const AString&) const override { return false; }
    void EnableOutputVariableParseCache(bool enable) override { m_CacheSwitches.push_back(enable); }

    OutputVariableMap m_Map;
    std::map<AString, OutputVariableMap> m_Contexts;
    std::vector<bool> m_CacheSwitches;
};

TEST(OutputVariableInfoTest, EngineReadsWhatTheDesignWrote)
{
    FakeDesignHelper design;
    design.m_Map = {{"Gain", 2}, {"S11", 1}, {"Zin", -7}};
    design.m_Contexts["S11"] = {{"ctxA", 10}, {"ctxB", 11}};
    io::CBlock block("SolveSetupHlper");
    design.WriteOutputVariableInfo(block);
    EXPECT_EQ(design.m_CacheSwitches, (std::vector<bool>{true, false}));

    io::CBlock text;
    ASSERT_TRUE(io::CBlock::FromText(block.ToText(), text));
    EngineSolveSetupHelper engine;
    engine.ReadOutputVariableInfo(text);

    OutputVariableMap all;
    engine.GetOutputVariablesMap(all, AcceptAllOutputVariables);
    EXPECT_EQ(all, design.m_Map);
    EXPECT_TRUE(engine.OutputVariableExists("Gain"));
    EXPECT_EQ(engine.GetOutputVariableID("S11"), 1);
    EXPECT_EQ(engine.GetOutputVariableID("nope"), id::invalidID);
    EXPECT_EQ(engine.GetOutputVariableName(-7), "Zin");
    EXPECT_EQ(engine.GetOutputVariableName(99), "");
    EXPECT_EQ(engine.GetContextID(1, "ctxB"), 11);
    EXPECT_EQ(engine.GetContextName(1, 10), "ctxA");
    EXPECT_TRUE(engine.HasContext("S11", 10));
    EXPECT_FALSE(engine.HasContext(2, 10));
    EXPECT_TRUE(engine.DoesOutputVarExpressionRequireContext("S11"));
    EXPECT_FALSE(engine.DoesOutputVarExpressionRequireContext("Gain"));
    OutputVariableIDMap byID;
    engine.GetOutputVariableNamesByID(byID, AcceptAllOutputVariables);
    EXPECT_EQ(byID.at(2), "Gain");
}

TEST(OutputVariableInfoTest, NoOutputVariablesWritesEmptyItems)
{
    FakeDesignHelper design;
    io::CBlock block("B");
    design.WriteOutputVariableInfo(block);
    ASSERT_TRUE(block.FindFunc("OVMap"));
    EXPECT_TRUE(block.FindFunc("OVMap")->Empty());
    ASSERT_TRUE(block.FindBlock("Context"));
    EXPECT_TRUE(block.FindBlock("Context")->Empty());
}

TEST(OutputVariableInfoTest, IdentifiersAreRangeCheckedOnReading)
{
    io::CBlock block;
    ASSERT_TRUE(io::CBlock::FromText(
        "$begin 'B'\nOVMap(a=1, b=2.5, c=1e12, d=-3, a=9, e='x', 4, f=nan)\n$end 'B'\n", block));
    OutputVariableMap map{{"stale", 1}};
    EXPECT_EQ(ExchangeNameIdMap(block, true, "OVMap", map, 0), io::kNotMade);
    EXPECT_EQ(map, (OutputVariableMap{{"a", 1}, {"d", -3}}));

    OutputVariableMap untouched{{"keep", 5}};
    EXPECT_EQ(ExchangeNameIdMap(block, true, "Missing", untouched, 0), io::kMissing);
    EXPECT_EQ(untouched.size(), 1u);
    EXPECT_THROW(ExchangeNameIdMap(block, true, "Missing", untouched, 1), io::ReadError);
}

TEST(OutputVariableInfoTest, BaseReadIsAnAssertion)
{
    FakeDesignHelper design;
    diag::AssertionCapture asserts;
    design.ReadOutputVariableInfo(io::CBlock("B"));
    EXPECT_TRUE(asserts.Contains("0"));
}

TEST(DesignDataInfoTest, RoundTripAndBadText)
{
    const EMDesignDataInfo cases[] = {
        {"host1", "/tmp/design.qxd"},
        {"", ""},
        {"it's", "C:\\dir\\\"quoted\" 'file'.qxd"},
        {"h", AString(5000, 'x')},
    };
    for (const EMDesignDataInfo& c : cases)
    {
        const AString text = EncodeDesignDataInfo(c);
        EMDesignDataInfo back{"old", "old"};
        DecodeDesignDataInfo(text, back);
        EXPECT_EQ(back.RemoteMachineName, c.RemoteMachineName);
        EXPECT_EQ(back.DesignDataFile, c.DesignDataFile);
    }

    for (const char* bad : {"", "garbage", "$begin 'Other'\nRemoteMachineName='m'\n$end 'Other'\n"})
    {
        diag::AssertionCapture asserts;
        AString machine = "m0", file = "f0";
        DecodeDesignDataInfo(bad, machine, file);
        EXPECT_TRUE(asserts.Contains("!dataBlk.Empty()")) << bad;
        EXPECT_EQ(machine, "m0");
        EXPECT_EQ(file, "f0");
    }
}

} // namespace
