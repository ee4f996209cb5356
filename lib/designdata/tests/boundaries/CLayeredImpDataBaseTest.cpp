#include "QuexBoundaryTestSupport.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/msg/OrvaneMessage.h"
#include "designdata/boundaries/CLayeredImpDataBase.h"
#include "designdata/design/MaterialUtilities.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qxtest;

namespace
{

class LayeredData : public CLayeredImpDataBase
{
public:
    int GetBoundaryType() const override { return boundarykind::kLayeredImpedance; }
    std::unique_ptr<CBoundData> Clone() const override
    {
        auto copy = std::make_unique<LayeredData>();
        copy->CopyFrom(*this);
        return copy;
    }
    bool ValidateLayerMaterial(const CMaterial* material, int layerNumber, OrvaneMessage& message) override
    {
        if (!IsMaterialPropertyAnisotropic(material, CMatProperty::kBulkConductivity))
            return true;
        message = OrvaneMessage(kErrorMessage, 4, 10331, 4137);
        message.AddArg(layerNumber, 0);
        return false;
    }
};

class LayeredFixture : public ::testing::Test, public QuexFixtureBase
{
protected:
    LayeredData* Add()
    {
        return static_cast<LayeredData*>(mgr.AddData(std::make_unique<LayeredData>(), "LI1")->GetBoundData());
    }
};

TEST_F(LayeredFixture, DefaultsAndStackShapeRules)
{
    LayeredData* data = Add();
    ASSERT_EQ(data->GetNumLayers(), 1u);
    EXPECT_EQ(data->GetLayer(0).LayerType, ImpLayer::kInfinite);
    EXPECT_DOUBLE_EQ(data->GetLayer(0).Thickness.GetValue(), 1e-6);
    EXPECT_TRUE(data->GetLayer(0).Material.empty());
    EXPECT_FALSE(data->GetIsInternal());

    data->SetIsInternal(true);
    EXPECT_EQ(data->GetLayer(0).LayerType, ImpLayer::kRegular);
    data->SetIsInternal(false);
    EXPECT_EQ(data->GetLayer(0).LayerType, ImpLayer::kInfinite);
    data->GetLayer(0).LayerType = ImpLayer::kPerfectE;
    data->SetIsInternal(false);
    EXPECT_EQ(data->GetLayer(0).LayerType, ImpLayer::kPerfectE);

    data->SetNumLayers(3);
    EXPECT_EQ(data->GetLayer(1).LayerType, ImpLayer::kRegular);
    EXPECT_EQ(data->GetLayer(2).LayerType, ImpLayer::kInfinite);
    EXPECT_EQ(data->SetNumLayers(-1), nullptr);

    // Infinite layers differing only in thickness are equal.
    LayeredData a;
    LayeredData b;
    b.GetLayer(0).Thickness = Value(5e-3, Units::kUm);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.DiffersForSolve(b));
}

TEST_F(LayeredFixture, WriteAndReadLayers)
{
    LayeredData* data = Add();
    data->SetNumLayers(2);
    data->GetLayer(0).Material = "copper";
    data->GetLayer(1).LayerType = ImpLayer::kPerfectE;
    data->GetLayer(1).Material = "ignored";
    io::CBlock block("BoundData");
    data->DoDataExchange(block, false);
    const io::CBlock* layers = block.FindBlock("Layers");
    ASSERT_NE(layers, nullptr);
    const io::CBlock* l1 = layers->FindBlock("Layer1");
    const io::CBlock* l2 = layers->FindBlock("Layer2");
    ASSERT_TRUE(l1 && l2);
    EXPECT_EQ(l1->Size(), 2u);
    EXPECT_EQ(l1->FindItem("LayerType"), nullptr);
    EXPECT_EQ(l2->Size(), 2u);
    long type = 0;
    EXPECT_TRUE(l2->Query("LayerType", type));
    EXPECT_EQ(type, 2);

    LayeredData back;
    EXPECT_EQ(back.DoDataExchange(block, true), io::kNoError);
    back.GetLayer(1).Material = "ignored";
    EXPECT_TRUE(back.IsEqual(*data));

    // Regular last layer: reads without a missing-key status (validation reports the stack).
    data->SetIsInternal(true);
    io::CBlock internal("BoundData");
    data->DoDataExchange(internal, false);
    EXPECT_EQ(back.DoDataExchange(internal, true), io::kNoError);

    // Type numbers outside 0..3 read as Regular; names in scripting ignore case.
    struct Case
    {
        bool scripting;
        const char* text;
        int type;
    };
    const Case cases[] = {{false, "LayerType=4", 0},
                          {false, "LayerType=-1", 0},
                          {false, "LayerType=3", 3},
                          {true, "LayerType='PerfectH'", 3},
                          {true, "LayerType='regular'", 0}};
    for (const Case& c : cases)
    {
        io::CBlock text;
        ASSERT_TRUE(io::CBlock::FromText(AString("$begin 'B'\n$begin 'Layers'\n$begin 'Layer1'\n") + c.text +
                                             "\nThickness='1um'\nMaterial='copper'\n$end 'Layer1'\n$end "
                                             "'Layers'\n$end 'B'\n",
                                         text, nullptr));
        io::CBlock b = text.FindBlock("B") ? *text.FindBlock("B") : text;
        LayeredData r;
        r.SetIsInScripting(c.scripting);
        r.DoDataExchange(b, true);
        ASSERT_EQ(r.GetNumLayers(), 1u) << c.text;
        EXPECT_EQ(r.GetLayer(0).LayerType, c.type) << c.text;
    }

    // No "Layers" block: an empty stack, reported by validation.
    io::CBlock empty("BoundData");
    LayeredData* none = Add();
    none->DoDataExchange(empty, true);
    EXPECT_EQ(none->GetNumLayers(), 0u);
    rec.Clear();
    EXPECT_FALSE(none->ValidateForModel(nullptr, true));
    EXPECT_TRUE(rec.HasMessage(ddmsg::kLayeredImpedanceInvalid));
}

