#include "designdata/sweeps/CSolverSweep.h"

#include "basekit/diag/Assert.h"
#include "designdata/sweeps/SweepExpansion.h"

void CSolverSweep::SetLinearStep(double start, double stop, double step)
{
    m_SetupType = 0;
    m_Start = start;
    m_Stop = stop;
    m_Step = step;
    m_Count = ComputeLinearStepCount(stop, start, step);
}

void CSolverSweep::SetValueList(const std::vector<double>& values)
{
    m_SetupType = 1;
    m_Values = values;
    if (!BK_ASSERT_MSG(!values.empty(), "!values.empty()"))
    {
        m_Count = 0;
        return;
    }
    m_Start = values.front();
    m_Stop = values.back();
    m_Count = static_cast<std::int32_t>(values.size());
}

void CSolverSweep::SetLinearCount(double start, double stop, std::int32_t count)
{
    m_SetupType = 2;
    m_Start = start;
    m_Stop = stop;
    m_Count = count;
    m_Step = count >= 2 ? (stop - start) / static_cast<double>(count - 1) : 0.0;
}

void CSolverSweep::SetLogScale(double start, double stop, std::int32_t samplesPerDecade)
{
    m_SetupType = 3;
    m_Start = start;
    m_Stop = stop;
    m_SamplesPerDecade = samplesPerDecade;
    m_Values = ExpandLogScale(start, stop, static_cast<double>(samplesPerDecade));
    m_Count = static_cast<std::int32_t>(m_Values.size());
}
