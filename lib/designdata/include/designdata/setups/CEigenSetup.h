#pragma once
// CEigenSetup: the setup of an eigenmode design: the solver looks for NumModes resonant
// modes above MinimumFrequency and adapts the mesh until the mode frequencies converge.
// No sweeps.
//
// Block, in this order: the platform keys; MinimumFrequency, NumModes, MaxDeltaFreq,
// ConvergeOnRealFreq; the adaptive group; the EM group (IsEnabled, MeshLink); the product
// group; the expression cache. A negative (fatal) result of the platform, adaptive or product
// group ends the exchange; a missing key does not, so one absent key never hides the keys
// after it. The answer is the worst result of all groups.

#include "designdata/setups/CQuexSolveSetup.h"

class CQuexSolverSolveSetup;

class CEigenSetup : public CQuexSolveSetup
{
public:
    static constexpr int kSetupType = 1;

    CEigenSetup();
    ~CEigenSetup() override = default;

    // MUndoableObject / CSolveSetup.
    MUndoableObject* Clone() const override;
    void SetupHasChanged(const CSolveSetup* other, CSolveSetupCmdInfo* info) const override;
    int GetSetupType() const override { return kSetupType; }
    void SetDefaults() override;
    [[nodiscard]] bool IsValid(const VariableValues* values) override;
    void CopyFrom(const MUndoableObject* other) override;
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    bool HasExpressionCache() const override { return true; }
    // MinimumFrequency's SI number without display units.
    FloatValue GetSolutionFrequency() const override;
    // 0.1, 0.2, 0.4 for orders 0, 1, 2; 0.4 for the mixed order -1.
    double GetDefaultLambdaTarget(int basisOrder) const override;

    // The frequency whose half wavelength is the model's largest extent, in steps of 10 kHz;
    // 0 without geometry or for an empty model.
    double EstimateModelFrequency(const VariableValues* values) const;
    // Fills the solver-side setup.
    void FillSolverSetup(CQuexSolverSolveSetup* solverSetup) const;

    Value GetMinimumFrequency() const { return m_MinimumFrequency; }
    void SetMinimumFrequency(const Value& frequency) { m_MinimumFrequency = frequency; }
    int GetNumModes() const { return m_NumModes; }
    void SetNumModes(int modes) { m_NumModes = modes; }
    double GetMaxDeltaFreq() const { return m_MaxDeltaFreq; }
    void SetMaxDeltaFreq(double delta) { m_MaxDeltaFreq = delta; }
    bool GetConvergeOnRealFreq() const { return m_ConvergeOnRealFreq; }
    void SetConvergeOnRealFreq(bool on) { m_ConvergeOnRealFreq = on; }

private:
    Value m_MinimumFrequency;
    int m_NumModes = 0;
    double m_MaxDeltaFreq = 0.0;
    bool m_ConvergeOnRealFreq = false;
};
