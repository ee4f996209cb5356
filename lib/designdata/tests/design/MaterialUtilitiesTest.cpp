#include "designdata/design/MaterialUtilities.h"

#include "basekit/diag/Assert.h"
#include "basekit/material/CMaterial.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

CMaterial Dielectric(double epsR, double tanDelta)
{
    CMaterial m("diel");
    m.SetSimpleProperty(CMatProperty::kRelativePermittivity, epsR);
    m.SetSimpleProperty(CMatProperty::kDielectricLossTangent, tanDelta);
    return m;
}

// Sets the intrinsic frequency for the scope.
struct FrequencyScope
{
    explicit FrequencyScope(double f)
        : slot(Value::GetIntrinsicSlot(val::kIntrinsicFreq)), old(Value::GetIntrinsicValue(slot))
    {
        Value::SetIntrinsicValue(slot, f);
    }
    ~FrequencyScope() { Value::SetIntrinsicValue(slot, old); }
    int slot;
    double old;
};

TEST(MaterialUtilitiesTest, ConductorTestAndScalars)
{
    CMaterial aniso("aniso");
    aniso.SetProperty(std::make_unique<CMatAnisoProperty>(CMatProperty::kBulkConductivity, 0.0, 0.0, 5e7));
    aniso.SetProperty(
        std::make_unique<CMatAnisoProperty>(CMatProperty::kRelativePermittivity, 2.0, 3.0, 4.0));
    CMaterial scalar("scalar");
    scalar.SetSimpleProperty(CMatProperty::kBulkConductivity, 1e5);

    struct Case
    {
        const CMaterial* material;
        double threshold;
        bool conducts;
    };
    const Case cases[] = {
        {&aniso, 1e5, true}, {&scalar, 1e5, false}, {&scalar, 9.9e4, true}, {nullptr, 0.0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsConductingMaterial(c.material, c.threshold, nullptr), c.conducts) << c.threshold;

    double mean = 0.0;
    EXPECT_TRUE(GetMaterialPropertyScalar(&aniso, CMatProperty::kRelativePermittivity, mean, nullptr));
    EXPECT_DOUBLE_EQ(mean, 3.0);

    // Missing property: the default, and the read succeeds.
    Value v;
    EXPECT_TRUE(GetMaterialPropertyValue(&scalar, CMatProperty::kRelativePermittivity, v, 0, nullptr));
    EXPECT_DOUBLE_EQ(v.GetValue(), 1.0);

    diag::AssertionCapture asserts;
    EXPECT_FALSE(GetMaterialPropertyValue(&aniso, CMatProperty::kRelativePermittivity, v, 3, nullptr));
    EXPECT_TRUE(asserts.Contains("0"));
}

TEST(MaterialUtilitiesTest, FrequencyDependentModel)
{
    const CMaterial fr4 = Dielectric(4.4, 0.02);
    CMaterialUtilitiesHelper model(true);
    double x = -1.0;

    model.SetFrequency(3e9);
    EXPECT_TRUE(GetMaterialPropertyDouble(&fr4, CMatProperty::kDielectricLossTangent, x, 0, &model));
    EXPECT_EQ(x, 0.0);

    model.SetFrequency(0.0);
    EXPECT_TRUE(GetMaterialPropertyDouble(&fr4, CMatProperty::kBulkConductivity, x, 0, &model));
    EXPECT_DOUBLE_EQ(x, 1e-12);

    model.SetFrequency(1e9);
    EXPECT_TRUE(GetMaterialPropertyDouble(&fr4, CMatProperty::kRelativePermittivity, x, 0, &model));
    EXPECT_NEAR(x, 4.4, 1e-3);

    // Constant values without the model, and for materials that do not qualify.
    const CMaterial lossless = Dielectric(4.4, 0.0);
    EXPECT_TRUE(GetMaterialPropertyDouble(&lossless, CMatProperty::kRelativePermittivity, x, 0, &model));
    EXPECT_EQ(x, 4.4);
    EXPECT_FALSE(QualifiesForFrequencyDependentModel(&lossless));
    const CMaterial vacuumLike = Dielectric(1.0, 0.02);
    EXPECT_FALSE(QualifiesForFrequencyDependentModel(&vacuumLike));

    // A loss tangent so small that the model would give a negative conductivity.
    const CMaterial tiny = Dielectric(2.0, 1e-12);
    EXPECT_FALSE(QualifiesForFrequencyDependentModel(&tiny));
    EXPECT_TRUE(GetMaterialPropertyDouble(&tiny, CMatProperty::kBulkConductivity, x, 0, &model));
    EXPECT_GE(x, 0.0);

    // The lower corner is floored at 1 Hz (a lossy material pushes it far below).
    matutil::DebyeModel params;
    const CMaterial lossy = Dielectric(10.0, 0.9);
    ASSERT_TRUE(matutil::ComputeDebyeModel(&lossy, params));
    EXPECT_DOUBLE_EQ(params.f1, 1.0);
}

TEST(MaterialUtilitiesTest, ConvertedExpressionsParseAndKeepTheValues)
{
    CMaterial m = Dielectric(4.4, 0.02);
    matutil::DebyeModel params;
    ASSERT_TRUE(matutil::ComputeDebyeModel(&m, params));
    Value oldEps, oldSigma, oldTan;
    ASSERT_TRUE(ConvertToFrequencyDependentMaterial(&m, &oldEps, &oldSigma, &oldTan));
    EXPECT_EQ(oldEps.GetValue(), 4.4);
    EXPECT_EQ(oldSigma.GetValue(), 0.0);
    EXPECT_EQ(oldTan.GetValue(), 0.02);

    const auto* eps = GetSimpleProperty(&m, CMatProperty::kRelativePermittivity);
    const auto* sigma = GetSimpleProperty(&m, CMatProperty::kBulkConductivity);
    ASSERT_TRUE(eps && sigma);
    EXPECT_NE(eps->GetData().GetValueText().find("freq"), std::string::npos);
    EXPECT_NE(sigma->GetData().GetValueText().find("freq"), std::string::npos);
    for (double f : {1e6, 1e9, 2e10})
    {
        FrequencyScope scope(f);
        EXPECT_TRUE(eps->GetData().IsValid());
        EXPECT_NEAR(eps->GetData().GetValue(), params.Permittivity(f), 1e-12 * params.Permittivity(f)) << f;
        EXPECT_NEAR(sigma->GetData().GetValue(), params.Conductivity(f), 1e-12 * params.Conductivity(f)) << f;
    }
    EXPECT_EQ(GetSimpleProperty(&m, CMatProperty::kDielectricLossTangent)->GetNumber(), 0.0);
    // Converted once, the material no longer qualifies (no loss tangent left).
    EXPECT_FALSE(ConvertToFrequencyDependentMaterial(&m, nullptr, nullptr, nullptr));
}

} // namespace

TEST(MaterialUtilitiesTest, ThermalModifiersCountOnlyWhenUsable)
{
    CMaterial plain = Dielectric(4.4, 0.02);
    EXPECT_FALSE(IsMaterialThermallyModified(&plain));

    CMaterial heated = Dielectric(4.4, 0.02);
    auto data = std::make_unique<CMatThermalModifierData>();
    data->SetThermalModifier(CMatProperty::kRelativePermittivity, 0,
                             CMatPropThermalModifier("1+0.0039*(Temp-22)"));
    data->SetThermalModifier(CMatProperty::kDielectricLossTangent, 0, CMatPropThermalModifier("1+*"));
    heated.SetMaterialModifierData(std::move(data));
    EXPECT_TRUE(IsMaterialThermallyModified(&heated));
    EXPECT_TRUE(IsPropertyThermallyModified(&heated, CMatProperty::kRelativePermittivity));
    EXPECT_FALSE(IsPropertyThermallyModified(&heated, CMatProperty::kDielectricLossTangent));
    EXPECT_FALSE(IsPropertyThermallyModified(&heated, CMatProperty::kBulkConductivity));
}
