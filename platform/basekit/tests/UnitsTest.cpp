#include "basekit/value/Units.h"
#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

constexpr double kPi = 3.14159265358979323846;

class UnitsTest : public ::testing::Test
{
protected:
    void SetUp() override { Units::ResetDefaultUnits(); }
    void TearDown() override { Units::ResetDefaultUnits(); }
};

TEST_F(UnitsTest, CodesQuotedByTheDesignKeepTheirNumbersAndKinds)
{
    struct Row
    {
        int code;
        const char* name;
        Units::UnitType kind;
        double si; // SI value of 1 in the unit
    };
    const Row rows[] = {
        {0, "Hz", Units::kFrequency, 1.0},
        {3, "GHz", Units::kFrequency, 1e9},
        {8, "ohm", Units::kResistance, 1.0},
        {34, "nm", Units::kLength, 1e-9},
        {35, "um", Units::kLength, 1e-6},
        {36, "mm", Units::kLength, 1e-3},
        {37, "meter", Units::kLength, 1.0},
        {38, "cm", Units::kLength, 1e-2},
        {39, "ft", Units::kLength, 0.3048},
        {40, "in", Units::kLength, 0.0254},
        {41, "mil", Units::kLength, 2.54e-5},
        {42, "uin", Units::kLength, 2.54e-8},
        {162, "km", Units::kLength, 1e3},
        {419, "dm", Units::kLength, 0.1},
        {45, "ns", Units::kTime, 1e-9},
        {49, "s", Units::kTime, 1.0},
        {51, "deg", Units::kAngle, kPi / 180},
        {59, "W", Units::kPower, 1.0},
        {68, "V", Units::kVoltage, 1.0},
        {77, "A", Units::kCurrent, 1.0},
        {107, "A_per_meter", Units::kMagneticFieldStrength, 1.0},
        {154, "V_per_meter", Units::kElectricFieldStrength, 1.0},
        {313, "A_per_m2", Units::kCurrentDensity, 1.0},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        auto code = static_cast<Units::FullUnitType>(r.code);
        const UnitDefinition* def = Units::GetUnitDef(code);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->GetUnitString(), r.name);
        EXPECT_EQ(Units::ConvertToUnitType(code), r.kind);
        EXPECT_DOUBLE_EQ(Units::ConvertToSI(1.0, code), r.si);
        EXPECT_EQ(Units::GetFullUnitType(r.name, r.kind), code);
    }
    EXPECT_EQ(Units::ConvertToUnitType(Units::kNoUnits), Units::kNoUnitType);
    EXPECT_EQ(static_cast<int>(Units::kNoUnits), 90);
    EXPECT_EQ(static_cast<int>(Units::kDefaultLength), 832);
    EXPECT_EQ(static_cast<int>(Units::kAngle), 7);
}

TEST_F(UnitsTest, TableIsConsistent)
{
    std::set<int> codes;
    for (int kind = 0; kind < Units::kUnitTypeCount; ++kind)
        for (Units::FullUnitType u : Units::GetUnitsOfType(static_cast<Units::UnitType>(kind)))
        {
            EXPECT_TRUE(codes.insert(u).second) << "code " << u << " listed twice";
            const UnitDefinition* def = Units::GetUnitDef(u);
            ASSERT_NE(def, nullptr);
            EXPECT_EQ(def->GetUnitType(), kind);
            EXPECT_GT(def->GetFactor(), 0.0);
            // Every unit finds itself by its name within its kind, and converts back exactly enough.
            EXPECT_EQ(Units::GetFullUnitType(def->GetUnitString(), def->GetUnitType()), u)
                << def->GetUnitString();
            EXPECT_NEAR(Units::ConvertFromSI(Units::ConvertToSI(2.5, u), u), 2.5, 1e-12);
        }
    // Every kind with units has a default, and its default code follows it.
    for (int kind = 0; kind < Units::kUnitTypeCount; ++kind)
    {
        auto k = static_cast<Units::UnitType>(kind);
        if (Units::GetUnitsOfType(k).empty())
            continue;
        Units::FullUnitType def = Units::GetDefaultUnits(k);
        EXPECT_EQ(Units::ConvertToUnitType(def), k);
        Units::FullUnitType code = Units::GetDefaultUnitCode(k);
        EXPECT_TRUE(Units::IsDefaultUnitCode(code)) << kind;
        EXPECT_EQ(Units::ConvertToUnitType(code), k);
        EXPECT_EQ(Units::CalcFullUnitType(code), def);
    }
}

