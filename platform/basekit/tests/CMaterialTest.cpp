#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "basekit/diag/Assert.h"
#include "basekit/material/CMaterialDefinitionMgr.h"

namespace
{

const CMaterialDefinitionMgr& Library()
{
    static const CMaterialDefinitionMgr library = []
    {
        CMaterialDefinitionMgr mgr;
        AString err;
        EXPECT_TRUE(mgr.LoadBuiltInLibrary(&err)) << err;
        return mgr;
    }();
    return library;
}

} // namespace

TEST(MaterialTest, BuiltInLibraryLookupAndValues)
{
    struct Case
    {
        const char* name; // looked up in another case than stored
        int propertyID;
        double expected;
    };
    const Case cases[] = {
        {"VACUUM", CMatProperty::kRelativePermittivity, 1.0},
        {"Copper", CMatProperty::kBulkConductivity, 5.8e7},
        {"copper", CMatProperty::kRelativePermittivity, 1.0}, // missing: default
        {"fr4_EPOXY", CMatProperty::kRelativePermittivity, 4.4},
        {"FR4_epoxy", CMatProperty::kDielectricLossTangent, 0.02},
        {"FR4_epoxy", CMatProperty::kBulkConductivity, 0.0},     // missing: default
        {"FR4_epoxy", CMatProperty::kRelativePermeability, 1.0}, // missing: default
        {"pec", CMatProperty::kBulkConductivity, 1e30},
        {"yig_ferrite", CMatProperty::kLandeGFactor, 2.0},
        {"air", CMatProperty::kMagneticLossTangent, 0.0},
    };
    for (const Case& c : cases)
    {
        const CMaterial* material = Library().GetMaterial(c.name);
        ASSERT_NE(material, nullptr) << c.name;
        EXPECT_DOUBLE_EQ(material->GetPropertyNumber(c.propertyID), c.expected)
            << c.name << " " << c.propertyID;
    }
    EXPECT_EQ(Library().GetMaterial("unobtainium"), nullptr);
    for (const char* name :
         {"air", "gold", "silver", "aluminum", "alumina_96pct", "silicon", "hydrocarbon_ceramic_laminate"})
    {
        EXPECT_NE(Library().GetMaterial(name), nullptr) << name;
    }
    EXPECT_TRUE(Library().GetMaterial("YIG_ferrite")->IsFerrite());
    EXPECT_FALSE(Library().GetMaterial("iron")->IsFerrite());

    const CMaterial* sapphire = Library().GetMaterial("sapphire");
    ASSERT_NE(sapphire, nullptr);
    const CMatProperty* eps = sapphire->GetProperty(CMatProperty::kRelativePermittivity);
    ASSERT_NE(eps, nullptr);
    EXPECT_EQ(eps->GetKindKeyWord(), CMatAnisoProperty::AnisoPropertyKeyWord);
    EXPECT_DOUBLE_EQ(sapphire->GetPropertyNumber(CMatProperty::kRelativePermittivity, 2), 11.58);
    EXPECT_TRUE(sapphire->NeedOrientation());
    EXPECT_FALSE(Library().GetMaterial("copper")->NeedOrientation());
}

TEST(MaterialTest, DefaultsAndKinds)
{
    struct Case
    {
        int id;
        double expected;
    };
    for (const Case& c : {Case{3, 1.0},
                          {4, 1.0},
                          {5, 0.0},
                          {6, 0.0},
                          {7, 0.0},
                          {16, 0.0},
                          {17, 2.0},
                          {18, 0.0},
                          {12345, 0.0}})
    {
        EXPECT_DOUBLE_EQ(CMatProperty::GetDefaultPropertyValue(c.id), c.expected) << c.id;
    }

    diag::AssertionCapture capture;
    CMaterial m("sample");
    CMatProperty* created =
        m.SetProperty(CMatProperty::kRelativePermeability, CMatSimpleProperty::SimplePropertyKeyWord);
    ASSERT_NE(created, nullptr);
    Value data;
    EXPECT_TRUE(static_cast<CMatSimpleProperty*>(created)->GetData(data));
    EXPECT_DOUBLE_EQ(data.GetValue(), 1.0);
    EXPECT_EQ(m.SetProperty(CMatProperty::kBulkConductivity, "Nonlinear"), nullptr);
    EXPECT_TRUE(capture.Contains("known kind keyword"));

    auto* aniso = static_cast<CMatAnisoProperty*>(
        m.SetProperty(std::make_unique<CMatAnisoProperty>(CMatProperty::kBulkConductivity, 0, 0, 5e7)));
    EXPECT_EQ(aniso->GetComponentProperty(3), nullptr);
    EXPECT_TRUE(capture.Contains("component >= 0 && component < 3"));
    EXPECT_DOUBLE_EQ(m.GetPropertyNumber(CMatProperty::kBulkConductivity, 2), 5e7);

    // Copies are deep.
    CMaterial copy(m);
    aniso->GetComponentProperty(2)->SetData(1.0);
    EXPECT_DOUBLE_EQ(copy.GetPropertyNumber(CMatProperty::kBulkConductivity, 2), 5e7);
}

