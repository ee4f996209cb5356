#pragma once
// CSolverLumpedPortBoundary: the solver-side lumped port: its port data, its time profile and
// the resistance and reactance the solver terminates it with.

#include "basekit/value/Value.h"
#include "designdata/boundaries/CSolverBoundaryMgr.h"
#include "designdata/boundaries/CSolverPortData.h"
#include "designdata/sweeps/CTimeProfile.h"

class CSolverLumpedPortBoundary : public CSolverBoundary
{
public:
    explicit CSolverLumpedPortBoundary(const AString& typeName) : CSolverBoundary(typeName) {}

    CSolverPortData m_PortData;
    CTimeProfile m_TimeProfile{Units::kVolt};
    Value m_Resistance{50.0, Units::kOhm};
    Value m_Reactance{0.0, Units::kOhm};
};