TEST_F(UnitsTest, NamesIgnoreCaseButExactSpellingWins)
{
    EXPECT_EQ(Units::GetFullUnitType("ghz"), Units::kGHz);
    EXPECT_EQ(Units::GetFullUnitType("MICRONS"), Units::kUm);
    EXPECT_EQ(Units::GetFullUnitType("nm"), Units::kNm);
    EXPECT_EQ(Units::ConvertToUnitType(Units::GetFullUnitType("Nm")), Units::kTorque);
    EXPECT_EQ(Units::ConvertToUnitType(Units::GetFullUnitType("s")), Units::kTime);
    EXPECT_EQ(Units::ConvertToUnitType(Units::GetFullUnitType("S")), Units::kConductance);
    EXPECT_EQ(Units::GetFullUnitType("deg", Units::kAnyUnitType), Units::kDeg);
    EXPECT_EQ(Units::GetFullUnitType("A_per_meter", Units::kSurfaceCurrentDensity), Units::kAPerMeterSurface);
    EXPECT_EQ(Units::GetFullUnitType("A_per_meter"), Units::kAPerMeter);
    EXPECT_EQ(Units::GetFullUnitType("mm", Units::kFrequency), Units::kUndefinedUnits);
    EXPECT_EQ(Units::GetFullUnitType("parsec"), Units::kUndefinedUnits);
    EXPECT_EQ(Units::GetFullUnitType(""), Units::kNoUnits);
    EXPECT_EQ(Units::GetFullUnitType("None"), Units::kNoUnits);
    EXPECT_EQ(Units::GetUnitDef("parsec"), nullptr);
}

TEST_F(UnitsTest, AffineTemperaturesAndDefaultCodes)
{
    EXPECT_DOUBLE_EQ(Units::ConvertToSI(22.0, Units::kCel), 295.15);
    EXPECT_NEAR(Units::ConvertFromSI(295.15, Units::kCel), 22.0, 1e-12);
    EXPECT_NEAR(Units::ConvertToSI(212.0, Units::kFah), 373.15, 1e-12);
    EXPECT_NEAR(Units::ConvertFromSI(273.15, Units::kFah), 32.0, 1e-12);

    EXPECT_EQ(Units::GetDefaultUnits(Units::kFrequency), Units::kGHz);
    EXPECT_DOUBLE_EQ(Units::ConvertToSI(2.0, Units::kDefaultFrequency), 2e9);
    EXPECT_TRUE(Units::SetDefaultUnits(Units::kMHz));
    EXPECT_DOUBLE_EQ(Units::ConvertToSI(2.0, Units::kDefaultFrequency), 2e6);
    EXPECT_EQ(Units::GetDefaultUnitDef(Units::kFrequency)->GetUnitString(), "MHz");
    EXPECT_FALSE(Units::SetDefaultUnits(Units::kNoUnits));
    EXPECT_FALSE(Units::SetDefaultUnits(Units::kDefaultLength));
    EXPECT_EQ(Units::CalcFullUnitType(Units::kNoUnits, Units::kMm), Units::kMm);
    EXPECT_EQ(Units::CalcFullUnitType(Units::kCm), Units::kCm);
    EXPECT_EQ(Units::GetDefaultUnits(Units::kNoUnitType), Units::kNoUnits);
}

