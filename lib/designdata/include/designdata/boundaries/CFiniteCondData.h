#pragma once
// Finite-conductivity boundary data (kind 6): the finite-conductivity record as a boundary
// kind (see CFiniteCondDataBase for its keys, checks and values).

#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/boundaries/CFiniteCondDataBase.h"

class CFiniteCondData : public CFiniteCondDataBase
{
public:
    CFiniteCondData() = default;

    int GetBoundaryType() const override { return boundarykind::kFiniteConductivity; }
    std::unique_ptr<CBoundData> Clone() const override;
};
