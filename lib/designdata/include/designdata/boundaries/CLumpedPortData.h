#pragma once
// CLumpedPortData: the record of a lumped port (kind 4): a gap excitation with one mode whose
// integration line runs across the gap (or, outside "DrivenModal", one terminal) and a fixed
// termination "FullResistance" (default 50 ohm) and "FullReactance" (default 0).
//
// Reading: an older block without the two keys (or with both zero) gives "Resistance" and
// "Reactance" instead, scaled by the design's global "PortImpedance" when that is not 1; a
// block with none of the four keys keeps the present values. In a transient design the time
// profile follows ("TransientActive" sets the record's Active flag).
//
// Validation: the full resistance must not be negative (ddmsg::kFullResistanceNegative), the
// two values not both zero (ddmsg::kFullImpedanceZero), neither depend on an intrinsic variable
// other than frequency; the mode needs its line (ddmsg::kLumpedPortNoLine); at most one
// terminal (ddmsg::kLumpedPortTerminalCount).

#include "designdata/boundaries/CPortDataBase.h"

class CLumpedPortData : public CPortDataBase
{
public:
    CLumpedPortData();
    ~CLumpedPortData() override = default;

    int GetBoundaryType() const override { return boundarykind::kLumpedPort; }
    bool IsExcitation() const override { return true; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    std::unique_ptr<CBoundData> Clone() const override;
    // Another kind asserts "same boundary kind" and copies nothing.
    void CopyFrom(const CBoundData& other) override;
    bool IsEqual(const CBoundData& other) const override;
    bool DiffersForSolve(const CBoundData& other) const override;
    [[nodiscard]] bool ValidateForModel(const VariableValues* variation, bool post) override;
    [[nodiscard]] bool ValidateAssignment(const CEntityIDList& entities, const VariableValues* variation,
                                          bool post) override;
    void SetDefaults() override;
    void GetValues(std::vector<Value*>& values) override;
    bool CommandAffectsSolution(IOrvaneCommand* command) const override;
    void SetupSolverBoundary(CSolverAssignable* solverAssignable) const override;
    [[nodiscard]] bool ValidateNumModes() override { return true; }
    [[nodiscard]] bool ValidateModes(const VariableValues* variation) override;
    // 1; outside "DrivenModal" the number of terminal records.
    int GetNumModes() const override;

    Value GetFullResistance() const { return m_FullResistance; }
    Value GetFullReactance() const { return m_FullReactance; }
    void SetFullImpedance(const Value& resistance, const Value& reactance)
    {
        m_FullResistance = resistance;
        m_FullReactance = reactance;
    }

private:
    CLumpedPortData(const CLumpedPortData&) = default;

    Value m_FullResistance{Units::kNoUnits};
    Value m_FullReactance{Units::kNoUnits};
};
