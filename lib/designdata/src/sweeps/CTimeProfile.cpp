#include "designdata/sweeps/CTimeProfile.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/io/DataExchange.h"
#include "basekit/value/ValueExchange.h"

#include <algorithm>

CTimeProfile::CTimeProfile(Units::FullUnitType units) : m_Units(units) {}

io::ReadError CTimeProfile::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    result += io::DoDataExchange(block, reading, "TimeProfile", m_Kind);
    result += io::DoDataExchange(block, reading, "Delay", m_Delay);
    result += io::DoDataExchange(block, reading, "Width", m_Width);
    result += io::DoDataExchange(block, reading, "RiseTime", m_RiseTime);
    result += io::DoDataExchange(block, reading, "SweepMinFreq", m_SweepMin);
    result += io::DoDataExchange(block, reading, "SweepMaxFreq", m_SweepMax);
    result += io::DoDataExchange(block, reading, "HarmonicFrequency", m_Harmonic);
    result += io::DoDataExchange(block, reading, "DatasetMaxFreq", m_DatasetMax);
    return result;
}

void CTimeProfile::GetFrequencyBand(double& low, double& high) const
{
    switch (m_Kind)
    {
    case 0:
        low = 0.0;
        high = m_Width.GetValue() > 0.0 ? 3.0 / m_Width.GetValue() : 0.0;
        break;
    case 1:
        low = 0.0;
        high = m_DatasetMax.GetValue();
        break;
    case 2:
        low = m_SweepMin.GetValue();
        high = m_SweepMax.GetValue();
        break;
    case 3:
        low = high = m_Harmonic.GetValue();
        break;
    case 4:
        low = 0.0;
        high = m_RiseTime.GetValue() > 0.0 ? 0.90625 / m_RiseTime.GetValue() : 0.0;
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
    case 0:
        return std::max(0.0, 10.0 * m_Width.GetValue());
    case 1:
        return periods(m_DatasetMax.GetValue());
    case 2:
        return periods(m_SweepMin.GetValue());
    case 3:
        return periods(m_Harmonic.GetValue());
    case 4:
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
    case 0:
        positive = m_Width.GetValue();
        break;
    case 1:
        positive = m_DatasetMax.GetValue();
        break;
    case 2:
        positive = m_SweepMin.GetValue();
        break;
    case 3:
        positive = m_Harmonic.GetValue();
        break;
    case 4:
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
    if (m_Kind == 2 && !(m_SweepMax.GetValue() > m_SweepMin.GetValue()))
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
    return m_Kind == o.m_Kind && m_Delay.GetValue() == o.m_Delay.GetValue() &&
           m_Width.GetValue() == o.m_Width.GetValue() && m_RiseTime.GetValue() == o.m_RiseTime.GetValue() &&
           m_SweepMin.GetValue() == o.m_SweepMin.GetValue() &&
           m_SweepMax.GetValue() == o.m_SweepMax.GetValue() &&
           m_Harmonic.GetValue() == o.m_Harmonic.GetValue() &&
           m_DatasetMax.GetValue() == o.m_DatasetMax.GetValue();
}
