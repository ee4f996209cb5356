#pragma once
// CTimeProfile: the time signal of a transient excitation (or of a "Transient Network" sweep).
// Kinds: 0 Gaussian pulse (Width), 1 dataset (DatasetMaxFreq), 2 swept sine (SweepMinFreq ..
// SweepMaxFreq), 3 harmonic (HarmonicFrequency), 4 step (RiseTime). Every profile may be
// delayed (Delay). Only the keys below are kept; they are exchanged in the caller's block.
//
// Sample times: the profile is sampled on 256 points from 0 to Delay plus the kind's duration
// (Gaussian: 10 widths, step: 10 rise times, swept or harmonic: 20 periods of the lowest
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

    explicit CTimeProfile(Units::FullUnitType units = Units::kNoUnits);

    // Keys "TimeProfile", "Delay", "Width", "RiseTime", "SweepMinFreq", "SweepMaxFreq",
    // "HarmonicFrequency", "DatasetMaxFreq"; the worst key result.
    io::ReadError DoDataExchange(io::CBlock& block, bool reading);

    // The spectrum band in Hz by kind (see the file comment); other kinds leave low and high.
    void GetFrequencyBand(double& low, double& high) const;
    // First and last sample time (seconds, shown in s) and the sample count (256).
    void GetTimeRange(FloatValue& start, FloatValue& stop, int& count) const;
    // False with the identifiers of the first failed check: a non-positive width / rise time
    // / frequency of the profile's kind ddmsg::kTimeProfileNotPositive, a sweep whose top is not above its
    // bottom ddmsg::kFastSweepWithAdaptiveIE with the extra text "2.00", a negative delay
    // ddmsg::kTimeProfileDelayNegative.
    bool Validate(std::vector<AString>& extra, MessageCode& code) const;

    bool operator==(const CTimeProfile& other) const;
    bool operator!=(const CTimeProfile& other) const { return !(*this == other); }

    int GetKind() const { return m_Kind; }
    void SetKind(int kind) { m_Kind = kind; }
    double GetDelay() const { return m_Delay.GetValue(); }
    void SetDelay(double seconds) { m_Delay = FloatValue(seconds, Units::kNs); }
    void SetWidth(double seconds) { m_Width = FloatValue(seconds, Units::kNs); }
    void SetRiseTime(double seconds) { m_RiseTime = FloatValue(seconds, Units::kNs); }
    void SetSweepBand(double low, double high)
    {
        m_SweepMin = FloatValue(low, Units::kGHz);
        m_SweepMax = FloatValue(high, Units::kGHz);
    }
    void SetHarmonicFrequency(double hz) { m_Harmonic = FloatValue(hz, Units::kGHz); }
    void SetDatasetMaxFreq(double hz) { m_DatasetMax = FloatValue(hz, Units::kGHz); }

private:
    double GetDuration() const;

    Units::FullUnitType m_Units;
    int m_Kind = 0;
    FloatValue m_Delay{0.0, Units::kNs};
    FloatValue m_Width{0.1e-9, Units::kNs};
    FloatValue m_RiseTime{0.1e-9, Units::kNs};
    FloatValue m_SweepMin{1e9, Units::kGHz};
    FloatValue m_SweepMax{10e9, Units::kGHz};
    FloatValue m_Harmonic{1e9, Units::kGHz};
    FloatValue m_DatasetMax{10e9, Units::kGHz};
};