TEST(MaterialTest, BlockRoundTripWithExpressionsAndModifiers)
{
    CMaterialDefinitionMgr mgr;
    CMaterial m("lossy");
    CMatSimpleProperty* eps = m.SetSimpleProperty(CMatProperty::kRelativePermittivity, 1.0);
    ASSERT_TRUE(eps->SetDataText("4 + 0.5*2"));
    m.SetSimpleProperty(CMatProperty::kDielectricLossTangent, 0.004);
    m.SetProperty(std::make_unique<CMatAnisoProperty>(CMatProperty::kRelativePermeability, 1, 2, 3));
    m.SetCoordinateSystemType(CMaterial::kCylindrical);
    auto thermal = std::make_unique<CMatThermalModifierData>();
    thermal->SetThermalModifier(CMatProperty::kBulkConductivity, 0, CMatPropThermalModifier("1+0.5"));
    m.SetMaterialModifierData(std::move(thermal));
    mgr.AddMaterial(m);
    mgr.AddMaterial(CMaterial("plain"));

    io::CBlock block("MaterialMgr");
    EXPECT_EQ(mgr.DoDataExchange(block, false), io::kNoError);
    io::CBlock parsed;
    AString err;
    ASSERT_TRUE(io::CBlock::FromText(block.ToText(), parsed, &err)) << err;

    CMaterialDefinitionMgr back;
    EXPECT_EQ(back.DoDataExchange(parsed, true), io::kNoError);
    ASSERT_EQ(back.GetNumMaterials(), 2u);
    const CMaterial* lossy = back.GetMaterial("LOSSY");
    ASSERT_NE(lossy, nullptr);
    const auto* backEps =
        dynamic_cast<const CMatSimpleProperty*>(lossy->GetProperty(CMatProperty::kRelativePermittivity));
    ASSERT_NE(backEps, nullptr);
    EXPECT_EQ(backEps->GetData().GetValueText(), "4 + 0.5*2");
    EXPECT_DOUBLE_EQ(backEps->GetNumber(), 5.0);
    EXPECT_DOUBLE_EQ(lossy->GetPropertyNumber(CMatProperty::kDielectricLossTangent), 0.004);
    EXPECT_DOUBLE_EQ(lossy->GetPropertyNumber(CMatProperty::kRelativePermeability, 1), 2.0);
    EXPECT_EQ(lossy->GetCoordinateSystemType(), CMaterial::kCylindrical);
    const auto* backThermal = dynamic_cast<const CMatThermalModifierData*>(
        lossy->GetMaterialModifierData(CMatModifierData::kThermalModifierID));
    ASSERT_NE(backThermal, nullptr);
    const CMatPropThermalModifier* modifier =
        backThermal->GetThermalModifier(CMatProperty::kBulkConductivity, 0);
    ASSERT_NE(modifier, nullptr);
    EXPECT_DOUBLE_EQ(modifier->GetModifierExpression().GetValue(), 1.5);
    EXPECT_EQ(back.GetMaterial("plain")->GetPropertyIDs().size(), 0u);
}

TEST(MaterialTest, BadInputIsReportedNotFatal)
{
    struct Case
    {
        const char* label;
        const char* text;
        io::ReadError expected;
    };
    const Case cases[] = {
        {"unparsable expression", "$begin 'm'\n$begin 'a'\npermittivity='4+*'\n$end 'a'\n$end 'm'\n",
         io::kBadValue},
        {"unknown property kind",
         "$begin 'm'\n$begin 'a'\n$begin 'permittivity'\nproperty_type='Tensor'\n$end 'permittivity'\n$end "
         "'a'\n$end 'm'\n",
         io::kBadEnum},
        {"missing component",
         "$begin 'm'\n$begin 'a'\n$begin 'conductivity'\nproperty_type='AnisoProperty'\ncomponent1=1\n$end "
         "'conductivity'\n$end 'a'\n$end 'm'\n",
         io::kMissing},
        {"bad coordinate system", "$begin 'm'\n$begin 'a'\nCoordinateSystemType=9\n$end 'a'\n$end 'm'\n",
         io::kBadEnum},
        {"unknown items are ignored",
         "$begin 'm'\n$begin 'a'\ncolour='red'\npermittivity=2\n$end 'a'\n$end 'm'\n", io::kNoError},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        io::CBlock block;
        ASSERT_TRUE(io::CBlock::FromText(c.text, block));
        CMaterialDefinitionMgr mgr;
        EXPECT_EQ(mgr.DoDataExchange(block, true), c.expected);
        EXPECT_NE(mgr.GetMaterial("a"), nullptr); // the material is still there
    }

    CMaterialDefinitionMgr mgr;
    AString err;
    EXPECT_FALSE(mgr.LoadLibraryFile("/nonexistent/materials.txt", &err));
    EXPECT_NE(err.find("cannot open"), std::string::npos);
}

TEST(MaterialTest, ManagerReplacesByNameAndCopiesDeeply)
{
    CMaterialDefinitionMgr mgr;
    CMaterial a("Sub");
    a.SetSimpleProperty(CMatProperty::kRelativePermittivity, 2.2);
    mgr.AddMaterial(a);
    CMaterial b("SUB");
    b.SetSimpleProperty(CMatProperty::kRelativePermittivity, 3.3);
    mgr.AddMaterial(b);
    EXPECT_EQ(mgr.GetNumMaterials(), 1u);
    EXPECT_DOUBLE_EQ(mgr.GetMaterial("sub")->GetPropertyNumber(3), 3.3);
    EXPECT_EQ(mgr.AddMaterial(CMaterial("")), nullptr);

    CMaterialDefinitionMgr copy(mgr);
    mgr.GetMaterial("sub")->SetSimpleProperty(3, 9.9);
    EXPECT_DOUBLE_EQ(copy.GetMaterial("sub")->GetPropertyNumber(3), 3.3);
    std::vector<AString> names;
    copy.GetMaterialNames(names);
    EXPECT_EQ(names, (std::vector<AString>{"SUB"}));
    EXPECT_TRUE(copy.RemoveMaterial("sub"));
    EXPECT_EQ(copy.GetNumMaterials(), 0u);
}