TEST_F(LayeredFixture, ValidationOfTheStack)
{
    LayeredData* data = Add();
    data->SetNumLayers(2);
    data->GetLayer(0).Material = "aniso";
    data->GetLayer(1).Material = "copper";
    EXPECT_FALSE(data->ValidateForModel(nullptr, true));
    EXPECT_TRUE(rec.HasMessage(4, 10331, 4137));

    // An external stack ending in a slab is an error, not a silent short.
    rec.Clear();
    data->GetLayer(0).Material = "copper";
    data->GetLayer(1).LayerType = ImpLayer::kRegular;
    EXPECT_FALSE(data->ValidateForModel(nullptr, true));
    EXPECT_TRUE(rec.HasMessage(ddmsg::kLastLayerRegular));

    // A thickness in the wrong unit only warns and stops the layer checks.
    rec.Clear();
    data->SetIsInternal(true);
    data->GetLayer(0).Thickness = Value("1GHz", Units::kDefaultFrequency);
    EXPECT_TRUE(data->ValidateForModel(nullptr, true));
    EXPECT_EQ(rec.Ids(), (std::vector<MessageKey>{Key(ddmsg::kLayerThicknessUnits)}));
}

TEST_F(LayeredFixture, SurfaceImpedance)
{
    LayeredData* data = Add();
    Value r(Units::kNoUnits);
    Value x(Units::kNoUnits);

    // A good conductor: R = X = sqrt(omega mu0 / (2 sigma)).
    data->GetLayer(0).Material = "copper";
    data->ComputeSurfaceImpedance(r, x, "1GHz");
    const double expected = std::sqrt(2 * M_PI * 1e9 * 4e-7 * M_PI / (2 * 5.8e7));
    EXPECT_NEAR(r.GetValue(), expected, expected * 1e-6);
    EXPECT_NEAR(x.GetValue(), expected, expected * 1e-6);
    EXPECT_DOUBLE_EQ(data->GetFrequency().GetValue(), 1e9);

    struct Case
    {
        int type;
        double r;
    };
    for (const Case c : {Case{ImpLayer::kPerfectE, 0.0}, Case{ImpLayer::kPerfectH, 1e20}})
    {
        data->GetLayer(0).LayerType = c.type;
        data->ComputeSurfaceImpedance(r, x, "10GHz");
        EXPECT_EQ(r.GetValue(), c.r);
        EXPECT_EQ(x.GetValue(), 0.0);
    }

    // A thick copper slab on a short: the clamp keeps it finite, the answer is the slab's own
    // intrinsic impedance.
    data->SetNumLayers(2);
    data->GetLayer(0).Material = "copper";
    data->GetLayer(0).Thickness = Value(0.01, Units::kDefaultLength);
    data->GetLayer(1).LayerType = ImpLayer::kPerfectE;
    data->ComputeSurfaceImpedance(r, x, "1GHz");
    EXPECT_NEAR(r.GetValue(), expected, expected * 1e-6);
    EXPECT_TRUE(std::isfinite(x.GetValue()));

    // Frequency 0 and an empty stack are reported and leave the outputs alone.
    diag::AssertionCapture capture;
    r = Value(7.0, Units::kNoUnits);
    data->ComputeSurfaceImpedance(r, x, "0");
    EXPECT_EQ(r.GetValue(), 7.0);
    data->SetNumLayers(0);
    data->ComputeSurfaceImpedance(r, x, "1GHz");
    EXPECT_EQ(r.GetValue(), 7.0);
    EXPECT_EQ(capture.Failures().size(), 2u);
}

TEST_F(LayeredFixture, InternalSheetOfResistiveFilm)
{
    // A thin resistive film in free space on both sides: Z ~ 1 / (sigma d), minus nothing
    // of the free-space load (it is taken off each side).
    CMaterial film("film");
    film.SetSimpleProperty(CMatProperty::kBulkConductivity, 1e5);
    materials.AddMaterial(film);
    LayeredData* data = Add();
    data->SetIsInternal(true);
    data->GetLayer(0).Material = "film";
    data->GetLayer(0).Thickness = Value(1e-7, Units::kDefaultLength);
    Value r(Units::kNoUnits);
    Value x(Units::kNoUnits);
    data->ComputeSurfaceImpedance(r, x, "1GHz");
    EXPECT_NEAR(r.GetValue(), 100.0, 1.0);
    EXPECT_LT(std::fabs(x.GetValue()), 1.0);
}

} // namespace
