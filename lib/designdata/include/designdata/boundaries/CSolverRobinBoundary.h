#pragma once
// CSolverRobinBoundary: the solver-side Robin boundary: two resistance/reactance pairs.

#include "basekit/value/Value.h"
#include "designdata/boundaries/CSolverBoundaryMgr.h"

class CSolverRobinBoundary : public CSolverBoundary
{
public:
    explicit CSolverRobinBoundary(const AString& typeName) : CSolverBoundary(typeName) {}

    Value m_Resistance{Units::kNoUnits};
    Value m_Reactance{Units::kNoUnits};
    Value m_SecondResistance{Units::kNoUnits};
    Value m_SecondReactance{Units::kNoUnits};
};
