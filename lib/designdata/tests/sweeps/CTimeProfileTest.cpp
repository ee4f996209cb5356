#include "DesignDataTestSupport.h"

#include "designdata/sweeps/CTimeProfile.h"

#include <gtest/gtest.h>

#include <cmath>

using designdata_test::Parse;

namespace
{
CTimeProfile Read(const char* text, io::ReadError* result = nullptr)
{
    io::CBlock block = Parse(text);
    CTimeProfile profile(Units::kNoUnits);
    const io::ReadError r = profile.DoDataExchange(block, true);
    if (result)
        *result = r;
    return profile;
}
} // namespace

TEST(TimeProfile, KindNamesOldAndNew)
{
    EXPECT_EQ(CTimeProfile::GetProfileKindName(0), "Smooth Pulse");
    EXPECT_EQ(CTimeProfile::GetProfileKindName(4), "TDR");
    EXPECT_EQ(CTimeProfile::GetProfileKindName(5), "<error>");
    EXPECT_EQ(CTimeProfile::GetProfileKindFromName("Broadband Pulse"), 2);
    EXPECT_EQ(CTimeProfile::GetProfileKindFromName("sweep"), CTimeProfile::kNone);

    const CTimeProfile old = Read("$begin 'P'\nTimeProfile='Gaussian Pulse'\nWidth='2ns'\n$end 'P'\n");
    EXPECT_EQ(old.GetKind(), CTimeProfile::kSmoothPulse);
    EXPECT_DOUBLE_EQ(old.GetWidth().GetValue(), 2e-9);
    EXPECT_EQ(Read("$begin 'P'\nTimeProfile='harmonic'\n$end 'P'\n").GetKind(), CTimeProfile::kHarmonic);

    CTimeProfile written = old;
    io::CBlock block("P");
    EXPECT_EQ(written.DoDataExchange(block, false), io::kNoError);
    AString kind;
    ASSERT_TRUE(block.Query("TimeProfile", kind));
    EXPECT_EQ(kind, "Smooth Pulse");
}

TEST(TimeProfile, ReadingKeysAndDefaults)
{
    // TDR without a midpoint: twice the rise time, synchronised.
    const CTimeProfile tdr = Read("$begin 'P'\nTimeProfile='TDR'\nRiseTime='30ps'\n$end 'P'\n");
    EXPECT_NEAR(tdr.GetTDRMidpoint().GetValue(), 60e-12, 1e-24);
    EXPECT_EQ(tdr.GetSyncTDRMidpoint(), 1);

    // "T0" overrides "Delay" for a smooth pulse.
    const CTimeProfile pulse =
        Read("$begin 'P'\nTimeProfile='Smooth Pulse'\nDelay='1ns'\nT0='3ns'\nWidth='1ns'\n$end 'P'\n");
    EXPECT_DOUBLE_EQ(pulse.GetDelay(), 3e-9);

    // No profile: result 2, nothing but the read flags changes.
    io::ReadError result = io::kNoError;
    const CTimeProfile none = Read("$begin 'P'\nTransientActive=true\nDelay='5ns'\n$end 'P'\n", &result);
    EXPECT_EQ(result, io::kMissing);
    EXPECT_FALSE(none.HasProfile());
    EXPECT_TRUE(none.HasTransientActive());
    EXPECT_EQ(none.GetKind(), CTimeProfile::kBroadbandPulse);
    EXPECT_EQ(none.GetDelay(), 0.0);
}

TEST(TimeProfile, MagnitudeOneAndDelayZeroAreNotWritten)
{
    CTimeProfile profile(Units::kNoUnits);
    io::CBlock block("P");
    EXPECT_EQ(profile.DoDataExchange(block, false), io::kNoError);
    EXPECT_EQ(block.FindItem("Magnitude"), nullptr);
    EXPECT_EQ(block.FindItem("Delay"), nullptr);
    for (const char* key :
         {"QuexFrequency", "MinFreq", "MaxFreq", "NumFreqsExtracted", "SweepMinFreq", "SweepMaxFreq"})
        EXPECT_NE(block.FindItem(key), nullptr) << key;

    profile.SetDelay(1e-9);
    io::CBlock delayed("P");
    EXPECT_EQ(profile.DoDataExchange(delayed, false), io::kNoError);
    EXPECT_NE(delayed.FindItem("Delay"), nullptr);
    CTimeProfile back(Units::kNoUnits);
    EXPECT_EQ(back.DoDataExchange(delayed, true), io::kNoError);
    EXPECT_TRUE(back == profile);
}

TEST(TimeProfile, DerivedQuantities)
{
    struct Case
    {
        const char* block;
        double timeScale, maxFrequency;
    };
    const Case cases[] = {
        {"TimeProfile='TDR'\nRiseTime='0.1ns'", 1e-10, 9.0625e9},
        {"TimeProfile='Smooth Pulse'\nWidth='1ns'", 1e-9, 3e9},
        {"TimeProfile='Broadband Pulse'\nSweepMaxFreq='4GHz'", 0.25e-9, 4e9},
        {"TimeProfile='Harmonic'\nHarmonicFrequency='2GHz'", 0.5e-9, 2e9},
        {"TimeProfile='Harmonic'\nHarmonicFrequency='0GHz'", 1.0, 0.0},
        // Zero widths, rise times and top frequencies never give an infinity or NaN.
        {"TimeProfile='Smooth Pulse'\nWidth='0ns'", 0.0, 0.0},
        {"TimeProfile='TDR'\nRiseTime='0ns'", 0.0, 0.0},
        {"TimeProfile='Broadband Pulse'\nSweepMaxFreq='0GHz'", 1.0, 0.0},
    };
    for (const Case& c : cases)
    {
        const CTimeProfile p = Read(AString::Fmt("$begin 'P'\n%s\n$end 'P'\n", c.block).c_str());
        EXPECT_NEAR(p.GetTimeScale(), c.timeScale, c.timeScale * 1e-12) << c.block;
        EXPECT_NEAR(p.GetMaxFrequency().GetValue(), c.maxFrequency, c.maxFrequency * 1e-12) << c.block;
    }
    CTimeProfile none(Units::kNoUnits);
    none.SetKind(CTimeProfile::kNone);
    EXPECT_EQ(none.GetTimeScale(), 1.0);
    EXPECT_EQ(none.GetMaxFrequency().GetValue(), 0.0);
}

TEST(TimeProfile, DefaultsFollowTheNominalFrequency)
{
    CTimeProfile p(Units::kNoUnits);
    EXPECT_EQ(p.GetKind(), CTimeProfile::kBroadbandPulse);
    double low = 0.0;
    double high = 0.0;
    p.GetFrequencyBand(low, high);
    EXPECT_DOUBLE_EQ(low, 1e8);
    EXPECT_DOUBLE_EQ(high, 1e9);

    p.SetKind(CTimeProfile::kSmoothPulse);
    p.SetFrequency(2e9);
    p.SetDefaultsFromFrequency();
    EXPECT_DOUBLE_EQ(p.GetWidth().GetValue(), 1.5e-9);

    p.SetFrequency(0.0);
    p.SetDefaultsFromFrequency();
    EXPECT_EQ(p.GetWidth().GetValue(), 0.0);
    EXPECT_TRUE(std::isfinite(p.GetMaxFrequency().GetValue()));

    p.SetKind(CTimeProfile::kTDR);
    p.SetDefaultsFromFrequency();
    EXPECT_DOUBLE_EQ(p.GetRiseTime().GetValue(), 3.5e-11);
    EXPECT_DOUBLE_EQ(p.GetTDRMidpoint().GetValue(), 7e-11);
}
