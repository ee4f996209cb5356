#pragma once
// CRobinData: the Robin (mixed impedance) boundary (kind 22): two resistance/reactance pairs
// handed to the solver-side Robin boundary. Its four values are saved under the solver side's
// key names "Resistance", "Reactance", "SecondResistance" and "SecondReactance" (a block
// without them keeps the defaults: 376.7303135, 376.7303135, 0, 0). An empty assignment fails
// with ddmsg::kRobinNotAssigned.

#include "basekit/value/Value.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/boundaries/CBoundData.h"

class CRobinData : public CBoundData
{
public:
    static constexpr double kFreeSpaceImpedance = 376.7303135;

    CRobinData() { CRobinData::SetDefaults(); }
    ~CRobinData() override = default;

    int GetBoundaryType() const override { return boundarykind::kRobin; }
    bool IsExcitation() const override { return false; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    std::unique_ptr<CBoundData> Clone() const override;
    void CopyFrom(const CBoundData& other) override;
    bool IsEqual(const CBoundData& other) const override;
    void SetDefaults() override;
    void GetValues(std::vector<Value*>& values) override;
    [[nodiscard]] bool ValidateAssignment(const CEntityIDList& entities, const VariableValues* variation,
                                          bool post) override;
    void SetupSolverBoundary(CSolverAssignable* solverAssignable) const override;

    Value m_Resistance{Units::kNoUnits};
    Value m_Reactance{Units::kNoUnits};
    Value m_SecondResistance{Units::kNoUnits};
    Value m_SecondReactance{Units::kNoUnits};

private:
    CRobinData(const CRobinData&) = default;
};
