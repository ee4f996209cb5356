#include "QuexBoundaryTestSupport.h"
#include "designdata/design/DesignDataMessages.h"

#include "designdata/boundaries/CQuexGlobalBoundData.h"

#include <gtest/gtest.h>

using qxtest::AddTestMaterials;

TEST(QuexGlobalBoundData, FreshRecordAndBackgroundMaterial)
{
    CMaterialDefinitionMgr materials;
    AddTestMaterials(materials);
    RecordingMessageManager rec;
    MessageManagerScope scope(rec);

    CQuexGlobalBoundData data(&materials);
    io::CBlock block("GlobalBoundData");
    EXPECT_EQ(data.DoDataExchange(block, false), io::kNoError);
    AString impedance;
    AString material;
    ASSERT_TRUE(block.Query("PortImpedance", impedance));
    ASSERT_TRUE(block.Query("GlobalMaterialEnv", material));
    EXPECT_EQ(impedance, "1");
    EXPECT_EQ(material, "vacuum");

    // "vacuum" is not in this library: 10540.
    EXPECT_FALSE(data.ValidateGlobalMaterialEnv());
    EXPECT_TRUE(rec.HasMessage(kErrorMessage, ddmsg::kBackgroundMaterialUnknown));

    CMaterial aniso("anisoEps");
    auto* property = static_cast<CMatAnisoProperty*>(
        aniso.SetProperty(CMatProperty::kRelativePermittivity, CMatAnisoProperty::AnisoPropertyKeyWord));
    for (int k = 0; k < 3; ++k)
        property->GetComponentProperty(k)->SetData(1.0 + k);
    materials.AddMaterial(aniso);
    data.SetGlobalMaterialEnv("anisoEps");
    rec.Clear();
    EXPECT_FALSE(data.ValidateGlobalMaterialEnv());
    EXPECT_TRUE(rec.HasMessage(kErrorMessage, ddmsg::kBackgroundMaterialAnisotropic));

    // Anisotropic only in a loss property (conductivity here) passes.
    data.SetGlobalMaterialEnv("aniso");
    rec.Clear();
    EXPECT_TRUE(data.ValidateGlobalMaterialEnv());
    EXPECT_TRUE(rec.Empty());

    CQuexGlobalBoundData other(&materials);
    other.CopyFrom(data);
    EXPECT_TRUE(other.IsEqual(data));
    other.SetGlobalMaterialEnv("ANISO");
    EXPECT_FALSE(other.IsEqual(data));
}
