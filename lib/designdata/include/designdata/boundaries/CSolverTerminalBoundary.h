#pragma once
// CSolverTerminalBoundary: the solver-side terminal: its port's boundary ID, its resistance and
// its time profile.

#include "basekit/value/Value.h"
#include "designdata/boundaries/CSolverBoundaryMgr.h"
#include "designdata/sweeps/CTimeProfile.h"

class CSolverTerminalBoundary : public CSolverBoundary
{
public:
    explicit CSolverTerminalBoundary(const AString& typeName) : CSolverBoundary(typeName) {}

    id::ID m_ParentID = id::invalidID;
    Value m_Resistance{50.0, Units::kOhm};
    CTimeProfile m_TimeProfile{Units::kNoUnits};
};