TEST_F(UnitsTest, NiceScaleUnits)
{
    EXPECT_EQ(Units::GetNiceScaleUnits(2.5e9, Units::kFrequency), Units::kGHz);
    EXPECT_EQ(Units::GetNiceScaleUnits(999.0, Units::kFrequency), Units::kHz);
    EXPECT_EQ(Units::GetNiceScaleUnits(1e3, Units::kFrequency), Units::kKHz);
    EXPECT_EQ(Units::GetNiceScaleUnits(-3e7, Units::kFrequency), Units::kMHz);
    EXPECT_EQ(Units::GetNiceScaleUnits(1e-3, Units::kFrequency), Units::kHz) << "smallest unit below range";
    EXPECT_EQ(Units::GetNiceScaleUnits(5e15, Units::kFrequency), Units::kTHz);
    EXPECT_EQ(Units::GetNiceScaleUnits(0.02, Units::kMm), Units::kMm);
    EXPECT_EQ(Units::GetNiceScaleUnits(2e-5, Units::kMm), Units::kUm);
    EXPECT_EQ(Units::GetNiceScaleUnits(2e-5, Units::kMil), Units::kMil) << "outside the metric family";
    EXPECT_EQ(Units::GetNiceScaleUnits(300.0, Units::kCel), Units::kCel);
    EXPECT_EQ(Units::GetNiceScaleUnits(2e-5, Units::kDefaultLength), Units::kUm);
}

TEST_F(UnitsTest, DoubleFormatAndFloatToText)
{
    EXPECT_EQ(Units::GetDefaultDoubleFormat(), "%.15g");
    EXPECT_EQ(Units::FloatToText(0.1 + 0.2), "0.3");
    EXPECT_EQ(Units::FloatToText(1e9), "1000000000");
    AString previous = Units::SetDefaultDoubleFormat("%.17g");
    EXPECT_EQ(previous, "%.15g");
    EXPECT_EQ(Units::FloatToText(0.1 + 0.2), "0.30000000000000004");
    {
        DefaultDoubleFormatScope scope("%-.3e");
        EXPECT_EQ(Units::FloatToText(1234.5), "1.234e+03");
    }
    EXPECT_EQ(Units::GetDefaultDoubleFormat(), "%.17g");
    {
        diag::AssertionCapture capture;
        EXPECT_EQ(Units::SetDefaultDoubleFormat("%s%s%n"), "%.17g");
        EXPECT_FALSE(capture.Empty());
    }
    EXPECT_EQ(Units::GetDefaultDoubleFormat(), "%.17g");
    Units::SetDefaultDoubleFormat(previous);
    EXPECT_EQ(Units::FloatToText(2.5, "%f"), "2.500000");
    EXPECT_EQ(Units::FloatToText(2.5, "%d"), "2.5") << "invalid formats fall back to the default";
    EXPECT_TRUE(Units::GetMustWriteUnits());
    {
        MustWriteUnitsScope off(false);
        EXPECT_FALSE(Units::GetMustWriteUnits());
    }
    EXPECT_TRUE(Units::GetMustWriteUnits());
}

TEST_F(UnitsTest, TypeChoicesListTheUnitsOfAKind)
{
    EXPECT_EQ(Units::GetTypeChoices(Units::kFrequency), "Hz,kHz,MHz,GHz,THz");
    AString lengths = Units::GetTypeChoices(Units::kLength, true);
    EXPECT_NE(lengths.find("microns"), std::string::npos);
    EXPECT_EQ(Units::GetTypeChoices(Units::kNoUnitType), "");
    EXPECT_EQ(Units::GetUnitTypeName(Units::kAngle), "Angle");
}

TEST_F(UnitsTest, UnknownCodesAssertAndConvertWithFactorOne)
{
    diag::AssertionCapture capture;
    EXPECT_EQ(Units::ConvertToSI(3.0, static_cast<Units::FullUnitType>(7777)), 3.0);
    EXPECT_FALSE(capture.Empty());
    EXPECT_EQ(Units::ConvertToUnitType(static_cast<Units::FullUnitType>(7777)), Units::kNoUnitType);
    EXPECT_EQ(Units::GetUnitDef(static_cast<Units::FullUnitType>(-5)), nullptr);
}

} // namespace
