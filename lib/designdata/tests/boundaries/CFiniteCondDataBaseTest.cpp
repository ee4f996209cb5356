#include "QuexBoundaryTestSupport.h"
#include "designdata/design/DesignDataMessages.h"

#include "designdata/boundaries/CFiniteCondData.h"

#include <gtest/gtest.h>

using namespace qxtest;

namespace
{

class FiniteCondFixture : public ::testing::Test, public QuexFixtureBase
{
protected:
    CFiniteCondData* Add(const AString& name = "FC1")
    {
        CBoundary* b = mgr.AddData(std::make_unique<CFiniteCondData>(), name, {});
        return static_cast<CFiniteCondData*>(b->GetBoundData());
    }
    // The validation's messages, in order.
    std::vector<MessageKey> Validate(CFiniteCondData* data)
    {
        rec.Clear();
        data->ValidateForModel(nullptr, true);
        return rec.Ids();
    }
};

TEST_F(FiniteCondFixture, ReadSelectsRoughnessModelByRadius)
{
    struct Case
    {
        const char* text;
        bool huray;
        bool useMaterial;
    };
    const Case cases[] = {
        {"Roughness='1um' Radius='0.4um' Ratio='3'", true, false},
        {"Roughness='1um'", false, false},
        {"UseMaterial=true Material='copper' Radius='1um'", true, true},
    };
    for (const Case& c : cases)
    {
        io::CBlock block;
        ASSERT_TRUE(io::CBlock::FromText(AString("$begin 'FC'\n") + c.text + "\n$end 'FC'\n", block, nullptr))
            << c.text;
        const io::CBlock& inner = block.Size() == 1 && block.FindBlock("FC") ? *block.FindBlock("FC") : block;
        io::CBlock copy = inner;
        CFiniteCondData* data = Add(AString("FC") + c.text);
        // Keys left out of these blocks read as missing (2), never as an error.
        EXPECT_GE(data->DoDataExchange(copy, true), 0) << c.text;
        EXPECT_EQ(data->GetUsesHuray(), c.huray) << c.text;
        EXPECT_EQ(data->GetUseMaterial(), c.useMaterial) << c.text;
    }
}

TEST_F(FiniteCondFixture, WriteThenReadKeepsTheRecordAndGroundPlaneFollowsSupport)
{
    CFiniteCondData* data = Add();
    data->SetUsesHuray(true);
    data->SetRadius(Value("0.7um", Units::kUm));
    data->SetRatio(Value("4", Units::kNoUnits));
    data->SetUseThickness(true);
    data->SetThickness(Value("2mm", Units::kDefaultLength));
    data->SetInfGroundPlane(true);
    io::CBlock block("BoundData");
    data->DoDataExchange(block, false);
    EXPECT_EQ(block.FindItem("Roughness"), nullptr);
    ASSERT_NE(block.FindItem("InfGroundPlane"), nullptr);

    CFiniteCondData* back = Add("FC2");
    EXPECT_EQ(back->DoDataExchange(block, true), io::kNoError);
    EXPECT_TRUE(back->IsEqual(*data));
    EXPECT_FALSE(back->DiffersForSolve(*data));
    EXPECT_TRUE(back->GetInfGroundPlane());

    // Unsupported: neither written nor read.
    data->SetInfGroundPlaneSupported(false);
    io::CBlock noPlane("BoundData");
    data->DoDataExchange(noPlane, false);
    EXPECT_EQ(noPlane.FindItem("InfGroundPlane"), nullptr);
    back->SetInfGroundPlaneSupported(false);
    back->SetInfGroundPlane(false);
    back->DoDataExchange(block, true);
    EXPECT_FALSE(back->GetInfGroundPlane());
}

TEST_F(FiniteCondFixture, RoughnessChecks)
{
    struct Case
    {
        bool huray;
        const char* radius;
        const char* ratio;
        const char* roughness;
        std::vector<MessageKey> expected;
    };
    const Case cases[] = {
        {true, "1um", "1", "0", {}},
        {true, "1um", "100", "0", {}},
        {true, "1um", "0.999", "0", {Key(ddmsg::kRatioOutOfRange)}},
        {true, "1um", "100.001", "0", {Key(ddmsg::kRatioOutOfRange)}},
        {true, "-1um", "0.5", "0", {Key(ddmsg::kRadiusNegative)}},
        {false, "-1um", "0.5", "0", {}},
        {false, "1um", "2", "-1um", {Key(ddmsg::kRoughnessNegative)}},
    };
    for (const Case& c : cases)
    {
        CFiniteCondData* data = Add();
        data->SetUsesHuray(c.huray);
        data->SetRadius(Value(c.radius, Units::kUm));
        data->SetRatio(Value(c.ratio, Units::kNoUnits));
        data->SetRoughness(Value(c.roughness, Units::kUm));
        EXPECT_EQ(Validate(data), c.expected) << c.radius << " " << c.ratio << " " << c.roughness;
        EXPECT_EQ(data->ValidateForModel(nullptr, true), c.expected.empty());
    }
}

TEST_F(FiniteCondFixture, ConductivityAndMaterialChecks)
{
    struct Case
    {
        bool useMaterial;
        const char* material;
        const char* conductivity;
        std::vector<MessageKey> expected;
    };
    const Case cases[] = {
        {false, "", "0", {Key(ddmsg::kPermeabilityInvalid)}},
        {true, "insulator", "1", {Key(ddmsg::kMaterialPermeabilityInvalid)}},
        {true, "superconductor", "1", {Key(ddmsg::kMaterialPerfectConductor)}},
        {true, "aniso", "1", {Key(ddmsg::kMaterialAnisotropic), Key(ddmsg::kMaterialPermeabilityInvalid)}},
        // A missing material gives "0" for both conductivity and permeability.
        {true,
         "missing",
         "1",
         {Key(ddmsg::kMaterialNotFound), Key(ddmsg::kMaterialPermeabilityInvalid),
          Key(ddmsg::kMaterialNotFiniteConductor)}},
        // The frequency is allowed; only the unit warning of an expression with a unit kind.
        {false, "", "1e7*(1+Freq/1e9)", {Key(ddmsg::kConductivityUnits)}},
        {false,
         "",
         "1e7*(1+X)",
         {Key(ddmsg::kConductivityDependsOnVariable), Key(ddmsg::kConductivityUnits)}},
    };
    for (const Case& c : cases)
    {
        CFiniteCondData* data = Add();
        data->SetUseMaterial(c.useMaterial);
        data->SetMaterial(c.material);
        Value sigma(Units::kNoUnits);
        ASSERT_TRUE(sigma.SetValueText(c.conductivity, Units::kNoUnits)) << c.conductivity;
        data->SetConductivity(sigma);
        EXPECT_EQ(Validate(data), c.expected) << c.material << " " << c.conductivity;
    }
    // The position variable is named in the message.
    auto found = rec.Find(ddmsg::kConductivityDependsOnVariable);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->args, (std::vector<AString>{"FC1", "X"}));
}

TEST_F(FiniteCondFixture, MaterialValuesReplaceOwnOnGetValuesAndCopy)
{
    CFiniteCondData* data = Add();
    data->SetUseMaterial(true);
    data->SetMaterial("copper");
    CFiniteCondData copy;
    copy.CopyFrom(*data);
    std::vector<Value*> values;
    data->GetValues(values);
    ASSERT_EQ(values.size(), 6u);
    EXPECT_DOUBLE_EQ(values[0]->GetValue(), 5.8e7);
    // The copy carries the material's values as its own.
    copy.SetUseMaterial(false);
    EXPECT_DOUBLE_EQ(copy.GetConductivity().GetValue(), 5.8e7);

    // A record of another kind is not copied and differs.
    CFiniteCondData other;
    bndtest::TestData foreign(8, false, false);
    EXPECT_TRUE(other.DiffersForSolve(foreign));
    EXPECT_FALSE(other.IsEqual(foreign));
}

} // namespace
