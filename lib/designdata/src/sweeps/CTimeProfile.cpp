#include "designdata/sweeps/CTimeProfile.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/io/DataExchange.h"
#include "basekit/value/ValueExchange.h"

#include <algorithm>
#include <array>

namespace
{
constexpr int kKindCount = 5;
const std::array<AString, kKindCount> kKindNames = {"Smooth Pulse", "Dataset", "Broadband Pulse", "Harmonic",
                                                    "TDR"};
const std::array<AString, kKindCount> kOlderKindNames = {"Gaussian Pulse", "dataset", "sweep", "harmonic",
                                                         "TDR"};

// The SI number in the nicest scaled unit of the unit's kind.
FloatValue Nice(double si, Units::FullUnitType units)
{
    return FloatValue(si, Units::GetNiceScaleUnits(si, units));
}
} // namespace

CTimeProfile::CTimeProfile(Units::FullUnitType units) : m_Units(units), m_Magnitude(1.0, units)
{
    SetDefaultsFromFrequency();
}

AString CTimeProfile::GetProfileKindName(int kind)
{
    return kind >= 0 && kind < kKindCount ? kKindNames[static_cast<size_t>(kind)] : AString("<error>");
}

int CTimeProfile::GetProfileKindFromName(const AString& name)
{
    for (int k = 0; k < kKindCount; ++k)
    {
        if (kKindNames[static_cast<size_t>(k)] == name)
        {
            return k;
        }
    }
    return kNone;
}

io::ReadError CTimeProfile::DoDataExchange(io::CBlock& block, bool reading)
{
    int kind = m_Kind;
    if (reading)
    {
        m_HasTransientActive =
            io::DoDataExchange(block, true, "TransientActive", m_TransientActive) == io::kNoError;
        kind = kNone;
    }
    else
    {
        m_HasTransientActive = false;
    }
    const io::ReadError kindRead =
        io::DoDataExchangeEnum(block, reading, "TimeProfile", 0, kKindCount, kKindNames.data(), kind);
    if (reading && kindRead != io::kNoError)
    {
        io::DoDataExchangeEnum(block, true, "TimeProfile", 0, kKindCount, kOlderKindNames.data(), kind);
    }
    if (reading)
    {
        m_HasProfile = kind >= 0 && kind < kNone;
        if (!m_HasProfile)
        {
            return io::kMissing;
        }
    }
    else
    {
        m_HasProfile = false;
    }
    m_Kind = kind;

    io::DoDataExchange(block, reading, "QuexFrequency", m_Frequency);
    io::DoDataExchange(block, reading, "MinFreq", m_MinFreq);
    io::DoDataExchange(block, reading, "MaxFreq", m_MaxFreq);
    if (reading || m_Magnitude.GetValue() != 1.0)
    {
        io::DoDataExchange(block, reading, "Magnitude", m_Magnitude);
    }
    if (reading || m_Delay.GetValue() != 0.0)
    {
        io::DoDataExchange(block, reading, "Delay", m_Delay);
    }
    switch (m_Kind)
    {
    case kSmoothPulse:
        if (reading)
        {
            io::DoDataExchange(block, true, "T0", m_Delay);
        }
        io::DoDataExchange(block, reading, "Width", m_Width);
        break;
    case kDataset:
        io::DoDataExchange(block, reading, "Dataset", m_Dataset);
        io::DoDataExchange(block, reading, "DatasetMaxFreq", m_DatasetMax);
        break;
    case kBroadbandPulse:
        io::DoDataExchange(block, reading, "NumFreqsExtracted", m_SweepCount);
        io::DoDataExchange(block, reading, "SweepMinFreq", m_SweepMin);
        io::DoDataExchange(block, reading, "SweepMaxFreq", m_SweepMax);
        break;
    case kHarmonic:
        io::DoDataExchange(block, reading, "RampedPeriods", m_RampedPeriods);
        io::DoDataExchange(block, reading, "HarmonicFrequency", m_Harmonic);
        break;
    case kTDR:
    {
        io::DoDataExchange(block, reading, "NumFreqsExtracted", m_TdrCount);
        io::DoDataExchange(block, reading, "RiseTime", m_RiseTime);
        io::DoDataExchange(block, reading, "SyncTDRMidpoint", m_SyncTDRMidpoint);
        const io::ReadError midpoint = io::DoDataExchange(block, reading, "TDRMidpoint", m_TDRMidpoint);
        if (reading && midpoint == io::kMissing)
        {
            m_TDRMidpoint = FloatValue(2.0 * m_RiseTime.GetValue(), m_RiseTime.GetUnits());
            m_SyncTDRMidpoint = 1;
        }
        break;
    }
    default:
        break;
    }
    return io::kNoError;
}

void CTimeProfile::SetDefaultsFromFrequency()
{
    const double f = m_Frequency.GetValue();
    m_MaxFreq = Nice(f, Units::kHz);
    m_MinFreq = FloatValue(0.0, Units::kHz);
    switch (m_Kind)
    {
    case kSmoothPulse:
        m_Width = f > 0.0 ? Nice(3.0 / f, Units::kSec) : FloatValue(0.0, Units::kSec);
        break;
    case kDataset:
        m_DatasetMax = m_MaxFreq;
        break;
    case kBroadbandPulse:
        m_MinFreq = Nice(f / 10.0, Units::kHz);
        m_SweepMin = m_MinFreq;
        m_SweepMax = m_MaxFreq;
        m_SweepCount = 401;
        break;
    case kHarmonic:
        m_RampedPeriods = 1.0;
        m_Harmonic = m_MaxFreq;
        break;
    case kTDR:
        m_TdrCount = 401;
        m_RiseTime = FloatValue(3.5e-11, Units::kNs);
        m_TDRMidpoint = FloatValue(7e-11, Units::kNs);
        m_SyncTDRMidpoint = 1;
        break;
    default:
        break;
    }
}

