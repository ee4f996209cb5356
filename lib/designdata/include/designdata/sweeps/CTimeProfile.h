#pragma once
// CTimeProfile: the time signal of a transient excitation (a port, source, terminal or incident
// wave record carries one) or of a "Transient Network" sweep.
//
// Kinds, with the name written to the block and the older name still read:
//   0 "Smooth Pulse" ("Gaussian Pulse")   Width
//   1 "Dataset" ("dataset")               Dataset, DatasetMaxFreq
//   2 "Broadband Pulse" ("sweep")         NumFreqsExtracted, SweepMinFreq, SweepMaxFreq
//   3 "Harmonic" ("harmonic")             RampedPeriods, HarmonicFrequency
//   4 "TDR"                               NumFreqsExtracted, RiseTime, SyncTDRMidpoint, TDRMidpoint
//   5 none (a block without a profile)
// Every profile keeps "QuexFrequency" (its nominal frequency), "MinFreq", "MaxFreq",
// "Magnitude" (written only when not 1) and "Delay" (written only when not 0; a smooth pulse
// also reads the older "T0" over it). "TransientActive" is only read; whether the last read
// held it and whether it held a profile at all are kept for the owner.
//
// A new profile is a broadband pulse around 1 GHz with the defaults of SetDefaultsFromFrequency.
//
// Sample times: the profile is sampled on 256 points from 0 to Delay plus the kind's duration
// (smooth pulse: 10 widths, TDR: 10 rise times, broadband or harmonic: 20 periods of the lowest
// frequency, dataset: 20 periods of its top frequency).

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/msg/OrvaneMessage.h"
#include "basekit/value/Value.h"

#include <vector>

class CTimeProfile
{
public:
    static constexpr int kSampleCount = 256;

    enum Kind : int
    {
        kSmoothPulse = 0,
        kDataset = 1,
        kBroadbandPulse = 2,
        kHarmonic = 3,
        kTDR = 4,
        kNone = 5
    };

    // units: the unit of the magnitude (the owner's amplitude unit).
    explicit CTimeProfile(Units::FullUnitType units = Units::kNoUnits);

    // One routine for both directions (see the file comment); 0, or 2 when reading found no
    // profile (nothing but the two read flags changes then). Single keys that are missing keep
    // their fields.
    io::ReadError DoDataExchange(io::CBlock& block, bool reading);

    // "Smooth Pulse" .. "TDR" for kinds 0..4; "<error>" otherwise.
    static AString GetProfileKindName(int kind);
    // The first kind whose name equals the text exactly; kNone when none does.
    static int GetProfileKindFromName(const AString& name);

    // Sets MinFreq/MaxFreq and the current kind's parameters from the nominal frequency. A
    // nominal frequency that is not positive leaves the width at 0 (never an infinite one).
    void SetDefaultsFromFrequency();
    // The kind's time scale in seconds: the width, 1 / the top sweep frequency, 1 / the
    // harmonic frequency, the rise time; 1 for a dataset, no profile, or a zero frequency.
    double GetTimeScale() const;
    // The top frequency of the kind's spectrum (unit code Hz): 3 / width, the dataset's and the
    // sweep's top, the harmonic frequency, 0.90625 / rise time; 0 for no profile and for a
    // width or rise time that is not positive.
    FloatValue GetMaxFrequency() const;

    // The spectrum band in Hz by kind (see the file comment); other kinds leave low and high.
    void GetFrequencyBand(double& low, double& high) const;
    // First and last sample time (seconds, shown in s) and the sample count (256).
    void GetTimeRange(FloatValue& start, FloatValue& stop, int& count) const;
    // False with the identifiers of the first failed check: a non-positive width / rise time
    // / frequency of the profile's kind ddmsg::kTimeProfileNotPositive, a sweep whose top is not
    // above its bottom ddmsg::kFastSweepWithAdaptiveIE with the extra text "2.00", a negative
    // delay ddmsg::kTimeProfileDelayNegative.
    bool Validate(std::vector<AString>& extra, MessageCode& code) const;

    // Kinds equal, the kind's own parameters, Delay and Magnitude equal.
    bool operator==(const CTimeProfile& other) const;
    bool operator!=(const CTimeProfile& other) const { return !(*this == other); }

    int GetKind() const { return m_Kind; }
    void SetKind(int kind) { m_Kind = kind; }
    const FloatValue& GetFrequency() const { return m_Frequency; }
    void SetFrequency(double hz) { m_Frequency = FloatValue(hz, Units::kGHz); }
    const FloatValue& GetMagnitude() const { return m_Magnitude; }
    void SetMagnitude(const FloatValue& magnitude) { m_Magnitude = magnitude; }
    double GetDelay() const { return m_Delay.GetValue(); }
    void SetDelay(double seconds) { m_Delay = FloatValue(seconds, Units::kNs); }
    const FloatValue& GetWidth() const { return m_Width; }
    void SetWidth(double seconds) { m_Width = FloatValue(seconds, Units::kNs); }
    const FloatValue& GetRiseTime() const { return m_RiseTime; }
    void SetRiseTime(double seconds) { m_RiseTime = FloatValue(seconds, Units::kNs); }
    const FloatValue& GetTDRMidpoint() const { return m_TDRMidpoint; }
    int GetSyncTDRMidpoint() const { return m_SyncTDRMidpoint; }
    void SetSweepBand(double low, double high)
    {
        m_SweepMin = FloatValue(low, Units::kGHz);
        m_SweepMax = FloatValue(high, Units::kGHz);
    }
    void SetHarmonicFrequency(double hz) { m_Harmonic = FloatValue(hz, Units::kGHz); }
    void SetDatasetMaxFreq(double hz) { m_DatasetMax = FloatValue(hz, Units::kGHz); }
    const AString& GetDataset() const { return m_Dataset; }

    // What the last read found: "TransientActive" (and its value), a profile at all.
    bool HasTransientActive() const { return m_HasTransientActive; }
    bool GetTransientActive() const { return m_TransientActive; }
    bool HasProfile() const { return m_HasProfile; }

private:
    double GetDuration() const;

    Units::FullUnitType m_Units;
    int m_Kind = kBroadbandPulse;
    FloatValue m_Frequency{1e9, Units::kGHz};
    FloatValue m_MinFreq{0.0, Units::kHz};
    FloatValue m_MaxFreq{0.0, Units::kHz};
    FloatValue m_Magnitude;
    FloatValue m_Delay{0.0, Units::kSec};
    bool m_TransientActive = false;
    bool m_HasTransientActive = false;
    bool m_HasProfile = false;
    FloatValue m_Width{0.0, Units::kSec};
    AString m_Dataset;
    FloatValue m_DatasetMax{Units::kNoUnits};
    int m_SweepCount = 0;
    FloatValue m_SweepMin{Units::kNoUnits};
    FloatValue m_SweepMax{Units::kNoUnits};
    double m_RampedPeriods = 0.0;
    FloatValue m_Harmonic{1.0, Units::kGHz};
    int m_TdrCount = 0;
    FloatValue m_RiseTime{0.0, Units::kSec};
    int m_SyncTDRMidpoint = 0;
    FloatValue m_TDRMidpoint{Units::kNoUnits};
};