double CTimeProfile::GetTimeScale() const
{
    auto period = [](double f) { return f != 0.0 ? 1.0 / f : 1.0; };
    switch (m_Kind)
    {
    case kSmoothPulse:
        return m_Width.GetValue();
    case kBroadbandPulse:
        return period(m_SweepMax.GetValue());
    case kHarmonic:
        return period(m_Harmonic.GetValue());
    case kTDR:
        return m_RiseTime.GetValue();
    default:
        return 1.0;
    }
}

FloatValue CTimeProfile::GetMaxFrequency() const
{
    auto over = [](double numerator, double t) { return t > 0.0 ? numerator / t : 0.0; };
    switch (m_Kind)
    {
    case kSmoothPulse:
        return FloatValue(over(3.0, m_Width.GetValue()), Units::kHz);
    case kDataset:
        return m_DatasetMax;
    case kBroadbandPulse:
        return m_SweepMax;
    case kHarmonic:
        return m_Harmonic;
    case kTDR:
        return FloatValue(over(0.90625, m_RiseTime.GetValue()), Units::kHz);
    default:
        return FloatValue(0.0, Units::kHz);
    }
}

void CTimeProfile::GetFrequencyBand(double& low, double& high) const
{
    switch (m_Kind)
    {
    case kSmoothPulse:
    case kDataset:
    case kTDR:
        low = 0.0;
        high = GetMaxFrequency().GetValue();
        break;
    case kBroadbandPulse:
        low = m_SweepMin.GetValue();
        high = m_SweepMax.GetValue();
        break;
    case kHarmonic:
        low = high = m_Harmonic.GetValue();
        break;
    default:
        break;
    }
}

double CTimeProfile::GetDuration() const
{
    auto periods = [](double f) { return f > 0.0 ? 20.0 / f : 0.0; };
    switch (m_Kind)
    {
    case kSmoothPulse:
        return std::max(0.0, 10.0 * m_Width.GetValue());
    case kDataset:
        return periods(m_DatasetMax.GetValue());
    case kBroadbandPulse:
        return periods(m_SweepMin.GetValue());
    case kHarmonic:
        return periods(m_Harmonic.GetValue());
    case kTDR:
        return std::max(0.0, 10.0 * m_RiseTime.GetValue());
    default:
        return 0.0;
    }
}

void CTimeProfile::GetTimeRange(FloatValue& start, FloatValue& stop, int& count) const
{
    start = FloatValue(0.0, Units::kSec);
    stop = FloatValue(std::max(0.0, m_Delay.GetValue()) + GetDuration(), Units::kSec);
    count = kSampleCount;
}

bool CTimeProfile::Validate(std::vector<AString>& extra, MessageCode& code) const
{
    double positive = 1.0;
    switch (m_Kind)
    {
    case kSmoothPulse:
        positive = m_Width.GetValue();
        break;
    case kDataset:
        positive = m_DatasetMax.GetValue();
        break;
    case kBroadbandPulse:
        positive = m_SweepMin.GetValue();
        break;
    case kHarmonic:
        positive = m_Harmonic.GetValue();
        break;
    case kTDR:
        positive = m_RiseTime.GetValue();
        break;
    default:
        positive = 0.0;
        break;
    }
    if (!(positive > 0.0))
    {
        code = ddmsg::kTimeProfileNotPositive;
        return false;
    }
    if (m_Kind == kBroadbandPulse && !(m_SweepMax.GetValue() > m_SweepMin.GetValue()))
    {
        code = ddmsg::kTimeProfileSweepRange;
        extra.push_back("2.00");
        return false;
    }
    if (m_Delay.GetValue() < 0.0)
    {
        code = ddmsg::kTimeProfileDelayNegative;
        return false;
    }
    return true;
}

bool CTimeProfile::operator==(const CTimeProfile& o) const
{
    if (m_Kind != o.m_Kind)
    {
        return false;
    }
    bool same = true;
    switch (m_Kind)
    {
    case kSmoothPulse:
        same = m_Width.GetValue() == o.m_Width.GetValue();
        break;
    case kDataset:
        same = m_Dataset == o.m_Dataset && m_DatasetMax.GetValue() == o.m_DatasetMax.GetValue();
        break;
    case kBroadbandPulse:
        same = m_SweepCount == o.m_SweepCount && m_SweepMin.GetValue() == o.m_SweepMin.GetValue() &&
               m_SweepMax.GetValue() == o.m_SweepMax.GetValue();
        break;
    case kHarmonic:
        same = m_RampedPeriods == o.m_RampedPeriods && m_Harmonic.GetValue() == o.m_Harmonic.GetValue();
        break;
    case kTDR:
        same = m_TdrCount == o.m_TdrCount && m_RiseTime.GetValue() == o.m_RiseTime.GetValue() &&
               m_TDRMidpoint.GetValue() == o.m_TDRMidpoint.GetValue() &&
               m_SyncTDRMidpoint == o.m_SyncTDRMidpoint;
        break;
    default:
        break;
    }
    return same && m_Delay.GetValue() == o.m_Delay.GetValue() &&
           m_Magnitude.GetValue() == o.m_Magnitude.GetValue();
}
